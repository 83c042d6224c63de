#include "models/VagasModel.h"

#include "models/ParkingSpaceKind.h"

#include <algorithm>

VagasModel::VagasModel(QObject* parent) : QAbstractListModel(parent) {}

quint64 VagasModel::comecarCarga() {
    m_cargas.insert(m_aceitas);
    return m_aceitas;
}

void VagasModel::cargaSemLista(quint64 marca) {
    encerrarCarga(marca);
}

void VagasModel::encerrarCarga(quint64 marca) {
    if (const auto carga = m_cargas.find(marca); carga != m_cargas.end()) {
        m_cargas.erase(carga);
    }
    // What no load under way can be older than is in the shown list already, or will be read
    // afresh by the next load.
    const quint64 maisAntiga = m_cargas.empty() ? m_aceitas : *m_cargas.begin();
    std::erase_if(m_aceitasDuranteCargas, [maisAntiga](const Aceita& a) { return a.numero <= maisAntiga; });
}

void VagasModel::carregar(QList<ParkingSpaceModel> vagas, std::optional<quint64> marca) {
    beginResetModel();
    m_confirmadas = std::move(vagas);
    m_linhas = QHash<QString, int>();
    m_indexado = false;
    if (marca) {
        for (const Aceita& aceita : m_aceitasDuranteCargas) {
            if (aceita.numero > *marca) {
                if (const int linha = linhaDe(aceita.vaga.id()); linha >= 0) {
                    m_confirmadas[linha] = aceita.vaga;
                }
            }
        }
        encerrarCarga(*marca);
    }
    m_pendente.assign(static_cast<size_t>(m_confirmadas.size()), 0);
    if (!m_pendentes.isEmpty()) {
        for (qsizetype i = 0; i < m_confirmadas.size(); ++i) {
            m_pendente[static_cast<size_t>(i)] = m_pendentes.pendente(m_confirmadas.at(i).id());
        }
    }
    m_carregado = true;
    recontar();
    endResetModel();
    Q_EMIT resumoAlterado();
}

void VagasModel::limpar() {
    if (!m_carregado && m_confirmadas.isEmpty()) {
        return;
    }
    beginResetModel();
    m_confirmadas = QList<ParkingSpaceModel>();
    m_pendente = std::vector<char>();
    m_linhas = QHash<QString, int>();
    m_indexado = false;
    m_carregado = false;
    m_resumo = ResumoDeOcupacao();
    endResetModel();
    Q_EMIT resumoAlterado();
}

void VagasModel::recontar() {
    m_resumo = ResumoDeOcupacao();
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        m_resumo.adicionar(mostrada(i));
    }
}

int VagasModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_confirmadas.size());
}

const ParkingSpaceModel& VagasModel::mostrada(int linha) const {
    const ParkingSpaceModel& confirmada = m_confirmadas.at(linha);
    if (m_pendente[static_cast<size_t>(linha)]) {
        if (const ParkingSpaceModel* ultima = m_pendentes.ultima(confirmada.id())) {
            return *ultima;
        }
    }
    return confirmada;
}

QList<ParkingSpaceModel> VagasModel::mostradas() const {
    if (m_pendentes.isEmpty()) {
        return m_confirmadas;  // shared, not copied
    }
    QList<ParkingSpaceModel> lista;
    lista.reserve(m_confirmadas.size());
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        lista.append(mostrada(i));
    }
    return lista;
}

void VagasModel::indexar() const {
    m_linhas.clear();
    m_linhas.reserve(m_confirmadas.size());
    for (int i = 0; i < m_confirmadas.size(); ++i) {
        m_linhas.insert(m_confirmadas.at(i).id(), i);
    }
    m_indexado = true;
}

int VagasModel::linhaDe(const QString& id) const {
    if (!m_indexado) {
        indexar();
    }
    return m_linhas.value(id, -1);
}

