/*
 * Turns the command line of tuvira-api into an Options value, and builds the help text and the
 * default database path. One pass over argv checks and stores each argument; the rules that tie
 * two options together are applied after it, so their order on the command line does not matter.
 * The password file is read last, once everything else has been accepted. A failure returns
 * nothing and leaves its message in `error`, which main prints ahead of the usage text.
 */
#include "options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tuvira {
namespace {

// Also bounds the reading of an input that never sends a line break.
constexpr std::size_t kMaxPasswordBytes = 4096;

// The first line of `path` ("-": standard input). A file must be a regular file of this user
// that no one else may read or write (mode 0600 or 0400).
std::optional<std::string> readPassword(const std::string &path, std::string &error) {
  const bool fromStdin = path == "-";
  int fd = fromStdin ? STDIN_FILENO : ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = "--admin-password-file: cannot open " + path + ": " + std::strerror(errno);
    return std::nullopt;
  }
  struct stat info {};
  // The checks look at the open descriptor, not the path, so the file checked is the one read.
  // Standard input is exempt: it may be a pipe or a terminal.
  if (!fromStdin) {
    const bool usable = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
    // The mask 077 keeps the bits of group and others: 0640 leaves 040 and is refused, 0600 leaves
    // 0. When fstat fails, `usable` is false and `info` is not consulted.
    if (!usable || info.st_uid != ::geteuid() || (info.st_mode & 077) != 0) {
      ::close(fd);
      error = "--admin-password-file: " + path +
              (usable ? " must belong to you and be readable only by you (chmod 600)"
                      : " is not a regular file");
      return std::nullopt;
    }
  }
  std::string text;
  char buffer[512];
  // One read may bring only part of the line, as from a pipe, so reading goes on until a line
  // break, the end of the input or more than the limit. The last block can overshoot: `text` holds
  // at most 4096 + 512 bytes.
  while (text.find('\n') == std::string::npos && text.size() <= kMaxPasswordBytes) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  if (!fromStdin)
    ::close(fd);
  // Without a line break find() gives npos, and the whole text is kept.
  text = text.substr(0, text.find('\n'));
  if (!text.empty() && text.back() == '\r')
    text.pop_back();
  // Measured after the cut, so only the first line counts: a short password followed by a long
  // second line is accepted.
  if (text.size() > kMaxPasswordBytes) {
    error = "--admin-password-file: the password is longer than 4096 bytes";
    return std::nullopt;
  }
  if (text.empty()) {
    error = "--admin-password-file: " + path + " holds no password on its first line";
    return std::nullopt;
  }
  return text;
}

} // namespace

