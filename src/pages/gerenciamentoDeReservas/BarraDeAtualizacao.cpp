/*
 * Reads the chosen location again on a click or on a timer, both through the state's atualizar;
 * the timer passes true and first checks that the moment is suitable. The position in the
 * drop-down list is also the position in intervalos(), which gives the timer its period. The
 * chosen period is kept in QSettings and restored by the constructor.
 */
#include "pages/gerenciamentoDeReservas/BarraDeAtualizacao.h"

#include "pages/gerenciamentoDeReservas/GerenciamentoDeReservaState.h"
#include "widgets/Atalho.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <algorithm>

namespace {

const QString chaveDoIntervalo = QStringLiteral("reservas/atualizarAutomaticamente");

}  // namespace

// The order must match the items that the constructor adds to the drop-down list: index 2 is both
// "A cada 1 min" and 60.
const QList<int>& BarraDeAtualizacao::intervalos() {
    static const QList<int> segundos{0, 30, 60, 300};
    return segundos;
}

BarraDeAtualizacao::BarraDeAtualizacao(GerenciamentoDeReservaState* state, QWidget* parent)
    : QWidget(parent),
      m_state(state),
      m_atualizar(new QPushButton(QStringLiteral("Atualizar"), this)),
      m_intervalo(new QComboBox(this)),
      m_relogio(new QTimer(this)) {
    setObjectName(QStringLiteral("barraDeAtualizacao"));
    m_atualizar->setObjectName(QStringLiteral("atualizarButton"));
    m_atualizar->setAccessibleName(m_atualizar->text());
    m_atualizar->setToolTip(QStringLiteral("Atualizar (F5)"));
    m_atualizar->setAccessibleDescription(QStringLiteral("Lê de novo as vagas da localização (F5)"));
    m_atualizar->setAutoDefault(true);  // Enter on the focused button presses it
    m_atualizar->setMinimumHeight(36);
    m_intervalo->setObjectName(QStringLiteral("atualizarAutomaticamenteCombo"));
    m_intervalo->setAccessibleName(QStringLiteral("Atualizar automaticamente"));
    // On Linux a drop-down list is named by its current item; the description keeps what it is.
    m_intervalo->setAccessibleDescription(QStringLiteral("Atualizar automaticamente"));
    m_intervalo->setToolTip(QStringLiteral("Atualizar automaticamente"));
    m_intervalo->addItems({QStringLiteral("Manual"), QStringLiteral("A cada 30 s"), QStringLiteral("A cada 1 min"),
                           QStringLiteral("A cada 5 min")});
    m_intervalo->setMinimumHeight(36);
    m_relogio->setObjectName(QStringLiteral("relogioDeAtualizacao"));

    auto* linha = new QHBoxLayout(this);
    linha->setContentsMargins(0, 0, 0, 0);
    linha->setSpacing(6);
    linha->addWidget(m_atualizar);
    linha->addWidget(m_intervalo);
    setTabOrder(m_atualizar, m_intervalo);

    connect(m_atualizar, &QPushButton::clicked, m_state, [this] { m_state->atualizar(); });
    connect(m_relogio, &QTimer::timeout, this, &BarraDeAtualizacao::lerSozinho);
    // The button is disabled while a read runs, so a second click cannot ask for another.
    connect(m_state, &GerenciamentoDeReservaState::lendoChanged, m_atualizar,
            [this](bool lendo) { m_atualizar->setEnabled(!lendo); });
    // The setting holds seconds, not an index. With nothing saved it reads as 0, "Manual"; a value
    // that is not offered, such as 45, gives index -1, which is raised to 0, "Manual" too.
    const int salvo = static_cast<int>(intervalos().indexOf(QSettings().value(chaveDoIntervalo, 0).toInt()));
    m_intervalo->setCurrentIndex(std::max(salvo, 0));
    escolherIntervalo(m_intervalo->currentIndex());
    // The activated signal comes only from the user's choice, not from setCurrentIndex. Restoring
    // the saved choice therefore writes no setting, and has to start the timer by its own call
    // above.
    connect(m_intervalo, &QComboBox::activated, this, [this](int indice) {
        QSettings().setValue(chaveDoIntervalo, intervalos().value(indice));
        escolherIntervalo(indice);
    });
}

// An index outside the list yields 0 and stops the timer. Starting a running timer restarts its
// period, so after choosing 30 s the next tick comes 30000 ms from now.
void BarraDeAtualizacao::escolherIntervalo(int indice) {
    if (const int segundos = intervalos().value(indice); segundos > 0) {
        m_relogio->start(segundos * 1000);
    } else {
        m_relogio->stop();
    }
}

// A tick that finds the screen hidden, a dialog open or a save running is dropped, not postponed;
// the timer keeps running and the next tick checks again.
void BarraDeAtualizacao::lerSozinho() {
    if (isVisible() && !Atalho::dialogoAberto(this) && !m_state->salvando()) {
        m_state->atualizar(true);
    }
}
