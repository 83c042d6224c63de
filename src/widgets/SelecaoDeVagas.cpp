/*
 * Turns modified clicks and keys on the grid into changes of its selection model, and reads that
 * model back as sorted positions, ids or a count. An event filter takes the input before the list
 * does: mouse events come through the viewport, keys through the list itself. Both paths share
 * `m_ancora`, the cell where a range begins, and ranges run row by row instead of forming a
 * rectangle. A change of the selection or a reset of the grid ends in `alterada` with the new
 * count.
 */
#include "widgets/SelecaoDeVagas.h"

#include "widgets/ListaDeVagas.h"
#include "models/VagasModel.h"
#include "widgets/GradeDeVagas.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

#include <algorithm>

// The list must already have its grid and selection model, since the connections attach to those
// very objects. Being a child of the list, this object goes away with it.
SelecaoDeVagas::SelecaoDeVagas(ListaDeVagas* lista) : QObject(lista), m_lista(lista), m_viewport(lista->viewport()) {
    lista->installEventFilter(this);
    m_viewport->installEventFilter(this);
    connect(m_lista->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { Q_EMIT alterada(quantidade()); });
    // A selection model drops its selection on a reset without emitting selectionChanged, so the
    // zero is announced here. The old anchor would point into the previous list.
    connect(m_lista->grade(), &QAbstractItemModel::modelReset, this, [this] {
        m_ancora = -1;
        Q_EMIT alterada(0);
    });
}

// Tells only where the cell lies: an empty cell after the last space gets a number too, so callers
// that need a space also ask the grid's `posicao`.
int SelecaoDeVagas::celula(const QModelIndex& index) const {
    return index.isValid() ? index.row() * GradeDeVagas::colunas + index.column() : -1;
}

// Inverse of `celula`, limited to cells that hold a space. If there were 5 columns, slot 7 would
// be row 1, column 2.
QModelIndex SelecaoDeVagas::indiceDaCelula(int slot) const {
    GradeDeVagas* model = m_lista->grade();
    if (slot < 0 || slot >= model->quantidade()) {
        return QModelIndex();
    }
    return model->index(slot / GradeDeVagas::colunas, slot % GradeDeVagas::colunas);
}

// Builds up to three ranges that never overlap: the rest of the first row, the full rows between,
// and the start of the last row. If there were 5 columns, cells 3 to 16 would give row 0 from
// column 3, rows 1 and 2 whole, and row 3 up to column 1.
QItemSelection SelecaoDeVagas::faixa(int de, int ate) const {
    GradeDeVagas* model = m_lista->grade();
    const int ultima = model->quantidade() - 1;
    // For an empty grid `ultima` is -1; the inner max keeps the upper bound from falling below the
    // lower one, which std::clamp does not allow.
    const int inicio = std::clamp(std::min(de, ate), 0, std::max(ultima, 0));
    const int fim = std::clamp(std::max(de, ate), 0, std::max(ultima, 0));
    QItemSelection selecao;
    if (ultima < 0) {
        return selecao;
    }
    constexpr int n = GradeDeVagas::colunas;
    const int linhaInicial = inicio / n;
    const int linhaFinal = fim / n;
    if (linhaInicial == linhaFinal) {
        selecao.select(model->index(linhaInicial, inicio % n), model->index(linhaFinal, fim % n));
        return selecao;
    }
    selecao.select(model->index(linhaInicial, inicio % n), model->index(linhaInicial, n - 1));
    // With adjacent rows there is nothing between, and the range would have its top below its
    // bottom.
    if (linhaFinal - linhaInicial > 1) {
        selecao.select(model->index(linhaInicial + 1, 0), model->index(linhaFinal - 1, n - 1));
    }
    selecao.select(model->index(linhaFinal, 0), model->index(linhaFinal, fim % n));
    return selecao;
}

QList<int> SelecaoDeVagas::posicoes() const {
    GradeDeVagas* model = m_lista->grade();
    QList<int> resultado;
    for (const QItemSelectionRange& range : m_lista->selectionModel()->selection()) {
        for (int row = range.top(); row <= range.bottom(); ++row) {
            for (int column = range.left(); column <= range.right(); ++column) {
                const int posicao = model->posicao(model->index(row, column));
                // A selected range may cover cells without a space; these have a negative position
                // and are left out.
                if (posicao >= 0) {
                    resultado.append(posicao);
                }
            }
        }
    }
    // Ranges come in the order they were selected, and may overlap, so sorting must precede
    // std::unique, which removes only neighbouring duplicates.
    std::sort(resultado.begin(), resultado.end());
    resultado.erase(std::unique(resultado.begin(), resultado.end()), resultado.end());
    return resultado;
}

QStringList SelecaoDeVagas::ids() const {
    GradeDeVagas* model = m_lista->grade();
    QStringList resultado;
    for (const int posicao : posicoes()) {
        resultado.append(model->celula(posicao).data(VagasModel::IdRole).toString());
    }
    return resultado;
}

