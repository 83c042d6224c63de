#include "models/ParkingSpaceModel.h"

ParkingSpaceModel::ParkingSpaceModel(QString id, qint64 floor, QString name, bool isOccupied,
                                     QString type)
    : m_id(std::move(id)),
      m_floor(floor),
      m_name(std::move(name)),
      m_isOccupied(isOccupied),
      m_type(std::move(type)) {}
