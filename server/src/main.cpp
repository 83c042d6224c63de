// tuvira-api: a small, real stand-in of the parking-reservation REST API that
// Tuvira Admin talks to. See server/README.md.
#include "api.h"
#include "connection.h"
#include "credentials.h"
#include "database.h"
#include "demo_data.h"
#include "options.h"

#include <httplib.h>

#include <malloc.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

using namespace tuvira;

// Creates the directory that holds the database, readable only by the user.
void prepareDirectory(const std::string &databasePath) {
  auto dir = std::filesystem::path(databasePath).parent_path();
  if (!dir.empty() && !std::filesystem::exists(dir))
    std::filesystem::create_directories(dir);
}

void ensureAdministrator(Database &db, const std::string &email, const std::string &password) {
  auto existing = db.findUser(email);
  if (existing && verifyPassword(existing->passwordHash, password))
    return;
  db.saveUser(existing ? existing->email : email, hashPassword(password));
  std::fprintf(stderr, "tuvira-api: administrator %s %s\n", email.c_str(),
               existing ? "has a new password" : "created");
}

// Printable form of a request path for the access log.
std::string printable(const std::string &text) {
  std::string out;
  for (unsigned char c : text)
    out += (c < 0x20 || c == 0x7f) ? '?' : static_cast<char>(c);
  return out;
}

std::string urlHost(const std::string &host) {
  return host.find(':') != std::string::npos ? "[" + host + "]" : host;
}

int serve(const Options &options) {
  // HTTPS when a certificate is given (cpp-httplib with OpenSSL), plain HTTP otherwise.
  const bool tls = !options.certificate.empty();
  std::unique_ptr<httplib::Server> serverOwner =
      makeServer(ConnectionLimits{}, options.certificate, options.privateKey);
  if (!serverOwner->is_valid()) {
    std::fprintf(stderr, "tuvira-api: cannot use the certificate %s with the key %s\n",
                 options.certificate.c_str(), options.privateKey.c_str());
    return 1;
  }

  std::string path = options.database.empty() ? defaultDatabasePath() : options.database;
  prepareDirectory(path);
  Database db(path);

  if (options.adminPassword)
    ensureAdministrator(db, options.adminEmail, *options.adminPassword);
  if (options.demo && db.addOnce("demo", demoLocations()))
    std::fprintf(stderr, "tuvira-api: demo locations added\n");
  // Seeded on its own, so databases filled by earlier runs get it too.
  if (options.demo && db.addOnce("demo-large", demoLargeLocations()))
    std::fprintf(stderr, "tuvira-api: large demo location added\n");

  // SIGINT and SIGTERM are taken by one thread with sigwait; every other
  // thread, the server's workers included, inherits the blocked mask.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  httplib::Server &server = *serverOwner;
  // Time-outs, keep-alive and the number of workers are set by makeServer.
  server.set_payload_max_length(kMaxBodyBytes);
  // Head and body leave in separate writes: without TCP_NODELAY, Nagle's algorithm
  // holds the body until the client's delayed ACK, about 40 ms per kept-alive request.
  server.set_tcp_nodelay(true);
  server.set_logger([](const httplib::Request &req, const httplib::Response &res) {
    std::fprintf(stderr, "%s %s %d\n", printable(req.method).c_str(), printable(req.path).c_str(),
                 res.status);
  });
  installRoutes(server, db, options.host);

  int port = options.port;
  if (port == 0)
    port = server.bind_to_any_port(options.host);
  else if (!server.bind_to_port(options.host, port))
    port = -1;
  if (port < 0) {
    std::fprintf(stderr, "tuvira-api: cannot listen on %s:%d\n", options.host.c_str(),
                 options.port);
    return 1;
  }

  std::atomic<bool> finished{false};
  std::thread stopper([&] {
    int signal = 0;
    sigwait(&stopSignals, &signal);
    if (finished)
      return;
    // stop() only takes effect once the accept loop runs.
    while (!server.is_running() && !finished)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.stop();
  });

  // The socket is bound and listening: connections are queued from here on.
  std::printf("listening on %s://%s:%d\n", tls ? "https" : "http", urlHost(options.host).c_str(), port);
  std::fflush(stdout);

  bool ok = server.listen_after_bind();
  finished = true;
  pthread_kill(stopper.native_handle(), SIGTERM);
  stopper.join();
  std::fprintf(stderr, "tuvira-api: stopped\n");
  return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv) {
  std::string error;
  auto options = parseOptions(argc, argv, error);
  if (!options) {
    std::fprintf(stderr, "tuvira-api: %s\n\n%s", error.c_str(), usage().c_str());
    return 2;
  }
  if (options->help) {
    std::printf("%s", usage().c_str());
    return 0;
  }
  if (!initCredentials()) {
    std::fprintf(stderr, "tuvira-api: libsodium failed to start\n");
    return 1;
  }
  umask(077); // the database holds password and token hashes
  // Each of the many workers would otherwise get a malloc arena of its own (up to 16 here),
  // each keeping the memory of the largest reply it built: two arenas serve them all.
  mallopt(M_ARENA_MAX, 2);
  try {
    return serve(*options);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "tuvira-api: %s\n", e.what());
    return 1;
  }
}
