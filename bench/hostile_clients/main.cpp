// The stand-in API against hostile clients, on loopback.
//
// Latency: four kept-alive clients send 1,000 location lists a second between them for ten
// seconds while 32 slow connections each send a request line and then one header byte a
// second (reconnecting when the server cuts them off). Goal: the 99th percentile of the
// normal requests' latency at most 50 ms.
//
// Memory: the server's resident memory before and after a burst of hostile requests (bodies
// nested 100,000 deep, 2,700 ranges, a million header lines, 200 MB and 10^12-byte bodies, a
// gzip body, wrong passwords, a foreign Host), each ten times. Goal: after the burst within
// 10 % of before it.
//
//   build/bin/bench-hostile-clients
#include "ApiHarness.h"

#include <httplib.h>

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

using namespace apitest;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char *kAdmin = "admin@tuvira.bench";
constexpr const char *kJsonType = "application/json; charset=utf-8";
constexpr int kClients = 4;
constexpr int kRatePerSecond = 1000;
constexpr auto kRun = std::chrono::seconds(10);
constexpr int kSlowConnections = 32;

// Keeps `count` connections sending their head one byte a second until `stop`.
void dribble(int port, int count, const std::atomic<bool> &stop) {
  std::vector<int> fds(static_cast<std::size_t>(count), -1);
  const std::string start = "PUT /Login HTTP/1.1\r\nHost: 127.0.0.1\r\n";
  while (!stop) {
    for (int &fd : fds) {
      if (fd >= 0 && ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT) != 1) {
        ::close(fd); // cut off by the server: come back at once
        fd = -1;
      }
      if (fd < 0 && (fd = connectTo(port)) >= 0)
        ::send(fd, start.data(), start.size(), MSG_NOSIGNAL);
    }
    for (int i = 0; i < 10 && !stop; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  for (int fd : fds)
    if (fd >= 0)
      ::close(fd);
}

double percentile(std::vector<double> values, double p) {
  if (values.empty())
    return 0;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, static_cast<std::size_t>(p * values.size()))];
}

