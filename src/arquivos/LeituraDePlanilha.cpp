#include "arquivos/LeituraDePlanilha.h"

#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

LeituraDePlanilha::LeituraDePlanilha(QObject* parent) : QObject(parent) {
    m_relogio.setInterval(intervaloMs);
    connect(&m_relogio, &QTimer::timeout, this, &LeituraDePlanilha::informarAndamento);
}

LeituraDePlanilha::~LeituraDePlanilha() {
    parar();
}

void LeituraDePlanilha::parar() {
    if (m_compartilhado) {
        m_compartilhado->parar = true;
    }
}

void LeituraDePlanilha::informarAndamento() {
    const int milesimos = m_compartilhado ? m_compartilhado->milesimos.load() : 0;
    if (milesimos != m_informado) {
        m_informado = milesimos;
        emit andamentoAlterado(milesimos);
    }
}

ImportacaoDeVagas::Resultado LeituraDePlanilha::lerNaThread(std::shared_ptr<Compartilhado> compartilhado, QString caminho,
                                                         QList<ParkingSpaceModel> vagas) {
    ImportacaoDeVagas::Acompanhamento acompanhamento;
    acompanhamento.andamento = [&compartilhado](int milesimos) { compartilhado->milesimos = milesimos; };
    acompanhamento.parar = [&compartilhado] { return compartilhado->parar.load(); };
    return ImportacaoDeVagas::lerArquivo(caminho, vagas, acompanhamento);
}

QCoro::Task<ImportacaoDeVagas::Resultado> LeituraDePlanilha::ler(QString caminho, QList<ParkingSpaceModel> vagas) {
    // A new reading leaves the one before it to stop on its own.
    parar();
    auto compartilhado = std::make_shared<Compartilhado>();
    m_compartilhado = compartilhado;
    m_informado = -1;
    informarAndamento();
    m_relogio.start();
    if (!m_lendo) {
        m_lendo = true;
        emit lendoAlterado(true);
    }
    const QPointer<LeituraDePlanilha> vivo(this);
    // The future is made apart from the co_await: GCC 12 destroys some temporaries of a
    // co_await's expression twice.
    QFuture<ImportacaoDeVagas::Resultado> futuro = QtConcurrent::run(&LeituraDePlanilha::lerNaThread, compartilhado, caminho, vagas);
    ImportacaoDeVagas::Resultado resultado = co_await futuro;
    // This object may be gone (its screen closed), or a newer reading begun meanwhile.
    if (vivo && m_compartilhado == compartilhado) {
        m_relogio.stop();
        m_compartilhado.reset();
        m_lendo = false;
        emit andamentoAlterado(1000);
        emit lendoAlterado(false);
    }
    co_return resultado;
}
