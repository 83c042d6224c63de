#pragma once

#include "core/CommunicationFailure.h"
#include "net/HttpClient.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

// One request to the API, as the clients describe it.
struct ApiRequest {
    QByteArray method;
    QUrl url;
    nlohmann::ordered_json body;
    // Authorization "Bearer " + this text (HttpClient::bearer); none: no Authorization header.
    std::optional<QString> bearer;
    // Further headers, after Content-Type and Authorization.
    HttpHeaders headers;

    // The status that counts as success; any other is a refusal.
    int successStatus = 200;
    // A refusal raises an ApiRefusal: "Exception: " + refusalPrefix + the API's "error", or +
    // refusalFallback when the member is absent or null (see Refusal::message).
    QString refusalPrefix;
    QString refusalFallback = QStringLiteral("Erro desconhecido");
};

// The one path of every API request: body -> headers -> send -> status check -> refusal ->
// communication failure. send() is the first three steps; call() is all of them.
class ApiClient {
public:
    // Writes the body (RequestBody), sends it as JSON with the headers of `request` and waits
    // for the reply, whatever its status. Raises a TransportFailure when no usable reply came,
    // and the Authorization helper's failure (before anything is sent) for a token that cannot
    // go in a header.
    static QCoro::Task<HttpResponse> send(ApiRequest request);

    // send(), then the status check: a reply with `successStatus` is handed back; any other
    // raises the refusal. Every failure on the way (request, reply, refusal) comes out as a
    // CommunicationFailure: "Erro na comunicação com a API: " + the caught failure's text,
    // with how far the exchange got.
    static QCoro::Task<HttpResponse> call(ApiRequest request);

    // The same, with `onSuccess` run on the successful reply inside the guarded section: a
    // failure of its own (decoding, parsing, the token store) comes out the same way.
    template <typename T>
    static QCoro::Task<T> call(ApiRequest request, std::function<QCoro::Task<T>(HttpResponse)> onSuccess);

private:
    // send() on a request that the caller keeps alive until the reply.
    static QCoro::Task<HttpResponse> exchange(const ApiRequest& request);
    // The status check: raises the refusal unless the status is `request`'s success status.
    static void requireSuccess(const HttpResponse& response, const ApiRequest& request);
    // The wrapping of a failure caught inside a request; `status`: the reply's, 0 when none
    // came.
    static CommunicationFailure communicationFailure(const std::exception& caught, int status);
};

template <typename T>
QCoro::Task<T> ApiClient::call(ApiRequest request, std::function<QCoro::Task<T>(HttpResponse)> onSuccess) {
    std::optional<T> result;
    int status = 0;
    try {
        HttpResponse response = co_await exchange(request);
        status = response.status;
        requireSuccess(response, request);
        result.emplace(co_await onSuccess(std::move(response)));
    } catch (const std::exception& caught) {
        throw communicationFailure(caught, status);
    }
    co_return std::move(*result);
}
