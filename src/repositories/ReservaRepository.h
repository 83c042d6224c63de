#pragma once

#include "models/LocationModel.h"
#include "models/ParkingSpaceModel.h"
#include "services/TokenRead.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

class StorageService;

// The client of the reservation screen: reads all locations with their spaces and writes
// back one edited space. Both requests carry "Bearer " + the stored token, read anew for
// each request. With no token stored, an operation fails with "Usuário não autenticado"
// before anything is sent; every failure of the request itself comes out as
// "Erro na comunicação com a API: " + the caught failure's text.
//
// A client is made for one operation. The operations copy what they need when called, so
// the client may go away while they run.
class ReservaRepository {
public:
    // `baseUrl`: scheme and host of the API, without a trailing slash.
    ReservaRepository(StorageService& storageService, QString baseUrl);

    // POST /Location/list {"locationIds":[],"includeParkingSpaces":true}; success is 200
    // with an array of locations, in the order of the reply.
    QCoro::Task<QList<LocationModel>> getLocations();

    // PATCH /ParkingSpace?id=<id, percent-encoded> with floor, name, kind code and
    // occupancy; success is 201.
    QCoro::Task<void> salvarAlteracoes(ParkingSpaceModel space);
    // The same, with the token read begun by the caller on this client's token store (so
    // that it can run while an earlier request is on its way). Failures are the same.
    QCoro::Task<void> salvarAlteracoes(ParkingSpaceModel space, TokenRead token);

    StorageService& storage() const { return m_storageService; }
    const QString& url() const { return m_baseUrl; }

private:
    QUrl parkingSpaceUrl(const ParkingSpaceModel& space) const;
    QCoro::Task<void> send(ParkingSpaceModel space, QUrl url, TokenRead token);

    StorageService& m_storageService;
    QString m_baseUrl;
};
