#include "widgets/ListaDeVagas.h"

#include "models/VagasModel.h"
#include "widgets/EditarVagaDialog.h"
#include "widgets/GradeDeVagas.h"
#include "widgets/VagaDelegate.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>

#include <algorithm>

ListaDeVagas::ListaDeVagas(QAbstractItemModel* vagas, std::function<void(ParkingSpaceModel)> onVagaEditada,
                           QWidget* parent)
    : QTableView(parent),
      m_grade(new GradeDeVagas(this)),
      m_delegate(new VagaDelegate(this)),
      m_onVagaEditada(std::move(onVagaEditada)) {
    setObjectName(QStringLiteral("listaDeVagas"));
    setAccessibleName(QStringLiteral("Vagas"));
    m_grade->setSourceModel(vagas);
    setModel(m_grade);
    setItemDelegate(m_delegate);

    setFrameShape(QFrame::NoFrame);
    setShowGrid(false);
    setWordWrap(false);
    setCornerButtonEnabled(false);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setTabKeyNavigation(false);  // Tab leaves the grid; the arrow keys move inside it
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always there, so that the cells keep their size whether the list needs scrolling or not.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    viewport()->setCursor(Qt::PointingHandCursor);
    for (QHeaderView* header : {horizontalHeader(), verticalHeader()}) {
        header->hide();
        header->setMinimumSectionSize(1);
        header->setSectionResizeMode(QHeaderView::Fixed);
    }
    setStyleSheet(QStringLiteral("QTableView#listaDeVagas { background: white; border: none; }"));

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (m_cliqueSimples) {
            abrirDialogo(index);
        }
    });
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, &ListaDeVagas::avisarSelecao);
    connect(m_grade, &QAbstractItemModel::modelReset, this, &ListaDeVagas::avisarSelecao);
    ajustarCelulas();
}

void ListaDeVagas::setOnResolverConflito(std::function<void(const QStringList&, bool)> onResolverConflito) {
    m_onResolverConflito = std::move(onResolverConflito);
}

void ListaDeVagas::setOnDescartarVaga(std::function<void(const QString&)> onDescartarVaga) {
    m_onDescartarVaga = std::move(onDescartarVaga);
}

QRect ListaDeVagas::retanguloDaVaga(int posicao) const {
    return visualRect(m_grade->celula(posicao));
}

std::optional<ParkingSpaceModel> ListaDeVagas::vagaEm(const QModelIndex& index) {
    const QVariant id = index.data(VagasModel::IdRole);
    if (!id.isValid()) {
        return std::nullopt;
    }
    return ParkingSpaceModel(id.toString(), index.data(VagasModel::AndarRole).toLongLong(),
                             index.data(Qt::DisplayRole).toString(), index.data(VagasModel::OcupadaRole).toBool(),
                             index.data(VagasModel::TipoRole).toString());
}

int ListaDeVagas::tamanhoDaCelula() const {
    return horizontalHeader()->defaultSectionSize();
}

EditarVagaDialog* ListaDeVagas::abrirDialogo(const QModelIndex& index) {
    const std::optional<ParkingSpaceModel> vaga = vagaEm(index);
    if (!vaga) {
        return nullptr;
    }
    // The dialog lives on the window and may outlast the grid.
    const QPointer<ListaDeVagas> self(this);
    std::function<void()> descartar;
    if (index.data(VagasModel::PendenteRole).toBool() && m_onDescartarVaga) {
        descartar = [self, id = vaga->id()] {
            if (self && self->m_onDescartarVaga) {
                self->m_onDescartarVaga(id);
            }
        };
    }
    EditarVagaDialog* dialogo = EditarVagaDialog::abrir(
        this, *vaga,
        [self](ParkingSpaceModel editada) {
            if (self && self->m_onVagaEditada) {
                self->m_onVagaEditada(std::move(editada));
            }
        },
        std::move(descartar));
    if (const QString conflito = index.data(VagasModel::ConflitoRole).toString(); !conflito.isNull() && m_onResolverConflito) {
        const auto resolver = [self, id = vaga->id()](bool manter) {
            if (self && self->m_onResolverConflito) {
                self->m_onResolverConflito({id}, manter);
            }
        };
        dialogo->oferecerResolucao(conflito, [resolver] { resolver(true); }, [resolver] { resolver(false); });
    }
    // However the dialog closes, the keyboard comes back to the grid, on the same cell.
    connect(dialogo, &QDialog::finished, this, [self] {
        if (self) {
            self->setFocus(Qt::OtherFocusReason);
        }
    });
    return dialogo;
}

