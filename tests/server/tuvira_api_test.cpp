// Tests of tuvira-api through HTTP, against the real process.
#include "ApiHarness.h"

#include <gtest/gtest.h>
#include <sodium.h>
#include <sqlite3.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <zlib.h>

#include <cerrno>
#include <chrono>
#include <atomic>
#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <regex>
#include <set>
#include <thread>

using namespace apitest;

namespace {

// Drives a real tuvira-api process over HTTP and judges it by statuses, bodies and what later
// lists report. Each fixture test gets its own temporary directories, a server with demo data and
// a random administrator password; signIn() turns that password into the bearer token that call()
// and list() carry. Many tests take a list, send changes or refused requests, and compare a second
// list with the first, so the list endpoint is the common measure of stored state. Raw sockets
// take over where the exact bytes matter, and SQLite is opened directly where a test needs a row
// or a look at the stored hash. A running server must be stopped before another one is started on
// the same database.
constexpr const char *kAdmin = "admin@tuvira.test";
// Used in both directions: as the content type of requests and as the exact text that replies are
// compared with, charset included. Changing it alters what is sent as well as what is demanded.
constexpr const char *kJsonType = "application/json; charset=utf-8";

// A file that cannot be opened gives an empty string, not an error, so a search that must find
// nothing in the result proves little unless something else shows that the file was read.
std::string readFile(const std::filesystem::path &file) {
  std::ifstream in(file, std::ios::binary);
  // Reads until end of file without asking for the size first, which matters for entries under
  // /proc, whose reported size is 0. NUL bytes are kept.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A refusal as the client reads it: the status, the JSON content type and an
// object whose "error" is a non-empty text.
testing::AssertionResult isRefusal(const Reply &reply, int status) {
  // The status is compared first so that a failure shows the body too, which usually tells more
  // than the wrong number alone.
  if (reply.status != status)
    return testing::AssertionFailure()
           << "status " << reply.status << " instead of " << status << ", body " << reply.body;
  if (reply.contentType != kJsonType)
    return testing::AssertionFailure() << "content type \"" << reply.contentType << "\"";
  // The order of the tests matters: is_object() has to hold before "error" is looked up, because
  // indexing a JSON text, number or array by name throws instead of failing the assertion.
  Json body = reply.json();
  if (!body.is_object() || !body.contains("error") || !body["error"].is_string() ||
      body["error"].get<std::string>().empty())
    return testing::AssertionFailure() << "no \"error\" text in " << reply.body;
  return testing::AssertionSuccess();
}

// Takes the object by value, so shared constants such as kSpaceChange stay as they are and calls
// can be nested: with(with(kSpaceChange, "floor", -1), "isOccupied", false) changes two members of
// one copy. A key that is not there yet is added.
Json with(Json object, const std::string &key, Json value) {
  object[key] = std::move(value);
  return object;
}

// Works on a copy like with(), and a key that the object does not have leaves the copy unchanged.
Json without(Json object, const std::string &key) {
  object.erase(key);
  return object;
}

// Every character of `text` as %XX.
std::string percentEncodeAll(const std::string &text) {
  // Letters and digits are encoded as well, although a URL does not need it, so a server that
  // compared the raw query text would not find the id.
  static const char *hex = "0123456789ABCDEF";
  std::string out;
  // The unsigned type keeps bytes from 0x80 up from becoming negative indexes into the digit
  // table. For "a", which is 0x61, the high half gives 6 and the low half 1, so "%61" is appended.
  for (unsigned char c : text) {
    out += '%';
    out += hex[c >> 4];
    out += hex[c & 15];
  }
  return out;
}

// Writes a session row straight into the database, hashed the way the server
// stores tokens, so a test can hold a token with any expiry.
void insertToken(const std::filesystem::path &database, const std::string &token,
                 std::int64_t expiresAt) {
  // An unkeyed 32-byte BLAKE2b hash of the token's text. With another length or a key the row
  // would match no token, and the still valid token of RequestsWithoutAValidTokenAreRefused would
  // get a 401.
  unsigned char hash[32];
  crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char *>(token.data()),
                     token.size(), nullptr, 0);
  sqlite3 *db = nullptr;
  // A failed ASSERT leaves only this function; the calling test goes on without the row. ASSERT
  // also requires the function to return void.
  ASSERT_EQ(sqlite3_open(database.c_str(), &db), SQLITE_OK);
  // The server has the same database open at this time. Waiting up to ten seconds for its lock
  // avoids a failure with SQLITE_BUSY when both want to write.
  sqlite3_busy_timeout(db, 10000);
  sqlite3_stmt *stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db,
                               "INSERT INTO tokens (token_hash, email, expires_at) "
                               "VALUES (?1, ?2, ?3)",
                               -1, &stmt, nullptr),
            SQLITE_OK)
      << sqlite3_errmsg(db);
  // SQLite copies the hash (SQLITE_TRANSIENT) but only points at the e-mail (SQLITE_STATIC), which
  // is fine for a constant that lives as long as the program.
  sqlite3_bind_blob(stmt, 1, hash, sizeof hash, SQLITE_TRANSIENT);
  sqlite3_bind_text(stmt, 2, kAdmin, -1, SQLITE_STATIC);
  sqlite3_bind_int64(stmt, 3, expiresAt);
  // EXPECT and not ASSERT, so a failed insert is reported and the statement and the connection are
  // still closed.
  EXPECT_EQ(sqlite3_step(stmt), SQLITE_DONE) << sqlite3_errmsg(db);
  sqlite3_finalize(stmt);
  sqlite3_close(db);
}

// Whole seconds since 1970 by the wall clock, the unit of expires_at. A steady clock would not do,
// since its start has no fixed relation to a date.
std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// GoogleTest builds a new instance for each test, so directories, password and server are not
// carried from one test to the next, and a test may break its own database or stop its own server
// freely.
class TuviraApi : public testing::Test {
protected:
  // The password is random, so finding it later in a file cannot be a coincidence. If start()
  // fails fatally here, GoogleTest skips the test body, which may therefore rely on a running
  // server.
  void SetUp() override {
    password = "senha-" + randomText(8);
    start({"--demo", "--admin-email", kAdmin, "--admin-password-file", passwordFile(password)});
  }

  // Every server still running at the end must also stop cleanly, so a crash that no assertion
  // noticed fails the test here. A test that has called stopServer() itself leaves a null pointer
  // and is passed over.
  void TearDown() override {
    if (server)
      stopServer();
  }

  // The path stays the same for each start() of a test, which is how a restarted server finds the
  // earlier data.
  std::filesystem::path database() const { return dir.path() / "tuvira.sqlite3"; }
  std::filesystem::path logFile() const { return dir.path() / "server.log"; }
  // Kept apart from the database and the log, which are searched for secrets.
  std::string passwordFile(const std::string &pass) const {
    return writePasswordFile(secrets.path() / "admin-password", pass);
  }

  // The previous server must be gone before this is called: the new process is launched while the
  // right-hand side is evaluated, before the assignment destroys the old object, so two servers
  // would otherwise share one database.
  void start(std::vector<std::string> args) {
    // Put in front of the caller's options, so even start({}) uses the test's own database.
    args.insert(args.begin(), {"--database", database().string()});
    server = std::make_unique<ServerProcess>(args, logFile());
    ASSERT_TRUE(server->started()) << server->startError() << "\n" << readFile(logFile());
  }

  // A clean stop: exit code 0 and nothing on standard output after the
  // "listening on" line.
  void stopServer(int signal = SIGTERM) {
    // The output is checked after the process has ended, when nothing more can arrive. The reset
    // comes last because both checks need the object, and it tells TearDown() that there is
    // nothing left to stop.
    EXPECT_EQ(server->stop(signal), 0) << readFile(logFile());
    EXPECT_EQ(server->laterOutput(), "");
    server.reset();
  }

  // The body goes out as valid JSON with the JSON content type, so tests of broken bodies or other
  // types use send() directly. An empty token leaves the authorization text empty instead of
  // sending a bare scheme.
  Reply call(const std::string &method, const std::string &target, const Json &body,
             const std::string &token = {}) {
    return send(server->port(),
                Request{method, target, body.dump(), kJsonType, token.empty() ? "" : bearer(token)});
  }

  // Checks nothing itself, so the same helper serves accepted and refused sign-ins.
  Reply signInAs(const std::string &email, const std::string &pass) {
    return call("PUT", "/Login", Json{{"email", email}, {"password", pass}});
  }

  // Each call opens a new session. A function that returns a value cannot use ASSERT, so a failed
  // sign-in yields an empty token after the reported failure, and the requests that follow go out
  // without credentials.
  std::string signIn() {
    Reply reply = signInAs(kAdmin, password);
    EXPECT_EQ(reply.status, 200) << reply.body;
    Json body = reply.json();
    return body.is_object() && body["token"].is_string() ? body["token"].get<std::string>() : "";
  }

  // An empty id list asks for all locations. Failures are only recorded and the parsed body is
  // still returned, so callers check its form or size before they index into it.
  Json list(const std::string &token, Json ids = Json::array(), bool withSpaces = true) {
    Reply reply = call("POST", "/Location/list",
                       Json{{"locationIds", std::move(ids)}, {"includeParkingSpaces", withSpaces}},
                       token);
    EXPECT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, kJsonType);
    return reply.json();
  }

  TempDir dir;
  TempDir secrets;
  std::string password;
  // Declared last and therefore destroyed first: the process is let go before the directories that
  // hold its database and log.
  std::unique_ptr<ServerProcess> server;
};

