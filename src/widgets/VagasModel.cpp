/*
 * Holds the list of spaces and lays it out as a grid four columns wide. A cell's row and column
 * fold into one slot number, and posicaoNaCelula turns the slot into a position in the list,
 * through the filter when there is one; indiceDaVaga goes the other way. data and flags both ask
 * vagaEm, so a cell with no space behind it has neither. The filter holds positions, not ids, so
 * setVagas drops it with the old list, while atualizarVagas keeps it.
 */
#include "widgets/VagasModel.h"

#include "models/ParkingSpaceKind.h"
#include <algorithm>

VagasModel::VagasModel(QObject* parent) : QAbstractTableModel(parent) {}

void VagasModel::setVagas(QList<ParkingSpaceModel> vagas) {
    beginResetModel();
    m_vagas = std::move(vagas);
    // These positions belonged to the old list and could point at other spaces, or at none, in the
    // new one.
    m_visiveis.reset();
    endResetModel();
}

void VagasModel::substituirVaga(int position, ParkingSpaceModel vaga) {
    if (position < 0 || position >= m_vagas.size()) {
        return;
    }
    m_vagas[position] = std::move(vaga);
    // Under a filter the replaced space may have no cell, and then there is nothing to repaint.
    if (const QModelIndex cell = indiceDaVaga(position); cell.isValid()) {
        Q_EMIT dataChanged(cell, cell);
    }
}

const ParkingSpaceModel* VagasModel::vagaEm(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    const int position = posicaoNaCelula(index.row() * colunas + index.column());
    return position >= 0 ? &m_vagas.at(position) : nullptr;
}

QModelIndex VagasModel::indiceDaVaga(int position) const {
    if (position < 0 || position >= m_vagas.size()) {
        return QModelIndex();
    }
    int slot = position;
    if (m_visiveis) {
        // A binary search, so the positions must be increasing. With 2, 5 and 9 visible, position
        // 5 gives slot 1 (row 0, column 1), while position 6 lands on the 9 and is reported as not
        // shown.
        const auto at = std::lower_bound(m_visiveis->begin(), m_visiveis->end(), position);
        if (at == m_visiveis->end() || *at != position) {
            return QModelIndex();
        }
        slot = static_cast<int>(at - m_visiveis->begin());
    }
    return index(slot / colunas, slot % colunas);
}

int VagasModel::posicaoNaCelula(int slot) const {
    if (slot < 0) {
        return -1;
    }
    if (m_visiveis) {
        if (slot >= static_cast<int>(m_visiveis->size())) {
            return -1;
        }
        slot = (*m_visiveis)[static_cast<size_t>(slot)];
    }
    // Filtered positions are checked too: one left beyond the end of a shorter list reads as an
    // empty cell.
    return slot < m_vagas.size() ? slot : -1;
}

int VagasModel::posicaoDaVaga(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return -1;
    }
    return posicaoNaCelula(index.row() * colunas + index.column());
}

int VagasModel::quantidadeVisivel() const {
    return m_visiveis ? static_cast<int>(m_visiveis->size()) : static_cast<int>(m_vagas.size());
}

void VagasModel::setVisiveis(std::optional<std::vector<int>> posicoes) {
    beginResetModel();
    m_visiveis = std::move(posicoes);
    endResetModel();
}

void VagasModel::atualizarVagas(QList<ParkingSpaceModel> vagas) {
    m_vagas = std::move(vagas);
    // With nothing shown there is no cell (0, 0) to name in the signal.
    if (rowCount() > 0) {
        Q_EMIT dataChanged(index(0, 0), index(rowCount() - 1, colunas - 1));
    }
}

void VagasModel::setPendente(std::function<bool(const QString&)> pendente) {
    m_pendente = std::move(pendente);
}

int VagasModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid()) {
        return 0;
    }
    // Rounded up: 9 spaces take (9 + 3) / 4 = 3 rows, 8 take 2 and none takes 0.
    return (quantidadeVisivel() + colunas - 1) / colunas;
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
        if (m_pendente && m_pendente(vaga->id())) {
            return vaga->name() + QStringLiteral(", ") + estado + QStringLiteral(", alteração pendente");
        }
        return vaga->name() + QStringLiteral(", ") + estado;
    case PendenteRole:
        return m_pendente && m_pendente(vaga->id());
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
