#pragma once

#include "arquivos/ImportacaoDeVagas.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <atomic>
#include <memory>

// A file of edits read (ImportacaoDeVagas::lerArquivo) on a thread of Qt's pool, off the
// window's thread: the window answers while a large file is read, is told how far the
// reading got, and can stop it. One reading at a time.
class LeituraDePlanilha : public QObject {
    Q_OBJECT
public:
    explicit LeituraDePlanilha(QObject* parent = nullptr);
    // A reading under way is told to stop; its thread ends at its next look.
    ~LeituraDePlanilha() override;

    // Reads `caminho` against `vagas` (the spaces as shown when the reading begins) and ends
    // with the result; a reading stopped by parar() ends `cancelado`.
    QCoro::Task<ImportacaoDeVagas::Resultado> ler(QString caminho, QList<ParkingSpaceModel> vagas);

    bool lendo() const noexcept { return m_lendo; }

    // Stops the reading under way: its thread stops at its next look (a few milliseconds).
    void parar();

    // How often the window is told how far the reading got.
    static constexpr int intervaloMs = 100;

signals:
    void lendoAlterado(bool lendo);
    // The part read, 0 to 1000.
    void andamentoAlterado(int milesimos);

private:
    // What the reading's thread and the window's share.
    struct Compartilhado {
        std::atomic<int> milesimos{0};
        std::atomic<bool> parar{false};
    };

    void informarAndamento();
    // The reading itself, on the pool's thread.
    static ImportacaoDeVagas::Resultado lerNaThread(std::shared_ptr<Compartilhado> compartilhado, QString caminho,
                                                    QList<ParkingSpaceModel> vagas);

    std::shared_ptr<Compartilhado> m_compartilhado;
    QTimer m_relogio;
    int m_informado = -1;
    bool m_lendo = false;
};
