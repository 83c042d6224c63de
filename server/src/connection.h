// How tuvira-api reads its connections. cpp-httplib parses and answers each request; this
// layer owns the connection around it, so that a slow or oversized client costs one worker
// for a bounded time and a bounded number of bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace tuvira {

struct ConnectionLimits {
  // The request line and headers must arrive within this time of their first byte.
  std::chrono::milliseconds headDeadline{5000};
  // The body must arrive within this time of the end of the headers.
  std::chrono::milliseconds bodyDeadline{15000};
  // The request line and headers together, and their number of lines (the request line too).
  std::size_t maxHeadBytes = 16 * 1024;
  std::size_t maxHeadLines = 100;
  // What a body may take on the wire, chunk framing included.
  std::size_t maxBodyWireBytes = 3 * 1024 * 1024;
  // How long a kept-alive connection may stay silent between requests, and how many
  // requests it may carry.
  std::chrono::milliseconds keepAliveIdle{2000};
  std::size_t keepAliveMaxRequests = 100;
  // Worker threads: each connection holds one while it is open.
  std::size_t workers = 64;
  // After a reply that ends the connection with part of the request unread, what is still
  // read and thrown away (so the client can finish sending and read the reply).
  std::chrono::milliseconds lingerTime{2000};
  std::size_t lingerBytes = 8 * 1024 * 1024;
  // Per read and per write, when no deadline is nearer.
  std::chrono::seconds ioTimeout{10};
};

// A server, plain HTTP when `certificate` is empty and HTTPS otherwise, whose connections are
// read under `limits`. Range requests are ignored: a reply is always the whole resource.
std::unique_ptr<httplib::Server> makeServer(const ConnectionLimits &limits,
                                            const std::string &certificate,
                                            const std::string &privateKey);

// About the connection that the current request came on (callable from any handler).
namespace connection {
// The connection ends after this reply; what is left of the request is not parsed.
void closeAfterReply();
// 408 when the request's head or body did not arrive in time, 431 when its head was too
// large, 413 when its body was; 0 otherwise.
int cutOffStatus();
// The request had an Idempotency-Key line with no value (which the parser leaves out of the
// request's headers).
bool blankIdempotencyKey();
} // namespace connection

} // namespace tuvira
