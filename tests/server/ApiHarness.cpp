/*
 * Starts the server binary as a child process, learns its port from its standard output and
 * exchanges HTTP with it over loopback. A ServerProcess owns the child and the read end of its
 * output pipe from construction until stop(), while runToEnd does the whole cycle in one call.
 * Requests go out either through httplib or over a plain socket, where the reply is cut out of the
 * received bytes by hand. Waits for output, exit and raw replies have deadlines, so a stuck server
 * ends in an error value or an incomplete result instead of a hang.
 */
#include "ApiHarness.h"

#include <httplib.h>
#include <sodium.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <stdexcept>
#include <thread>

extern char **environ;

namespace apitest {
namespace {

using Clock = std::chrono::steady_clock;

// Limits for waiting on the process: generous, since sanitizer builds are
// slow; they only keep a broken run from hanging.
constexpr auto kStartLimit = std::chrono::seconds(60);
constexpr auto kStopLimit = std::chrono::seconds(30);

// The receiver takes over both members: the pid has to be reaped and the descriptor closed.
struct SpawnResult {
  pid_t pid = -1;
  int stdoutFd = -1;
};

SpawnResult spawnServer(const std::vector<std::string> &args, const std::string &stderrFile,
                        const std::string &stdinFile = {}) {
  int fds[2];
  // With O_CLOEXEC the child loses both original pipe ends at exec and keeps just the duplicate on
  // its standard output, which dup2 leaves without the flag.
  if (pipe2(fds, O_CLOEXEC) != 0)
    throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderrFile.c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (!stdinFile.empty())
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, stdinFile.c_str(), O_RDONLY, 0);
  std::vector<std::string> all{TUVIRA_API_BINARY};
  all.insert(all.end(), args.begin(), args.end());
  // These pointers refer into the strings of `all`, so `all` must not change between here and the
  // spawn.
  std::vector<char *> argv;
  for (auto &a : all)
    argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, TUVIRA_API_BINARY, &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its copy of the write end, or reads from fds[0] would not reach end of
  // file after the child exits.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    throw std::runtime_error("cannot start " TUVIRA_API_BINARY);
  }
  return {pid, fds[0]};
}

// Reads what is available within `limit`; false at end of file.
bool readSome(int fd, std::string &into, Clock::time_point deadline) {
  // A passed deadline, a poll error and a read error give false too, so callers can't tell them
  // from end of file. Time left is rounded down, so under one millisecond counts as none.
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0)
    return false;
  pollfd p{fd, POLLIN, 0};
  if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
    return false;
  char buffer[4096];
  ssize_t n = read(fd, buffer, sizeof buffer);
  if (n <= 0)
    return false;
  into.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// Polls every 10 ms and reaps the child. Returns its exit code, 128 plus the signal number if a
// signal ended it (SIGKILL gives 137), -1 if waitpid fails, or -2 if the deadline passed and the
// child still has to be reaped.
int waitFor(pid_t pid, Clock::time_point deadline) {
  for (;;) {
    int status = 0;
    pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (done < 0)
      return -1;
    if (Clock::now() > deadline)
      return -2;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

int stopProcess(pid_t pid, int signal) {
  kill(pid, signal);
  int code = waitFor(pid, Clock::now() + kStopLimit);
  // -2 means the child outlived the first signal. SIGKILL can't be caught, so the second wait
  // normally reaps it and yields 137.
  if (code == -2) {
    kill(pid, SIGKILL);
    code = waitFor(pid, Clock::now() + kStopLimit);
  }
  return code;
}

} // namespace

TempDir::TempDir() {
  const char *base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/tuvira-api-test.XXXXXX";
  // mkdtemp overwrites the XXXXXX in `pattern` itself, which is why the string is stored after the
  // call.
  if (!mkdtemp(pattern.data()))
    throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string randomText(std::size_t bytes) {
  if (sodium_init() < 0)
    throw std::runtime_error("libsodium failed to start");
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), raw.size());
  // sodium_bin2hex also writes a terminating NUL: 12 bytes need 25 characters, and pop_back leaves
  // 24.
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char *>(raw.data()),
                 raw.size());
  hex.pop_back();
  return hex;
}

