/*
 * Selects spaces by status, floor, kind and a piece of their name, compared without regard to case
 * or accents. The names of the list given to setNomes are folded into one shared buffer, step by
 * step through dobrarMais or all the rest at once when a search needs them. buscar then leaves one
 * flag per name, in list order. aceita does not use that buffer: it folds the name of the space it
 * is given.
 */
#include "models/FiltroDeVagas.h"

#include <algorithm>
#include <cstring>

namespace {

// Writes the folded `texto` at `destino`, which has room for texto.size() characters (the
// folded text is never longer); returns where it ends.
char16_t* dobrarEm(QStringView texto, char16_t* destino) {
    const char16_t* const fim = texto.utf16() + texto.size();
    for (const char16_t* de = texto.utf16(); de != fim; ++de) {
        const char16_t u = *de;
        // The unsigned subtraction tests both ends of A to Z at once: C gives 2 and is lowered,
        // while the digit 0 lies below A and wraps round to 65519.
        if (u < 0x80) {
            *destino++ = static_cast<char16_t>(u - u'A') < 26 ? char16_t(u + 32) : u;
            continue;
        }
        const QChar c(u);
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;  // a combining accent
        }
        QChar base = c;
        // An accented letter splits into its base letter and its accents, and only the first part
        // is kept: Ç becomes C, then c.
        if (c.decompositionTag() == QChar::Canonical) {
            const QString partes = c.decomposition();
            if (!partes.isEmpty()) {
                base = partes.at(0);
            }
        }
        *destino++ = base.toCaseFolded().unicode();
    }
    return destino;
}

}  // namespace

bool FiltroDeVagas::ativo() const {
    return !m_agulha.isEmpty() || m_criterios.tipo || m_criterios.status != Status::Todos || m_criterios.andar;
}

void FiltroDeVagas::setNomes(const QList<ParkingSpaceModel>* vagas) {
    // Only the pointer is kept and dobrarMais reads the names through it later, so the list must
    // outlive the folding.
    m_vagas = vagas;
    m_total = vagas ? static_cast<size_t>(vagas->size()) : 0;
    if (m_total > 0 && m_total * 4 < m_inicios.capacity()) {
        // Made for a list far longer than this one: let go.
        m_nomes.reset();
        m_capacidade = 0;
        m_inicios = std::vector<quint32>();
        m_nomeAceito = std::vector<char>();
    }
    m_dobradas = 0;
    m_usados = 0;
    m_inicios.clear();
    m_inicios.reserve(m_total + 1);
    // Name i lies between m_inicios[i] and m_inicios[i + 1], hence one offset more than there are
    // names.
    m_inicios.push_back(0);
    m_nomeAceito.clear();
    if (!m_agulha.isEmpty()) {
        buscar(false);
    }
}

bool FiltroDeVagas::dobrarMais(qsizetype quantos) {
    // At least one name is folded per call, even for 0 or less, so repeated calls always reach the
    // end.
    const size_t ate = std::min(m_total, m_dobradas + static_cast<size_t>(std::max<qsizetype>(quantos, 1)));
    for (; m_dobradas < ate; ++m_dobradas) {
        const QString& nome = m_vagas->at(static_cast<qsizetype>(m_dobradas)).name();
        const size_t tamanho = static_cast<size_t>(nome.size());
        // The unfolded length is the most a name can need, so checking it beforehand is enough.
        if (m_capacidade - m_usados < tamanho) {
            crescer(m_usados + tamanho);
        }
        m_usados = static_cast<size_t>(dobrarEm(nome, m_nomes.get() + m_usados) - m_nomes.get());
        m_inicios.push_back(static_cast<quint32>(m_usados));
    }
    return m_dobradas == m_total;
}

void FiltroDeVagas::crescer(size_t minimo) {
    // As long as the names folded so far promise, with some room to spare; at least half
    // again as much as now.
    const size_t previstos =
        m_dobradas > 0 ? m_usados / m_dobradas * m_total + m_usados / m_dobradas * m_total / 8 : 12 * m_total;
    // If 100 of 10000 names took 1000 characters, the average of 10 foresees 100000 plus an
    // eighth, 112500. minimo still guarantees room for the next name when that forecast is too
    // low.
    const size_t capacidade = std::max({minimo, previstos, m_capacidade + m_capacidade / 2});
    auto nomes = std::make_unique_for_overwrite<char16_t[]>(capacidade);
    if (m_usados > 0) {
        std::memcpy(nomes.get(), m_nomes.get(), m_usados * sizeof(char16_t));
    }
    m_nomes = std::move(nomes);
    m_capacidade = capacidade;
}

void FiltroDeVagas::setCriterios(Criterios criterios) {
    const QString agulha = dobrar(criterios.texto);
    m_criterios = std::move(criterios);
    // The flags depend on the text alone; the other criteria are tested anew for each space.
    if (agulha == m_agulha) {
        return;
    }
    // A text that holds the last one can only match fewer names.
    const bool estreitar = !m_agulha.isEmpty() && agulha.contains(m_agulha);
    m_agulha = agulha;
    if (m_agulha.isEmpty()) {
        m_nomeAceito.clear();
        return;
    }
    buscar(estreitar);
}

void FiltroDeVagas::buscar(bool estreitar) {
    if (!nomesDobrados()) {
        // The rest at once: the search cannot wait for idle moments.
        dobrarMais(static_cast<qsizetype>(m_total - m_dobradas));
        estreitar = false;
    }
    const size_t total = m_total;
    // When narrowing, say from "sal" to "sala", names already rejected stay so and are skipped
    // below; otherwise every name starts as accepted.
    if (!estreitar || m_nomeAceito.size() != total) {
        m_nomeAceito.assign(total, 1);
    }
    const QStringView nomes(m_nomes.get(), static_cast<qsizetype>(m_usados));
    const QStringView agulha(m_agulha);
    const quint32 tamanho = static_cast<quint32>(agulha.size());
    for (size_t i = 0; i < total; ++i) {
        if (!m_nomeAceito[i]) {
            continue;
        }
        const quint32 inicio = m_inicios[i];
        const quint32 fim = m_inicios[i + 1];
        // Searching each name's own slice keeps a match from spanning two neighbours: "ab" and
        // "cd" lie together as "abcd", yet "bc" is in neither.
        m_nomeAceito[i] = fim - inicio >= tamanho && nomes.sliced(inicio, fim - inicio).contains(agulha);
    }
}

bool FiltroDeVagas::aceitaSemTexto(const ParkingSpaceModel& vaga) const {
    if (m_criterios.status != Status::Todos && vaga.isOccupied() != (m_criterios.status == Status::Ocupada)) {
        return false;
    }
    if (m_criterios.andar && vaga.floor() != *m_criterios.andar) {
        return false;
    }
    return !m_criterios.tipo || ParkingSpaceKind::of(vaga.type()) == *m_criterios.tipo;
}

bool FiltroDeVagas::aceita(const ParkingSpaceModel& vaga) const {
    if (!aceitaSemTexto(vaga)) {
        return false;
    }
    // The name is folded last, after the cheaper tests have passed.
    return m_agulha.isEmpty() || dobrar(vaga.name()).contains(m_agulha);
}

QString FiltroDeVagas::dobrar(QStringView texto) {
    // Sized for the longest possible result, then cut to what was written, as dropped accents make
    // it shorter.
    QString resultado(texto.size(), Qt::Uninitialized);
    char16_t* const inicio = reinterpret_cast<char16_t*>(resultado.data());
    resultado.truncate(dobrarEm(texto, inicio) - inicio);
    return resultado;
}
