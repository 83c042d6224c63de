#pragma once

#include "models/LocationModel.h"

#include <QByteArray>
#include <QList>

class JsonReader;

// The locations reply with status 200 turned into records (each location read by
// LocationModel::fromJson).
class LocationsReply {
public:
    // Decodes `body` by the charset of `contentType`, parses it, checks that it is an array of
    // locations and reads each one. Raises the decoder's, the reader's or the type checks'
    // failure; no partial list comes out. A body handed over by move is let go as soon as it
    // is parsed.
    static QList<LocationModel> decode(QByteArray body, const QByteArray& contentType);

    // The reader that every locations reply of this thread is parsed with: it keeps a large
    // reply's buffers for a reload that follows soon (see JsonReader).
    static JsonReader& reader();
};