std::optional<Options> parseOptions(int argc, char **argv, std::string &error) {
  Options options;
  bool emailGiven = false;
  std::optional<std::string> passwordFile;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    char *inlineValue = nullptr;
    // "--database=a=b" is split at the first '=': the name is "--database" and the value "a=b".
    // The value points into argv itself, not into a copy.
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = argv[i] + eq + 1;
    }
    // Taking the next argument moves `i` past it, so this must run at most once per option. That
    // argument is taken whatever it looks like: "--host --demo" makes "--demo" the host. "--host="
    // gives an empty string, not null, and so gets the "must not be empty" message.
    auto value = [&]() -> char * {
      if (inlineValue)
        return inlineValue;
      if (i + 1 >= argc)
        return nullptr;
      return argv[++i];
    };
    auto takesNoValue = [&] {
      if (inlineValue)
        error = std::string(name) + " takes no value";
      return inlineValue == nullptr;
    };

    if (name == "--help" || name == "-h") {
      if (!takesNoValue())
        return std::nullopt;
      // Parsing goes on after this, so a mistake in a later argument is still reported instead of
      // the help.
      options.help = true;
    } else if (name == "--demo") {
      if (!takesNoValue())
        return std::nullopt;
      options.demo = true;
    } else if (name == "--admin-password") {
      // A value on the command line is readable by every local user in /proc while the
      // process starts, before anything could wipe it.
      error = "--admin-password is not accepted: any user of this machine can read a command "
              "line. Write the password on the first line of a file that only you can read "
              "(chmod 600) and give --admin-password-file FILE, or give "
              "--admin-password-file - and send it on standard input";
      return std::nullopt;
    } else if (name == "--host" || name == "--port" || name == "--database" ||
               name == "--admin-email" || name == "--admin-password-file" || name == "--cert" ||
               name == "--key") {
      char *text = value();
      if (!text) {
        error = std::string(name) + " needs a value";
        return std::nullopt;
      }
      std::string_view v = text;
      if (name == "--host") {
        if (v.empty()) {
          error = "--host must not be empty";
          return std::nullopt;
        }
        options.host = v;
      } else if (name == "--port") {
        int port = -1;
        auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), port);
        // The test of `end` refuses trailing characters such as "80x"; `ec` covers an empty value
        // and a number too large for an int. "-1" does parse, and fails the range.
        if (ec != std::errc() || end != v.data() + v.size() || port < 0 || port > 65535) {
          error = "--port must be a number from 0 to 65535";
          return std::nullopt;
        }
        options.port = port;
      } else if (name == "--database") {
        if (v.empty()) {
          error = "--database must not be empty";
          return std::nullopt;
        }
        options.database = v;
      } else if (name == "--admin-email") {
        if (v.empty() || v.find('@') == std::string_view::npos) {
          error = "--admin-email must be an e-mail address";
          return std::nullopt;
        }
        options.adminEmail = v;
        emailGiven = true;
      } else if (name == "--cert" || name == "--key") {
        if (v.empty()) {
          error = std::string(name) + " must not be empty";
          return std::nullopt;
        }
        (name == "--cert" ? options.certificate : options.privateKey) = v;
      } else {
        if (v.empty()) {
          error = "--admin-password-file must not be empty";
          return std::nullopt;
        }
        // Only remembered here; if the option is repeated, the last file is the one read.
        passwordFile = v;
      }
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  // Two booleans differ when exactly one of the options was given.
  if (emailGiven != passwordFile.has_value()) {
    error = "--admin-email and --admin-password-file go together";
    return std::nullopt;
  }
  // Empty can stand for "not given" because the loop refuses empty values for both options.
  if (options.certificate.empty() != options.privateKey.empty()) {
    error = "--cert and --key go together";
    return std::nullopt;
  }
  // Asking for help does not read the password, so it never waits on standard input.
  if (passwordFile && !options.help) {
    options.adminPassword = readPassword(*passwordFile, error);
    if (!options.adminPassword)
      return std::nullopt;
  }
  return options;
}

std::string usage() {
  return "usage: tuvira-api [--host 127.0.0.1] [--port 8080] [--database PATH] [--demo]\n"
         "                  [--admin-email E --admin-password-file FILE] [--cert PEM --key PEM]\n"
         "\n"
         "  --host H            address to listen on (default 127.0.0.1)\n"
         "  --port N            port to listen on; 0 picks a free one (default 8080)\n"
         "  --database PATH     SQLite file (default " +
         defaultDatabasePath() +
         ")\n"
         "  --demo              add three sample locations with their spaces, once\n"
         "  --admin-email E     create this administrator, or set its password,\n"
         "  --admin-password-file FILE\n"
         "                      to the first line of FILE (mode 0600), or of standard\n"
         "                      input when FILE is -\n"
         "  --cert PEM          serve HTTPS with this certificate (and its chain)\n"
         "  --key PEM           and this private key; without them, plain HTTP\n"
         "\n"
         "Prints \"listening on http://HOST:PORT\" (https with --cert) once it accepts\n"
         "connections; stops on SIGINT or SIGTERM.\n";
}

// An XDG_DATA_HOME that is not an absolute path is ignored. With no usable variable the path is
// relative to the working directory. Nothing is created here; serve() makes the directory.
std::string defaultDatabasePath() {
  std::string base;
  if (const char *xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/')
    base = xdg;
  else if (const char *home = std::getenv("HOME"); home && *home)
    base = std::string(home) + "/.local/share";
  else
    base = ".";
  return base + "/tuvira/tuvira-api.sqlite3";
}

} // namespace tuvira
