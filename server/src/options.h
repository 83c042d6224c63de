// The command line of tuvira-api.
#pragma once

#include <optional>
#include <string>

namespace tuvira {

struct Options {
  std::string host = "127.0.0.1";
  int port = 8080;
  std::string database; // empty: the default file in the user's data directory
  bool demo = false;
  std::string adminEmail;
  std::optional<std::string> adminPassword; // read from --admin-password-file
  // PEM files for HTTPS; both empty: plain HTTP.
  std::string certificate; // the server's certificate, optionally followed by its chain
  std::string privateKey;
  bool help = false;
};

// Reads the arguments, and the administrator's password from the file of
// --admin-password-file; on a mistake returns nothing and puts the reason in `error`.
std::optional<Options> parseOptions(int argc, char **argv, std::string &error);

std::string usage();

// $XDG_DATA_HOME/tuvira/tuvira-api.sqlite3, or under ~/.local/share.
std::string defaultDatabasePath();

} // namespace tuvira
