#include "connection.h"

#include <httplib.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <malloc.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <string_view>
#include <type_traits>

// cpp-httplib 0.11.4 reads a request with a time-out per read but no deadline for the whole
// head, with no cap on the number of header lines, and reads (or skips) a whole body before
// it refuses it as too large; its own connection loop cannot be told otherwise. Its
// Server::process_request is open to subclasses, so the connection loop is ours: a Stream that
// keeps the deadlines and caps, and the keep-alive loop around process_request. HTTPS takes
// the same path, with the handshake done here through OpenSSL on the library's SSL_CTX.

namespace tuvira {
namespace {

using Clock = std::chrono::steady_clock;

struct ConnectionState {
  bool closeAfterReply = false;
  int cutOff = 0;
  bool blankIdempotencyKey = false;
};

thread_local ConnectionState *current = nullptr;

constexpr ssize_t kWouldBlock = -1;
constexpr ssize_t kFailed = -2;

// Waits for `events` on `fd` until `deadline`; true when they came.
bool waitUntil(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0)
      return false;
    pollfd p{fd, events, 0};
    int r = ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 1000)));
    if (r > 0)
      return true;
    if (r < 0 && errno != EINTR)
      return false;
  }
}

// Plain or TLS bytes on a non-blocking socket. recvSome and sendSome return a count, 0 at the
// end of the stream (recvSome), kWouldBlock with the events to wait for in `wait`, or kFailed.
class Transport {
public:
  virtual ~Transport() = default;
  virtual ssize_t recvSome(char *data, std::size_t size, short &wait) = 0;
  virtual ssize_t sendSome(const char *data, std::size_t size, short &wait) = 0;
  virtual bool hasPending() const { return false; }
  virtual void endWriting() {}
};

class PlainTransport final : public Transport {
public:
  explicit PlainTransport(int fd) : fd_(fd) {}
  ssize_t recvSome(char *data, std::size_t size, short &wait) override {
    ssize_t n = ::recv(fd_, data, size, 0);
    if (n >= 0)
      return n;
    wait = POLLIN;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kFailed;
  }
  ssize_t sendSome(const char *data, std::size_t size, short &wait) override {
    ssize_t n = ::send(fd_, data, size, MSG_NOSIGNAL);
    if (n >= 0)
      return n;
    wait = POLLOUT;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR ? kWouldBlock : kFailed;
  }
  void endWriting() override { ::shutdown(fd_, SHUT_WR); }

private:
  int fd_;
};

class TlsTransport final : public Transport {
public:
  // The server side of a handshake that must end by `deadline`; null when it fails.
  static std::unique_ptr<TlsTransport> accept(SSL_CTX *context, int fd,
                                              Clock::time_point deadline) {
    SSL *ssl = SSL_new(context);
    if (!ssl)
      return nullptr;
    auto transport = std::unique_ptr<TlsTransport>(new TlsTransport(ssl));
    SSL_set_fd(ssl, fd);
    SSL_set_mode(ssl, SSL_MODE_ENABLE_PARTIAL_WRITE | SSL_MODE_ACCEPT_MOVING_WRITE_BUFFER);
    for (;;) {
      ERR_clear_error();
      int r = SSL_accept(ssl);
      if (r == 1)
        return transport;
      short wait = 0;
      if (!transport->retryable(r, wait) || !waitUntil(fd, wait, deadline))
        return nullptr;
    }
  }
  ~TlsTransport() override { SSL_free(ssl_); }

