#include "repositories/ReservaRepository.h"

#include "models/ParkingSpaceKind.h"
#include "net/ApiClient.h"
#include "net/ApiUrl.h"
#include "net/Failure.h"
#include "net/JsonReader.h"
#include "net/ReplyBody.h"
#include "services/StorageService.h"
#include "services/TokenRead.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <nlohmann/json.hpp>

#include <string>

namespace {

// Every choice of a location reloads all locations, and getting a large reply's buffers
// anew costs about as much as parsing it: a reload soon after a load finds them ready; once
// no large reply has come for a few seconds, they go back to the system. Off the event
// loop's thread (or without one) they go at once.
void releaseBuffersLater(JsonReader& reader) {
    if (!reader.holdsLargeBuffers()) {
        return;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) {
        reader.releaseLargeBuffers();
        return;
    }
    static QPointer<QTimer> timer;
    if (!timer) {
        timer = new QTimer(app);
        timer->setSingleShot(true);
        timer->setInterval(3000);
        QObject::connect(timer, &QTimer::timeout, app, [&reader] { reader.releaseLargeBuffers(); });
    }
    timer->start();
}

Exception notAuthenticated() {
    return Exception(QStringLiteral("Usuário não autenticado"));
}

}  // namespace

ReservaRepository::ReservaRepository(StorageService& storage, QString url)
    : storageService(storage), baseUrl(std::move(url)) {}

QList<LocationModel> ReservaRepository::decodeLocations(QByteArray body, const QByteArray& contentType) {
    QByteArray text = ReplyBody::toUtf8(body, contentType);
    body = QByteArray();
    // Nothing here waits, so one reader per thread serves all calls; the elements are used
    // up before this function returns. Buffers that a large reply made grow are given back
    // a few seconds after the last such reply (also when a record failed), not kept sized
    // for the largest reply for as long as the program runs.
    thread_local JsonReader reader;
    struct ReleaseLater {
        JsonReader& reader;
        ~ReleaseLater() { releaseBuffersLater(reader); }
    } releaseLater{reader};
    const simdjson::dom::element root = reader.parse(text);
    // The parsed document holds its own copy of every text: a reply handed over by move is
    // let go here, before the records are built, so the two never take memory together.
    text = QByteArray();
    const simdjson::dom::array array = JsonReader::requireArray(root, "resposta");
    QList<LocationModel> locations;
    locations.reserve(static_cast<qsizetype>(array.size()));
    qsizetype index = 0;
    for (const simdjson::dom::element location : array) {
        if (location.type() != simdjson::dom::element_type::OBJECT) {
            const std::string what = "resposta[" + std::to_string(index) + "]";
            JsonReader::requireObject(location, what.c_str());
        }
        locations.append(LocationModel::fromJson(simdjson::dom::object(location)));
        ++index;
    }
    return locations;
}

QCoro::Task<QList<LocationModel>> ReservaRepository::getLocations() {
    // Everything the operation needs is copied first: the client may be dropped meanwhile.
    StorageService& storage = storageService;
    const QUrl url = ApiUrl::build(baseUrl, QStringLiteral("/Location/list"));

    const std::optional<QString> token = co_await storage.getToken();
    if (!token) {
        throw notAuthenticated();
    }

    ApiRequest request;
    request.method = QByteArrayLiteral("POST");
    request.url = url;
    request.body["locationIds"] = nlohmann::ordered_json::array();
    request.body["includeParkingSpaces"] = true;
    request.bearer = *token;
    request.refusalPrefix = QStringLiteral("Erro ao obter localizações da API: ");
    co_return co_await ApiClient::call<QList<LocationModel>>(
        std::move(request), [](HttpResponse response) -> QCoro::Task<QList<LocationModel>> {
            co_return decodeLocations(std::move(response.body), response.contentType);
        });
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
