#include "options.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace tuvira {

std::optional<Options> parseOptions(int argc, char **argv, std::string &error) {
  Options options;
  bool emailGiven = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    std::string_view name = arg;
    char *inlineValue = nullptr;
    if (auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
      name = arg.substr(0, eq);
      inlineValue = argv[i] + eq + 1;
    }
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
      options.help = true;
    } else if (name == "--demo") {
      if (!takesNoValue())
        return std::nullopt;
      options.demo = true;
    } else if (name == "--host" || name == "--port" || name == "--database" ||
               name == "--admin-email" || name == "--admin-password" || name == "--cert" ||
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
        options.adminPassword = std::string(v);
        std::memset(text, 'x', v.size());
      }
    } else {
      error = "unknown option " + std::string(arg);
      return std::nullopt;
    }
  }
  if (emailGiven != options.adminPassword.has_value()) {
    error = "--admin-email and --admin-password go together";
    return std::nullopt;
  }
  if (options.certificate.empty() != options.privateKey.empty()) {
    error = "--cert and --key go together";
    return std::nullopt;
  }
  if (options.adminPassword && options.adminPassword->empty()) {
    error = "--admin-password must not be empty";
    return std::nullopt;
  }
  return options;
}

std::string usage() {
  return "usage: tuvira-api [--host 127.0.0.1] [--port 8080] [--database PATH] [--demo]\n"
         "                  [--admin-email E --admin-password P] [--cert PEM --key PEM]\n"
         "\n"
         "  --host H            address to listen on (default 127.0.0.1)\n"
         "  --port N            port to listen on; 0 picks a free one (default 8080)\n"
         "  --database PATH     SQLite file (default " +
         defaultDatabasePath() +
         ")\n"
         "  --demo              add three sample locations with their spaces, once\n"
         "  --admin-email E     create this administrator, or set its password,\n"
         "  --admin-password P  with this password\n"
         "  --cert PEM          serve HTTPS with this certificate (and its chain)\n"
         "  --key PEM           and this private key; without them, plain HTTP\n"
         "\n"
         "Prints \"listening on http://HOST:PORT\" (https with --cert) once it accepts\n"
         "connections; stops on SIGINT or SIGTERM.\n";
}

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