// A complete, valid PATCH body from which tests change one or two members, so a refusal can be put
// down to those members. The names differ from the list's: parkingSpaceName comes back as "name",
// and the numeric parkingSpaceType as a text in "type".
const Json kSpaceChange = {
    {"floor", 1}, {"parkingSpaceName", "Vaga 1"}, {"parkingSpaceType", 0}, {"isOccupied", true}};

// Mixes a fractional rate with whole ones and uses accented text, so one registration exercises
// both ways of writing numbers and the UTF-8 path.
const Json kNewLocation = {{"name", "Estacionamento Praça da Sé"},
                           {"address", "Praça da Sé, 100 - Sé, São Paulo - SP, 01001-000"},
                           {"reservationGraceInMinutes", 15},
                           {"cancellationFeeRate", 2.5},
                           {"reservationFeeRate", 1.0},
                           {"hourlyParkingRate", 5.0}};

// A wrong password and an unknown e-mail must give the same status and text, so the reply does not
// tell which of the two was wrong. Only two of the failures name the administrator, fewer than the
// five that pause an e-mail, so all refusals here are 401 and not 429.
TEST_F(TuviraApi, SignInAcceptsTheAdministratorAndRefusesWrongCredentials) {
  struct Case {
    const char *what;
    std::string email;
    std::string password;
    int status;
  };
  const Case cases[] = {
      {"right credentials", kAdmin, password, 200},
      {"e-mail in other letter case", "ADMIN@Tuvira.Test", password, 200},
      {"wrong password", kAdmin, password + "x", 401},
      {"unknown e-mail", "ninguem@tuvira.test", password, 401},
      {"empty password", kAdmin, "", 401},
      {"empty e-mail and password", "", "", 401},
  };
  std::set<std::string> tokens;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    Reply reply = signInAs(c.email, c.password);
    if (c.status != 200) {
      ASSERT_TRUE(isRefusal(reply, c.status));
      EXPECT_EQ(reply.json()["error"], "E-mail ou senha inválidos");
      continue;
    }
    ASSERT_EQ(reply.status, 200) << reply.body;
    EXPECT_EQ(reply.contentType, kJsonType);
    Json body = reply.json();
    ASSERT_TRUE(body.is_object()) << reply.body;
    // The reply carries the registered spelling, also when the request wrote the address in other
    // letter case.
    EXPECT_EQ(body["email"], kAdmin);
    ASSERT_TRUE(body["token"].is_string());
    std::string token = body["token"];
    // regex_match must cover the whole text, so exactly 64 lowercase hexadecimal digits pass, the
    // written form of 32 bytes.
    EXPECT_TRUE(std::regex_match(token, std::regex("[0-9a-f]{64}"))) << token;
    EXPECT_TRUE(tokens.insert(token).second) << "a token was handed out twice";
    // Shows that the token opens a session and does not merely look right.
    EXPECT_TRUE(list(token).is_array());
  }
}

TEST_F(TuviraApi, LocationsListHasTheFormTheClientReads) {
  // The list is the demo data as the server created it, since nothing has been changed yet in this
  // test's database.
  Json locations = list(signIn());
  ASSERT_TRUE(locations.is_array());
  ASSERT_EQ(locations.size(), 4u);

  using Check = bool (Json::*)() const noexcept;
  // Pairs a member's name with the Json type test it must pass, so one loop covers all members and
  // a new one needs only a new row.
  struct Member {
    const char *name;
    Check check;
  };
  // The rates of the sample locations are whole, and whole values are
  // written as JSON integers.
  const Member locationMembers[] = {
      {"id", &Json::is_string},
      {"name", &Json::is_string},
      {"address", &Json::is_string},
      {"reservationGraceInMinutes", &Json::is_number_integer},
      {"cancellationFeeRate", &Json::is_number_integer},
      {"reservationFeeRate", &Json::is_number_integer},
      {"hourlyParkingRate", &Json::is_number_integer},
      {"parkingSpaces", &Json::is_array},
  };
  const Member spaceMembers[] = {
      {"id", &Json::is_string},          {"floor", &Json::is_number_integer},
      {"name", &Json::is_string},        {"isOccupied", &Json::is_boolean},
      {"type", &Json::is_string},
  };
  // Other tests put ids into a query string without encoding them. This form, with only letters,
  // digits and hyphens, is what makes that possible.
  const std::regex idForm("[A-Za-z0-9-]+");
  // These gather values over all locations and are judged after the loops, because no single
  // location has to contain every kind, name or state.
  std::set<std::string> kinds, names, ids;
  std::set<bool> occupancy;
  bool nameWithoutDigits = false;
  // The loop variable must stay a reference: the last location is recognised by comparing its
  // address with that of back(), and a copy would never match.
  for (const auto &location : locations) {
    // Cut to 120 characters because the text of the large location, with 2,000 spaces or more,
    // would bury the failure message.
    SCOPED_TRACE(location.dump().substr(0, 120));
    // contains() has to come first. The location is const here, and looking up a missing key in a
    // const JSON object is undefined, not a null result.
    for (const auto &member : locationMembers)
      EXPECT_TRUE(location.contains(member.name) && (location[member.name].*member.check)())
          << member.name;
    // Fatal, because the size checks and the loops below need an array.
    ASSERT_TRUE(location["parkingSpaces"].is_array());
    EXPECT_TRUE(std::regex_match(location["id"].get<std::string>(), idForm));
    // Three small locations and, last, a large one over several floors.
    if (&location == &locations.back()) {
      EXPECT_GE(location["parkingSpaces"].size(), 2000u);
      std::set<std::int64_t> floors;
      for (const auto &space : location["parkingSpaces"])
        floors.insert(space["floor"].get<std::int64_t>());
      EXPECT_GE(floors.size(), 4u);
    } else {
      EXPECT_GE(location["parkingSpaces"].size(), 12u);
      EXPECT_LE(location["parkingSpaces"].size(), 60u);
    }
    for (const auto &space : location["parkingSpaces"]) {
      for (const auto &member : spaceMembers)
        ASSERT_TRUE(space.contains(member.name) && (space[member.name].*member.check)())
            << member.name << " in " << space.dump();
      EXPECT_TRUE(std::regex_match(space["id"].get<std::string>(), idForm));
      // The set spans all locations: a PATCH names a space by its id alone, so an id repeated in
      // another location would be ambiguous.
      EXPECT_TRUE(ids.insert(space["id"]).second) << "duplicate id " << space["id"];
      kinds.insert(space["type"].get<std::string>());
      names.insert(space["name"].get<std::string>());
      occupancy.insert(space["isOccupied"].get<bool>());
      std::string name = space["name"];
      // One name without any digit anywhere in the list is enough to set this for good.
      nameWithoutDigits |= name.find_first_of("0123456789") == std::string::npos;
    }
  }
  for (const char *kind : {"Electric", "Combustion", "Pcd"})
    EXPECT_TRUE(kinds.contains(kind)) << kind;
  // Three kinds were found by name above, so a fourth entry means at least one kind outside them,
  // which KindCode2KeepsAStoredKindThatItStandsFor needs.
  EXPECT_GE(kinds.size(), 4u) << "no space of another kind";
  EXPECT_EQ(occupancy.size(), 2u) << "want occupied and free spaces";
  EXPECT_TRUE(names.contains("Vaga 1") && names.contains("Vaga 40"));
  EXPECT_TRUE(nameWithoutDigits);
}

// The result follows the stored order and not the order of the request, and a repeated id counts
// once: asking for c, a, c gives a, c. An unknown id gives an empty list and not an error, while
// an empty request means no filter at all.
TEST_F(TuviraApi, LocationsListFiltersByIdAndLeavesOutSpacesWhenNotAsked) {
  std::string token = signIn();
  Json all = list(token);
  ASSERT_EQ(all.size(), 4u);
  // Taken in list order, so the expected vectors below can be written as a, b, c, d.
  const std::string a = all[0]["id"], b = all[1]["id"], c = all[2]["id"], d = all[3]["id"];
  struct Case {
    Json ids;
    bool withSpaces;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {Json::array(), false, {a, b, c, d}},
      {Json::array({b}), true, {b}},
      {Json::array({c, a, c}), false, {a, c}},
      {Json::array({"nao-existe"}), true, {}},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(k.ids.dump() + (k.withSpaces ? " with spaces" : " without spaces"));
    Json got = list(token, k.ids, k.withSpaces);
    ASSERT_TRUE(got.is_array());
    std::vector<std::string> gotIds;
    for (const auto &location : got) {
      gotIds.push_back(location["id"]);
      // Without spaces the member must be absent altogether. An empty array would wrongly say that
      // the location has none.
      EXPECT_EQ(location.contains("parkingSpaces"), k.withSpaces);
      EXPECT_TRUE(location["address"].is_string());
    }
    EXPECT_EQ(gotIds, k.expected);
  }
}

