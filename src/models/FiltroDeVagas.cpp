#include "models/FiltroDeVagas.h"

namespace {

// Writes the folded `texto` at `destino`, which has room for texto.size() characters (the
// folded text is never longer); returns where it ends.
QChar* dobrarEm(QStringView texto, QChar* destino) {
    for (const QChar c : texto) {
        const char16_t u = c.unicode();
        if (u < 0x80) {
            *destino++ = u >= u'A' && u <= u'Z' ? QChar(u + 32) : c;
            continue;
        }
        if (c.category() == QChar::Mark_NonSpacing) {
            continue;  // a combining accent
        }
        QChar base = c;
        if (c.decompositionTag() == QChar::Canonical) {
            const QString partes = c.decomposition();
            if (!partes.isEmpty()) {
                base = partes.at(0);
            }
        }
        *destino++ = base.toCaseFolded();
    }
    return destino;
}

}  // namespace

bool FiltroDeVagas::ativo() const {
    return !m_agulha.isEmpty() || m_criterios.tipo || m_criterios.status != Status::Todos || m_criterios.andar;
}

void FiltroDeVagas::setNomes(const QList<ParkingSpaceModel>* vagas) {
    m_vagas = vagas;
    m_indexado = false;
    m_nomes = QString();
    m_inicios = std::vector<quint32>();
    m_nomeAceito = std::vector<char>();
    if (!m_agulha.isEmpty()) {
        buscar(false);
    }
}

void FiltroDeVagas::setCriterios(Criterios criterios) {
    const QString agulha = dobrar(criterios.texto);
    m_criterios = std::move(criterios);
    if (agulha == m_agulha) {
        return;
    }
    // A text that holds the last one can only match fewer names.
    const bool estreitar = !m_agulha.isEmpty() && agulha.contains(m_agulha);
    m_agulha = agulha;
    if (m_agulha.isEmpty()) {
        m_nomeAceito = std::vector<char>();
        return;
    }
    buscar(estreitar);
}

void FiltroDeVagas::buscar(bool estreitar) {
    if (!m_vagas) {
        m_nomeAceito = std::vector<char>();
        return;
    }
    if (!m_indexado) {
        indexar();
        estreitar = false;
    }
    const size_t total = m_inicios.size() - 1;
    if (!estreitar || m_nomeAceito.size() != total) {
        m_nomeAceito.assign(total, 1);
    }
    const QStringView nomes(m_nomes);
    const QStringView agulha(m_agulha);
    const quint32 tamanho = static_cast<quint32>(agulha.size());
    for (size_t i = 0; i < total; ++i) {
        if (!m_nomeAceito[i]) {
            continue;
        }
        const quint32 inicio = m_inicios[i];
        const quint32 fim = m_inicios[i + 1];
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
    return m_agulha.isEmpty() || dobrar(vaga.name()).contains(m_agulha);
}

void FiltroDeVagas::indexar() {
    const QList<ParkingSpaceModel>& vagas = *m_vagas;
    qsizetype total = 0;
    for (const ParkingSpaceModel& vaga : vagas) {
        total += vaga.name().size();
    }
    m_nomes = QString(total, Qt::Uninitialized);
    QChar* const inicio = m_nomes.data();
    QChar* fim = inicio;
    m_inicios.clear();
    m_inicios.reserve(static_cast<size_t>(vagas.size()) + 1);
    for (const ParkingSpaceModel& vaga : vagas) {
        m_inicios.push_back(static_cast<quint32>(fim - inicio));
        fim = dobrarEm(vaga.name(), fim);
    }
    m_inicios.push_back(static_cast<quint32>(fim - inicio));
    m_nomes.truncate(fim - inicio);
    m_indexado = true;
}

QString FiltroDeVagas::dobrar(QStringView texto) {
    QString resultado(texto.size(), Qt::Uninitialized);
    QChar* const inicio = resultado.data();
    resultado.truncate(dobrarEm(texto, inicio) - inicio);
    return resultado;
}
