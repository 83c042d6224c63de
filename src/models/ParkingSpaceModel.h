#pragma once

#include <QString>
#include <QtGlobal>

class TextArena;

namespace simdjson::dom {
class object;
}

// One parking space as the API reports it. A record never changes once built; an edit
// makes a new record with the same id. Records are cheap to move and swap (sorting a
// location's list moves three shared strings per entry). There is no equality: the same
// space is found again by comparing id texts.
class ParkingSpaceModel {
public:
    ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied, QString type);

    // Reads "id" (string), "floor" (integer), "name" (string), "isOccupied" (true/false) and
    // "type" (string), in this order; the first one missing, null or of another JSON type
    // raises the reader's type failure. Other members are ignored.
    static ParkingSpaceModel fromJson(simdjson::dom::object object);
    // The same, with the id, the name and a kind of no meaning of its own kept in `texts`.
    static ParkingSpaceModel fromJson(simdjson::dom::object object, TextArena& texts);

    const QString& id() const noexcept { return m_id; }
    qint64 floor() const noexcept { return m_floor; }
    const QString& name() const noexcept { return m_name; }
    bool isOccupied() const noexcept { return m_isOccupied; }
    // The kind exactly as sent by the API; see ParkingSpaceKind for what it means.
    const QString& type() const noexcept { return m_type; }

    // Where the name places the space in the grid's order, read once when the record is made
    // (see OrdemDasVagas).
    quint32 sortKey() const noexcept { return m_sortKey; }

    // The same record with texts of its own: one read in a large location's block of texts
    // (TextArena) no longer keeps that block. For a record kept beyond the load that made it.
    ParkingSpaceModel detached() const;

private:
    QString m_id;
    qint64 m_floor;
    QString m_name;
    QString m_type;
    bool m_isOccupied;
    quint32 m_sortKey;  // in what would otherwise be padding: a record stays 88 bytes
};

Q_DECLARE_TYPEINFO(ParkingSpaceModel, Q_RELOCATABLE_TYPE);
