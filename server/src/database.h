// SQLite storage of tuvira-api: administrators, session tokens, locations and
// their parking spaces. Every statement is prepared with bound parameters.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

struct sqlite3;

namespace tuvira {

class DatabaseError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

using TokenHash = std::array<unsigned char, 32>;

struct StoredUser {
  std::string email;
  std::string passwordHash;
};

struct SpaceRecord {
  std::string id;
  std::int64_t floor = 0;
  std::string name;
  bool occupied = false;
  std::string type;
};

struct LocationRecord {
  std::string id;
  std::string name;
  std::string address;
  std::int64_t graceMinutes = 0;
  double cancellationFeeRate = 0;
  double reservationFeeRate = 0;
  double hourlyParkingRate = 0;
  std::vector<SpaceRecord> spaces;
};

struct SpaceChange {
  std::int64_t floor = 0;
  std::string name;
  std::string type;
  // `type` stands for a group of kinds (code 2: every kind but "Electric" and
  // "Combustion"): a stored kind of the group is kept, any other becomes `type`.
  bool keepKindOfGroup = false;
  bool occupied = false;
};

// A request sent with an Idempotency-Key: the key belongs to the token that
// sent it, and is bound to the body it first came with.
struct KeyedRequest {
  TokenHash token{};
  std::string key;
  TokenHash body{};
};

// What a request under a key that was used before gets.
struct EarlierAnswer {
  bool sameBody = false; // false: the key came with another body
  int status = 0;        // the first answer, when the body is the same
  std::string reply;
};

// One connection shared by all request threads; calls are serialised.
class Database {
public:
  explicit Database(const std::string &path);
  ~Database();
  Database(const Database &) = delete;
  Database &operator=(const Database &) = delete;

  std::optional<StoredUser> findUser(const std::string &email);
  // Creates the user or replaces its password hash; a replaced password
  // also ends every session of that user.
  void saveUser(const std::string &email, const std::string &passwordHash);

  void addToken(const TokenHash &hash, const std::string &email, std::int64_t expiresAt);
  // The e-mail of the token's owner while the token is unexpired at `now`.
  std::optional<std::string> tokenOwner(const TokenHash &hash, std::int64_t now);
  void removeExpiredTokens(std::int64_t now);

  // All locations in the order they were added, or only those whose id is in
  // `ids` when it is not empty.
  std::vector<LocationRecord> locations(const std::vector<std::string> &ids, bool withSpaces);
  void addLocation(const LocationRecord &location);
  // Adds the location and keeps `status` and `reply` as the answer under the
  // request's key, unless the key was used before: then nothing is added and
  // the earlier answer comes back. Keys are kept for a day after their first use.
  std::optional<EarlierAnswer> addLocationOnce(const KeyedRequest &request,
                                               const LocationRecord &location, int status,
                                               const std::string &reply, std::int64_t now);
  // The space after the change, or nothing when no space has that id.
  std::optional<SpaceRecord> changeSpace(const std::string &id, const SpaceChange &change);

  // Adds the given locations with their spaces unless a set with this name
  // was added before; true when it added them.
  bool addOnce(const std::string &setName, const std::vector<LocationRecord> &locations);

private:
  void insertLocation(const LocationRecord &location);

  sqlite3 *db_ = nullptr;
  std::mutex mutex_;
};

} // namespace tuvira