QModelIndexList ListaDeVagas::vagasSelecionadas() const {
    QModelIndexList celulas = selectionModel()->selectedIndexes();  // selectable cells only, each once
    std::sort(celulas.begin(), celulas.end());                        // row by row: the list's order
    return celulas;
}

void ListaDeVagas::avisarSelecao() {
    Q_EMIT selecaoAlterada(static_cast<int>(selectionModel()->selectedIndexes().size()));
}

void ListaDeVagas::selectAll() {
    selectionModel()->select(m_grade->faixa(0, m_grade->quantidade() - 1), QItemSelectionModel::ClearAndSelect);
}

QItemSelectionModel::SelectionFlags ListaDeVagas::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    using Selecao = QItemSelectionModel;
    const QEvent::Type tipo = event ? event->type() : QEvent::None;
    if (tipo == QEvent::MouseButtonPress || tipo == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        const bool ctrl = mouse->modifiers() & Qt::ControlModifier;
        const bool shift = mouse->modifiers() & Qt::ShiftModifier;
        if (mouse->button() != Qt::LeftButton) {
            return Selecao::NoUpdate;  // the context menu leaves the selection be
        }
        if (tipo == QEvent::MouseButtonRelease) {
            // Asked only after a press that changed nothing: a plain click, on a space or
            // off them, ends the selection.
            return ctrl || shift ? Selecao::NoUpdate : Selecao::Clear;
        }
        if (!ctrl && !shift) {
            return Selecao::NoUpdate;  // cleared at the release; the space becomes the anchor
        }
        if (m_grade->posicao(index) < 0) {
            return Selecao::Current;  // an empty cell: nothing changes, the anchor stays
        }
        if (shift && currentIndex().isValid()) {
            // Current: the view hands setSelection() the anchor and this cell.
            return (ctrl ? Selecao::Select : Selecao::ClearAndSelect) | Selecao::Current;
        }
        return Selecao::Toggle;  // Ctrl, or Shift with no anchor yet: this space, the next anchor
    }
    if (tipo == QEvent::KeyPress) {
        const auto* tecla = static_cast<const QKeyEvent*>(event);
        switch (tecla->key()) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            if (tecla->modifiers() & Qt::ShiftModifier) {
                return Selecao::ClearAndSelect | Selecao::Current;
            }
            // A move alone keeps the selection, and while there is one, the anchor too, so
            // that Shift extends the selection from where it began.
            return selectionModel()->hasSelection() ? Selecao::SelectionFlags(Selecao::Current) : Selecao::NoUpdate;
        default:
            break;
        }
    }
    // A drag, typing a name, the program moving the current space: the selection stays, and
    // the current space becomes the anchor.
    return Selecao::NoUpdate;
}

void ListaDeVagas::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) {
    if (!(command & (QItemSelectionModel::Select | QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))) {
        return;  // a move or a press that changes nothing
    }
    // The view gives the rectangle as it was made, from the centre of the anchor's cell (top
    // left) to the point reached (bottom right), not normalized: its two corners are the ends
    // of the range. Only a space can be the far end; an anchor past the last space counts as
    // the last space.
    const int ate = m_grade->posicao(indexAt(rect.bottomRight()));
    if (ate < 0) {
        return;
    }
    const QModelIndex ancora = indexAt(rect.topLeft());
    const int de = ancora.isValid() ? ancora.row() * GradeDeVagas::colunas + ancora.column() : ate;
    // Each range is kept as it is made (without Current, which would let the next range
    // replace it): Ctrl+Shift+click adds to the spaces already selected, whichever they are.
    selectionModel()->select(m_grade->faixa(de, ate), command & ~QItemSelectionModel::Current);
}

