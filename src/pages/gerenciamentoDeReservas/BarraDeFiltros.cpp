/*
 * Edits the criteria of the filtered list of spaces and shows them back. A change in a widget runs
 * aplicar, which gathers all four inputs into one set of criteria for visiveis();
 * criteriosAlterados then runs mostrarFiltro, which brings the widgets in line with the criteria
 * held there. Widgets are set with their signals blocked, so showing the criteria never applies
 * them again. The floors come from the summary of the unfiltered model, and the count compares the
 * rows of both models.
 */
#include "pages/gerenciamentoDeReservas/BarraDeFiltros.h"

#include "core/Plural.h"
#include "models/VagasFiltradas.h"
#include "models/VagasModel.h"
#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "widgets/Atalho.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

QComboBox* novoCombo(const QString& nome, const QString& rotulo, QWidget* parent) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(nome);
    combo->setAccessibleName(rotulo);
    combo->setToolTip(rotulo);
    combo->setMinimumHeight(32);
    return combo;
}

}  // namespace

BarraDeFiltros::BarraDeFiltros(GerenciamentoDeReservaState* state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_busca(new QLineEdit(this)),
      m_tipo(novoCombo(QStringLiteral("filtroTipoCombo"), QStringLiteral("Filtrar por tipo"), this)),
      m_status(novoCombo(QStringLiteral("filtroStatusCombo"), QStringLiteral("Filtrar por situação"), this)),
      m_andar(novoCombo(QStringLiteral("filtroAndarCombo"), QStringLiteral("Filtrar por andar"), this)),
      m_limpar(new QPushButton(QStringLiteral("Limpar filtros"), this)),
      m_contagem(new QLabel(this)) {
    setObjectName(QStringLiteral("barraDeFiltros"));

    m_busca->setObjectName(QStringLiteral("buscaVagaInput"));
    m_busca->setPlaceholderText(QStringLiteral("Buscar vaga pelo nome"));
    m_busca->setAccessibleName(QStringLiteral("Buscar vaga pelo nome"));
    m_busca->setClearButtonEnabled(true);
    m_busca->setMinimumHeight(32);
    m_busca->setMinimumWidth(220);
    // A line edit whose cursor never moved reports a caret move just before its first focus
    // event, and a screen reader that follows the caret then takes the box for already
    // announced and says nothing. Placing the cursor now, while the box is not focused, leaves
    // the focus event as the first thing the box reports when it is reached.
    m_busca->setCursorPosition(0);
    // This signal also follows changes made by code, so clearing the box by Esc or by its clear
    // button applies the filter like typing does.
    connect(m_busca, &QLineEdit::textChanged, this, &BarraDeFiltros::aplicar);

    // Ctrl+F from anywhere on the screen, never while a dialog is open, goes to the box; Esc
    // in it clears the search.
    const QKeySequence buscar(QKeySequence::Find);
    Atalho::criar(buscar, this, [this] {
        m_busca->setFocus(Qt::ShortcutFocusReason);
        m_busca->selectAll();
    });
    const QKeySequence limparBusca(Qt::Key_Escape);
    // The widget context limits Esc to the time when the box itself has the focus; elsewhere on
    // the screen the key keeps its other uses.
    Atalho::criar(limparBusca, m_busca, [this] { m_busca->clear(); }, Qt::WidgetShortcut);
    const QString atalho = Atalho::texto(buscar);
    const QString esc = Atalho::texto(limparBusca);
    m_busca->setToolTip(QStringLiteral("Buscar vaga pelo nome (%1; %2 limpa a busca)").arg(atalho, esc));
    m_busca->setAccessibleDescription(QStringLiteral("Atalho: %1; %2 limpa a busca").arg(atalho, esc));

    using Kind = ParkingSpaceKind::Kind;
    // This item carries no data, and aplicar takes the missing data as no filter by type. The
    // other items carry their kind as an int, which mostrarFiltro searches for.
    m_tipo->addItem(QStringLiteral("Todos os tipos"));
    for (const Kind kind : {Kind::Electric, Kind::Combustion, Kind::Pcd, Kind::Other}) {
        m_tipo->addItem(ParkingSpaceKind::listLabel(kind), int(kind));
    }
    connect(m_tipo, &QComboBox::currentIndexChanged, this, &BarraDeFiltros::aplicar);

    m_status->addItem(QStringLiteral("Livres e ocupadas"), int(FiltroDeVagas::Status::Todos));
    m_status->addItem(QStringLiteral("Livres"), int(FiltroDeVagas::Status::Livre));
    m_status->addItem(QStringLiteral("Ocupadas"), int(FiltroDeVagas::Status::Ocupada));
    connect(m_status, &QComboBox::currentIndexChanged, this, &BarraDeFiltros::aplicar);

    // The list of floors is still empty here; mostrarAndares fills it at the end of the
    // constructor.
    connect(m_andar, &QComboBox::currentIndexChanged, this, &BarraDeFiltros::aplicar);

    m_limpar->setObjectName(QStringLiteral("limparFiltrosButton"));
    m_limpar->setAccessibleName(QStringLiteral("Limpar filtros"));
    m_limpar->setAutoDefault(true);
    // Only the criteria are reset here. The widgets follow through mostrarFiltro, once the
    // filtered model reports the change.
    connect(m_limpar, &QPushButton::clicked, this,
            [this] { m_state->visiveis()->setCriterios(FiltroDeVagas::Criterios()); });

    m_contagem->setObjectName(QStringLiteral("contagemDeVagas"));

    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(8);
    linha->addWidget(m_busca, 1);
    linha->addWidget(m_tipo);
    linha->addWidget(m_status);
    linha->addWidget(m_andar);
    linha->addWidget(m_limpar);
    linha->addSpacing(8);
    linha->addWidget(m_contagem);

    setTabOrder(m_busca, m_tipo);
    setTabOrder(m_tipo, m_status);
    setTabOrder(m_status, m_andar);
    setTabOrder(m_andar, m_limpar);

    // The count depends on the rows and not only on the criteria, so each signal that can go with
    // a changed number of rows refreshes it.
    VagasFiltradas* visiveis = m_state->visiveis();
    connect(visiveis, &VagasFiltradas::criteriosAlterados, this, &BarraDeFiltros::mostrarFiltro);
    connect(m_state->vagas(), &VagasModel::resumoAlterado, this, &BarraDeFiltros::mostrarAndares);
    connect(visiveis, &QAbstractItemModel::modelReset, this, &BarraDeFiltros::mostrarContagem);
    connect(visiveis, &QAbstractItemModel::layoutChanged, this, &BarraDeFiltros::mostrarContagem);
    connect(visiveis, &QAbstractItemModel::rowsInserted, this, &BarraDeFiltros::mostrarContagem);
    connect(visiveis, &QAbstractItemModel::rowsRemoved, this, &BarraDeFiltros::mostrarContagem);
    mostrarAndares();
    mostrarFiltro();
}

// Rebuilds the criteria from all the widgets, so a change in one keeps the choices of the others.
// This holds only while the widgets agree with the model's criteria, which mostrarFiltro sees to.
void BarraDeFiltros::aplicar() {
    FiltroDeVagas::Criterios criterios;
    criterios.texto = m_busca->text();
    if (const QVariant tipo = m_tipo->currentData(); tipo.isValid()) {
        criterios.tipo = ParkingSpaceKind::Kind(tipo.toInt());
    }
    criterios.status = FiltroDeVagas::Status(m_status->currentData().toInt());
    if (const QVariant andar = m_andar->currentData(); andar.isValid()) {
        criterios.andar = andar.toLongLong();
    }
    m_state->visiveis()->setCriterios(std::move(criterios));
}

void BarraDeFiltros::mostrarAndares() {
    // The floors of the shown location, and the chosen one even when this location has none
    // on it (the filters stay when another location is chosen).
    QList<qint64> andares = m_state->vagas()->resumo().andares().keys();
    const std::optional<qint64> escolhido = m_state->visiveis()->criterios().andar;
    // With floors 1 and 2 in this location and 5 chosen before, the list becomes 1, 2, 5, so the
    // filter in force can still be seen and changed.
    if (escolhido && !andares.contains(*escolhido)) {
        andares.append(*escolhido);
        std::sort(andares.begin(), andares.end());
    }
    bool igual = m_andar->count() == andares.size() + 1;
    for (qsizetype i = 0; igual && i < andares.size(); ++i) {
        igual = m_andar->itemData(int(i) + 1).toLongLong() == andares.at(i);
    }
    if (!igual) {
        // Clearing and refilling move the current index. Unblocked, that would run aplicar in the
        // middle of the rebuild and lose the chosen floor.
        const QSignalBlocker bloqueio(m_andar);
        m_andar->clear();
        m_andar->addItem(QStringLiteral("Todos os andares"));
        for (const qint64 andar : andares) {
            m_andar->addItem(QStringLiteral("Andar %1").arg(andar), QVariant::fromValue(andar));
        }
    }
    // A rebuilt list stands at its first item; this selects the chosen floor again from the
    // criteria, and refreshes the count.
    mostrarFiltro();
}

void BarraDeFiltros::mostrarFiltro() {
    const FiltroDeVagas::Criterios& filtro = m_state->visiveis()->criterios();
    // Setting the text moves the cursor to the end, so it is set only when it differs; someone
    // typing in the middle of the box keeps their place.
    if (m_busca->text() != filtro.texto) {
        const QSignalBlocker bloqueio(m_busca);
        m_busca->setText(filtro.texto);
    }
    // An invalid value selects item 0, the one for no filter. A value that the list does not have
    // gives -1 and leaves the selection as it is.
    auto escolher = [](QComboBox* combo, const QVariant& valor) {
        const int index = valor.isValid() ? combo->findData(valor) : 0;
        if (index >= 0 && combo->currentIndex() != index) {
            const QSignalBlocker bloqueio(combo);
            combo->setCurrentIndex(index);
        }
    };
    escolher(m_tipo, filtro.tipo ? QVariant(int(*filtro.tipo)) : QVariant());
    escolher(m_status, int(filtro.status));
    escolher(m_andar, filtro.andar ? QVariant::fromValue(*filtro.andar) : QVariant());
    // The button can be pressed only while some filter is in force.
    m_limpar->setEnabled(m_state->visiveis()->ativo());
    mostrarContagem();
}

// The total chooses between singular and plural, and the number of rows shown then fills %1: 3
// rows out of 12 read "Mostrando 3 de 12 vagas".
void BarraDeFiltros::mostrarContagem() {
    const int total = m_state->vagas()->rowCount();
    const int mostradas = m_state->visiveis()->rowCount();
    const QString texto = Plural::frase(total, QStringLiteral("Mostrando %1 de %n vaga"),
                                        QStringLiteral("Mostrando %1 de %n vagas"))
                              .arg(Plural::numero(mostradas));
    m_contagem->setText(texto);
    // The accessible name is set along with the text, so a screen reader gets the same count that
    // is seen.
    m_contagem->setAccessibleName(texto);
}