TEST_F(TuviraApi, ParkingSpaceChangeIsSeenInTheNextList) {
  std::string token = signIn();
  Json before = list(token);
  ASSERT_EQ(before.size(), 4u);
  // Refers into "before", which must therefore stay untouched; the changes are applied to a
  // separate copy, "expected".
  const Json &spaces = before[1]["parkingSpaces"];
  ASSERT_GE(spaces.size(), 3u);

  // storedKind is the text that the list must show after the numeric code in "change" has been
  // sent.
  struct Case {
    std::string id;
    bool encodeId;
    Json change;
    const char *storedKind;
  };
  // One row for each code: 0 stores "Electric", 1 "Combustion" and 2 "Pcd". The rows also try a
  // floor below ground, a percent-encoded id, a name without digits and an accented name. The
  // third row relies on the demo space not being of a kind such as "Moto", which code 2 would
  // keep.
  const Case cases[] = {
      {spaces[0]["id"], false, with(with(kSpaceChange, "parkingSpaceType", 0), "floor", -1),
       "Electric"},
      {spaces[1]["id"], true,
       with(with(with(kSpaceChange, "parkingSpaceType", 1), "isOccupied", false),
            "parkingSpaceName", "Coberta"),
       "Combustion"},
      {spaces[2]["id"], false,
       with(with(kSpaceChange, "parkingSpaceType", 2), "parkingSpaceName", "Vaga Ção 3"), "Pcd"},
  };
  Json expected = before;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto &k = cases[i];
    SCOPED_TRACE(k.id + " " + k.change.dump());
    // The request's values under the names that the list uses. The reply must equal this object
    // exactly, so an extra member fails as well.
    Json space = {{"id", k.id},
                  {"floor", k.change["floor"]},
                  {"name", k.change["parkingSpaceName"]},
                  {"isOccupied", k.change["isOccupied"]},
                  {"type", k.storedKind}};
    Reply reply = call("PATCH", "/ParkingSpace?id=" + (k.encodeId ? percentEncodeAll(k.id) : k.id),
                       k.change, token);
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.contentType, kJsonType);
    EXPECT_EQ(reply.json(), space);
    // Row i took its id from spaces[i], so the same index finds the space to update in the
    // expected list.
    expected[1]["parkingSpaces"][i] = space;
  }
  // Comparing the whole list shows that the three changes were stored and that no other space or
  // location moved or changed with them.
  EXPECT_EQ(list(token), expected);
}

TEST_F(TuviraApi, NewLocationIsSeenInTheNextList) {
  std::string token = signIn();
  // Taken before the registration so that the untouched part of the later list can be compared
  // with it.
  Json before = list(token);

  Reply reply = call("POST", "/Location", kNewLocation, token);
  ASSERT_EQ(reply.status, 200) << reply.body;
  EXPECT_EQ(reply.contentType, kJsonType);
  Json created = reply.json();
  ASSERT_TRUE(created.is_object() && created["id"].is_string()) << reply.body;
  std::string id = created["id"];
  EXPECT_TRUE(std::regex_match(id, std::regex("[A-Za-z0-9-]+"))) << id;

  Json after = list(token);
  ASSERT_EQ(after.size(), before.size() + 1);
  // The new location must be the last one. Once it is taken off, the rest has to equal the earlier
  // list, in content and in order.
  Json last = after.back();
  after.erase(after.size() - 1);
  EXPECT_EQ(after, before);
  // Whole rates come back as integers (1.0 as 1), others as decimals.
  Json expected = {{"id", id},
                   {"name", kNewLocation["name"]},
                   {"address", kNewLocation["address"]},
                   {"reservationGraceInMinutes", 15},
                   {"cancellationFeeRate", 2.5},
                   {"reservationFeeRate", 1},
                   {"hourlyParkingRate", 5},
                   {"parkingSpaces", Json::array()}};
  EXPECT_EQ(last, expected);
  // The comparison above cannot show this: the JSON library treats 1 and 1.0 as equal, so the
  // integer form needs its own check.
  EXPECT_TRUE(last["reservationFeeRate"].is_number_integer());
  EXPECT_TRUE(last["hourlyParkingRate"].is_number_integer());
  EXPECT_EQ(created, expected);
}

// Code 2 stands for every kind but "Electric" and "Combustion": a space of such a kind keeps
// it, so an edit of the occupancy alone does not turn a "Moto" into a "Pcd".
TEST_F(TuviraApi, KindCode2KeepsAStoredKindThatItStandsFor) {
  std::string token = signIn();
  // Filled once from the demo data. Each row below takes an id out, so the lists hold only spaces
  // that this test has not changed yet.
  std::map<std::string, std::vector<std::string>> idsByKind;
  for (const auto &location : list(token))
    for (const auto &space : location["parkingSpaces"])
      idsByKind[space["type"].get<std::string>()].push_back(space["id"]);

  struct Case {
    const char *kind;
    int code;
    const char *stored;
  };
  // Read a row as stored kind, code sent, kind afterwards. A "Moto" sent as 2 stays "Moto", an
  // "Electric" sent as 2 becomes "Pcd", and a "Moto" sent as 0 becomes "Electric". Two spaces each
  // of "Moto" and "Van" are needed, since both appear twice.
  const Case cases[] = {
      {"Moto", 2, "Moto"},       {"Van", 2, "Van"},       {"Pcd", 2, "Pcd"},
      {"Electric", 2, "Pcd"},    {"Combustion", 2, "Pcd"}, {"Moto", 0, "Electric"},
      {"Van", 1, "Combustion"},
  };
  for (const auto &k : cases) {
    SCOPED_TRACE(std::string(k.kind) + " sent as " + std::to_string(k.code));
    ASSERT_FALSE(idsByKind[k.kind].empty()) << "no space of this kind left in the demo data";
    // The id is removed once used. Otherwise a later row could pick a space whose kind an earlier
    // row had already changed, and would test another transition than the one it names.
    const std::string id = idsByKind[k.kind].back();
    idsByKind[k.kind].pop_back();
    Reply reply = call("PATCH", "/ParkingSpace?id=" + id,
                       with(with(kSpaceChange, "parkingSpaceType", k.code), "isOccupied", false),
                       token);
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.json()["type"], k.stored);
    // Stays null if the id is no longer in the list, and the comparison below then fails instead
    // of passing unnoticed.
    Json stored;
    for (const auto &location : list(token))
      for (const auto &space : location["parkingSpaces"])
        if (space["id"] == id)
          stored = space;
    EXPECT_EQ(stored["type"], k.stored);
  }
}

// A registration sent again with its Idempotency-Key (a proxy that retries, an answer that was
// lost) gets the first answer and adds nothing; the key bound to another body is refused.
TEST_F(TuviraApi, RepeatedIdempotencyKeyRegistersTheLocationOnce) {
  std::string token = signIn();
  // The later counts are all relative to this one: a repeat must leave the count alone, and a real
  // registration must raise it by one.
  const std::size_t before = list(token).size();
  // Uses send() because call() has no place for an extra header. The session is a parameter so
  // that one key can be tried under two tokens.
  auto post = [this](const Json &body, const std::string &key, const std::string &session) {
    return send(server->port(), Request{"POST", "/Location", body.dump(), kJsonType, bearer(session)},
                {{"Idempotency-Key", key}});
  };
  const std::string key = "0b9e6f0c-5d7a-4f51-9c8e-" + randomText(6);

  Reply first = post(kNewLocation, key, token);
  ASSERT_EQ(first.status, 200) << first.body;
  Reply again = post(kNewLocation, key, token);
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_EQ(again.contentType, kJsonType);
  // The bodies match in full, id included, so the repeat received the first answer and not a
  // second location with the same data.
  EXPECT_EQ(again.json(), first.json());
  EXPECT_EQ(list(token).size(), before + 1);

  Reply otherBody = post(with(kNewLocation, "name", "Outro nome"), key, token);
  EXPECT_TRUE(isRefusal(otherBody, 422));
  EXPECT_EQ(otherBody.json()["error"], "Esta Idempotency-Key já foi usada com outro corpo");
  // The refused body must not have been stored under the old key or as a new location.
  EXPECT_EQ(list(token).size(), before + 1);

  // Another key, or the same key of another session, is another registration.
  EXPECT_EQ(post(kNewLocation, key + "-2", token).status, 200);
  // signIn() opens a second session for the same administrator, so this shows that a key belongs
  // to the session and not to the user.
  EXPECT_EQ(post(kNewLocation, key, signIn()).status, 200);
  // Three registrations in all: the first one, the one with the "-2" key and the one from the
  // other session.
  EXPECT_EQ(list(token).size(), before + 3);

  // Breaks each limit in turn: 256 characters is one more than the 255 allowed, a space is not a
  // visible character, and the last key ends in the two bytes of an accented letter, outside
  // ASCII.
  for (const std::string &malformed : {std::string(256, 'k'), std::string("a b"), std::string("chave-\xC3\xA9")}) {
    // Eight bytes keep the long key out of the trace and still hold all of the last one: "chave-"
    // is six bytes and the accented letter two.
    SCOPED_TRACE("key \"" + malformed.substr(0, 8) + "\"");
    EXPECT_TRUE(isRefusal(post(kNewLocation, malformed, token), 400));
  }
  EXPECT_EQ(list(token).size(), before + 3);
}

// An Idempotency-Key line with nothing after the colon is a malformed key, not a missing one:
// the registration is refused, never made without its key.
TEST_F(TuviraApi, BlankIdempotencyKeyIsRefused) {
  // These requests are written by hand because the point is the exact spelling of the header line:
  // no space, one space, tabs, and other letter case in the name.
  std::string token = signIn();
  const std::size_t before = list(token).size();
  // Content-Length below comes from size(), which counts bytes. The accented letters of the body
  // take two bytes each, so a count of characters would cut it short.
  const std::string body = kNewLocation.dump();
  for (const std::string line : {"Idempotency-Key:", "Idempotency-Key: ", "idempotency-key:\t \t",
                                 "IDEMPOTENCY-KEY:  "}) {
    SCOPED_TRACE("header line \"" + line + "\"");
    RawReply reply = rawExchange(server->port(), "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                     std::string("Authorization: ") + bearer(token) +
                                                     "\r\nContent-Type: application/json\r\n" + line +
                                                     "\r\nContent-Length: " + std::to_string(body.size()) +
                                                     "\r\n\r\n" + body);
    EXPECT_EQ(reply.status, 400) << reply.body;
    EXPECT_EQ(Json::parse(reply.body, nullptr, false)["error"],
              "O cabeçalho Idempotency-Key deve ter de 1 a 255 caracteres visíveis");
  }
  EXPECT_EQ(list(token).size(), before);
  // The same raw request with a key registers the location.
  RawReply keyed = rawExchange(server->port(), "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
                                                   std::string("Authorization: ") + bearer(token) +
                                                   "\r\nContent-Type: application/json\r\nIdempotency-Key: k-" +
                                                   randomText(6) + "\r\nContent-Length: " +
                                                   std::to_string(body.size()) + "\r\n\r\n" + body);
  EXPECT_EQ(keyed.status, 200) << keyed.body;
  // The keyed request differs from the refused ones only in its key, so its success shows that the
  // blank value caused those refusals and not some flaw in the hand-written text.
  EXPECT_EQ(list(token).size(), before + 1);
}

