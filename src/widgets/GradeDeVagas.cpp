/*
 * Presents a one-column list as a table by converting between a list row and a cell, with
 * posicao() and celula() as the two directions. Source signals take one of three paths: changed
 * data is forwarded for the matching cells, inserted or removed rows become a layout change, and
 * moves, layout changes and resets become a full reset. m_mudando and m_deslocamento carry the
 * state between the "about to" signal and the one that completes it, so the signals must arrive in
 * pairs.
 */
#include "widgets/GradeDeVagas.h"

#include <algorithm>

GradeDeVagas::GradeDeVagas(QObject* parent) : QAbstractProxyModel(parent) {}

void GradeDeVagas::setSourceModel(QAbstractItemModel* source) {
    beginResetModel();
    // The old list's handlers go first; otherwise it would keep driving this grid, and setting the
    // same list again would run each handler twice.
    if (QAbstractItemModel* antes = sourceModel()) {
        disconnect(antes, nullptr, this, nullptr);
    }
    QAbstractProxyModel::setSourceModel(source);
    if (source) {
        connect(source, &QAbstractItemModel::dataChanged, this, &GradeDeVagas::dadosMudaram);
        connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
                [this](const QModelIndex&, int primeira, int ultima) { antesDeDeslocar(primeira, ultima, true); });
        connect(source, &QAbstractItemModel::rowsAboutToBeRemoved, this,
                [this](const QModelIndex&, int primeira, int ultima) { antesDeDeslocar(primeira, ultima, false); });
        for (auto depois : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved}) {
            connect(source, depois, this, &GradeDeVagas::depoisDeDeslocar);
        }
        // These changes do not say here where each entry went, so cells held on to are dropped by
        // the reset rather than remapped.
        connect(source, &QAbstractItemModel::rowsAboutToBeMoved, this, &GradeDeVagas::antesDeMudar);
        connect(source, &QAbstractItemModel::rowsMoved, this, &GradeDeVagas::depoisDeMudar);
        connect(source, &QAbstractItemModel::layoutAboutToBeChanged, this, &GradeDeVagas::antesDeMudar);
        connect(source, &QAbstractItemModel::layoutChanged, this, &GradeDeVagas::depoisDeMudar);
        connect(source, &QAbstractItemModel::modelAboutToBeReset, this, &GradeDeVagas::antesDeMudar);
        connect(source, &QAbstractItemModel::modelReset, this, &GradeDeVagas::depoisDeMudar);
    }
    endResetModel();
}

// The flag goes up before beginResetModel(), so quantidade() is already 0 for whoever listens to
// it. depoisDeMudar() lowers it before endResetModel(), so listeners then read the new count.
void GradeDeVagas::antesDeMudar() {
    if (!m_mudando) {
        m_mudando = true;
        beginResetModel();
    }
}

void GradeDeVagas::depoisDeMudar() {
    if (m_mudando) {
        m_mudando = false;
        endResetModel();
    }
}

void GradeDeVagas::antesDeDeslocar(int primeira, int ultima, bool entram) {
    if (m_mudando || m_deslocamento) {
        return;
    }
    // Announced before the persistent cells are read, because selections and views may create
    // theirs in answer to this signal.
    Q_EMIT layoutAboutToBeChanged();
    m_deslocamento = Deslocamento{primeira, ultima, entram, persistentIndexList()};
}

void GradeDeVagas::depoisDeDeslocar() {
    if (!m_deslocamento) {
        return;
    }
    const Deslocamento d = std::move(*m_deslocamento);
    // Cleared before the signals below, so that a new change can be recorded.
    m_deslocamento.reset();
    const int quantas = d.ultima - d.primeira + 1;
    QModelIndexList depois;
    depois.reserve(d.celulas.size());
    // With rows 3 to 4 inserted, entry 5 at (1, 1) becomes 7 at (1, 3). With rows 2 to 3 removed,
    // entry 6 becomes 4 at (1, 0), and entry 3 becomes -1, for which celula() gives an invalid
    // index. The source has already changed, so celula() checks against the new count.
    for (const QModelIndex& antes : d.celulas) {
        // Its entry in the list before the change.
        int p = antes.row() * colunas + antes.column();
        if (p >= d.primeira) {
            if (d.entram) {
                p += quantas;
            } else {
                p = p > d.ultima ? p - quantas : -1;
            }
        }
        depois.append(celula(p));
    }
    changePersistentIndexList(d.celulas, depois);
    Q_EMIT layoutChanged();
}