void hostileBurst(int port, const std::string &token) {
  const std::string auth = "Authorization: Bearer " + token + "\r\nContent-Type: application/json\r\n";
  auto request = [](const std::string &line, const std::string &headers, const std::string &body) {
    return line + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string nested = "{\"name\":" + std::string(100000, '[') + std::string(100000, ']') + "}";
  std::string ranges = "Range: bytes=0-";
  for (int i = 1; i < 2700; ++i)
    ranges += ",0-";
  ranges += "\r\n";
  const std::string list = R"({"locationIds":[],"includeParkingSpaces":true})";
  const std::string wrong = R"({"email":"admin@tuvira.bench","password":"errada"})";
  for (int round = 0; round < 10; ++round) {
    rawExchange(port, request("POST /Location", auth + "Idempotency-Key: k\r\n", nested));
    rawExchange(port, request("POST /Location/list", auth + ranges, list));
    rawExchange(port, request("POST /Location/list", "Content-Type: application/json\r\n" + ranges, list));
    rawExchange(port, "PUT /Login HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                "X-Filler: " + std::string(76, 'a') + "\r\n", 1000000);
    rawExchange(port, "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                          "Content-Length: 200000000\r\n\r\n",
                std::string(65536, 'x'), 200000000 / 65536);
    rawExchange(port, "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                          "Content-Length: 1000000000000\r\n\r\n");
    rawExchange(port, request("POST /Location", auth + "Content-Encoding: gzip\r\n",
                              std::string(1 << 20, '\0')));
    for (int i = 0; i < 20; ++i)
      rawExchange(port, request("PUT /Login", "Content-Type: application/json\r\n", wrong));
    rawExchange(port, "POST /Location/list HTTP/1.1\r\nHost: attacker.example\r\n" + auth +
                          "Content-Length: " + std::to_string(list.size()) + "\r\n\r\n" + list);
  }
}

} // namespace

int main() {
  TempDir dir;
  TempDir secrets;
  const std::string password = "senha-" + randomText(8);
  ServerProcess server({"--database", (dir.path() / "api.sqlite3").string(), "--demo",
                        "--admin-email", kAdmin, "--admin-password-file",
                        writePasswordFile(secrets.path() / "password", password)},
                       "/dev/null");
  if (!server.started()) {
    std::fprintf(stderr, "tuvira-api did not start: %s\n", server.startError().c_str());
    return 1;
  }
  const int port = server.port();
  Reply login = send(port, Request{"PUT", "/Login",
                                   Json{{"email", kAdmin}, {"password", password}}.dump(), kJsonType, ""});
  const std::string token = login.json().value("token", "");
  if (token.empty()) {
    std::fprintf(stderr, "sign-in failed: %d %s\n", login.status, login.body.c_str());
    return 1;
  }
  const std::string listBody = R"({"locationIds":[],"includeParkingSpaces":false})";

  std::atomic<bool> stopDribbling{false};
  std::thread slow(dribble, port, kSlowConnections, std::cref(stopDribbling));
  std::this_thread::sleep_for(std::chrono::seconds(2));

  std::mutex mutex;
  std::vector<double> latencies;
  int failures = 0;
  const auto begin = Clock::now() + std::chrono::milliseconds(100);
  const auto interval = std::chrono::microseconds(1000000 * kClients / kRatePerSecond);
  std::vector<std::thread> clients;
  for (int c = 0; c < kClients; ++c)
    clients.emplace_back([&, c] {
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true); // head and body of a request leave at once, as the client's do
      http.set_read_timeout(30);
      const httplib::Headers headers = {{"Authorization", bearer(token)}};
      std::vector<double> mine;
      int failed = 0;
      auto next = begin + interval * c / kClients;
      while (next < begin + kRun) {
        std::this_thread::sleep_until(next);
        const auto sent = Clock::now();
        auto result = http.Post("/Location/list", headers, listBody, kJsonType);
        mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
        if (!result || result->status != 200)
          ++failed;
        next += interval;
        if (next < Clock::now())
          next = Clock::now(); // behind schedule: no burst to catch up
      }
      std::lock_guard lock(mutex);
      latencies.insert(latencies.end(), mine.begin(), mine.end());
      failures += failed;
    });
  for (auto &c : clients)
    c.join();
  const double seconds = std::chrono::duration<double>(Clock::now() - begin).count();
  stopDribbling = true;
  slow.join();

  const double p99 = percentile(latencies, 0.99);
  std::printf("normal requests beside %d slow connections: %zu in %.1f s (%.0f/s), %d failed\n",
              kSlowConnections, latencies.size(), seconds, latencies.size() / seconds, failures);
  std::printf("  latency p50 %6.2f ms   p99 %6.2f ms   max %6.2f ms   goal: p99 <= 50 ms  %s\n",
              percentile(latencies, 0.5), p99, percentile(latencies, 1.0),
              p99 <= 50 && failures == 0 ? "met" : "NOT MET");

  // What normal use leaves: full lists (the largest replies) on fresh connections.
  for (int i = 0; i < 20; ++i)
    send(port, Request{"POST", "/Location/list", R"({"locationIds":[],"includeParkingSpaces":true})",
                       kJsonType, bearer(token)});
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long before = residentKb(server.pid());
  const auto burstStart = Clock::now();
  hostileBurst(port, token);
  const double burstSeconds = std::chrono::duration<double>(Clock::now() - burstStart).count();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  const long after = residentKb(server.pid());
  Reply still = send(port, Request{"POST", "/Location/list", listBody, kJsonType, bearer(token)});
  const double growth = 100.0 * static_cast<double>(after - before) / static_cast<double>(before);
  std::printf("memory around a hostile burst (%.1f s): before %.1f MB, after %.1f MB (%+.1f %%)"
              "   goal: within 10 %%  %s\n",
              burstSeconds, before / 1024.0, after / 1024.0, growth,
              std::abs(growth) <= 10 && still.status == 200 ? "met" : "NOT MET");
  std::printf("  a normal request after it: %d\n", still.status);
  return 0;
}
