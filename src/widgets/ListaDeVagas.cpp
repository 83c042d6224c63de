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
#include <QPointer>
#include <QScrollBar>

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
    setSelectionMode(QAbstractItemView::NoSelection);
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

    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) { abrirDialogo(index); });
    ajustarCelulas();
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
    // However the dialog closes, the keyboard comes back to the grid, on the same cell.
    connect(dialogo, &QDialog::finished, this, [self] {
        if (self) {
            self->setFocus(Qt::OtherFocusReason);
        }
    });
    return dialogo;
}

void ListaDeVagas::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    ajustarCelulas();
}

void ListaDeVagas::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_grade->posicao(currentIndex()) >= 0) {
            abrirDialogo(currentIndex());
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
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
    const QPersistentModelIndex alvo(index);
    connect(editar, &QAction::triggered, this, [this, alvo] { abrirDialogo(alvo); });
    connect(descartarAcao, &QAction::triggered, this, [this, alvo] { descartar(alvo); });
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
