#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"

#include "app/Diagnostics.h"
#include "app/Plural.h"
#include "app/Settings.h"
#include "models/VagasModel.h"
#include "net/Failure.h"
#include "repositories/ReservaRepository.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QPointer>

#include <optional>

namespace {

// A refusal of the save request reads "Exception: Erro na comunicação com a API: Exception:
// Erro ao salvar alterações: " followed by the API's message; every other failure (no
// connection, no token) has another beginning.
QString mensagemDaApi(const QString& falha) {
    static const QString recusa = QStringLiteral(
        "Exception: Erro na comunicação com a API: Exception: Erro ao salvar alterações: ");
    return falha.startsWith(recusa) ? falha.mid(recusa.size()) : QString();
}

}  // namespace

EnvioDeAlteracoes::EnvioDeAlteracoes(StorageService& storage, VagasModel* vagas, QObject* parent)
    : QObject(parent), m_storage(storage), m_vagas(vagas) {}

QString EnvioDeAlteracoes::listaAlteradaDuranteEnvio() {
    return QStringLiteral("A lista de alterações pendentes mudou durante o envio");
}

QString EnvioDeAlteracoes::sessaoAlteradaDuranteEnvio() {
    return QStringLiteral("O acesso mudou durante o envio; as alterações restantes não foram enviadas");
}

void EnvioDeAlteracoes::salvar() {
    if (m_enviando) {
        m_outraPassada = true;
        return;
    }
    passar();
}

void EnvioDeAlteracoes::parar() {
    if (m_enviando) {
        m_parar = true;
        m_outraPassada = false;
    }
}

QCoro::Task<void> EnvioDeAlteracoes::passar() {
    const QPointer<EnvioDeAlteracoes> self(this);
    m_enviando = true;
    Q_EMIT enviandoAlterado(true);
    for (;;) {
        m_outraPassada = false;
        m_parar = false;
        const Fim fim = co_await enviar();
        if (!self) {
            co_return;
        }
        if (!m_outraPassada || (fim != Fim::Concluido && fim != Fim::ListaAlterada)) {
            break;
        }
    }
    m_outraPassada = false;
    m_enviando = false;
    Q_EMIT enviandoAlterado(false);
}

QCoro::Task<EnvioDeAlteracoes::Fim> EnvioDeAlteracoes::enviar() {
    const QPointer<EnvioDeAlteracoes> self(this);
    // What this pass sends: the entries pending now.
    const AlteracoesPendentes& pendentes = m_vagas->pendentes();
    const QList<ParkingSpaceModel> envio = pendentes.registros();
    const QList<quint64> numeros = pendentes.numeros();
    const quint64 geracao = pendentes.geracao();
    m_enviados = 0;
    m_total = static_cast<int>(envio.size());
    Q_EMIT progresso(0, m_total);

    QString falha;
    QString idDaFalha;
    Fim fim = Fim::Concluido;
    try {
        // Each request carries the token read from the store for it; the read for the next
        // space runs while this one is on its way, instead of adding a round trip to the
        // store between two requests (a sign-in or "Sair" meanwhile makes it read again).
        std::optional<TokenRead> proximaLeitura;
        std::optional<std::optional<QString>> tokenDoEnvio;
        for (qsizetype i = 0; i < envio.size(); ++i) {
            if (m_vagas->pendentes().geracao() != geracao) {
                throw Failure(listaAlteradaDuranteEnvio());
            }
            if (m_parar) {
                fim = Fim::Interrompido;
                break;
            }
            TokenRead leitura = proximaLeitura ? std::move(*proximaLeitura) : TokenRead(m_storage);
            proximaLeitura.reset();
            std::optional<QString> token = co_await leitura.result();
            if (!self) {
                co_return Fim::Falhou;
            }
            if (!tokenDoEnvio) {
                tokenDoEnvio = token;
            } else if (token && *tokenDoEnvio && *token != **tokenDoEnvio) {
                throw Failure(sessaoAlteradaDuranteEnvio());
            }
            if (m_vagas->pendentes().geracao() != geracao) {
                throw Failure(listaAlteradaDuranteEnvio());
            }
            idDaFalha = envio.at(i).id();
            ReservaRepository repository(m_storage, Settings::apiBaseUrl());
            QCoro::Task<void> request = repository.salvarAlteracoes(envio.at(i), TokenRead(m_storage, std::move(token)));
            if (i + 1 < envio.size()) {
                proximaLeitura.emplace(m_storage);
            }
            co_await std::move(request);
            if (!self) {
                co_return Fim::Falhou;
            }
            idDaFalha.clear();
            m_vagas->aceitar(numeros.at(i));
            ++m_enviados;
            Q_EMIT progresso(m_enviados, m_total);
        }
        if (fim == Fim::Concluido && m_vagas->pendentes().geracao() != geracao) {
            throw Failure(listaAlteradaDuranteEnvio());
        }
    } catch (...) {
        falha = caughtFailureText();
        fim = Fim::Falhou;
    }
    if (!self) {
        co_return Fim::Falhou;
    }
    if (fim == Fim::Falhou) {
        if (falha == listaAlteradaDuranteEnvio()) {
            fim = Fim::ListaAlterada;
        }
        if (const QString mensagem = mensagemDaApi(falha); !idDaFalha.isEmpty() && !mensagem.isNull()) {
            m_vagas->recusar(idDaFalha, mensagem);
        }
        const QString text = QStringLiteral("Erro ao salvar alterações: ") + falha;
        Diagnostics::line(text);
        Q_EMIT messageRequested(text);
        co_return fim;
    }
    if (fim == Fim::Interrompido) {
        Q_EMIT messageRequested(Plural::frase(m_total, QStringLiteral("Envio interrompido: %1 de %n alteração enviada"),
                                              QStringLiteral("Envio interrompido: %1 de %n alterações enviadas"))
                                    .arg(Plural::numero(m_enviados)));
        co_return fim;
    }
    Q_EMIT messageRequested(QStringLiteral("Alterações salvas com sucesso!"));
    co_return fim;
}
