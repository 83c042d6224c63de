// Runs the real tuvira-api process for a test and talks HTTP to it.
#pragma once

#include <nlohmann/json.hpp>

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace apitest {

using Json = nlohmann::json;

// A fresh directory under $TMPDIR, removed with everything in it.
class TempDir {
public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  const std::filesystem::path &path() const { return path_; }

private:
  std::filesystem::path path_;
};

// Random text for passwords and names that must not collide.
std::string randomText(std::size_t bytes = 12);

// Writes `password` as the first line of a new file readable only by its owner (what
// --admin-password-file asks for) and returns the file's path.
std::string writePasswordFile(const std::filesystem::path &file, const std::string &password);

// One run of tuvira-api on 127.0.0.1 with "--port 0"; the constructor returns
// once the process has announced its port. Standard error goes to `logFile`; standard input
// comes from `stdinFile` when one is named.
class ServerProcess {
public:
  ServerProcess(const std::vector<std::string> &args, std::filesystem::path logFile,
                const std::filesystem::path &stdinFile = {});
  ~ServerProcess();
  ServerProcess(const ServerProcess &) = delete;
  ServerProcess &operator=(const ServerProcess &) = delete;

  bool started() const { return port_ > 0; }
  int port() const { return port_; }
  pid_t pid() const { return pid_; }
  // What went wrong when the server did not start.
  const std::string &startError() const { return startError_; }

  // Sends `signal` and waits for the exit (SIGKILL after a generous grace
  // period). Returns the exit code, or 128 + signal number when killed.
  int stop(int signal = 15 /* SIGTERM */);
  // Whatever the process wrote to standard output after its first line.
  const std::string &laterOutput() const { return laterOutput_; }

private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  int port_ = 0;
  int exitCode_ = -1;
  std::string startError_;
  std::string laterOutput_;
};

// Runs tuvira-api to completion (for options that make it exit at once).
struct Finished {
  int exitCode;
  std::string out;
  std::string err;
};
Finished runToEnd(const std::vector<std::string> &args);

struct Reply {
  int status = 0; // 0 when no reply came
  std::string contentType;
  std::string body;
  Json json() const; // discarded value when the body is not JSON
};

struct Request {
  std::string method;
  std::string target;                   // path and query, sent as is
  std::string body;
  std::string contentType = "application/json; charset=utf-8"; // empty: no header
  std::string authorization;            // empty: no header
};

using Headers = std::vector<std::pair<std::string, std::string>>;

Reply send(int port, const Request &request, const Headers &furtherHeaders = {});

// A conversation over one raw connection, the way a careless or hostile client talks: `head`
// is sent, then `repeat` copies of `chunk` for as long as the server takes them, while the
// reply is read. Returns once the whole reply is in, the server closed, or after a minute.
struct RawReply {
  int status = 0; // 0 when no reply came
  std::string head;
  std::string body;
  std::size_t sent = 0; // bytes sent before the reply was complete
};
RawReply rawExchange(int port, const std::string &head, const std::string &chunk = {},
                  std::size_t repeat = 0);
// A connected socket to the server on loopback (-1 on failure).
int connectTo(int port);
// Reads one reply from `fd` (blocking, at most a minute).
RawReply readReply(int fd);
// Resident memory of a process, in kB.
long residentKb(pid_t pid);
std::string bearer(const std::string &token);

} // namespace apitest