void GradeDeVagas::dadosMudaram(const QModelIndex& primeira, const QModelIndex& ultima, const QList<int>& papeis) {
    if (!primeira.isValid() || !ultima.isValid()) {
        return;
    }
    const int de = primeira.row();
    const int ate = ultima.row();
    if (de == ate) {
        const QModelIndex c = celula(de);
        Q_EMIT dataChanged(c, c, papeis);
        return;
    }
    // Several entries are reported as whole grid rows, which may cover more than changed: 2 to 5
    // reports rows 0 and 1. index() is used because the last corner may be an empty cell, which
    // celula() refuses.
    Q_EMIT dataChanged(index(de / colunas, 0), index(ate / colunas, colunas - 1), papeis);
}

int GradeDeVagas::quantidade() const {
    return sourceModel() && !m_mudando ? sourceModel()->rowCount() : 0;
}

// Accepts the empty cells of the last row: with 5 entries (1, 3) is a valid index, though
// posicao() gives -1 for it.
QModelIndex GradeDeVagas::index(int row, int column, const QModelIndex& parent) const {
    if (parent.isValid() || row < 0 || column < 0 || column >= colunas || row >= rowCount()) {
        return QModelIndex();
    }
    return createIndex(row, column);
}

QModelIndex GradeDeVagas::parent(const QModelIndex&) const {
    return QModelIndex();
}

QModelIndex GradeDeVagas::sibling(int row, int column, const QModelIndex&) const {
    return index(row, column);
}

// Rounds up: 5 entries give (5 + 3) / 4 = 2 rows, and none give 3 / 4 = 0.
int GradeDeVagas::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : (quantidade() + colunas - 1) / colunas;
}

int GradeDeVagas::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : colunas;
}

bool GradeDeVagas::hasChildren(const QModelIndex& parent) const {
    return !parent.isValid() && quantidade() > 0;
}

Qt::ItemFlags GradeDeVagas::flags(const QModelIndex& index) const {
    return posicao(index) >= 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

int GradeDeVagas::posicao(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != this) {
        return -1;
    }
    const int p = index.row() * colunas + index.column();
    return p < quantidade() ? p : -1;
}

QModelIndex GradeDeVagas::celula(int posicao) const {
    if (posicao < 0 || posicao >= quantidade()) {
        return QModelIndex();
    }
    return createIndex(posicao / colunas, posicao % colunas);
}

// A selection range is a rectangle, so a run over several rows needs up to three. With 20 entries,
// 13 to 2 is put in order and gives (0, 2) to (0, 3), rows 1 to 2 whole, then (3, 0) to (3, 1).
QItemSelection GradeDeVagas::faixa(int de, int ate) const {
    QItemSelection selecao;
    const int ultima = quantidade() - 1;
    if (ultima < 0) {
        return selecao;
    }
    const int inicio = std::clamp(std::min(de, ate), 0, ultima);
    const int fim = std::clamp(std::max(de, ate), 0, ultima);
    const int linhaInicial = inicio / colunas;
    const int linhaFinal = fim / colunas;
    if (linhaInicial == linhaFinal) {
        selecao.select(celula(inicio), celula(fim));
        return selecao;
    }
    selecao.select(celula(inicio), index(linhaInicial, colunas - 1));
    // Adjacent rows have nothing between them, and the rectangle would run backwards.
    if (linhaFinal - linhaInicial > 1) {
        selecao.select(index(linhaInicial + 1, 0), index(linhaFinal - 1, colunas - 1));
    }
    selecao.select(index(linhaFinal, 0), celula(fim));
    return selecao;
}

// An empty cell maps to an invalid index, which is why it shows no data.
QModelIndex GradeDeVagas::mapToSource(const QModelIndex& proxyIndex) const {
    const int p = posicao(proxyIndex);
    return p >= 0 ? sourceModel()->index(p, 0) : QModelIndex();
}

QModelIndex GradeDeVagas::mapFromSource(const QModelIndex& sourceIndex) const {
    if (!sourceIndex.isValid() || sourceIndex.model() != sourceModel()) {
        return QModelIndex();
    }
    return celula(sourceIndex.row());
}