QVariant VagasModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= m_confirmadas.size()) {
        return QVariant();
    }
    const int linha = index.row();
    const ParkingSpaceModel& vaga = mostrada(linha);
    const bool pendente = m_pendente[static_cast<size_t>(linha)];
    switch (role) {
    case Qt::DisplayRole:
        return vaga.name();
    case Qt::ToolTipRole: {
        const QString recusa = pendente ? m_pendentes.recusa(vaga.id()) : QString();
        return recusa.isNull() ? vaga.name() : vaga.name() + QStringLiteral(": recusada: ") + recusa;
    }
    case IdRole:
        return vaga.id();
    case AndarRole:
        return vaga.floor();
    case TipoRole:
        return vaga.type();
    case OcupadaRole:
        return vaga.isOccupied();
    case PendenteRole:
        return pendente;
    case RecusaRole:
        return pendente ? m_pendentes.recusa(vaga.id()) : QString();
    case Qt::AccessibleTextRole: {
        QString texto = vaga.name() + QStringLiteral(", ") +
                        (vaga.isOccupied() ? QStringLiteral("Ocupado") : QStringLiteral("Livre"));
        if (pendente) {
            const QString recusa = m_pendentes.recusa(vaga.id());
            texto += recusa.isNull() ? QStringLiteral(", alteração pendente")
                                     : QStringLiteral(", alteração recusada: ") + recusa;
        }
        return texto;
    }
    case Qt::AccessibleDescriptionRole: {
        // The kind in the legend's words where it has one, else as the API names it.
        const QString legenda = ParkingSpaceKind::legendLabel(vaga.type());
        return (legenda.isNull() ? vaga.type() : legenda) + QStringLiteral(", andar ") + QString::number(vaga.floor());
    }
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> VagasModel::roleNames() const {
    QHash<int, QByteArray> nomes = QAbstractListModel::roleNames();
    nomes.insert(IdRole, "id");
    nomes.insert(AndarRole, "floor");
    nomes.insert(TipoRole, "type");
    nomes.insert(OcupadaRole, "isOccupied");
    nomes.insert(PendenteRole, "pendente");
    nomes.insert(RecusaRole, "recusa");
    return nomes;
}

void VagasModel::mostrarDeNovo(int linha) {
    const QModelIndex celula = index(linha);
    Q_EMIT dataChanged(celula, celula);
}

void VagasModel::editar(ParkingSpaceModel vaga) {
    const int linha = linhaDe(vaga.id());
    if (linha < 0) {
        m_pendentes.adicionar(std::move(vaga));
        Q_EMIT pendentesAlterados();
        return;
    }
    m_resumo.remover(mostrada(linha));
    m_pendentes.adicionar(std::move(vaga));
    m_pendente[static_cast<size_t>(linha)] = 1;
    m_resumo.adicionar(mostrada(linha));
    mostrarDeNovo(linha);
    Q_EMIT resumoAlterado();
    Q_EMIT pendentesAlterados();
}

void VagasModel::editar(const QList<ParkingSpaceModel>& vagas) {
    if (vagas.isEmpty()) {
        return;
    }
    int primeira = -1;
    int ultima = -1;
    for (const ParkingSpaceModel& vaga : vagas) {
        const int linha = linhaDe(vaga.id());
        if (linha < 0) {
            m_pendentes.adicionar(vaga);
            continue;
        }
        m_resumo.remover(mostrada(linha));
        m_pendentes.adicionar(vaga);
        m_pendente[static_cast<size_t>(linha)] = 1;
        m_resumo.adicionar(mostrada(linha));
        primeira = primeira < 0 ? linha : qMin(primeira, linha);
        ultima = qMax(ultima, linha);
    }
    if (primeira >= 0) {
        Q_EMIT dataChanged(index(primeira), index(ultima));
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::aceitar(quint64 numero, ParkingSpaceModel enviada) {
    const int linha = linhaDe(enviada.id());
    if (linha >= 0) {
        m_resumo.remover(mostrada(linha));
    }
    // The entry may be gone: discarded while its request was on its way.
    m_pendentes.aceitar(numero);
    if (!m_cargas.empty()) {
        m_aceitasDuranteCargas.push_back(Aceita{++m_aceitas, enviada});
    }
    // What a row shows changes only when the entry had been discarded: else the accepted
    // value was either its last edit, which the API now holds, or an older one behind a newer
    // edit that stays pending.
    if (linha >= 0) {
        m_confirmadas[linha] = enviada;
        m_pendente[static_cast<size_t>(linha)] = m_pendentes.pendente(enviada.id());
        m_resumo.adicionar(mostrada(linha));
        mostrarDeNovo(linha);
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::recusar(const QString& id, const QString& motivo) {
    m_pendentes.recusar(id, motivo);
    if (const int linha = linhaDe(id); linha >= 0) {
        mostrarDeNovo(linha);
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::descartar() {
    if (m_pendentes.isEmpty()) {
        return;
    }
    QList<int> linhas;
    for (const QString& id : m_pendentes.ids()) {
        if (const int linha = linhaDe(id); linha >= 0) {
            linhas.append(linha);
        }
    }
    m_pendentes.descartar();
    for (const int linha : std::as_const(linhas)) {
        m_pendente[static_cast<size_t>(linha)] = 0;
    }
    if (!linhas.isEmpty()) {
        recontar();
        const auto [primeira, ultima] = std::minmax_element(linhas.cbegin(), linhas.cend());
        Q_EMIT dataChanged(index(*primeira), index(*ultima));
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}

void VagasModel::descartar(const QString& id) {
    if (!m_pendentes.pendente(id)) {
        return;
    }
    const int linha = linhaDe(id);
    if (linha >= 0) {
        m_resumo.remover(mostrada(linha));
    }
    m_pendentes.descartar(id);
    if (linha >= 0) {
        m_pendente[static_cast<size_t>(linha)] = 0;
        m_resumo.adicionar(mostrada(linha));
        mostrarDeNovo(linha);
        Q_EMIT resumoAlterado();
    }
    Q_EMIT pendentesAlterados();
}