TEST_F(TuviraApi, RequestsWithoutAValidTokenAreRefused) {
  std::string token = signIn();
  // Also supplies a real space id and its occupancy for the PATCH below.
  Json before = list(token);
  const std::string expired = randomText(32);
  const std::string stillValid = randomText(32);
  // A minute in the past and an hour in the future leave enough room that the running time of the
  // test cannot move either token across its limit.
  insertToken(database(), expired, unixNow() - 60);
  insertToken(database(), stillValid, unixNow() + 3600);

  struct Endpoint {
    const char *method;
    std::string target;
    Json body;
  };
  // The requests are valid in all but their credentials, and the PATCH flips the current
  // occupancy, so an endpoint that failed to check the token would leave a visible change.
  const Endpoint endpoints[] = {
      {"POST", "/Location/list", Json{{"locationIds", Json::array()}, {"includeParkingSpaces", true}}},
      {"PATCH", "/ParkingSpace?id=" + before[0]["parkingSpaces"][0]["id"].get<std::string>(),
       with(kSpaceChange, "isOccupied", !before[0]["parkingSpaces"][0]["isOccupied"].get<bool>())},
      {"POST", "/Location", kNewLocation},
  };
  struct Credential {
    const char *what;
    std::string authorization;
  };
  // An empty text stands for no header. The rows with a missing or different scheme carry a token
  // that is valid, so only the form of the header can be the reason for their refusal.
  const Credential refused[] = {
      {"no Authorization header", ""},
      {"unknown token", bearer(randomText(32))},
      {"expired token", bearer(expired)},
      {"token without the Bearer scheme", token},
      {"another scheme", "Basic " + token},
      {"malformed token", bearer("abc")},
  };
  // Each of the three endpoints meets each of the six credentials, since every endpoint has to
  // make the check.
  for (const auto &endpoint : endpoints) {
    for (const auto &credential : refused) {
      SCOPED_TRACE(std::string(endpoint.method) + " " + endpoint.target + ", " + credential.what);
      Reply reply = send(server->port(), Request{endpoint.method, endpoint.target,
                                                 endpoint.body.dump(), kJsonType,
                                                 credential.authorization});
      EXPECT_TRUE(isRefusal(reply, 401));
    }
  }
  // One comparison after all combinations: none of the refused requests may have changed the data.
  EXPECT_EQ(list(token), before);
  // The rows written by this test are read like the server's own.
  EXPECT_EQ(list(stillValid), before);
}

TEST_F(TuviraApi, BadInputIsRefusedWithItsStatusAndChangesNothing) {
  std::string token = signIn();
  Json before = list(token);
  const std::string space = "/ParkingSpace?id=" + before[0]["parkingSpaces"][0]["id"].get<std::string>();
  // Right credentials, so the rows that send them with another content type or method are refused
  // for that alone.
  const std::string login = Json{{"email", kAdmin}, {"password", password}}.dump();
  const std::string location = kNewLocation.dump();
  // Well formed JSON, but so deep that a parser calling itself for each level could run out of
  // stack. It must be refused like any other bad body.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  // The name alone fills 1 MiB, 1,048,576 bytes, so the body with its other members is just over
  // the limit.
  const std::string huge =
      with(kNewLocation, "name", std::string(1024 * 1024, 'a')).dump();

  // The body is kept as text and not as Json because some rows are not JSON at all. A row with
  // invalid UTF-8 has to be written by hand, as dump() throws on such a string.
  struct Case {
    const char *what;
    const char *method;
    std::string target;
    std::string body;
    std::string contentType;
    int status;
  };
  const std::string json = kJsonType;
  // Rows built with with() or without() alter one member of a valid body. The numbers sit just
  // past the limits: floors run from -50 to 200, so -51 and 201 fail, 10000.01 is over the highest
  // rate, and 2.555 has a third decimal. A floor of 2.0 is written with its fraction and refused
  // although it is whole. The name with a NUL gives its length, 3, because the constructor would
  // otherwise stop at the NUL.
  const Case cases[] = {
      {"malformed JSON", "PUT", "/Login", R"({"email":)", json, 400},
      {"array instead of object", "PUT", "/Login", "[]", json, 400},
      {"e-mail is a number", "PUT", "/Login", R"({"email":1,"password":"x"})", json, 400},
      {"password missing", "PUT", "/Login", Json{{"email", kAdmin}}.dump(), json, 400},
      {"empty body", "PUT", "/Login", "", json, 400},
      {"text/plain body", "PUT", "/Login", login, "text/plain", 415},
      {"no content type", "POST", "/Location", location, "", 415},
      {"charset other than UTF-8", "POST", "/Location", location,
       "application/json; charset=iso-8859-1", 415},
      {"form upload", "POST", "/Location",
       "--b\r\nContent-Disposition: form-data; name=\"name\"\r\n\r\nx\r\n--b--\r\n",
       "multipart/form-data; boundary=b", 415},
      {"locationIds not a list", "POST", "/Location/list",
       R"({"locationIds":"loc-1","includeParkingSpaces":true})", json, 400},
      {"locationIds holds a number", "POST", "/Location/list",
       R"({"locationIds":[1],"includeParkingSpaces":true})", json, 400},
      {"includeParkingSpaces as text", "POST", "/Location/list",
       R"({"locationIds":[],"includeParkingSpaces":"true"})", json, 400},
      {"includeParkingSpaces missing", "POST", "/Location/list", R"({"locationIds":[]})", json,
       400},
      {"floor with a fraction", "PATCH", space, with(kSpaceChange, "floor", 2.0).dump(), json, 400},
      {"floor beyond 64 bits", "PATCH", space,
       with(kSpaceChange, "floor", 9223372036854775808ull).dump(), json, 400},
      {"floor 2^63-1", "PATCH", space,
       with(kSpaceChange, "floor", std::numeric_limits<std::int64_t>::max()).dump(), json, 400},
      {"floor -(2^63-1)", "PATCH", space,
       with(kSpaceChange, "floor", -std::numeric_limits<std::int64_t>::max()).dump(), json, 400},
      {"floor 201", "PATCH", space, with(kSpaceChange, "floor", 201).dump(), json, 400},
      {"floor -51", "PATCH", space, with(kSpaceChange, "floor", -51).dump(), json, 400},
      {"space name of line breaks", "PATCH", space,
       with(kSpaceChange, "parkingSpaceName", "\n\r").dump(), json, 400},
      {"space name with a NUL", "PATCH", space,
       with(kSpaceChange, "parkingSpaceName", std::string("A\0B", 3)).dump(), json, 400},
      {"kind code 3", "PATCH", space, with(kSpaceChange, "parkingSpaceType", 3).dump(), json, 400},
      {"kind as text", "PATCH", space, with(kSpaceChange, "parkingSpaceType", "Electric").dump(),
       json, 400},
      {"isOccupied as 1", "PATCH", space, with(kSpaceChange, "isOccupied", 1).dump(), json, 400},
      {"space name missing", "PATCH", space, without(kSpaceChange, "parkingSpaceName").dump(),
       json, 400},
      {"blank space name", "PATCH", space, with(kSpaceChange, "parkingSpaceName", "  ").dump(),
       json, 400},
      {"no id in the query", "PATCH", "/ParkingSpace", kSpaceChange.dump(), json, 400},
      {"broken percent-encoding", "PATCH", "/ParkingSpace?id=%zz", kSpaceChange.dump(), json, 400},
      {"unknown space", "PATCH", "/ParkingSpace?id=nao-existe", kSpaceChange.dump(), json, 404},
      {"grace with a fraction", "POST", "/Location",
       with(kNewLocation, "reservationGraceInMinutes", 15.5).dump(), json, 400},
      {"rate as text", "POST", "/Location", with(kNewLocation, "hourlyParkingRate", "5").dump(),
       json, 400},
      {"negative rate", "POST", "/Location", with(kNewLocation, "reservationFeeRate", -1).dump(),
       json, 400},
      {"rate 1e308", "POST", "/Location", with(kNewLocation, "hourlyParkingRate", 1e308).dump(),
       json, 400},
      {"rate over 10,000", "POST", "/Location",
       with(kNewLocation, "cancellationFeeRate", 10000.01).dump(), json, 400},
      {"rate with three decimals", "POST", "/Location",
       with(kNewLocation, "reservationFeeRate", 2.555).dump(), json, 400},
      {"name of a no-break space", "POST", "/Location",
       with(kNewLocation, "name", "\u00a0").dump(), json, 400},
      {"name of Unicode spaces and a zero-width space", "POST", "/Location",
       with(kNewLocation, "name", "\u2003\u3000\u200b\t").dump(), json, 400},
      {"name of a NUL", "POST", "/Location", with(kNewLocation, "name", std::string(1, '\0')).dump(),
       json, 400},
      {"address of control characters", "POST", "/Location",
       with(kNewLocation, "address", "\x01\x7f\u0085").dump(), json, 400},
      {"address missing", "POST", "/Location", without(kNewLocation, "address").dump(), json, 400},
      {"empty name", "POST", "/Location", with(kNewLocation, "name", "").dump(), json, 400},
      {"invalid UTF-8", "POST", "/Location", R"({"name":")" "\xff" R"(","address":"a"})", json, 400},
      {"text after the object", "POST", "/Location", location + "x", json, 400},
      {"deeply nested arrays", "POST", "/Location", deep, json, 400},
      {"body over 1 MiB", "POST", "/Location", huge, json, 413},
      {"DELETE on /Location", "DELETE", "/Location", "", json, 405},
      {"GET on /Location/list", "GET", "/Location/list", "", json, 405},
      {"PUT on /ParkingSpace", "PUT", space, kSpaceChange.dump(), json, 405},
      {"POST on /Login", "POST", "/Login", login, json, 405},
      {"unknown path", "POST", "/Locations", location, json, 404},
      {"root path", "GET", "/", "", json, 404},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // The valid token goes with each request, sign-ins included, so no row can end in a 401 that
    // would hide the refusal it is about.
    Reply reply = send(server->port(), Request{c.method, c.target, c.body, c.contentType, bearer(token)});
    EXPECT_TRUE(isRefusal(reply, c.status));
  }
  // Checked once for the whole table, so a failure here says that some row was saved but not which
  // one.
  EXPECT_EQ(list(token), before);
}