std::string writePasswordFile(const std::filesystem::path &file, const std::string &password) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0)
    throw std::runtime_error("cannot write " + file.string());
  std::string line = password + "\n";
  bool written = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  ::close(fd);
  if (!written)
    throw std::runtime_error("cannot write " + file.string());
  return file.string();
}

ServerProcess::ServerProcess(const std::vector<std::string> &args, std::filesystem::path logFile,
                             const std::filesystem::path &stdinFile) {
  std::vector<std::string> all{"--host", "127.0.0.1", "--port", "0"};
  all.insert(all.end(), args.begin(), args.end());
  auto spawned = spawnServer(all, logFile.string(), stdinFile.string());
  pid_ = spawned.pid;
  stdoutFd_ = spawned.stdoutFd;

  std::string out;
  auto deadline = Clock::now() + kStartLimit;
  // One read may bring in more than the first line; whatever follows the newline is kept in
  // laterOutput_.
  while (out.find('\n') == std::string::npos && readSome(stdoutFd_, out, deadline)) {
  }
  auto newline = out.find('\n');
  static const std::regex line(R"(listening on https?://127\.0\.0\.1:([0-9]+))");
  std::smatch match;
  std::string first = out.substr(0, newline);
  if (newline != std::string::npos && std::regex_match(first, match, line)) {
    port_ = std::stoi(match[1].str());
    laterOutput_ = out.substr(newline + 1);
  } else {
    startError_ = "no \"listening on\" line; stdout was: " + out;
    // Killing and reaping here sets exitCode_, so a later stop() just closes the pipe. port_ stays
    // 0, which is how started() reports the failure.
    exitCode_ = stopProcess(pid_, SIGKILL);
  }
}

ServerProcess::~ServerProcess() { stop(); }

int ServerProcess::stop(int signal) {
  // exitCode_ is -1 until the child has been reaped. Later calls, including the one from the
  // destructor, return the stored code and don't signal a pid the system may have reused.
  if (exitCode_ == -1 && pid_ > 0) {
    exitCode_ = stopProcess(pid_, signal);
    // Output written before the exit is still in the pipe. Each read gets a fresh second, which
    // bounds the wait if another process still holds the write end.
    while (readSome(stdoutFd_, laterOutput_, Clock::now() + std::chrono::seconds(1))) {
    }
  }
  if (stdoutFd_ >= 0) {
    close(stdoutFd_);
    stdoutFd_ = -1;
  }
  return exitCode_;
}

Finished runToEnd(const std::vector<std::string> &args) {
  TempDir dir;
  auto spawned = spawnServer(args, (dir.path() / "stderr.log").string());
  std::string out;
  auto deadline = Clock::now() + kStartLimit;
  // Draining the pipe before waiting matters: a child with more output than the pipe holds would
  // block and not exit.
  while (readSome(spawned.stdoutFd, out, deadline)) {
  }
  close(spawned.stdoutFd);
  int code = waitFor(spawned.pid, Clock::now() + kStopLimit);
  if (code == -2)
    code = stopProcess(spawned.pid, SIGKILL);
  std::string err;
  if (FILE *file = std::fopen((dir.path() / "stderr.log").c_str(), "r")) {
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
      err.append(buffer, n);
    std::fclose(file);
  }
  return {code, out, err};
}

// The false turns parse exceptions off.
Json Reply::json() const { return Json::parse(body, nullptr, false); }

Reply send(int port, const Request &request, const Headers &furtherHeaders) {
  httplib::Client client("127.0.0.1", port);
  // Keeps httplib from escaping the target, so a test controls the exact bytes of the path and
  // query.
  client.set_url_encode(false);
  client.set_connection_timeout(30);
  client.set_read_timeout(60);
  client.set_write_timeout(60);
  httplib::Request req;
  req.method = request.method;
  req.path = request.target;
  req.body = request.body;
  if (!request.contentType.empty())
    req.set_header("Content-Type", request.contentType);
  if (!request.authorization.empty())
    req.set_header("Authorization", request.authorization);
  for (const auto &[name, value] : furtherHeaders)
    req.set_header(name, value);
  auto result = client.send(req);
  Reply reply;
  // An empty result means the exchange failed, and the Reply keeps status 0.
  if (result) {
    reply.status = result->status;
    reply.contentType = result->get_header_value("Content-Type");
    reply.body = result->body;
  }
  return reply;
}

