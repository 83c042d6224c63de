// The HTTP endpoints of tuvira-api.
#pragma once

#include "database.h"

#include <string>

namespace httplib {
class Server;
}

namespace tuvira {

// Largest request body accepted; a larger one is answered with 413.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// How long a session token stays valid.
constexpr std::int64_t kTokenLifetimeSeconds = 12 * 60 * 60;

// The endpoints, and the checks every request passes first. Only requests whose Host names
// this machine's loopback or `listenHost` (the address given with --host) are served.
void installRoutes(httplib::Server &server, Database &database, const std::string &listenHost);

} // namespace tuvira
