#include "repositories/ReservaRepository.h"

#include "models/ParkingSpaceKind.h"
#include "net/ApiUrl.h"
#include "net/Failure.h"
#include "net/HttpClient.h"
#include "net/LocationsReply.h"
#include "net/Refusal.h"
#include "net/ReplyBody.h"
#include "net/RequestBody.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <string>

namespace {

HttpHeaders requestHeaders(const QString& token) {
    HttpHeaders headers;
    headers.append({QByteArrayLiteral("Content-Type"), HttpClient::jsonContentType()});
    headers.append({QByteArrayLiteral("Authorization"), HttpClient::bearer(token)});
    return headers;
}

Exception notAuthenticated() {
    return Exception(QStringLiteral("Usuário não autenticado"));
}

}  // namespace

ReservaRepository::ReservaRepository(StorageService& storage, QString url)
    : storageService(storage), baseUrl(std::move(url)) {}

QCoro::Task<QList<LocationModel>> ReservaRepository::getLocations() {
    // Everything the operation needs is copied first: the client may be dropped meanwhile.
    StorageService& storage = storageService;
    const QUrl url = ApiUrl::build(baseUrl, QStringLiteral("/Location/list"));

    const std::optional<QString> token = co_await storage.getToken();
    if (!token) {
        throw notAuthenticated();
    }

    QList<LocationModel> locations;
    try {
        nlohmann::ordered_json body;
        body["locationIds"] = nlohmann::ordered_json::array();
        body["includeParkingSpaces"] = true;
        const HttpHeaders headers = requestHeaders(*token);
        const QByteArray bytes = RequestBody::write(body);
        const QByteArray method("POST");
        HttpResponse response = co_await HttpClient::send(method, url, headers, bytes);

        if (response.status == 200) {
            locations = LocationsReply::decode(std::move(response.body), response.contentType);
        } else {
            throw Exception(QStringLiteral("Erro ao obter localizações da API: ") +
                            Refusal::message(response, QStringLiteral("Erro desconhecido")));
        }
    } catch (const std::exception& caught) {
        throw communicationFailure(caught);
    }
    co_return locations;
}

QCoro::Task<void> ReservaRepository::salvarAlteracoes(ParkingSpaceModel space) {
    // The address is checked before the store is asked for the token.
    const QUrl url = parkingSpaceUrl(space);
    co_await send(std::move(space), url, TokenRead(storageService));
}

QCoro::Task<void> ReservaRepository::salvarAlteracoes(ParkingSpaceModel space, TokenRead token) {
    const QUrl url = parkingSpaceUrl(space);
    co_await send(std::move(space), url, std::move(token));
}

QUrl ReservaRepository::parkingSpaceUrl(const ParkingSpaceModel& space) const {
    // The id comes from the API: percent-encoded, it cannot add parameters or a fragment.
    // Plain ids (letters, digits, "-") are left as they are.
    return ApiUrl::build(baseUrl,
                         QStringLiteral("/ParkingSpace?id=") + ApiUrl::encodeQueryValue(space.id()));
}

QCoro::Task<void> ReservaRepository::send(ParkingSpaceModel space, QUrl url, TokenRead tokenRead) {
    const std::optional<QString> token = co_await tokenRead.result();
    if (!token) {
        throw notAuthenticated();
    }

    try {
        nlohmann::ordered_json body;
        body["floor"] = static_cast<std::int64_t>(space.floor());
        body["parkingSpaceName"] = space.name().toStdString();
        body["parkingSpaceType"] = ParkingSpaceKind::saveCode(space.type());
        body["isOccupied"] = space.isOccupied();
        const HttpHeaders headers = requestHeaders(*token);
        const QByteArray bytes = RequestBody::write(body);
        const QByteArray method("PATCH");
        const HttpResponse response = co_await HttpClient::send(method, url, headers, bytes);

        if (response.status != 201) {
            throw Exception(QStringLiteral("Erro ao salvar alterações: ") +
                            Refusal::message(response, QStringLiteral("Erro desconhecido")));
        }
    } catch (const std::exception& caught) {
        throw communicationFailure(caught);
    }
}