  ssize_t recvSome(char *data, std::size_t size, short &wait) override {
    ERR_clear_error();
    int r = SSL_read(ssl_, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
    if (r > 0)
      return r;
    if (SSL_get_error(ssl_, r) == SSL_ERROR_ZERO_RETURN)
      return 0;
    return retryable(r, wait) ? kWouldBlock : kFailed;
  }
  ssize_t sendSome(const char *data, std::size_t size, short &wait) override {
    ERR_clear_error();
    int r = SSL_write(ssl_, data, static_cast<int>(std::min<std::size_t>(size, 1 << 30)));
    if (r > 0)
      return r;
    return retryable(r, wait) ? kWouldBlock : kFailed;
  }
  bool hasPending() const override { return SSL_pending(ssl_) > 0; }
  void endWriting() override {
    ERR_clear_error();
    SSL_shutdown(ssl_); // one try: the close_notify, if the socket takes it
  }

private:
  explicit TlsTransport(SSL *ssl) : ssl_(ssl) {}
  bool retryable(int result, short &wait) {
    switch (SSL_get_error(ssl_, result)) {
    case SSL_ERROR_WANT_READ: wait = POLLIN; return true;
    case SSL_ERROR_WANT_WRITE: wait = POLLOUT; return true;
    default: return false;
    }
  }
  SSL *ssl_;
};

// The request as cpp-httplib reads it, under the deadlines and caps of ConnectionLimits.
class GuardedStream final : public httplib::Stream {
public:
  GuardedStream(int fd, Transport &transport, const ConnectionLimits &limits,
                ConnectionState &state)
      : fd_(fd), transport_(transport), limits_(limits), state_(state) {}

  // Waits up to the keep-alive time for the next request; false when none comes or
  // `stopping` says the server stops.
  template <class Stopping> bool awaitRequest(Stopping stopping) {
    auto end = Clock::now() + limits_.keepAliveIdle;
    while (!buffered()) {
      if (stopping() || Clock::now() >= end)
        return false;
      if (waitUntil(fd_, POLLIN, std::min(end, Clock::now() + std::chrono::milliseconds(100))))
        return true;
    }
    return true;
  }

  void beginRequest() {
    head_ = true;
    deadline_ = Clock::now() + limits_.headDeadline;
    headBytes_ = 0;
    headLines_ = 0;
    lineEmpty_ = true;
    lineStart_ = true;
  }

  bool cutOff() const { return state_.cutOff != 0; }

  // Reads and drops what the client still sends, within the linger limits.
  void linger() {
    transport_.endWriting();
    auto end = Clock::now() + limits_.lingerTime;
    std::size_t dropped = end_ - pos_;
    pos_ = end_ = 0;
    char sink[16384];
    while (dropped < limits_.lingerBytes) {
      short wait = POLLIN;
      ssize_t n = transport_.recvSome(sink, sizeof sink, wait);
      if (n > 0)
        dropped += static_cast<std::size_t>(n);
      else if (n != kWouldBlock || !waitUntil(fd_, wait, end))
        return;
    }
  }

  bool is_readable() const override {
    return buffered() || waitUntil(fd_, POLLIN, Clock::now() + limits_.ioTimeout);
  }
  bool is_writable() const override {
    return waitUntil(fd_, POLLOUT, Clock::now() + limits_.ioTimeout);
  }

  ssize_t read(char *ptr, std::size_t size) override {
    if (cutOff() || (pos_ == end_ && !fill()))
      return -1;
    if (head_ && lineStart_) {
      hideRange();
      noteBlankIdempotencyKey();
    }
    std::size_t n = std::min(size, end_ - pos_);
    if (head_) {
      n = scanHead(n);
      if (n == 0)
        return -1;
    } else if ((bodyBytes_ += n) > limits_.maxBodyWireBytes) {
      cut(413);
      return -1;
    }
    std::copy_n(buffer_ + pos_, n, ptr);
    pos_ += n;
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char *ptr, std::size_t size) override {
    for (;;) {
      short wait = POLLOUT;
      ssize_t n = transport_.sendSome(ptr, size, wait);
      if (n >= 0)
        return n;
      if (n != kWouldBlock || !waitUntil(fd_, wait, Clock::now() + limits_.ioTimeout))
        return -1;
    }
  }

  void get_remote_ip_and_port(std::string &ip, int &port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getpeername(fd_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
      describe(address, ip, port);
  }
  void get_local_ip_and_port(std::string &ip, int &port) const override {
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr *>(&address), &length) == 0)
      describe(address, ip, port);
  }
  socket_t socket() const override { return fd_; }

private:
  bool buffered() const { return pos_ < end_ || transport_.hasPending(); }

