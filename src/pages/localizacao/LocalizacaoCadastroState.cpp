#include "pages/localizacao/LocalizacaoCadastroState.h"

#include "app/Diagnostics.h"
#include "app/EditableText.h"
#include "app/Locator.h"
#include "app/Settings.h"
#include "models/NumberText.h"
#include "net/ApiUrl.h"
#include "net/Failure.h"
#include "net/HttpClient.h"
#include "net/ReplyBody.h"
#include "net/RequestBody.h"
#include "net/TransportFailure.h"
#include "services/StorageService.h"

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <cmath>
#include <optional>

namespace {

// Everything a sending needs, copied when it starts: it outlives the screen.
struct Envio {
    StorageService* storage = nullptr;
    QString baseUrl;
    QString tempoLr;
    QString taxaReserva;
    QString nomeLocalizacao;
    QString endereco;
    QString taxaCancelamento;
    QString taxaCustoHora;
    LocalizacaoCadastroState::MessageSink showMessage;
};

QString quoted(const QString& text) {
    return QLatin1Char('"') + text + QLatin1Char('"');
}

qint64 wholeNumber(const QString& text, const QString& campo) {
    const std::optional<qint64> value = NumberText::wholeNumber(text);
    if (!value) {
        throw Failure(QStringLiteral("Número inválido em ") + quoted(campo) + QStringLiteral(": ") + quoted(text));
    }
    return *value;
}

double decimalNumber(const QString& text, const QString& campo) {
    const std::optional<double> value = NumberText::decimalNumber(text);
    if (!value) {
        throw Failure(QStringLiteral("Número inválido em ") + quoted(campo) + QStringLiteral(": ") + quoted(text));
    }
    return *value;
}

// JSON has no NaN and no infinities.
void requireFinite(double value, const QString& text, const QString& campo) {
    if (!std::isfinite(value)) {
        throw Failure(QStringLiteral("Número não finito em ") + quoted(campo) + QStringLiteral(": ") + quoted(text));
    }
}

QByteArray locationBody(const Envio& envio) {
    const qint64 grace = wholeNumber(envio.tempoLr, QStringLiteral("Tempo LR"));
    const double cancellation = decimalNumber(envio.taxaCancelamento, QStringLiteral("Taxa de cancelamento"));
    const double reservation = decimalNumber(envio.taxaReserva, QStringLiteral("Taxa de reserva"));
    const double hourly = decimalNumber(envio.taxaCustoHora, QStringLiteral("Taxa custo por hora"));
    requireFinite(cancellation, envio.taxaCancelamento, QStringLiteral("Taxa de cancelamento"));
    requireFinite(reservation, envio.taxaReserva, QStringLiteral("Taxa de reserva"));
    requireFinite(hourly, envio.taxaCustoHora, QStringLiteral("Taxa custo por hora"));

    nlohmann::ordered_json body;
    body["name"] = envio.nomeLocalizacao.toStdString();
    body["address"] = envio.endereco.toStdString();
    body["reservationGraceInMinutes"] = static_cast<std::int64_t>(grace);
    body["cancellationFeeRate"] = cancellation;
    body["reservationFeeRate"] = reservation;
    body["hourlyParkingRate"] = hourly;
    return RequestBody::write(body);
}

// Fire-and-forget: reports every outcome itself and touches nothing but its own copies,
// the token store and the message sink.
QCoro::Task<void> enviar(Envio envio) {
    QString outcome;
    try {
        const std::optional<QString> token = co_await envio.storage->getToken();
        HttpHeaders headers;
        // With no stored token the API peer expects the word null after "Bearer ".
        headers.append({QByteArray("Authorization"),
                        token ? HttpClient::bearer(*token) : QByteArray("Bearer null")});
        headers.append({QByteArray("Content-Type"), HttpClient::jsonContentType()});
        const QByteArray body = locationBody(envio);
        const QUrl url = ApiUrl::build(envio.baseUrl, QStringLiteral("/Location"));
        const QByteArray method("POST");
        const HttpResponse response = co_await HttpClient::send(method, url, headers, body);
        if (response.status == 200) {
            outcome = QStringLiteral("Dados enviados com sucesso");
        } else {
            outcome = QStringLiteral("Falha ao enviar dados: ") +
                      ReplyBody::toTextLenient(response.body, response.contentType);
        }
    } catch (const TransportFailure& error) {
        // The request may have reached the API with its answer lost: the location may or may
        // not be registered. Otherwise the connection was never made and nothing left.
        outcome = (error.requestMayHaveArrived() ? QStringLiteral("Sem resposta válida da API: ")
                                                 : QStringLiteral("Dados não enviados: ")) +
                  failureText(error);
    } catch (const std::exception& error) {
        // A number that does not convert, the token store, the address: nothing was sent.
        outcome = QStringLiteral("Dados não enviados: ") + failureText(error);
    }
    Diagnostics::line(outcome);
    if (envio.showMessage) {
        envio.showMessage(outcome);
    }
}

}  // namespace

LocalizacaoCadastroState::LocalizacaoCadastroState(QObject* parent)
    : QObject(parent),
      storageService(locator().get<StorageService>()),
      tempoLrInput(new EditableText(this)),
      taxaReservaInput(new EditableText(this)),
      nomeLocalizacaoInput(new EditableText(this)),
      enderecoInput(new EditableText(this)),
      taxaCancelamentoInput(new EditableText(this)),
      taxaCustoHoraInput(new EditableText(this)) {}

void LocalizacaoCadastroState::cadastrar(MessageSink showMessage) {
    enviarDadosParaAPI(std::move(showMessage));
    Q_EMIT reservasRequested();
}

void LocalizacaoCadastroState::enviarDadosParaAPI(MessageSink showMessage) {
    Envio envio;
    envio.storage = &storageService;
    envio.baseUrl = Settings::apiBaseUrl();
    envio.tempoLr = tempoLrInput->text();
    envio.taxaReserva = taxaReservaInput->text();
    envio.nomeLocalizacao = nomeLocalizacaoInput->text();
    envio.endereco = enderecoInput->text();
    envio.taxaCancelamento = taxaCancelamentoInput->text();
    envio.taxaCustoHora = taxaCustoHoraInput->text();
    envio.showMessage = std::move(showMessage);
    enviar(std::move(envio));
}
