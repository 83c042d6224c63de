#pragma once

#include <QList>
#include <QWidget>

class GerenciamentoDeReservaState;
class QComboBox;
class QPushButton;
class QTimer;

// Beside the list of locations: "Atualizar", which reads the chosen location again (F5 on
// the screen does the same), and how often to read it on its own ("Manual", "A cada 30 s",
// "A cada 1 min", "A cada 5 min"; the choice is remembered between runs). A read on its own
// runs only while the screen is seen, no dialog is open over it and no save runs.
class BarraDeAtualizacao : public QWidget {
    Q_OBJECT
public:
    explicit BarraDeAtualizacao(GerenciamentoDeReservaState* state, QWidget* parent = nullptr);

    QPushButton* atualizar() const { return m_atualizar; }
    QComboBox* intervalo() const { return m_intervalo; }

    // The intervals offered, in seconds (0: never on its own).
    static const QList<int>& intervalos();

private:
    void escolherIntervalo(int indice);
    void lerSozinho();

    GerenciamentoDeReservaState* m_state;
    QPushButton* m_atualizar;
    QComboBox* m_intervalo;
    QTimer* m_relogio;
};