  void cut(int status) {
    state_.cutOff = status;
    state_.closeAfterReply = true;
  }

  // The API never answers with part of a resource, so a Range header line is renamed before
  // the library sees it: its parser, a std::regex, takes tens of milliseconds and megabytes
  // of stack for the 8 KB of ranges a header line can hold.
  void hideRange() {
    constexpr std::string_view name = "range:";
    while (end_ - pos_ < name.size() &&
           std::find(buffer_ + pos_, buffer_ + end_, '\n') == buffer_ + end_ && fill()) {
    }
    if (end_ - pos_ >= name.size() &&
        std::equal(name.begin(), name.end(), buffer_ + pos_, [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      buffer_[pos_] = 'X';
  }

  // cpp-httplib drops a header line with nothing after its colon, so a request whose
  // Idempotency-Key line is blank would reach the API as one without a key, and be registered
  // again. Such a line is noted here, where the line is still seen whole.
  void noteBlankIdempotencyKey() {
    constexpr std::string_view name = "idempotency-key:";
    auto lineEnd = [this] { return std::find(buffer_ + pos_, buffer_ + end_, '\n'); };
    while (end_ - pos_ < name.size() && lineEnd() == buffer_ + end_ && fill()) {
    }
    if (end_ - pos_ < name.size() ||
        !std::equal(name.begin(), name.end(), buffer_ + pos_, [](char a, char b) {
          return a == std::tolower(static_cast<unsigned char>(b));
        }))
      return;
    // The value: blank up to the end of the line, or a visible character first.
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    for (std::size_t i = name.size();; ++i) {
      while (pos_ + i >= end_) {
        if (!fill())
          return;
      }
      const char c = buffer_[pos_ + i];
      if (c == '\n') {
        state_.blankIdempotencyKey = true;
        return;
      }
      if (!blank(c))
        return;
    }
  }

  // How many of the next `n` buffered bytes may go to the parser while the head is read (at
  // most to the end of a line); notes the end of the head and cuts the request off when the
  // head is too large.
  std::size_t scanHead(std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      char c = buffer_[pos_ + i];
      lineStart_ = false;
      if (++headBytes_ > limits_.maxHeadBytes) {
        cut(431);
        return i;
      }
      if (c == '\n') {
        if (lineEmpty_ && headLines_ > 0) { // the blank line after the headers
          head_ = false;
          deadline_ = Clock::now() + limits_.bodyDeadline;
          bodyBytes_ = 0;
          return i + 1;
        }
        if (++headLines_ > limits_.maxHeadLines) {
          cut(431);
          return i;
        }
        lineEmpty_ = true;
        lineStart_ = true;
        return i + 1;
      }
      if (c != '\r')
        lineEmpty_ = false;
    }
    return n;
  }

  // Adds to the buffer before the request's deadline; false at the end of the stream, on a
  // failure or when the deadline passed (then the request is cut off with 408).
  bool fill() {
    if (pos_ > 0) {
      std::copy(buffer_ + pos_, buffer_ + end_, buffer_);
      end_ -= pos_;
      pos_ = 0;
    }
    for (;;) {
      short wait = POLLIN;
      ssize_t n = transport_.recvSome(buffer_ + end_, sizeof buffer_ - end_, wait);
      if (n > 0) {
        end_ += static_cast<std::size_t>(n);
        return true;
      }
      if (n != kWouldBlock)
        return false;
      auto now = Clock::now();
      auto timeout = now + limits_.ioTimeout;
      if (deadline_ <= now) {
        cut(408);
        return false;
      }
      if (!waitUntil(fd_, wait, std::min(deadline_, timeout))) {
        if (deadline_ <= Clock::now())
          cut(408);
        return false;
      }
    }
  }

  static void describe(const sockaddr_storage &address, std::string &ip, int &port) {
    char text[INET6_ADDRSTRLEN] = {};
    if (address.ss_family == AF_INET) {
      const auto &v4 = reinterpret_cast<const sockaddr_in &>(address);
      inet_ntop(AF_INET, &v4.sin_addr, text, sizeof text);
      port = ntohs(v4.sin_port);
    } else if (address.ss_family == AF_INET6) {
      const auto &v6 = reinterpret_cast<const sockaddr_in6 &>(address);
      inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
      port = ntohs(v6.sin6_port);
    }
    ip = text;
  }

  int fd_;
  Transport &transport_;
  const ConnectionLimits &limits_;
  ConnectionState &state_;
  char buffer_[16384];
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool head_ = true;
  Clock::time_point deadline_ = Clock::now();
  std::size_t headBytes_ = 0;
  std::size_t headLines_ = 0;
  bool lineEmpty_ = true;
  bool lineStart_ = true;
  std::size_t bodyBytes_ = 0;
};

// Gives the memory that requests freed back to the system, at most once a second: without
// it the allocator keeps what a burst of large requests needed for good, and the server
// stays as large as its worst moment.
void releaseFreeMemory() {
  static std::atomic<Clock::rep> last{0};
  const auto now = Clock::now().time_since_epoch().count();
  auto before = last.load();
  if (now - before < std::chrono::duration_cast<Clock::duration>(std::chrono::seconds(1)).count() ||
      !last.compare_exchange_strong(before, now))
    return;
  malloc_trim(0);
}

template <class Base> class GuardedServer final : public Base {
public:
  template <class... Args>
  explicit GuardedServer(const ConnectionLimits &limits, Args &&...args)
      : Base(std::forward<Args>(args)...), limits_(limits) {
    const std::size_t workers = limits_.workers;
    this->new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
    this->set_keep_alive_max_count(limits_.keepAliveMaxRequests);
    this->set_keep_alive_timeout(
        std::chrono::duration_cast<std::chrono::seconds>(limits_.keepAliveIdle).count());
  }

private:
  bool process_and_close_socket(socket_t fd) override {
    int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    // A reply's head and body leave in separate writes: without TCP_NODELAY the body would
    // wait for the client's delayed ACK of the head.
    int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ConnectionState state;
    current = &state;
    bool ok = false;
    std::unique_ptr<Transport> transport;
    if constexpr (std::is_same_v<Base, httplib::SSLServer>)
      transport = TlsTransport::accept(this->ssl_context(), fd, Clock::now() + limits_.headDeadline);
    else
      transport = std::make_unique<PlainTransport>(fd);
    if (transport) {
      GuardedStream stream(fd, *transport, limits_, state);
      auto stopping = [this] { return this->svr_sock_ == INVALID_SOCKET; };
      for (std::size_t served = 0; served < limits_.keepAliveMaxRequests; ++served) {
        if (!stream.awaitRequest(stopping))
          break;
        state = {};
        stream.beginRequest();
        bool closed = false;
        const bool last = served + 1 == limits_.keepAliveMaxRequests;
        // Ranges are dropped: every reply carries its whole resource, once.
        ok = this->process_request(stream, last, closed,
                                   [](httplib::Request &req) { req.ranges.clear(); });
        if (!ok || closed || state.closeAfterReply)
          break;
      }
      if (state.closeAfterReply)
        stream.linger();
      else
        transport->endWriting();
    }
    transport.reset();
    current = nullptr;
    ::shutdown(fd, SHUT_RDWR);
    ::close(fd);
    releaseFreeMemory();
    return ok;
  }

  ConnectionLimits limits_;
};

} // namespace

std::unique_ptr<httplib::Server> makeServer(const ConnectionLimits &limits,
                                            const std::string &certificate,
                                            const std::string &privateKey) {
  if (certificate.empty())
    return std::make_unique<GuardedServer<httplib::Server>>(limits);
  return std::make_unique<GuardedServer<httplib::SSLServer>>(limits, certificate.c_str(),
                                                             privateKey.c_str());
}

namespace connection {

void closeAfterReply() {
  if (current)
    current->closeAfterReply = true;
}

int cutOffStatus() { return current ? current->cutOff : 0; }

bool blankIdempotencyKey() { return current && current->blankIdempotencyKey; }

} // namespace connection
} // namespace tuvira
