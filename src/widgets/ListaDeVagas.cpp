#include "widgets/ListaDeVagas.h"

#include "widgets/EditarVagaDialog.h"
#include "widgets/VagaDelegate.h"
#include "widgets/VagasModel.h"

#include <QAccessible>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>

ListaDeVagas::ListaDeVagas(QList<ParkingSpaceModel> vagas, std::function<void(ParkingSpaceModel)> onVagaEditada,
                           QWidget* parent)
    : QTableView(parent),
      m_model(new VagasModel(this)),
      m_delegate(new VagaDelegate(this)),
      m_onVagaEditada(std::move(onVagaEditada)) {
    setObjectName(QStringLiteral("listaDeVagas"));
    setAccessibleName(QStringLiteral("Vagas"));
    m_model->setVagas(std::move(vagas));
    setModel(m_model);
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

void ListaDeVagas::setVagas(QList<ParkingSpaceModel> vagas) {
    m_model->setVagas(std::move(vagas));
}

void ListaDeVagas::substituirVaga(int position, ParkingSpaceModel vaga) {
    m_model->substituirVaga(position, std::move(vaga));
}

const QList<ParkingSpaceModel>& ListaDeVagas::vagas() const {
    return m_model->vagas();
}

int ListaDeVagas::tamanhoDaCelula() const {
    return horizontalHeader()->defaultSectionSize();
}

QRect ListaDeVagas::retanguloDaVaga(int position) const {
    return visualRect(m_model->indiceDaVaga(position));
}

EditarVagaDialog* ListaDeVagas::abrirDialogo(const QModelIndex& index) {
    const ParkingSpaceModel* vaga = m_model->vagaEm(index);
    if (!vaga) {
        return nullptr;
    }
    // The dialog lives on the window and may outlast the grid.
    const QPointer<ListaDeVagas> self(this);
    EditarVagaDialog* dialogo = EditarVagaDialog::abrir(this, *vaga, [self](ParkingSpaceModel editada) {
        if (self && self->m_onVagaEditada) {
            self->m_onVagaEditada(std::move(editada));
        }
    });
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
        if (m_model->vagaEm(currentIndex())) {
            abrirDialogo(currentIndex());
            return;
        }
        break;
    default:
        break;
    }
    QTableView::keyPressEvent(event);
}

QModelIndex ListaDeVagas::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) {
    const qsizetype total = m_model->vagas().size();
    const QModelIndex atual = currentIndex();
    if (total == 0 || !m_model->vagaEm(atual)) {
        return QTableView::moveCursor(cursorAction, modifiers);
    }
    const int colunas = VagasModel::colunas;
    const int posicao = atual.row() * colunas + atual.column();
    const int ultima = static_cast<int>(total - 1);
    const bool lista = modifiers & Qt::ControlModifier;
    switch (cursorAction) {
    case MoveHome:
        return m_model->indiceDaVaga(lista ? 0 : posicao - posicao % colunas);
    case MoveEnd:
        return m_model->indiceDaVaga(lista ? ultima : qMin(ultima, posicao - posicao % colunas + colunas - 1));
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
        return m_model->indiceDaVaga(destino);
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
    if (!QAccessible::isActive() || !m_model->vagaEm(currentIndex())) {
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
    const int lado = qMax(1, viewport()->width() / VagasModel::colunas);
    if (horizontalHeader()->defaultSectionSize() != lado) {
        horizontalHeader()->setDefaultSectionSize(lado);
        verticalHeader()->setDefaultSectionSize(lado);
    }
    verticalScrollBar()->setSingleStep(qMax(1, lado / 4));
}
