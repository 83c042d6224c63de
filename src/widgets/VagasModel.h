#pragma once

#include "models/ParkingSpaceModel.h"

#include <QAbstractTableModel>
#include <QList>

// The spaces of the grid as a table of four columns: space i sits in row i / 4, column i % 4,
// so the list fills the grid row by row, left to right. The cells after the last space of
// a partly filled last row are empty: no data, not selectable, not enabled.
class VagasModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int colunas = 4;

    explicit VagasModel(QObject* parent = nullptr);

    // A new list: the views start over (model reset). The list is shared, not copied.
    void setVagas(QList<ParkingSpaceModel> vagas);
    // Entry `position` of the list replaced by `vaga`: only that cell changes.
    void substituirVaga(int position, ParkingSpaceModel vaga);

    const QList<ParkingSpaceModel>& vagas() const { return m_vagas; }
    // The space of the cell at `index`; null for an empty cell or an invalid index.
    const ParkingSpaceModel* vagaEm(const QModelIndex& index) const;
    // The cell of entry `position` of the list.
    QModelIndex indiceDaVaga(int position) const;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ParkingSpaceModel> m_vagas;
};
