#include "models/FiltroDeVagas.h"

#include <QLatin1StringView>

namespace {

bool tipoAceito(FiltroDeVagas::Tipo tipo, const QString& type) {
    switch (tipo) {
    case FiltroDeVagas::Tipo::Todos:
        return true;
    case FiltroDeVagas::Tipo::Eletrico:
        return type == QLatin1StringView("Electric");
    case FiltroDeVagas::Tipo::Combustao:
        return type == QLatin1StringView("Combustion");
    case FiltroDeVagas::Tipo::Pcd:
        return type == QLatin1StringView("Pcd");
    case FiltroDeVagas::Tipo::Outro:
        return type != QLatin1StringView("Electric") && type != QLatin1StringView("Combustion") &&
               type != QLatin1StringView("Pcd");
    }
    return true;
}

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

void FiltroDeVagas::setTexto(const QString& texto) {
    m_texto = texto;
    m_agulha = dobrar(texto);
}

void FiltroDeVagas::setTipo(Tipo tipo) {
    m_outrosMudaram = m_outrosMudaram || tipo != m_tipo;
    m_tipo = tipo;
}

void FiltroDeVagas::setStatus(Status status) {
    m_outrosMudaram = m_outrosMudaram || status != m_status;
    m_status = status;
}

void FiltroDeVagas::setAndar(std::optional<qint64> andar) {
    m_outrosMudaram = m_outrosMudaram || andar != m_andar;
    m_andar = andar;
}

void FiltroDeVagas::limpar() {
    m_texto.clear();
    m_agulha.clear();
    m_tipo = Tipo::Todos;
    m_status = Status::Todos;
    m_andar.reset();
    m_outrosMudaram = true;
}

bool FiltroDeVagas::ativo() const {
    return !m_agulha.isEmpty() || m_tipo != Tipo::Todos || m_status != Status::Todos || m_andar.has_value();
}

bool FiltroDeVagas::aceitaSemTexto(const ParkingSpaceModel& vaga) const {
    if (m_status != Status::Todos && vaga.isOccupied() != (m_status == Status::Ocupada)) {
        return false;
    }
    if (m_andar && vaga.floor() != *m_andar) {
        return false;
    }
    return tipoAceito(m_tipo, vaga.type());
}

bool FiltroDeVagas::aceita(const ParkingSpaceModel& vaga) const {
    if (!aceitaSemTexto(vaga)) {
        return false;
    }
    return m_agulha.isEmpty() || dobrar(vaga.name()).contains(m_agulha);
}

void FiltroDeVagas::listaNova() {
    m_indexado = false;
    m_nomes = QString();
    m_inicios = std::vector<quint32>();
    m_outrosMudaram = true;
}

void FiltroDeVagas::indexar(const QList<ParkingSpaceModel>& vagas) {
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

std::vector<int> FiltroDeVagas::filtrar(const QList<ParkingSpaceModel>& vagas, const std::vector<int>& anteriores) {
    // A text that holds the one of the last filtering can only match fewer names: only the
    // spaces that passed then are looked at.
    const bool estreitar = !m_outrosMudaram && m_indexado && !m_agulhaAnterior.isEmpty() &&
                           m_agulha.contains(m_agulhaAnterior);
    m_outrosMudaram = false;
    m_agulhaAnterior = m_agulha;
    std::vector<int> resultado;
    if (!m_agulha.isEmpty() && (!m_indexado || m_inicios.size() != static_cast<size_t>(vagas.size()) + 1)) {
        indexar(vagas);
    }
    const QStringView nomes(m_nomes);
    const QStringView agulha(m_agulha);
    auto passa = [&](int i) {
        const ParkingSpaceModel& vaga = vagas.at(i);
        if (!aceitaSemTexto(vaga)) {
            return false;
        }
        if (agulha.isEmpty()) {
            return true;
        }
        const quint32 inicio = m_inicios[static_cast<size_t>(i)];
        const quint32 fim = m_inicios[static_cast<size_t>(i) + 1];
        return fim - inicio >= static_cast<quint32>(agulha.size()) &&
               nomes.sliced(inicio, fim - inicio).contains(agulha);
    };
    if (estreitar) {
        resultado.reserve(anteriores.size());
        for (const int i : anteriores) {
            if (i < vagas.size() && passa(i)) {
                resultado.push_back(i);
            }
        }
        return resultado;
    }
    const int total = static_cast<int>(vagas.size());
    for (int i = 0; i < total; ++i) {
        if (passa(i)) {
            resultado.push_back(i);
        }
    }
    return resultado;
}

QString FiltroDeVagas::dobrar(QStringView texto) {
    QString resultado(texto.size(), Qt::Uninitialized);
    QChar* const inicio = resultado.data();
    resultado.truncate(dobrarEm(texto, inicio) - inicio);
    return resultado;
}
