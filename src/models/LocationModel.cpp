#include "models/LocationModel.h"

LocationModel::LocationModel(QString id, QString name, QList<ParkingSpaceModel> parkingSpaces)
    : m_id(std::move(id)), m_name(std::move(name)), m_parkingSpaces(std::move(parkingSpaces)) {}