int SelecaoDeVagas::quantidade() const {
    return static_cast<int>(posicoes().size());
}

void SelecaoDeVagas::selecionarTudo() {
    const int total = m_lista->grade()->quantidade();
    if (total == 0) {
        return;
    }
    m_lista->selectionModel()->select(faixa(0, total - 1), QItemSelectionModel::ClearAndSelect);
}

void SelecaoDeVagas::limpar() {
    m_lista->selectionModel()->clearSelection();
}

// Returning true keeps the event from the list; false lets it act as usual.
bool SelecaoDeVagas::eventFilter(QObject* watched, QEvent* event) {
    // Only input events are looked at: the grid and its viewport also send events while they
    // are being destroyed, when the grid must not be asked anything.
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::KeyPress:
        break;
    default:
        return false;
    }
    QItemSelectionModel* selecao = m_lista->selectionModel();
    if (watched == m_viewport) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            auto* mouse = static_cast<QMouseEvent*>(event);
            if (mouse->button() != Qt::LeftButton) {
                break;
            }
            const QModelIndex index = m_lista->indexAt(mouse->position().toPoint());
            const int slot = m_lista->grade()->posicao(index);
            const Qt::KeyboardModifiers mods = mouse->modifiers();
            if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) {
                // A plain click: one space, its dialog; the selection ends.
                m_ancora = slot;
                if (selecao->hasSelection()) {
                    selecao->clearSelection();
                }
                break;
            }
            // Set even for a click beside the spaces, so that the moves and the release belonging
            // to a swallowed press are swallowed too and the view never sees half a click.
            m_engolirSoltura = true;
            if (slot < 0) {
                return true;
            }
            // A range leaves the anchor in place: with the anchor at 5, Shift+click on 9 selects 5
            // to 9, and then on 2 selects 2 to 5. Without an anchor, Shift+click toggles the space
            // and sets one.
            if ((mods & Qt::ShiftModifier) && m_ancora >= 0) {
                selecao->select(faixa(m_ancora, slot), (mods & Qt::ControlModifier)
                                                           ? QItemSelectionModel::Select
                                                           : QItemSelectionModel::ClearAndSelect);
            } else {
                selecao->select(index, QItemSelectionModel::Toggle);
                m_ancora = slot;
            }
            // NoUpdate moves the keyboard position to the clicked space without touching the
            // selection just made.
            selecao->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            m_lista->setFocus(Qt::MouseFocusReason);
            return true;
        }
        case QEvent::MouseButtonRelease:
        case QEvent::MouseMove:
            if (m_engolirSoltura) {
                if (event->type() == QEvent::MouseButtonRelease) {
                    m_engolirSoltura = false;
                }
                return true;
            }
            break;
        default:
            break;
        }
        return false;
    }
    if (watched == m_lista && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::SelectAll)) {
            selecionarTudo();
            return true;
        }
        // With nothing selected, Escape goes on to the list.
        if (key->key() == Qt::Key_Escape && selecao->hasSelection()) {
            limpar();
            return true;
        }
        const int atual = celula(m_lista->currentIndex());
        if (key->key() == Qt::Key_Space && (key->modifiers() & Qt::ControlModifier)) {
            if (atual >= 0 && m_lista->grade()->posicao(m_lista->currentIndex()) >= 0) {
                selecao->select(m_lista->currentIndex(), QItemSelectionModel::Toggle);
                m_ancora = atual;
            }
            return true;
        }
        if (key->modifiers() & Qt::ShiftModifier) {
            int passo = 0;
            switch (key->key()) {
            case Qt::Key_Left: passo = -1; break;
            case Qt::Key_Right: passo = 1; break;
            case Qt::Key_Up: passo = -GradeDeVagas::colunas; break;
            case Qt::Key_Down: passo = GradeDeVagas::colunas; break;
            default: break;
            }
            // Left and right step one cell and so cross row ends; up and down step a whole row.
            if (passo != 0) {
                const int total = m_lista->grade()->quantidade();
                if (total == 0) {
                    return true;
                }
                const int de = atual >= 0 ? atual : 0;
                // With nothing selected, an old anchor is dropped and the range starts at the
                // current cell.
                if (m_ancora < 0 || !selecao->hasSelection()) {
                    m_ancora = de;
                }
                // If there were 5 columns and 12 spaces, Down from cell 9 would ask for 14 and
                // stop at 11, the last space.
                const int para = std::clamp(de + passo, 0, total - 1);
                // The range is rebuilt from the anchor each time, so stepping back towards it
                // shrinks the selection.
                selecao->select(faixa(m_ancora, para), QItemSelectionModel::ClearAndSelect);
                const QModelIndex destino = indiceDaCelula(para);
                selecao->setCurrentIndex(destino, QItemSelectionModel::NoUpdate);
                m_lista->scrollTo(destino);
                return true;
            }
        }
    }
    return false;
}
