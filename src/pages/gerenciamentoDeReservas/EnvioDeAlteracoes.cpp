#include "pages/gerenciamentoDeReservas/EnvioDeAlteracoes.h"

#include "app/Diagnostics.h"
#include "app/Settings.h"
#include "core/CommunicationFailure.h"
#include "core/Failure.h"
#include "core/Plural.h"
#include "models/VagasModel.h"
#include "repositories/ReservaRepository.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QPointer>

#include <optional>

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
    // What this pass sends: the entries pending now, but those of spaces in conflict, which
    // wait for the administrator. Each is read again when its turn comes, since a read meanwhile
    // may carry it onto another person's change.
    const AlteracoesPendentes& pendentes = m_vagas->pendentes();
    QList<quint64> numeros;
    numeros.reserve(pendentes.size());
    for (qsizetype i = 0; i < pendentes.size(); ++i) {
        if (!pendentes.conflito(pendentes.registros().at(i).id())) {
            numeros.append(pendentes.numeros().at(i));
        }
    }
    const quint64 geracao = pendentes.geracao();
    const auto listaAlterada = [this, geracao] { return m_vagas->pendentes().geracao() != geracao; };
    m_enviados = 0;
    m_total = static_cast<int>(numeros.size());
    Q_EMIT progresso(0, m_total);

    // Each request carries the token read from the store for it; the read for the next
    // space runs while this one is on its way, instead of adding a round trip to the store
    // between two requests (a sign-in or "Sair" meanwhile makes it read again).
    std::optional<TokenRead> proximaLeitura;
    std::optional<std::optional<QString>> tokenDoEnvio;
    for (qsizetype i = 0; i < numeros.size(); ++i) {
        if (listaAlterada()) {
            co_return concluir(Fim::ListaAlterada);
        }
        if (m_parar) {
            co_return concluir(Fim::Interrompido);
        }
        TokenRead leitura = proximaLeitura ? std::move(*proximaLeitura) : TokenRead(m_storage);
        proximaLeitura.reset();
        std::optional<QString> token;
        QString falha;
        try {
            token = co_await leitura.result();
        } catch (...) {
            falha = caughtFailureText();
        }
        if (!self) {
            co_return Fim::Falhou;
        }
        if (!falha.isNull()) {
            co_return concluir(Fim::Falhou, falha);
        }
        if (!tokenDoEnvio) {
            tokenDoEnvio = token;
        } else if (token && *tokenDoEnvio && *token != **tokenDoEnvio) {
            co_return concluir(Fim::SessaoAlterada);
        }
        if (listaAlterada()) {
            co_return concluir(Fim::ListaAlterada);
        }
        const ParkingSpaceModel* pendente = m_vagas->pendentes().registro(numeros.at(i));
        if (!pendente || m_vagas->pendentes().conflito(pendente->id())) {
            continue;  // found in conflict by a read during the pass
        }
        const ParkingSpaceModel vaga = *pendente;
        std::optional<ApiRefusal> recusa;
        bool semResposta = false;
        try {
            ReservaRepository repository(m_storage, Settings::apiBaseUrl());
            QCoro::Task<void> request = repository.salvarAlteracoes(vaga, TokenRead(m_storage, std::move(token)));
            if (i + 1 < numeros.size()) {
                proximaLeitura.emplace(m_storage);
            }
            co_await std::move(request);
        } catch (const CommunicationFailure& naComunicacao) {
            falha = naComunicacao.text();
            recusa = naComunicacao.refusal();
            semResposta = naComunicacao.stage() == CommunicationFailure::Stage::Unanswered;
        } catch (...) {
            falha = caughtFailureText();
        }
        if (!self) {
            co_return Fim::Falhou;
        }
        if (!falha.isNull()) {
            if (recusa) {
                // A space the API refused keeps its edits, marked with the API's own words.
                m_vagas->recusar(vaga.id(), recusa->apiMessage());
            } else if (semResposta) {
                // The API may have applied it: the next read tells.
                m_vagas->desconhecer(numeros.at(i));
            }
            co_return concluir(Fim::Falhou, falha);
        }
        m_vagas->aceitar(numeros.at(i), vaga);
        ++m_enviados;
        Q_EMIT progresso(m_enviados, m_total);
    }
    // An edit made while the last request was on its way.
    co_return concluir(listaAlterada() ? Fim::ListaAlterada : Fim::Concluido);
}

EnvioDeAlteracoes::Fim EnvioDeAlteracoes::concluir(Fim fim, const QString& falha) {
    QString mensagem;
    switch (fim) {
    case Fim::Concluido:
        if (const int conflitos = m_vagas->pendentes().conflitos(); conflitos > 0) {
            Q_EMIT messageRequested(Plural::frase(conflitos, QStringLiteral("%n vaga em conflito não foi enviada"),
                                                  QStringLiteral("%n vagas em conflito não foram enviadas")));
            return fim;
        }
        Q_EMIT messageRequested(QStringLiteral("Alterações salvas com sucesso!"));
        return fim;
    case Fim::Interrompido:
        Q_EMIT messageRequested(Plural::frase(m_total, QStringLiteral("Envio interrompido: %1 de %n alteração enviada"),
                                              QStringLiteral("Envio interrompido: %1 de %n alterações enviadas"))
                                    .arg(Plural::numero(m_enviados)));
        return fim;
    case Fim::ListaAlterada:
        // A pass queued by "Salvar Alterações" follows at once and sends the rest: this one
        // did nothing wrong.
        if (m_outraPassada) {
            return fim;
        }
        mensagem = listaAlteradaDuranteEnvio();
        break;
    case Fim::SessaoAlterada:
        mensagem = sessaoAlteradaDuranteEnvio();
        break;
    case Fim::Falhou:
        mensagem = falha;
        break;
    }
    const QString text = QStringLiteral("Erro ao salvar alterações: ") + mensagem;
    Diagnostics::line(text);
    Q_EMIT messageRequested(text);
    return fim;
}