void ListaDeVagas::ancorarNaAtual() {
    // The view's own setCurrentIndex() asks selectionCommand(), which gives no Current
    // without an event: the current space becomes the anchor, the selection stays.
    setCurrentIndex(currentIndex());
}

void ListaDeVagas::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    ajustarCelulas();
}

void ListaDeVagas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
        if (event->modifiers() & Qt::ControlModifier) {
            // As Ctrl+click: the space is added or removed and anchors the next range.
            if (m_grade->posicao(currentIndex()) >= 0) {
                selectionModel()->select(currentIndex(), QItemSelectionModel::Toggle);
                ancorarNaAtual();
            }
            return;
        }
        Q_FALLTHROUGH();
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (m_grade->posicao(currentIndex()) >= 0) {
            abrirDialogo(currentIndex());
            return;
        }
        break;
    case Qt::Key_Escape:
        // Without a selection, Escape goes on to the window.
        if (selectionModel()->hasSelection()) {
            clearSelection();
            ancorarNaAtual();
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

void ListaDeVagas::mousePressEvent(QMouseEvent* event) {
    m_cliqueSimples = !(event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier));
    QTableView::mousePressEvent(event);
}

void ListaDeVagas::contextMenuEvent(QContextMenuEvent* event) {
    const QModelIndex index =
        event->reason() == QContextMenuEvent::Mouse ? indexAt(event->pos()) : currentIndex();
    if (m_grade->posicao(index) < 0) {
        return;
    }
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("menuDaVaga"));
    QAction* editar = menu.addAction(QStringLiteral("Editar vaga"));
    editar->setObjectName(QStringLiteral("editarVagaAction"));
    QAction* descartarAcao = menu.addAction(QStringLiteral("Descartar alteração desta vaga"));
    descartarAcao->setObjectName(QStringLiteral("descartarAlteracaoDaVagaAction"));
    descartarAcao->setEnabled(index.data(VagasModel::PendenteRole).toBool() && m_onDescartarVaga);
    // The conflicts of the selection when the space is in it, else of the space.
    QStringList emConflito;
    const QModelIndexList alvos =
        selectionModel()->isSelected(index) ? vagasSelecionadas() : QModelIndexList{index};
    for (const QModelIndex& celula : alvos) {
        if (!celula.data(VagasModel::ConflitoRole).toString().isNull()) {
            emConflito.append(celula.data(VagasModel::IdRole).toString());
        }
    }
    QAction* manter = menu.addAction(QStringLiteral("Manter minha alteração"));
    manter->setObjectName(QStringLiteral("manterMinhaAlteracaoAction"));
    QAction* usarApi = menu.addAction(QStringLiteral("Usar o valor da API"));
    usarApi->setObjectName(QStringLiteral("usarValorDaApiAction"));
    for (QAction* acao : {manter, usarApi}) {
        acao->setEnabled(!emConflito.isEmpty() && m_onResolverConflito);
    }
    const QPersistentModelIndex alvo(index);
    connect(editar, &QAction::triggered, this, [this, alvo] { abrirDialogo(alvo); });
    connect(descartarAcao, &QAction::triggered, this, [this, alvo] { descartar(alvo); });
    connect(manter, &QAction::triggered, this, [this, emConflito] { m_onResolverConflito(emConflito, true); });
    connect(usarApi, &QAction::triggered, this, [this, emConflito] { m_onResolverConflito(emConflito, false); });
    const QPoint onde = event->reason() == QContextMenuEvent::Mouse ? event->globalPos()
                                                                    : viewport()->mapToGlobal(visualRect(index).center());
    menu.exec(onde);
}

void ListaDeVagas::descartar(const QModelIndex& index) {
    const QVariant id = index.data(VagasModel::IdRole);
    if (id.isValid() && m_onDescartarVaga) {
        m_onDescartarVaga(id.toString());
    }
}

