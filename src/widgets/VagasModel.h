#pragma once

#include "models/ParkingSpaceModel.h"

#include <QAbstractTableModel>
#include <QList>

#include <functional>
#include <optional>
#include <vector>

// The spaces of the grid as a table of four columns: space i sits in row i / 4, column i % 4,
// so the list fills the grid row by row, left to right. The cells after the last space of
// a partly filled last row are empty: no data, not selectable, not enabled.
class VagasModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int colunas = 4;
    // data(): true when the space has an edit still to be saved.
    static constexpr int PendenteRole = Qt::UserRole + 1;

    explicit VagasModel(QObject* parent = nullptr);

    // A new list: the views start over (model reset). The list is shared, not copied.
    void setVagas(QList<ParkingSpaceModel> vagas);
    // Entry `position` of the list replaced by `vaga`: only that cell changes.
    void substituirVaga(int position, ParkingSpaceModel vaga);

    const QList<ParkingSpaceModel>& vagas() const { return m_vagas; }
    // The space of the cell at `index`; null for an empty cell or an invalid index.
    const ParkingSpaceModel* vagaEm(const QModelIndex& index) const;
    // The cell of entry `position` of the list; invalid when the entry is not shown.
    QModelIndex indiceDaVaga(int position) const;

    // Only the entries at `posicoes` (increasing) are shown, in that order, filling the grid
    // row by row; nothing (std::nullopt) shows them all. The views start over.
    void setVisiveis(std::optional<std::vector<int>> posicoes);
    // Whether only some entries are shown.
    bool filtrado() const { return m_visiveis.has_value(); }
    // How many spaces the grid shows.
    int quantidadeVisivel() const;
    // The position in the list of the space of the cell at `index`; -1 for an empty cell.
    int posicaoDaVaga(const QModelIndex& index) const;
    // The entry shown in cell number `slot` (row by row), -1 past the last.
    int posicaoNaCelula(int slot) const;
    // The whole list again, entries replaced but not moved: every cell is painted again,
    // nothing starts over.
    void atualizarVagas(QList<ParkingSpaceModel> vagas);
    // Tells which spaces have edits still to be saved.
    void setPendente(std::function<bool(const QString& id)> pendente);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QList<ParkingSpaceModel> m_vagas;
    std::optional<std::vector<int>> m_visiveis;
    std::function<bool(const QString&)> m_pendente;
};
