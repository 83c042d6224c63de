#include "net/ApiClient.h"

#include "net/Refusal.h"
#include "net/RequestBody.h"

QCoro::Task<HttpResponse> ApiClient::send(ApiRequest request) {
    co_return co_await exchange(request);
}

QCoro::Task<HttpResponse> ApiClient::exchange(const ApiRequest& request) {
    const QByteArray body = RequestBody::write(request.body);
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Content-Type"), HttpClient::jsonContentType()});
    if (request.bearer) {
        headers.append({QByteArrayLiteral("Authorization"), HttpClient::bearer(*request.bearer)});
    }
    headers += request.headers;
    co_return co_await HttpClient::send(request.method, request.url, std::move(headers), body);
}

void ApiClient::requireSuccess(const HttpResponse& response, const ApiRequest& request) {
    if (response.status != request.successStatus) {
        throw Exception(request.refusalPrefix + Refusal::message(response, request.refusalFallback));
    }
}

QCoro::Task<HttpResponse> ApiClient::call(ApiRequest request) {
    std::optional<HttpResponse> response;
    try {
        response = co_await exchange(request);
        requireSuccess(*response, request);
    } catch (const std::exception& caught) {
        throw communicationFailure(caught);
    }
    co_return std::move(*response);
}
