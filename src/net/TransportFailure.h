#pragma once

#include "core/Failure.h"

// A request that got no usable reply: no connection, a dropped or silent connection, a reply
// too large or in a content coding that was not asked for. Its text is ours, in Portuguese,
// with the network stack's own detail in parentheses where there is one.
class TransportFailure : public Failure {
public:
    TransportFailure(QString text, bool requestMayHaveArrived);

    // False when the request surely never reached the API (the connection was not made);
    // true when it may have arrived and only the answer is missing or unusable.
    bool requestMayHaveArrived() const noexcept { return m_requestMayHaveArrived; }

private:
    bool m_requestMayHaveArrived;
};
