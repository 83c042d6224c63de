#include "widgets/ListaDeVagas.h"

#include "widgets/EditarVagaDialog.h"
#include "widgets/VagaDelegate.h"
#include "widgets/VagasModel.h"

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

void ListaDeVagas::ajustarCelulas() {
    const int lado = qMax(1, viewport()->width() / VagasModel::colunas);
    if (horizontalHeader()->defaultSectionSize() != lado) {
        horizontalHeader()->setDefaultSectionSize(lado);
        verticalHeader()->setDefaultSectionSize(lado);
    }
    verticalScrollBar()->setSingleStep(qMax(1, lado / 4));
}