QModelIndex ListaDeVagas::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const int total = m_grade->quantidade();
    const QModelIndex atual = currentIndex();
    if (total == 0 || m_grade->posicao(atual) < 0) {
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    const int colunas = GradeDeVagas::colunas;
    const int posicao = atual.row() * colunas + atual.column();
    const int ultima = static_cast<int>(total - 1);
    const bool lista = modifiers & Qt::ControlModifier;
    switch (cursorAction) {
    case MoveLeft:
    case MoveRight:
    case MoveUp:
    case MoveDown: {
        if (!(modifiers & Qt::ShiftModifier)) {
            return QTableView::moveCursor(cursorAction, modifiers);
        }
        // A range grows space by space in the list's order: Left from the first space of a
        // row goes to the end of the row above, Down from the last row to the last space.
        const int passo = cursorAction == MoveLeft    ? -1
                          : cursorAction == MoveRight ? 1
                          : cursorAction == MoveUp    ? -colunas
                                                      : colunas;
        return m_grade->celula(std::clamp(posicao + passo, 0, ultima));
    }
    case MoveHome:
        return m_grade->celula(lista ? 0 : posicao - posicao % colunas);
    case MoveEnd:
        return m_grade->celula(lista ? ultima : qMin(ultima, posicao - posicao % colunas + colunas - 1));
    case MovePageUp:
    case MovePageDown: {
        const int linhasPorPagina = qMax(1, viewport()->height() / qMax(1, tamanhoDaCelula()));
        const int passo = (cursorAction == MovePageUp ? -linhasPorPagina : linhasPorPagina) * colunas;
        int destino = posicao + passo;
        // Past either end: the first or last row, in the same column when it has a space there.
        while (destino < 0) {
            destino += colunas;
        }
        while (destino > ultima) {
            destino -= colunas;
        }
        return m_grade->celula(destino);
    }
    default:
        return QTableView::moveCursor(cursorAction, modifiers);
    }
}

void ListaDeVagas::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    // In place of QTableView's own announcement: one way of naming the cell, the grid's
    // accessible table, for the moves and for the grid taking the focus alike.
    QAbstractItemView::currentChanged(current, previous);
    if (hasFocus()) {
        anunciarVagaAtual();
    }
}

void ListaDeVagas::focusInEvent(QFocusEvent* event) {
    // Through the selection model, which leaves the anchor of a Shift range where it was.
    if (m_atualSemFoco.isValid() && !currentIndex().isValid()) {
        selectionModel()->setCurrentIndex(m_atualSemFoco, QItemSelectionModel::NoUpdate);
    }
    m_atualSemFoco = QPersistentModelIndex();
    QTableView::focusInEvent(event);
    // After the focus event of the grid itself, which the toolkit sends once this returns.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (hasFocus()) {
                anunciarVagaAtual();
            }
        },
        Qt::QueuedConnection);
}

void ListaDeVagas::focusOutEvent(QFocusEvent* event) {
    QTableView::focusOutEvent(event);
    // The grid's own context menu keeps the space it was opened on.
    if (event->reason() != Qt::PopupFocusReason && currentIndex().isValid()) {
        m_atualSemFoco = currentIndex();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
}

void ListaDeVagas::anunciarVagaAtual() {
    if (!QAccessible::isActive() || m_grade->posicao(currentIndex()) < 0) {
        return;
    }
    QAccessibleInterface* grade = QAccessible::queryAccessibleInterface(this);
    QAccessibleTableInterface* tabela = grade ? grade->tableInterface() : nullptr;
    QAccessibleInterface* celula = tabela ? tabela->cellAt(currentIndex().row(), currentIndex().column()) : nullptr;
    if (!celula) {
        return;
    }
    QAccessibleEvent event(this, QAccessible::Focus);
    event.setChild(grade->indexOfChild(celula));
    QAccessible::updateAccessibility(&event);
}

void ListaDeVagas::ajustarCelulas() {
    const int lado = qMax(1, viewport()->width() / GradeDeVagas::colunas);
    if (horizontalHeader()->defaultSectionSize() != lado) {
        horizontalHeader()->setDefaultSectionSize(lado);
        verticalHeader()->setDefaultSectionSize(lado);
    }
    verticalScrollBar()->setSingleStep(qMax(1, lado / 4));
}
