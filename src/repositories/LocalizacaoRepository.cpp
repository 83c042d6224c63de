#include "repositories/LocalizacaoRepository.h"

#include "core/Failure.h"
#include "models/NumberText.h"
#include "net/ApiClient.h"
#include "net/ApiUrl.h"
#include "net/ReplyBody.h"
#include "net/RequestBody.h"
#include "net/TransportFailure.h"
#include "repositories/RegistrationKeys.h"
#include "services/StorageService.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <optional>

namespace {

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

nlohmann::ordered_json locationBody(const LocalizacaoRepository::NovaLocalizacao& dados) {
    const qint64 grace = wholeNumber(dados.tempoLr, QStringLiteral("Tempo LR"));
    const double cancellation = decimalNumber(dados.taxaCancelamento, QStringLiteral("Taxa de cancelamento"));
    const double reservation = decimalNumber(dados.taxaReserva, QStringLiteral("Taxa de reserva"));
    const double hourly = decimalNumber(dados.taxaCustoHora, QStringLiteral("Taxa custo por hora"));
    requireFinite(cancellation, dados.taxaCancelamento, QStringLiteral("Taxa de cancelamento"));
    requireFinite(reservation, dados.taxaReserva, QStringLiteral("Taxa de reserva"));
    requireFinite(hourly, dados.taxaCustoHora, QStringLiteral("Taxa custo por hora"));

    nlohmann::ordered_json body;
    body["name"] = dados.nomeLocalizacao.toStdString();
    body["address"] = dados.endereco.toStdString();
    body["reservationGraceInMinutes"] = static_cast<std::int64_t>(grace);
    body["cancellationFeeRate"] = cancellation;
    body["reservationFeeRate"] = reservation;
    body["hourlyParkingRate"] = hourly;
    return body;
}

}  // namespace

LocalizacaoRepository::LocalizacaoRepository(StorageService& storage, QString url, RegistrationKeys& keys)
    : m_storageService(storage), m_baseUrl(std::move(url)), m_keys(keys) {}

QCoro::Task<QString> LocalizacaoRepository::cadastrar(NovaLocalizacao dados) {
    // Everything the operation needs is copied first: the client may be dropped meanwhile.
    StorageService& storage = m_storageService;
    const QString base = m_baseUrl;
    RegistrationKeys& keys = m_keys;
    // What the location is known by until the API answers it: where it goes and its body.
    QByteArray content;
    QByteArray key;
    QString outcome;
    try {
        const std::optional<QString> token = co_await storage.getToken();
        ApiRequest request;
        request.method = QByteArrayLiteral("POST");
        request.body = locationBody(dados);
        request.url = ApiUrl::build(base, QStringLiteral("/Location"));
        // With no stored token the API peer expects the word null after "Bearer ".
        request.bearer = token.value_or(QStringLiteral("null"));
        content = request.url.toEncoded() + '\n' + RequestBody::write(request.body);
        key = keys.keyFor(content);
        request.headers.append({QByteArrayLiteral("Idempotency-Key"), key});
        const HttpResponse response = co_await ApiClient::send(std::move(request));
        // Answered, whatever the status: the API knows what became of this key.
        keys.forget(content);
        if (response.status == 200) {
            outcome = QStringLiteral("Dados enviados com sucesso");
        } else {
            outcome = QStringLiteral("Falha ao enviar dados: ") +
                      ReplyBody::toTextLenient(response.body, response.contentType);
        }
    } catch (const TransportFailure& error) {
        // The request may have reached the API with its answer lost: the location may or may
        // not be registered, and the same location sent again keeps this key. Otherwise the
        // connection was never made and nothing left.
        if (error.requestMayHaveArrived()) {
            keys.rememberUnanswered(content, key);
        }
        outcome = (error.requestMayHaveArrived() ? QStringLiteral("Sem resposta válida da API: ")
                                                 : QStringLiteral("Dados não enviados: ")) +
                  failureText(error);
    } catch (...) {
        // A number that does not convert, the token store, the address: nothing was sent.
        outcome = QStringLiteral("Dados não enviados: ") + caughtFailureText();
    }
    co_return outcome;
}
