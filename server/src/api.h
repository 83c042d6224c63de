// The HTTP endpoints of tuvira-api.
#pragma once

#include "database.h"

namespace httplib {
class Server;
}

namespace tuvira {

// Largest request body accepted; a larger one is answered with 413.
constexpr std::size_t kMaxBodyBytes = 1024 * 1024;
// How long a session token stays valid.
constexpr std::int64_t kTokenLifetimeSeconds = 12 * 60 * 60;

void installRoutes(httplib::Server &server, Database &database);

} // namespace tuvira