TEST_F(TuviraApi, DataSurvivesARestartAndDemoDataIsAddedOnce) {
  std::string token = signIn();
  // One space is flipped and one location added, so the data differs from the plain demo data, and
  // a restart that wrote the demo data again would show.
  Json space = list(token)[2]["parkingSpaces"][0];
  ASSERT_EQ(call("PATCH", "/ParkingSpace?id=" + space["id"].get<std::string>(),
                 with(kSpaceChange, "isOccupied", !space["isOccupied"].get<bool>()), token)
                .status,
            201);
  ASSERT_EQ(call("POST", "/Location", kNewLocation, token).status, 200);
  Json before = list(token);
  // The four demo locations and the new one.
  ASSERT_EQ(before.size(), 5u);
  // SIGINT here and SIGTERM in the other stops, so both signals have to end the server cleanly
  // with its data kept.
  stopServer(SIGINT);

  // Again with --demo: nothing added twice, and the session still holds.
  start({"--demo", "--admin-email", kAdmin, "--admin-password-file", passwordFile(password)});
  // Uses the token from before the restart, so sessions must live in the database and not in the
  // memory of the process.
  EXPECT_EQ(list(token), before);
  stopServer();

  // Without any option the administrator and the data are still there.
  start({});
  // signIn() still uses the original password although no administrator option was given this
  // time.
  EXPECT_EQ(list(signIn()), before);
  stopServer();

  // A new password replaces the old one and ends the old sessions.
  const std::string newPassword = "nova-" + randomText(8);
  start({"--admin-email", kAdmin, "--admin-password-file", passwordFile(newPassword)});
  EXPECT_TRUE(isRefusal(signInAs(kAdmin, password), 401));
  // Goes through call() because list() would report the expected 401 as a failure.
  EXPECT_TRUE(isRefusal(call("POST", "/Location/list",
                             Json{{"locationIds", Json::array()}, {"includeParkingSpaces", true}},
                             token),
                        401));
  Reply fresh = signInAs(kAdmin, newPassword);
  ASSERT_EQ(fresh.status, 200) << fresh.body;
  // The new password changes who gets in, not the data: the list is still the one from before the
  // first restart.
  EXPECT_EQ(list(fresh.json()["token"]), before);
}

TEST_F(TuviraApi, NeitherPasswordNorTokenIsStoredOrLogged) {
  // The password comes from a file: the process list names the file, never the password.
  std::string cmdline = readFile("/proc/" + std::to_string(server->pid()) + "/cmdline");
  // Finding the option proves that the command line was really read. Without it, the search for
  // the password would also succeed on an empty text.
  EXPECT_NE(cmdline.find("--admin-password-file"), std::string::npos);
  EXPECT_EQ(cmdline.find(password), std::string::npos);

  std::string token = signIn();
  // A mistyped password is searched for as well, since a log entry about a failed sign-in is a
  // likely place for one to appear.
  const std::string wrongPassword = "errada-" + randomText(8);
  EXPECT_EQ(signInAs(kAdmin, wrongPassword).status, 401);
  // Sends the token to an endpoint so that it passes through request handling and could turn up in
  // the log.
  list(token);
  // The server is stopped first so that the database and the log are complete when they are read.
  stopServer();

  sqlite3 *db = nullptr;
  ASSERT_EQ(sqlite3_open(database().c_str(), &db), SQLITE_OK);
  sqlite3_stmt *stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT password_hash FROM users", -1, &stmt, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  // Copied into a string at once, because the pointer from SQLite is no longer valid after the
  // statement is finalized.
  std::string hash = reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0));
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  EXPECT_TRUE(hash.starts_with("$argon2id$")) << hash;

  // Covers whatever the directory holds, including side files that SQLite may have left. The
  // password file is in the other directory and so does not count as a find.
  for (const auto &entry : std::filesystem::directory_iterator(dir.path())) {
    SCOPED_TRACE(entry.path().string());
    std::string bytes = readFile(entry.path());
    for (const std::string &secret : {password, wrongPassword, token})
      EXPECT_EQ(bytes.find(secret), std::string::npos);
  }
}

// Raw bytes over a fresh connection, the way a confused or hostile client talks; the status
// of the reply, or 0 when the server closed without one.
int sendRaw(int port, const std::string &bytes) {
  // The result -1 means that the exchange itself failed: no connection, an incomplete write, or a
  // read error such as the timeout. The caller takes 0 as an acceptable answer but never -1.
  const int fd = connectTo(port);
  if (fd < 0)
    return -1;
  // Without a limit a server that neither answers nor closes would block the client thread for
  // good.
  timeval limit{30, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
  int status = -1;
  if (write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size())) {
    // Ends our side of the stream, so the server sees that nothing more will come and does not
    // wait for the rest of a request.
    shutdown(fd, SHUT_WR);
    std::string reply;
    char buffer[4096];
    // Declared outside the loop because its last value decides the result when no status line was
    // found: 0 is an orderly close, and a negative value is an error whose errno tells a reset
    // from a timeout.
    ssize_t n = 0;
    while ((n = read(fd, buffer, sizeof buffer)) > 0)
      reply.append(buffer, static_cast<std::size_t>(n));
    std::smatch match;
    // Compiled once for all clients; the language guarantees that a local static is set up only
    // once even when several threads arrive together.
    static const std::regex statusLine(R"(^HTTP/1\.[01] ([0-9]{3}) )");
    // A reset after the reply (the server closing with bytes of ours unread) still counts
    // as an answer; a read that timed out does not.
    if (std::regex_search(reply, match, statusLine))
      status = std::stoi(match[1]);
    else
      status = n < 0 && errno != ECONNRESET ? -1 : 0;
  }
  close(fd);
  return status;
}

