/*
 * Hands the text to Failure and keeps the arrival flag beside it.
 */
#include "net/TransportFailure.h"

TransportFailure::TransportFailure(QString text, bool requestMayHaveArrived)
    : Failure(std::move(text)), m_requestMayHaveArrived(requestMayHaveArrived) {}