std::string bearer(const std::string &token) { return "Bearer " + token; }

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0)
    return -1;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

namespace {

// Adds what came to `reply`; true once its head and the body its Content-Length announces
// are in.
bool takeReply(RawReply &reply, std::string &received) {
  // Each call starts over on everything received so far. With the blank line at offset 60 and a
  // Content-Length of 10, it returns true from 74 bytes on. Without that header the body counts as
  // empty. The status is stored as soon as the head is in, so it survives a connection that breaks
  // off mid-body.
  auto end = received.find("\r\n\r\n");
  if (end == std::string::npos)
    return false;
  std::smatch match;
  static const std::regex statusLine(R"(^HTTP/1\.[01] ([0-9]{3}) )");
  static const std::regex length(R"(\r\nContent-Length: *([0-9]+))", std::regex::icase);
  std::string head = received.substr(0, end + 4);
  if (std::regex_search(head, match, statusLine))
    reply.status = std::stoi(match[1]);
  std::size_t bodyLength = 0;
  if (std::regex_search(head, match, length))
    bodyLength = std::stoul(match[1]);
  if (received.size() < end + 4 + bodyLength)
    return false;
  reply.head = head;
  reply.body = received.substr(end + 4, bodyLength);
  return true;
}

} // namespace

RawReply rawExchange(int port, const std::string &head, const std::string &chunk,
                  std::size_t repeat) {
  RawReply reply;
  int fd = connectTo(port);
  if (fd < 0)
    return reply;
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  std::string received;
  std::size_t offset = 0;   // in the piece being sent
  std::size_t copies = 0;   // of `chunk` sent whole
  bool sending = true;
  char buffer[65536];
  while (Clock::now() < deadline) {
    const bool inHead = reply.sent < head.size();
    if (sending && !inHead && copies >= repeat)
      sending = false;
    // POLLOUT is requested just while there is something to send; an idle socket is nearly always
    // writable and the loop would spin.
    pollfd p{fd, static_cast<short>(POLLIN | (sending ? POLLOUT : 0)), 0};
    if (::poll(&p, 1, 1000) <= 0)
      continue;
    // Reading comes before sending so that a reply given in the middle of an upload ends the
    // exchange, with `sent` showing how far it got. Hang-ups and errors also go to recv, which
    // tells them apart.
    if (p.revents & (POLLIN | POLLHUP | POLLERR)) {
      ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
      if (n > 0) {
        received.append(buffer, static_cast<std::size_t>(n));
        if (takeReply(reply, received))
          break;
        continue;
      }
      if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
        takeReply(reply, received);
        break;
      }
    }
    if (sending && (p.revents & POLLOUT)) {
      const std::string &piece = inHead ? head : chunk;
      std::size_t from = inHead ? reply.sent : offset;
      // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
      // the test program.
      ssize_t n = ::send(fd, piece.data() + from, piece.size() - from, MSG_NOSIGNAL);
      if (n < 0) {
        if (errno != EAGAIN && errno != EINTR)
          sending = false; // the server stopped reading; its reply may still be there
        continue;
      }
      reply.sent += static_cast<std::size_t>(n);
      // A send may take part of a piece. For a 10-byte chunk accepted as 4 and then 6 bytes,
      // offset goes to 4, then reaches 10, is reset to 0 and one copy is counted.
      if (!inHead && (offset += static_cast<std::size_t>(n)) == chunk.size()) {
        offset = 0;
        ++copies;
      }
    }
  }
  ::close(fd);
  return reply;
}

// Leaves `fd` open for the caller to close. Bytes received beyond the first reply are discarded
// with `received`.
RawReply readReply(int fd) {
  RawReply reply;
  std::string received;
  char buffer[4096];
  const auto deadline = Clock::now() + std::chrono::seconds(60);
  while (Clock::now() < deadline) {
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, 1000) <= 0)
      continue;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
      takeReply(reply, received);
      break;
    }
    received.append(buffer, static_cast<std::size_t>(n));
    if (takeReply(reply, received))
      break;
  }
  return reply;
}

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  // For "VmRSS:    1234 kB", stol skips the blanks after the label and stops at the unit, giving
  // 1234. The result is -1 if the process is gone or has no such line.
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0)
      return std::stol(line.substr(6));
  return -1;
}

} // namespace apitest