// Eight clients at once for ten seconds, each on its own kept-alive connection, mixing
// location lists, saves of its own spaces, wrong sign-ins and garbage. Every request gets the
// answer its kind deserves (never a 5xx), and afterwards every space holds the last save
// that was accepted for it.
TEST_F(TuviraApi, EightClientsForTenSecondsGetTheirAnswersAndKeepTheirLastSaves) {
  constexpr int kClients = 8;
  constexpr auto kRun = std::chrono::seconds(10);
  // All clients share this session. Wrong sign-ins may pause the e-mail during the run, so the
  // token has to be fetched before it starts.
  const std::string token = signIn();
  const Json before = list(token);
  std::vector<std::string> spaceIds;
  // Needed to predict the effect of code 2, which depends on the kind stored at that time.
  std::map<std::string, std::string> kindBefore;
  for (const Json &location : before)
    for (const Json &space : location["parkingSpaces"]) {
      spaceIds.push_back(space["id"]);
      kindBefore[space["id"]] = space["type"];
    }
  // Every client needs at least one space of its own, or picking a random one would divide by
  // zero.
  ASSERT_GE(spaceIds.size(), static_cast<std::size_t>(kClients));

  // Guards the three collections that follow. The clients count and collect in their own variables
  // and take the lock once, at the end, so the lock does not hold back the load.
  std::mutex mutex;
  std::vector<std::string> wrongAnswers;
  std::map<std::string, Json> lastAccepted;
  std::map<std::string, int> done;
  const int port = server->port();
  const std::string wrongLogin = Json{{"email", kAdmin}, {"password", password + "?"}}.dump();
  const std::string listBody = Json{{"locationIds", Json::array()}, {"includeParkingSpaces", true}}.dump();
  // A steady clock, so a change of the system time cannot shorten or stretch the run.
  const auto deadline = std::chrono::steady_clock::now() + kRun;

  auto client = [&](int number) {
    // A fixed seed for each client makes its random choices repeat between runs, though the number
    // of steps still depends on the speed of the machine.
    std::mt19937 random(static_cast<std::uint32_t>(number) + 1);
    // Each client saves only its own spaces, so the order of its saves is known.
    std::vector<std::string> mine;
    // Deals the spaces out in steps of eight: client 3 gets numbers 3, 11, 19 and so on. The sets
    // do not overlap, which the merge at the end relies on.
    for (std::size_t i = static_cast<std::size_t>(number); i < spaceIds.size(); i += kClients)
      mine.push_back(spaceIds[i]);
    std::map<std::string, Json> accepted;
    // A private copy that follows the kind of this client's spaces from save to save.
    std::map<std::string, std::string> kindNow = kindBefore;
    std::map<std::string, int> counts;
    std::vector<std::string> wrong;

    httplib::Client http("127.0.0.1", port);
    http.set_keep_alive(true);
    // The targets are sent as they are written, without the library encoding them again.
    http.set_url_encode(false);
    http.set_read_timeout(60);
    const httplib::Headers authorized = {{"Authorization", bearer(token)}};
    // A 5xx or a missing answer counts as wrong even if the caller's condition would accept it.
    auto check = [&](const char *kind, int status, bool expected) {
      ++counts[kind];
      if (!expected || status >= 500 || status == -1)
        wrong.push_back(std::string(kind) + " answered " + std::to_string(status));
    };
    // Turns a request that got no response into -1, so callers can compare numbers without testing
    // the result first.
    auto statusOf = [](const httplib::Result &result) { return result ? result->status : -1; };

    // Every kind comes up within a client's first eight steps; sign-ins, which cost the
    // server a password hash each, are the rarest.
    for (int step = 0; std::chrono::steady_clock::now() < deadline; ++step) {
      // Of each eight steps, 0 and 3 list, 1, 4 and 6 save, and 2 and 7 send garbage. Step 5 is a
      // wrong sign-in in one round and a list in the next: step 5 signs in, but 13 % 16 is 13, at
      // least 8, so step 13 lists.
      const int kind = step % 8;
      if (kind == 0 || kind == 3 || (kind == 5 && step % 16 >= 8)) {
        auto result = http.Post("/Location/list", authorized, listBody, kJsonType);
        // The body is parsed only after the status is known to be 200, since without a response
        // there is no body to read.
        check("list", statusOf(result),
              statusOf(result) == 200 && Json::parse(result->body, nullptr, false).is_array());
      } else if (kind == 1 || kind == 4 || kind == 6) {
        const std::string &id = mine[random() % mine.size()];
        // The remainder is made an int before 20 is taken off, as the generator's numbers are
        // unsigned. Floors then run from -20 to 20, well inside the accepted range. The name holds
        // client and step, so no two saves are alike and a lost one is noticed.
        Json change = {{"floor", static_cast<int>(random() % 41) - 20},
                       {"parkingSpaceName", "Carga " + std::to_string(number) + "-" + std::to_string(step)},
                       {"parkingSpaceType", static_cast<int>(random() % 3)},
                       {"isOccupied", random() % 2 == 0}};
        auto result = http.Patch(("/ParkingSpace?id=" + id).c_str(), authorized, change.dump(), kJsonType);
        check("save", statusOf(result), statusOf(result) == 201);
        // Only accepted saves are recorded; a refused one must leave the space as the previous
        // save left it.
        if (statusOf(result) == 201) {
          // Code 2 keeps a kind that it stands for (any but "Electric" and "Combustion").
          static const char *kinds[] = {"Electric", "Combustion", "Pcd"};
          const int code = change["parkingSpaceType"].get<int>();
          // A reference, so the change of kind is remembered for the next save. A "Moto" sent as 2
          // stays "Moto", then 0 makes it "Electric", and a further 2 makes that "Pcd".
          std::string &kindOf = kindNow[id];
          if (code != 2 || kindOf == "Electric" || kindOf == "Combustion")
            kindOf = kinds[code];
          // Overwrites the entry of an earlier save, so in the end the map holds the last accepted
          // state of each space.
          accepted[id] = Json{{"id", id},
                              {"floor", change["floor"]},
                              {"name", change["parkingSpaceName"]},
                              {"isOccupied", change["isOccupied"]},
                              {"type", kindOf}};
        }
      } else if (kind == 5) {
        // After five failures the e-mail is paused: 429 from then on.
        auto result = http.Put("/Login", wrongLogin, kJsonType);
        // All eight clients fail on the same e-mail, so whether one of them sees 401 or 429
        // depends on the timing of the others.
        check("wrong sign-in", statusOf(result), statusOf(result) == 401 || statusOf(result) == 429);
      } else {
        // Between 1 and 512 bytes, so the noise is never empty.
        std::string noise(1 + random() % 512, '\0');
        for (char &c : noise)
          c = static_cast<char>(random());
        // Rotates so that each client sends all three forms. Client 0 has 2 at step 2 (a forged
        // token), 7 % 3 = 1 at step 7 (a garbage request) and 3 % 3 = 0 at step 10 (a garbage
        // body).
        switch ((step / 8 + kind + number) % 3) {
        case 0: { // a body that is not JSON, with a valid token
          // The id and the token are real, so the body is the only thing left to refuse. A single
          // byte such as "7" is JSON but still not an object.
          auto result = http.Patch(("/ParkingSpace?id=" + mine.front()).c_str(), authorized, noise, kJsonType);
          check("garbage body", statusOf(result), statusOf(result) >= 400 && statusOf(result) < 500);
          break;
        }
        case 1: { // a request line and headers of random bytes
          // The blank line at the end closes the header section, so the server can judge the
          // request at once. Closing without a reply is accepted too, hence the 0.
          const int status = sendRaw(port, noise + "\r\n\r\n");
          check("garbage request", status, status == 0 || (status >= 400 && status < 500));
          break;
        }
        default: { // a token the server never handed out
          auto result = http.Post("/Location/list", {{"Authorization", "Bearer " + randomText(32)}},
                                  listBody, kJsonType);
          check("forged token", statusOf(result), statusOf(result) == 401);
          break;
        }
        }
      }
    }
    std::lock_guard lock(mutex);
    wrongAnswers.insert(wrongAnswers.end(), wrong.begin(), wrong.end());
    // merge() leaves out keys that are already present. None are, because each space belongs to
    // one client.
    lastAccepted.merge(accepted);
    for (const auto &[kind, count] : counts)
      done[kind] += count;
  };

  std::vector<std::thread> clients;
  // The threads use this test's local variables by reference, so they have to be joined before
  // anything here goes out of scope.
  for (int i = 0; i < kClients; ++i)
    clients.emplace_back(client, i);
  for (auto &c : clients)
    c.join();

  std::string summary;
  for (const auto &[kind, count] : done)
    summary += kind + ": " + std::to_string(count) + "  ";
  std::printf("%s\n", summary.c_str());
  // front() is reached only when the check fails, and then the list has an entry.
  EXPECT_TRUE(wrongAnswers.empty()) << wrongAnswers.size() << " wrong answers, first: " << wrongAnswers.front();
  // Without this, a run that never reached one of the kinds would pass. A kind that is missing
  // from the map reads as 0.
  for (const char *kind : {"list", "save", "wrong sign-in", "garbage body", "garbage request", "forged token"})
    EXPECT_GT(done[kind], 0) << kind << " never ran; " << summary;

  // Read after all threads have been joined, so no save can still be under way.
  const Json after = list(token);
  std::size_t checked = 0;
  for (const Json &location : after)
    for (const Json &space : location["parkingSpaces"])
      if (auto saved = lastAccepted.find(space["id"]); saved != lastAccepted.end()) {
        EXPECT_EQ(space, saved->second);
        ++checked;
      }
  // Each recorded space was found in the list exactly once, so none went missing.
  EXPECT_EQ(checked, lastAccepted.size());
  EXPECT_FALSE(lastAccepted.empty());
}

// The counterpart of the refusals in BadInputIsRefusedWithItsStatusAndChangesNothing: -50 and 200
// pass where -51 and 201 fail.
TEST_F(TuviraApi, ValuesAtTheEdgesOfTheirRangesAreAccepted) {
  const std::string token = signIn();
  const std::string space =
      "/ParkingSpace?id=" + list(token)[0]["parkingSpaces"][0]["id"].get<std::string>();
  for (int floor : {-50, 200}) {
    SCOPED_TRACE(floor);
    Reply reply = call("PATCH", space, with(kSpaceChange, "floor", floor), token);
    ASSERT_EQ(reply.status, 201) << reply.body;
    EXPECT_EQ(reply.json()["floor"], floor);
  }
  // Blank characters are refused only when the name has nothing else. Next to visible text they
  // are accepted and come back unchanged, not trimmed.
  Reply named = call("PATCH", space, with(kSpaceChange, "parkingSpaceName", "\u00a0B-12\n"), token);
  ASSERT_EQ(named.status, 201) << named.body;
  EXPECT_EQ(named.json()["name"], "\u00a0B-12\n");

  // The lowest rate, the highest rate and one with the full two decimals, in a single
  // registration.
  Json location = with(with(with(kNewLocation, "cancellationFeeRate", 0), "reservationFeeRate",
                            10000),
                       "hourlyParkingRate", 2.55);
  Reply added = call("POST", "/Location", location, token);
  ASSERT_EQ(added.status, 200) << added.body;
  EXPECT_EQ(added.json()["cancellationFeeRate"], 0);
  EXPECT_EQ(added.json()["reservationFeeRate"], 10000);
  EXPECT_EQ(added.json()["hourlyParkingRate"], 2.55);
}

TEST_F(TuviraApi, TheAdministratorPasswordCanComeOnStandardInput) {
  // The administrator exists already from SetUp(), so the restart has to replace the stored
  // password and not create the first one.
  stopServer();
  // The file is open to others: good enough as standard input, refused as a password file.
  const std::string newPassword = "entrada-" + randomText(8);
  const auto input = dir.path() / "stdin.txt";
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the server reads it. The newline is not part of the password, as the sign-in below leaves it
  // out.
  std::ofstream(input) << newPassword << "\n";
  std::filesystem::permissions(input, std::filesystem::perms::others_read,
                               std::filesystem::perm_options::add);
  // Built directly because start() has no parameter for standard input; "-" in place of a file
  // name selects it.
  server = std::make_unique<ServerProcess>(
      std::vector<std::string>{"--database", database().string(), "--admin-email", kAdmin,
                               "--admin-password-file", "-"},
      logFile(), input);
  ASSERT_TRUE(server->started()) << server->startError() << "\n" << readFile(logFile());
  // The old password must have stopped working, which shows that the new one was read and stored.
  EXPECT_TRUE(isRefusal(signInAs(kAdmin, password), 401));
  EXPECT_EQ(signInAs(kAdmin, newPassword).status, 200);
}

