/*
 * Turns an ApiRequest into an HTTP exchange. send() and call() hold the request in their own
 * coroutine frames and lend it by reference to exchange(), which builds the body and headers. Only
 * call() goes on to check the status and to rewrap a caught std::exception as a
 * CommunicationFailure.
 */
#include "net/ApiClient.h"

#include "net/Refusal.h"
#include "net/RequestBody.h"
#include "net/TransportFailure.h"

QCoro::Task<HttpResponse> ApiClient::send(ApiRequest request) {
    // Awaited here because exchange() refers to `request`, which must live in this frame until the
    // reply.
    co_return co_await exchange(request);
}

QCoro::Task<HttpResponse> ApiClient::exchange(const ApiRequest& request) {
    const QByteArray body = RequestBody::write(request.body);
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Content-Type"), HttpClient::jsonContentType()});
    if (request.bearer) {
        headers.append({QByteArrayLiteral("Authorization"), HttpClient::bearer(*request.bearer)});
    }
    // HttpClient::send sets these in list order, so a repeated name here replaces the value given
    // above.
    headers += request.headers;
    co_return co_await HttpClient::send(request.method, request.url, std::move(headers), body);
}

void ApiClient::requireSuccess(const HttpResponse& response, const ApiRequest& request) {
    if (response.status != request.successStatus) {
        throw ApiRefusal(response.status, request.refusalPrefix, Refusal::message(response, request.refusalFallback));
    }
}

CommunicationFailure ApiClient::communicationFailure(const std::exception& caught, int status) {
    using Stage = CommunicationFailure::Stage;
    if (status != 0) {
        return CommunicationFailure(caught, Stage::Answered, status);
    }
    // Before a reply, only the transport can have sent anything: any other failure (a token
    // that cannot go in a header) comes before the request leaves.
    const auto* transport = dynamic_cast<const TransportFailure*>(&caught);
    const bool mayHaveArrived = transport && transport->requestMayHaveArrived();
    return CommunicationFailure(caught, mayHaveArrived ? Stage::Unanswered : Stage::NotSent, 0);
}

QCoro::Task<HttpResponse> ApiClient::call(ApiRequest request) {
    // Outside the try so the handler can tell a refused reply (say 404) from none (0).
    std::optional<HttpResponse> response;
    try {
        response = co_await exchange(request);
        requireSuccess(*response, request);
    } catch (const std::exception& caught) {
        throw communicationFailure(caught, response ? response->status : 0);
    }
    co_return std::move(*response);
}
