#include "widgets/VagasModel.h"

#include "models/ParkingSpaceKind.h"

VagasModel::VagasModel(QObject* parent) : QAbstractTableModel(parent) {}

void VagasModel::setVagas(QList<ParkingSpaceModel> vagas) {
    beginResetModel();
    m_vagas = std::move(vagas);
    endResetModel();
}

void VagasModel::substituirVaga(int position, ParkingSpaceModel vaga) {
    if (position < 0 || position >= m_vagas.size()) {
        return;
    }
    m_vagas[position] = std::move(vaga);
    const QModelIndex cell = indiceDaVaga(position);
    Q_EMIT dataChanged(cell, cell);
}

const ParkingSpaceModel* VagasModel::vagaEm(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    const qsizetype position = qsizetype(index.row()) * colunas + index.column();
    return position < m_vagas.size() ? &m_vagas.at(position) : nullptr;
}

QModelIndex VagasModel::indiceDaVaga(int position) const {
    if (position < 0 || position >= m_vagas.size()) {
        return QModelIndex();
    }
    return index(position / colunas, position % colunas);
}

int VagasModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    return static_cast<int>((m_vagas.size() + colunas - 1) / colunas);
}

int VagasModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colunas;
}

QVariant VagasModel::data(const QModelIndex& index, int role) const {
    const ParkingSpaceModel* vaga = vagaEm(index);
    if (!vaga) {
        return QVariant();
    }
    const QString estado = vaga->isOccupied() ? QStringLiteral("Ocupado") : QStringLiteral("Livre");
    switch (role) {
    case Qt::DisplayRole:
    case Qt::ToolTipRole:
        return vaga->name();
    case Qt::AccessibleTextRole:
        return vaga->name() + QStringLiteral(", ") + estado;
    case Qt::AccessibleDescriptionRole: {
        // The kind in the legend's words where it has one, else as the API names it.
        const QString legenda = ParkingSpaceKind::legendLabel(vaga->type());
        return (legenda.isNull() ? vaga->type() : legenda) + QStringLiteral(", andar ") + QString::number(vaga->floor());
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags VagasModel::flags(const QModelIndex& index) const {
    return vagaEm(index) ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}