TEST_F(TuviraApi, OnlyHostNamesOfThisMachineAreServed) {
  // The token is valid for each row, so a refusal can only come from the host name.
  const std::string token = signIn();
  const std::string port = std::to_string(server->port());
  const std::string body = Json{{"locationIds", Json::array()}, {"includeParkingSpaces", false}}.dump();
  struct Case {
    std::string host;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, 200},        {"localhost:" + port, 200},
      {"LocalHost", 200},                {"127.9.8.7:" + port, 200},
      {"[::1]:" + port, 200},            {"attacker.example", 421},
      {"attacker.example:" + port, 421}, {"127.0.0.1.attacker.example", 421},
      {"localhost.attacker.example", 421}, {"10.0.0.1:" + port, 421},
      {"[::ffff:8.8.8.8]:" + port, 421},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.host);
    // Written by hand so that the Host line holds exactly the text of the row.
    RawReply reply = rawExchange(server->port(), "POST /Location/list HTTP/1.1\r\nHost: " + c.host +
                                                  "\r\nAuthorization: Bearer " + token +
                                                  "\r\nContent-Type: application/json\r\n"
                                                  "Content-Length: " + std::to_string(body.size()) +
                                                  "\r\n\r\n" + body);
    EXPECT_EQ(reply.status, c.status) << reply.body;
  }
  // HTTP/1.1 asks for a Host; HTTP/1.0 may go without.
  EXPECT_EQ(rawExchange(server->port(), "PUT /Login HTTP/1.1\r\nContent-Length: 0\r\n\r\n").status, 400);
  // An empty body is a 400 on its own, so this shows only that the missing Host did not lead to a
  // 421.
  EXPECT_EQ(rawExchange(server->port(), "PUT /Login HTTP/1.0\r\nContent-Length: 0\r\n"
                                     "Content-Type: application/json\r\n\r\n").status, 400);
}

TEST_F(TuviraApi, SignInsArePausedAfterFiveFailuresUntilOneSucceeds) {
  // The success in between has to clear the count. If it did not, the first failure of the second
  // round would be the fifth, and the next one would already get 429.
  const std::string wrong = password + "?";
  // Four failures, then a success: the count starts again.
  for (int i = 0; i < 4; ++i)
    ASSERT_TRUE(isRefusal(signInAs(kAdmin, wrong), 401)) << i;
  ASSERT_EQ(signInAs(kAdmin, password).status, 200);
  // Five failures are answered; the sixth attempt is paused, even with the right password,
  // and so is the same e-mail in other letters. Another e-mail is not.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(isRefusal(signInAs(kAdmin, wrong), 401)) << i;
  // The right password is tried as well, because a pause that let it through would still tell a
  // guesser when the guess is right.
  for (const std::string &attempt : {wrong, password}) {
    // Uses the HTTP library directly because the Retry-After header has to be read.
    auto result = httplib::Client("127.0.0.1", server->port())
                      .Put("/Login", Json{{"email", "Admin@Tuvira.Test"}, {"password", attempt}}.dump(),
                           kJsonType);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 429) << result->body;
    const std::string retry = result->get_header_value("Retry-After");
    // Fatal, since the conversion to a number below throws on a text without digits.
    ASSERT_TRUE(std::regex_match(retry, std::regex("[0-9]+"))) << retry;
    EXPECT_GE(std::stoi(retry), 1);
    EXPECT_LE(std::stoi(retry), 60);
    EXPECT_NE(Json::parse(result->body)["error"].get<std::string>().find("tente de novo"),
              std::string::npos);
  }
  // The count belongs to one e-mail: this address is still checked and gets 401, not 429.
  EXPECT_TRUE(isRefusal(signInAs("outro@tuvira.test", wrong), 401));
}

// A gzip body of `size` bytes that inflates to `size` * 1024 zero bytes: gzip members of 16 MiB
// of zeros, one after another.
std::string gzipBomb(std::size_t inflatedMiB) {
  // 15 selects the largest window, and the added 16 asks zlib for a gzip header and trailer in
  // place of its own.
  z_stream z{};
  EXPECT_EQ(deflateInit2(&z, 9, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY), Z_OK);
  std::string zeros(16 << 20, '\0');
  // deflateBound() gives the largest size the output can have, so a single deflate() call with
  // Z_FINISH is certain to have room.
  std::string member(deflateBound(&z, zeros.size()), '\0');
  z.next_in = reinterpret_cast<Bytef *>(zeros.data());
  z.avail_in = static_cast<uInt>(zeros.size());
  z.next_out = reinterpret_cast<Bytef *>(member.data());
  z.avail_out = static_cast<uInt>(member.size());
  EXPECT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
  // Cuts the buffer to the bytes that were written; left-over zeros between members would not be
  // valid gzip.
  member.resize(z.total_out);
  deflateEnd(&z);
  std::string body;
  // One compressed member is repeated, so only 16 MiB is ever compressed. 1024 gives 64 members; a
  // value that is not a multiple of 16 is rounded down, so 40 gives two members or 32 MiB.
  for (std::size_t i = 0; i < inflatedMiB / 16; ++i)
    body += member;
  return body;
}

