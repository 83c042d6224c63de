/*
 * Turns the reading of locations and the saving of one space into API requests. Both build the
 * address first, then await the token, and only then fill the body and hand the request to
 * ApiClient. The two save overloads differ in who began the token read, and meet in send. A
 * missing token is thrown before ApiClient is reached, so its text comes out without the prefix of
 * a failed request.
 */
#include "repositories/ReservaRepository.h"

#include "core/Failure.h"
#include "models/ParkingSpaceKind.h"
#include "net/ApiClient.h"
#include "net/ApiUrl.h"
#include "net/LocationsReply.h"
#include "net/ReplyBody.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <string>

namespace {

Exception notAuthenticated() {
    return Exception(QStringLiteral("Usuário não autenticado"));
}

}  // namespace

ReservaRepository::ReservaRepository(StorageService& storage, QString url)
    : m_storageService(storage), m_baseUrl(std::move(url)) {}

QCoro::Task<QList<LocationModel>> ReservaRepository::getLocations() {
    // Everything the operation needs is copied first: the client may be dropped meanwhile.
    StorageService& storage = m_storageService;
    const QUrl url = ApiUrl::build(m_baseUrl, QStringLiteral("/Location/list"));

    const std::optional<QString> token = co_await storage.getToken();
    if (!token) {
        throw notAuthenticated();
    }

    ApiRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    // The empty list stands for no selection: the reply brings all locations, not none.
    request.body["locationIds"] = nlohmann::ordered_json::array();
    request.body["includeParkingSpaces"] = true;
    request.bearer = *token;
    request.refusalPrefix = QStringLiteral("Erro ao obter localizações da API: ");
    co_return co_await ApiClient::call<QList<LocationModel>>(
        std::move(request), [](HttpResponse response) -> QCoro::Task<QList<LocationModel>> {
            co_return LocationsReply::decode(std::move(response.body), response.contentType);
        });
}

QCoro::Task<void> ReservaRepository::salvarAlteracoes(ParkingSpaceModel space) {
    // The address is checked before the store is asked for the token.
    const QUrl url = parkingSpaceUrl(space);
    co_await send(std::move(space), url, TokenRead(m_storageService));
}

QCoro::Task<void> ReservaRepository::salvarAlteracoes(ParkingSpaceModel space, TokenRead token) {
    // Built into a local before the space is moved from. Written as an argument beside
    // std::move(space), it could be evaluated after the move, with the id already gone.
    const QUrl url = parkingSpaceUrl(space);
    co_await send(std::move(space), url, std::move(token));
}

QUrl ReservaRepository::parkingSpaceUrl(const ParkingSpaceModel& space) const {
    // The id comes from the API: percent-encoded, it cannot add parameters or a fragment.
    // Plain ids (letters, digits, "-") are left as they are.
    return ApiUrl::build(m_baseUrl,
                         QStringLiteral("/ParkingSpace?id=") + ApiUrl::encodeQueryValue(space.id()));
}

// Takes everything by value and reads no member, so the client may go away while the token or the
// reply is awaited. The space's id travels in `url` alone; the body has the other four values.
QCoro::Task<void> ReservaRepository::send(ParkingSpaceModel space, QUrl url, TokenRead tokenRead) {
    const std::optional<QString> token = co_await tokenRead.result();
    if (!token) {
        throw notAuthenticated();
    }

    ApiRequest request;
    request.method = QByteArrayLiteral("PATCH");
    request.url = std::move(url);
    request.body["floor"] = static_cast<std::int64_t>(space.floor());
    request.body["parkingSpaceName"] = space.name().toStdString();
    request.body["parkingSpaceType"] = ParkingSpaceKind::saveCode(space.type());
    request.body["isOccupied"] = space.isOccupied();
    request.bearer = *token;
    request.successStatus = 201;
    request.refusalPrefix = QStringLiteral("Erro ao salvar alterações: ");
    co_await ApiClient::call(std::move(request));
}