// Each line is something a careless or hostile client did; each is answered with its status,
// and right after it the server still answers a normal request.
TEST_F(TuviraApi, HostileClientsAreAnsweredAndTheServerKeepsServing) {
  // Fetched once at the start and used to the end. One of the rows leaves the administrator's
  // e-mail paused, so a sign-in after it would be refused.
  const std::string token = signIn();
  const int port = server->port();
  const std::string listBody =
      Json{{"locationIds", Json::array()}, {"includeParkingSpaces", true}}.dump();
  // Kept as text, so the ranges row can compare its body byte for byte, and used again at the end
  // to show that nothing was saved.
  const std::string plainList = call("POST", "/Location/list", Json::parse(listBody), token).body;
  // Fills in Host and a Content-Length that matches the body, so a row built with it is regular
  // except for what it adds.
  auto head = [&](const std::string &requestLine, const std::string &headers,
                  const std::string &body = {}) {
    return requestLine + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
  };
  const std::string auth = "Authorization: Bearer " + token + "\r\n";
  const std::string json = "Content-Type: application/json\r\n";
  // One range here and 2,699 from the loop make 2,700, each asking for the whole reply.
  std::string ranges = "Range: bytes=0-";
  for (int i = 1; i < 2700; ++i)
    ranges += ",0-";
  ranges += "\r\n";

  // The request is sent only when the loop at the end calls the function, so the rows run one at a
  // time and in order, each with its own check afterwards.
  struct Case {
    const char *what;
    std::function<int()> attack; // the status the attack was answered with
    int status;
  };
  const Case cases[] = {
      {"a key and a body nested 100,000 deep",
       [&] {
         Json location = kNewLocation;
         std::string body = location.dump();
         // Position 1 is right behind the opening brace, so the text becomes
         // {"extra":[[...]],"name":... and stays valid JSON with all required members. Only the
         // depth can be the reason for the 400.
         body.insert(1, "\"extra\":" + std::string(100000, '[') + std::string(100000, ']') + ",");
         return rawExchange(port, head("POST /Location", auth + json + "Idempotency-Key: k\r\n", body))
             .status;
       },
       400},
      {"2,700 ranges, with a token",
       [&] {
         // The ranges must be ignored: status 200 and the list once, not 206 and thousands of
         // copies.
         RawReply reply = rawExchange(port, head("POST /Location/list", auth + json + ranges, listBody));
         EXPECT_EQ(reply.body, plainList) << "a reply other than the whole list";
         return reply.status;
       },
       200},
      {"2,700 ranges, without a token",
       [&] {
         RawReply reply = rawExchange(port, head("POST /Location/list", json + ranges, listBody));
         // The refusal is short, so the ranges did not multiply it either.
         EXPECT_LT(reply.body.size(), 200u);
         return reply.status;
       },
       401},
      {"8 connections sending a header byte a second",
       [&] {
         std::vector<int> slow;
         for (int i = 0; i < 8; ++i) {
           slow.push_back(connectTo(port));
           // A complete request line but no end of the headers, so the server has to keep waiting
           // for more.
           std::string start = "PUT /Login HTTP/1.1\r\n";
           // MSG_NOSIGNAL turns a write to a closed connection into an error; the SIGPIPE it would
           // otherwise raise would end the whole test process.
           EXPECT_EQ(::send(slow.back(), start.data(), start.size(), MSG_NOSIGNAL),
                     static_cast<ssize_t>(start.size()));
         }
         // Atomic because the main thread sets it while the other one reads it.
         std::atomic<bool> done{false};
         std::thread dripping([&] {
           while (!done) {
             for (int fd : slow)
               ::send(fd, "X", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
             // A pause of one second in ten parts, so the thread notices the flag within about a
             // tenth of a second.
             for (int i = 0; i < 10 && !done; ++i)
               std::this_thread::sleep_for(std::chrono::milliseconds(100));
           }
         });
         // Long enough for the second round of bytes, so the slow connections are really in
         // progress when the normal request is timed.
         std::this_thread::sleep_for(std::chrono::milliseconds(1500));
         // While they last, a normal request is answered within a second.
         const auto before = std::chrono::steady_clock::now();
         Reply normal = call("POST", "/Location/list",
                             Json{{"locationIds", Json::array()}, {"includeParkingSpaces", false}}, token);
         const auto took = std::chrono::steady_clock::now() - before;
         EXPECT_EQ(normal.status, 200);
         EXPECT_LT(took, std::chrono::seconds(1));
         // Each slow one is cut off once its head is overdue.
         int status = 0;
         // The result is 408 only if all eight were answered so; any other status replaces it and
         // is not overwritten by a later 408. For 408, 500, 408 the result is 500.
         for (int fd : slow) {
           RawReply reply = readReply(fd);
           if (status == 0 || reply.status != 408)
             status = reply.status;
         }
         // The thread is stopped and joined before the sockets are closed. Otherwise it could
         // write to a descriptor number that has since been given to another connection.
         done = true;
         dripping.join();
         for (int fd : slow)
           ::close(fd);
         return status;
       },
       408},
      {"1,000,000 header lines (88 MB)",
       [&] {
         // Taken before the flood, because only the growth of the process counts and not its size.
         const long before = residentKb(server->pid());
         RawReply reply = rawExchange(port, "PUT /Login HTTP/1.1\r\nHost: 127.0.0.1\r\n",
                                   "X-Filler: " + std::string(76, 'a') + "\r\n", 1000000);
         // Each line has 88 bytes, so all of them make 88 MB. Less than 64 MiB sent means that the
         // server refused before the end.
         EXPECT_LT(reply.sent, 64u << 20) << "the server read the header lines to their end";
         // The limit is 16 MiB, far less than what was offered, so the lines cannot have been kept
         // in memory.
         EXPECT_LT(residentKb(server->pid()) - before, 16 * 1024) << "kB more memory";
         return reply.status;
       },
       431},
      {"a 10 MB body",
       [&] {
         // 152 blocks of 65,536 bytes make 9,961,472, which is 38,528 short of the declared
         // length, so the refusal cannot depend on a complete body.
         return rawExchange(port, "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + json +
                                   "Content-Length: 10000000\r\n\r\n",
                         std::string(65536, 'x'), 10000000 / 65536)
             .status;
       },
       413},
      {"a 200 MB body",
       [&] {
         RawReply reply = rawExchange(port, "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth +
                                             json + "Content-Length: 200000000\r\n\r\n",
                                   std::string(65536, 'x'), 200000000 / 65536);
         // The bound is about a third of the declared 200 MB, so the answer must come while the
         // body is still being sent.
         EXPECT_LT(reply.sent, 64u << 20) << "the server read the body before refusing it";
         return reply.status;
       },
       413},
      {"Content-Length: 1000000000000 and no body",
       [&] {
         // With no body at all, the declared length alone has to lead to the refusal.
         return rawExchange(port, "POST /Location HTTP/1.1\r\nHost: 127.0.0.1\r\n" + auth + json +
                                   "Content-Length: 1000000000000\r\n\r\n")
             .status;
       },
       413},
      {"a 1 MB gzip body that inflates to 1 GiB",
       [&] {
         const std::string bomb = gzipBomb(1024);
         // Confirms that the bomb is small on the wire. The 415 rejects the encoding, so the body
         // need not be inflated.
         EXPECT_LT(bomb.size(), 1500000u);
         return rawExchange(port, head("POST /Location", auth + json + "Content-Encoding: gzip\r\n", bomb))
             .status;
       },
       415},
      {"200 wrong passwords for one e-mail",
       [&] {
         httplib::Client http("127.0.0.1", port);
         http.set_keep_alive(true);
         const std::string wrong = Json{{"email", kAdmin}, {"password", password + "!"}}.dump();
         // Counts the replies by status, with 0 for a request that got no response.
         std::map<int, int> counts;
         int status = 0;
         for (int i = 0; i < 200; ++i) {
           auto result = http.Put("/Login", wrong, kJsonType);
           status = result ? result->status : 0;
           ++counts[status];
         }
         // The first five attempts are checked and refused, and the other 195 are paused, 200 in
         // all. Even one more 401 would mean that the pause had let an attempt through.
         EXPECT_EQ(counts[401], 5);
         EXPECT_EQ(counts[429], 195);
         return status;
       },
       429},
      {"Host: attacker.example",
       [&] {
         return rawExchange(port, "POST /Location/list HTTP/1.1\r\nHost: attacker.example\r\n" + auth +
                                   json + "Content-Length: " + std::to_string(listBody.size()) +
                                   "\r\n\r\n" + listBody)
             .status;
       },
       421},
      {"a floor of 2^63-1",
       [&] {
         // The id is that of a real space, so the floor is the only thing wrong with the request.
         const std::string id = Json::parse(plainList)[0]["parkingSpaces"][0]["id"];
         return rawExchange(port, head("PATCH /ParkingSpace?id=" + id, auth + json,
                                    with(kSpaceChange, "floor", std::numeric_limits<std::int64_t>::max())
                                        .dump()))
             .status;
       },
       400},
      {"rates of 1e308",
       [&] {
         return rawExchange(port, head("POST /Location", auth + json,
                                    with(kNewLocation, "cancellationFeeRate", 1e308).dump()))
             .status;
       },
       400},
      {"a name of only a no-break space",
       [&] {
         return rawExchange(port, head("POST /Location", auth + json,
                                    with(kNewLocation, "name", "\u00a0").dump()))
             .status;
       },
       400},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.attack(), c.status);
    // A new request after each row, so the trace names the row that stopped the server from
    // answering.
    Reply normal = call("POST", "/Location/list",
                        Json{{"locationIds", Json::array()}, {"includeParkingSpaces", false}}, token);
    EXPECT_EQ(normal.status, 200) << "the server stopped answering";
  }
  // The last look at the data covers all rows together: not one of them may have added a location
  // or changed a space.
  EXPECT_EQ(Json::parse(call("POST", "/Location/list", Json::parse(listBody), token).body),
            Json::parse(plainList))
      << "something was saved";
}

TEST(TuviraApiCommandLine, RefusesBadOptionsBeforeStarting) {
  TempDir dir;
  // An ordinary file, used in the last row as if it were a directory, so that a database below it
  // cannot be created.
  std::ofstream(dir.path() / "file") << "not a directory";
  const std::string db = (dir.path() / "db.sqlite3").string();
  const std::string goodPassword = writePasswordFile(dir.path() / "good", "segredo");
  const std::string emptyPassword = writePasswordFile(dir.path() / "empty", "");
  const std::string openPassword = writePasswordFile(dir.path() / "open", "segredo");
  // Adding read access for the group is all that sets this file apart from the good one, so the
  // permission is what gets it refused.
  std::filesystem::permissions(openPassword, std::filesystem::perms::group_read,
                               std::filesystem::perm_options::add);
  struct Case {
    std::vector<std::string> args;
    int exitCode;
  };
  // Exit code 2 means that the options were refused; 1 means that they were well formed but the
  // start failed, here for a missing certificate or a database that cannot be opened. Port 0 lets
  // the system choose a free port, so those rows cannot fail over a port in use.
  const Case cases[] = {
      {{"--port", "abc", "--database", db}, 2},
      {{"--port", "70000", "--database", db}, 2},
      {{"--port"}, 2},
      {{"--admin-email", "a@b.test", "--database", db}, 2},
      {{"--admin-password", "x", "--database", db}, 2},
      {{"--admin-email", "a@b.test", "--admin-password", "x", "--database", db}, 2},
      {{"--admin-password-file", goodPassword, "--database", db}, 2},
      {{"--admin-email", "a@b.test", "--admin-password-file", "", "--database", db}, 2},
      {{"--admin-email", "a@b.test", "--admin-password-file", openPassword, "--database", db}, 2},
      {{"--admin-email", "a@b.test", "--admin-password-file", emptyPassword, "--database", db}, 2},
      {{"--admin-email", "a@b.test", "--admin-password-file", (dir.path() / "none").string(),
        "--database", db},
       2},
      {{"--admin-email", "a@b.test", "--admin-password-file", dir.path().string(), "--database",
        db},
       2},
      {{"--unknown", "--database", db}, 2},
      {{"--demo=yes", "--database", db}, 2},
      {{"--cert", (dir.path() / "file").string(), "--database", db}, 2},
      {{"--key", (dir.path() / "file").string(), "--database", db}, 2},
      {{"--port", "0", "--cert", (dir.path() / "none.pem").string(), "--key",
        (dir.path() / "none.pem").string(), "--database", db},
       1},
      {{"--port", "0", "--database", (dir.path() / "file" / "db.sqlite3").string()}, 1},
  };
  for (const auto &c : cases) {
    std::string joined;
    for (const auto &a : c.args)
      joined += a + " ";
    SCOPED_TRACE(joined);
    Finished run = runToEnd(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode);
    // Nothing on standard output also means that the "listening on" line never appeared.
    EXPECT_EQ(run.out, "");
  }
  // None of the runs may have created the database, not even the one that failed over its
  // certificate.
  EXPECT_FALSE(std::filesystem::exists(db));

  // A password on the command line is refused with the way to give it instead.
  Finished onCommandLine = runToEnd({"--admin-email", "a@b.test", "--admin-password", "segredo",
                              "--database", db});
  EXPECT_EQ(onCommandLine.exitCode, 2);
  // The hint belongs on standard error, where the user sees it even when the output is redirected.
  EXPECT_NE(onCommandLine.err.find("--admin-password-file"), std::string::npos) << onCommandLine.err;

  // Asking for help is not an error: the exit code is 0 and the text goes to standard output.
  Finished help = runToEnd({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_NE(help.out.find("usage: tuvira-api"), std::string::npos);
}

} // namespace
