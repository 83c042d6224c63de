/*
 * Turns HTTP requests into database calls and JSON replies for sign-in, listing and adding
 * locations, and changing a parking space. Gate judges the request head first; jsonEndpoint then
 * reads the body, checks the token where one is needed, parses the JSON and calls a method of an
 * Endpoints object made for that request. Readers and endpoints throw Refusal, which answerFailure
 * turns into an error reply, so a method must finish its checks before it writes to the database.
 * The database and the sign-in throttle are shared between requests, while the token hash belongs
 * to one request.
 */
#include "api.h"

#include "connection.h"
#include "credentials.h"
#include "sign_in_throttle.h"

#include <httplib.h>
#include <nlohmann/json.hpp>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace tuvira {
namespace {

using InJson = nlohmann::json;          // requests: keyed lookups
using OutJson = nlohmann::ordered_json; // replies: members in a fixed order

constexpr const char *kJsonType = "application/json; charset=utf-8";
constexpr const char *kBadCredentials = "E-mail ou senha inválidos";
constexpr const char *kBadToken = "Token de acesso inválido ou expirado";

// Deepest nesting of arrays and objects accepted in a request body.
constexpr int kMaxNesting = 32;
// Floors of a parking space, and the largest rate.
constexpr std::int64_t kLowestFloor = -50;
constexpr std::int64_t kHighestFloor = 200;
constexpr double kHighestRate = 10000;

// A request that is answered with an error status and message.
struct Refusal {
  // The HTTP status of the reply; the message beside it goes to the client word for word as the
  // "error" member.
  int status;
  std::string message;
};

// Whole seconds since the Unix epoch. Token expiry is both set and checked with this clock, so the
// two must keep the same unit.
std::int64_t now() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

std::string lower(std::string_view text) {
  std::string out(text);
  // The lambda takes unsigned char because std::tolower is undefined for negative values, which
  // bytes above 0x7F become where char is signed.
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Strips spaces and tabs only. The result is a view into the caller's text, so that text must
// outlive it; a blank text gives an empty view.
std::string_view trim(std::string_view text) {
  const auto blank = " \t";
  auto first = text.find_first_not_of(blank);
  if (first == std::string_view::npos)
    return {};
  return text.substr(first, text.find_last_not_of(blank) - first + 1);
}

void sendJson(httplib::Response &res, int status, const OutJson &body) {
  res.status = status;
  // The replace handler writes U+FFFD for invalid UTF-8, where the default handler would throw
  // while the reply is being built.
  res.set_content(body.dump(-1, ' ', false, OutJson::error_handler_t::replace), kJsonType);
}

void sendError(httplib::Response &res, int status, const std::string &message) {
  // HTTP requires a 401 reply to carry a challenge naming the scheme to use.
  if (status == 401)
    res.set_header("WWW-Authenticate", "Bearer");
  sendJson(res, status, OutJson{{"error", message}});
}

// Texts for replies that have only a status to go by. A status without its own case falls back by
// class: 503 reads as an internal error, 429 as a plain refusal.
std::string standardMessage(int status) {
  switch (status) {
  case 400: return "Requisição inválida";
  case 401: return "Não autenticado";
  case 404: return "Recurso não encontrado";
  case 405: return "Método não permitido para este recurso";
  case 408: return "A requisição não chegou a tempo";
  case 413: return "O corpo da requisição excede o limite de 1 MiB";
  case 414: return "Endereço da requisição longo demais";
  case 415: return "O corpo deve ser enviado como application/json";
  case 416: return "Intervalo (Range) inválido";
  case 421: return "Este servidor atende apenas pelo endereço local";
  case 431: return "Cabeçalhos da requisição grandes demais";
  default: return status >= 500 ? "Erro interno do servidor" : "Requisição recusada";
  }
}

// ---- Reading requests -------------------------------------------------------

// Accepts application/json, with or without parameters; a charset, when
// named, must be UTF-8.
void requireJsonContent(const httplib::Request &req) {
  // Kept in a local variable because the views below point into it.
  const std::string typeHeader = req.get_header_value("Content-Type");
  std::string_view type = typeHeader;
  bool json = false;
  bool utf8 = true;
  std::size_t start = 0;
  // Part 0 is the media type and later parts are parameters. With "application/json;
  // charset=utf-8" (31 characters) the first piece ends at 16 and the second at 31, then start
  // becomes 32 and the loop stops. An empty header still makes one pass and leaves json false.
  for (int part = 0; start <= type.size(); ++part) {
    auto end = std::min(type.find(';', start), type.size());
    auto piece = trim(type.substr(start, end - start));
    if (part == 0) {
      json = lower(piece) == "application/json";
    } else if (auto eq = piece.find('='); eq != std::string_view::npos &&
                                          lower(trim(piece.substr(0, eq))) == "charset") {
      auto value = trim(piece.substr(eq + 1));
      // A quoted value such as "utf-8" loses its quotes; the size test keeps a lone quote from
      // counting as both the opening and the closing one.
      if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
      utf8 = lower(value) == "utf-8" || lower(value) == "utf8";
    }
    start = end + 1;
  }
  if (!json)
    throw Refusal{415, "O corpo deve ser enviado como application/json"};
  if (!utf8)
    throw Refusal{415, "O corpo deve ser codificado em UTF-8"};
}

// Parses with a limit on nesting, so nothing that later walks the value (comparing,
// serialising) can run out of stack.
InJson parseObject(const std::string &body) {
  // The depth is the number of containers already open, 0 for the outermost object. With a limit
  // of 32, the 32nd level starts at depth 31 and passes, and the 33rd is refused while parsing is
  // still under way.
  InJson::parser_callback_t limitNesting = [](int depth, InJson::parse_event_t event,
                                              InJson &) {
    if ((event == InJson::parse_event_t::object_start ||
         event == InJson::parse_event_t::array_start) &&
        depth >= kMaxNesting)
      throw Refusal{400, "O corpo da requisição tem mais de " + std::to_string(kMaxNesting) +
                             " níveis de listas e objetos"};
    return true;
  };
  // With exceptions turned off, a syntax error comes back as a discarded value; the Refusal thrown
  // by the callback still passes through.
  InJson parsed = InJson::parse(body, limitNesting, false);
  if (parsed.is_discarded())
    throw Refusal{400, "O corpo da requisição não é um JSON válido"};
  if (!parsed.is_object())
    throw Refusal{400, "O corpo da requisição deve ser um objeto JSON"};
  return parsed;
}

// Looks a required member up and applies the caller's type test. A null member counts as present
// and so gets the type message, not the "required" one. The reference points into `object`, which
// must stay alive while it is used.
const InJson &member(const InJson &object, const char *name, bool ok(const InJson &),
                     const char *what) {
  auto it = object.find(name);
  if (it == object.end())
    throw Refusal{400, std::string("O campo \"") + name + "\" é obrigatório"};
  if (!ok(*it))
    throw Refusal{400, std::string("O campo \"") + name + "\" deve ser " + what};
  return *it;
}

std::string text(const InJson &object, const char *name) {
  return member(object, name, [](const InJson &v) { return v.is_string(); }, "um texto")
      .get<std::string>();
}

bool boolean(const InJson &object, const char *name) {
  return member(object, name, [](const InJson &v) { return v.is_boolean(); },
                "true ou false")
      .get<bool>();
}

std::int64_t integer(const InJson &object, const char *name) {
  const auto &value = member(
      object, name,
      [](const InJson &v) {
        // A number written as 5.0 is a float to the library and is refused. Values above the
        // signed 64-bit maximum are refused too, since the conversion below would change them.
        return v.is_number_integer() &&
               !(v.is_number_unsigned() &&
                 v.get<std::uint64_t>() >
                     static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()));
      },
      "um número inteiro");
  return value.get<std::int64_t>();
}

double number(const InJson &object, const char *name) {
  return member(object, name, [](const InJson &v) { return v.is_number(); }, "um número")
      .get<double>();
}

// Counts code points by skipping continuation bytes, those of the form 10xxxxxx: "é" is the bytes
// C3 A9 and counts as one.
std::size_t characters(std::string_view utf8) {
  return static_cast<std::size_t>(std::count_if(
      utf8.begin(), utf8.end(), [](unsigned char c) { return (c & 0xC0) != 0x80; }));
}

// The code points of valid UTF-8 (as the JSON parser leaves it).
template <class Visit> void forEachCodePoint(std::string_view utf8, Visit visit) {
  for (std::size_t i = 0; i < utf8.size();) {
    auto lead = static_cast<unsigned char>(utf8[i]);
    // The lead byte gives the sequence length, and the shifted mask keeps its payload bits. For
    // "é", C3 gives length 2 and payload 3; adding the low six bits of A9 (0x29) makes 0xE9.
    int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : lead & (0x7F >> length);
    // The second condition stops at the end of the text, so a sequence cut short is not read past
    // its last byte.
    for (int k = 1; k < length && i + static_cast<std::size_t>(k) < utf8.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
    visit(code);
    i += static_cast<std::size_t>(length);
  }
}

// White space (Unicode's White_Space), control characters and the invisible format
// characters that make a name look empty.
bool invisible(char32_t c) {
  // The test is for one code point. A name may contain such characters as long as label finds at
  // least one that is not among them.
  return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || c == 0xAD || c == 0x1680 || c == 0x180E ||
         (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) ||
         (c >= 0x205F && c <= 0x2064) || c == 0x3000 || c == 0xFEFF;
}

// Reads a name or address meant for people. The limit counts code points, not bytes, and the value
// is returned as sent, with any blanks around it.
std::string label(const InJson &object, const char *name, std::size_t maxCharacters) {
  std::string value = text(object, name);
  bool visible = false;
  bool nul = false;
  forEachCodePoint(value, [&](char32_t c) {
    visible = visible || !invisible(c);
    nul = nul || c == 0;
  });
  // JSON can carry a null character as an escape. It also counts as invisible, so testing it first
  // gives a text made only of nulls the more exact message.
  if (nul)
    throw Refusal{400, std::string("O campo \"") + name + "\" não pode conter o caractere nulo"};
  if (!visible)
    throw Refusal{400, std::string("O campo \"") + name + "\" não pode ficar vazio"};
  if (characters(value) > maxCharacters)
    throw Refusal{400, std::string("O campo \"") + name + "\" aceita no máximo " +
                           std::to_string(maxCharacters) + " caracteres"};
  return value;
}

double rate(const InJson &object, const char *name) {
  double value = number(object, name);
  if (!(value >= 0))
    throw Refusal{400, std::string("O campo \"") + name + "\" não pode ser negativo"};
  // Binary fractions are rarely exact, hence the tolerance: 0.29 * 100 comes out just under 29 and
  // passes, while 2.345 gives 234.5, half a unit from a whole number, and is refused.
  const double cents = value * 100;
  if (!(value <= kHighestRate) || std::fabs(cents - std::round(cents)) > 1e-6)
    throw Refusal{400, std::string("O campo \"") + name +
                           "\" deve ir de 0 a 10000, com no máximo duas casas decimais"};
  return value;
}

// Gives 0 to 15 for a hexadecimal digit of either case and -1 for anything else, which
// percentDecode takes as a failure.
int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// Undoes percent-encoding; a stray '%' makes the text invalid. '+' stays '+'.
std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    // Two characters must follow the '%'. In "a%41" the sign is at 1 and the size is 4, so 3 < 4
    // passes and the pair gives 4 * 16 + 1 = 65, "A"; "a%4" fails here.
    if (i + 2 >= text.size())
      return std::nullopt;
    int high = hexValue(text[i + 1]);
    int low = hexValue(text[i + 2]);
    if (high < 0 || low < 0)
      return std::nullopt;
    out += static_cast<char>(high * 16 + low);
    // Skips the two digits; the loop's own increment steps over the '%'.
    i += 2;
  }
  return out;
}

// The single "id" parameter of the request's query.
std::string queryId(const httplib::Request &req) {
  // One answer serves a target without a query, a query without an id, and an empty id.
  const Refusal missing{400, "Informe o id da vaga no endereço: /ParkingSpace?id=..."};
  // Works on the raw target so that splitting comes before decoding: an encoded "&" (%26) inside
  // the id stays part of the value.
  std::string_view target = req.target;
  auto question = target.find('?');
  if (question == std::string_view::npos)
    throw missing;
  std::string_view query = target.substr(question + 1);
  std::optional<std::string> id;
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view{} : query.substr(amp + 1);
    auto eq = pair.find('=');
    auto key = percentDecode(pair.substr(0, eq));
    // Other parameters are ignored, and so is one whose name can't be decoded.
    if (!key || *key != "id")
      continue;
    auto value = percentDecode(eq == std::string_view::npos ? std::string_view{}
                                                              : pair.substr(eq + 1));
    if (!value)
      throw Refusal{400, "O id da vaga tem uma codificação inválida"};
    // A second id is refused even when it equals the first, so no rule is needed for which of them
    // counts.
    if (id)
      throw Refusal{400, "Informe um único id de vaga"};
    id = std::move(*value);
  }
  if (!id || id->empty())
    throw missing;
  return *id;
}

// The request's Idempotency-Key: 1 to 255 visible ASCII characters.
std::string idempotencyKey(const httplib::Request &req) {
  // A missing header reads as an empty string and is refused like a blank one, so callers must
  // first decide whether a key was sent at all.
  std::string key = req.get_header_value("Idempotency-Key");
  if (key.empty() || key.size() > 255 ||
      !std::all_of(key.begin(), key.end(), [](unsigned char c) { return c > 0x20 && c < 0x7f; }))
    throw Refusal{400, "O cabeçalho Idempotency-Key deve ter de 1 a 255 caracteres visíveis"};
  return key;
}

// ---- Writing replies --------------------------------------------------------

// Whole rates are written as JSON integers (5), others as decimals (2.5).
OutJson rateJson(double value) {
  // Up to this size a double holds every whole number exactly and the cast to a 64-bit integer
  // can't overflow; larger values stay decimals.
  constexpr double kExact = 9007199254740992.0; // 2^53
  if (std::isfinite(value) && std::trunc(value) == value && std::fabs(value) <= kExact)
    return static_cast<std::int64_t>(value);
  return value;
}

// Serves both the spaces inside a location and the reply to a change, so a member altered here
// changes both.
OutJson spaceJson(const SpaceRecord &space) {
  return OutJson{{"id", space.id},
                 {"floor", space.floor},
                 {"name", space.name},
                 {"isOccupied", space.occupied},
                 {"type", space.type}};
}

OutJson locationJson(const LocationRecord &location, bool withSpaces) {
  OutJson out{{"id", location.id},
              {"name", location.name},
              {"address", location.address},
              {"reservationGraceInMinutes", location.graceMinutes},
              {"cancellationFeeRate", rateJson(location.cancellationFeeRate)},
              {"reservationFeeRate", rateJson(location.reservationFeeRate)},
              {"hourlyParkingRate", rateJson(location.hourlyParkingRate)}};
  // Without spaces the member is left out altogether; with them, a location that has none gets an
  // empty list.
  if (withSpaces) {
    OutJson spaces = OutJson::array();
    for (const auto &space : location.spaces)
      spaces.push_back(spaceJson(space));
    out["parkingSpaces"] = std::move(spaces);
  }
  return out;
}

// ---- Endpoints --------------------------------------------------------------

class Endpoints {
public:
  // Both references must outlive the object. For routes that need a token, authenticate has to run
  // first, because addLocation reads the token hash it leaves in token_.
  Endpoints(Database &db, SignInThrottle &throttle) : db_(db), throttle_(throttle) {}

  void login(const InJson &body, httplib::Response &res) {
    std::string email = text(body, "email");
    std::string password = text(body, "password");
    // The throttle is asked before the user lookup and the password check, so a held-back attempt
    // costs neither. The wait in seconds goes into both the header and the message.
    if (auto wait = throttle_.admit(email)) {
      res.set_header("Retry-After", std::to_string(*wait));
      throw Refusal{429, "Muitas tentativas de acesso com este e-mail; tente de novo em " +
                             std::to_string(*wait) + " s"};
    }
    // An unknown e-mail also goes through a verification call and ends in the same 401 and text as
    // a wrong password, so the reply doesn't tell which of the two it was.
    auto user = db_.findUser(email);
    bool accepted = false;
    if (user)
      accepted = verifyPassword(user->passwordHash, password);
    else
      verifyAgainstNothing(password);
    if (!accepted)
      throw Refusal{401, kBadCredentials};
    // Reached only after a correct password; a refused attempt leaves by the throw above and never
    // reports success to the throttle.
    throttle_.succeeded(email);

    // The plain token appears only in this reply; the database is given its hash. The same instant
    // serves to clear out expired tokens and to start the new one's lifetime.
    std::string token = newToken();
    std::int64_t issued = now();
    db_.removeExpiredTokens(issued);
    db_.addToken(hashToken(token), user->email, issued + kTokenLifetimeSeconds);
    sendJson(res, 200, OutJson{{"email", user->email}, {"token", token}});
  }

  void listLocations(const InJson &body, httplib::Response &res) {
    // The test covers each element, so the string conversions below can't meet another type. An
    // empty list passes it and goes to the database as it is.
    const auto &idsJson = member(
        body, "locationIds",
        [](const InJson &v) {
          return v.is_array() &&
                 std::all_of(v.begin(), v.end(), [](const InJson &e) { return e.is_string(); });
        },
        "uma lista de textos");
    bool withSpaces = boolean(body, "includeParkingSpaces");
    std::vector<std::string> ids;
    for (const auto &id : idsJson)
      ids.push_back(id.get<std::string>());

    OutJson out = OutJson::array();
    // The flag goes to both the query and the writer, so the member is written exactly when the
    // spaces were asked for.
    for (const auto &location : db_.locations(ids, withSpaces))
      out.push_back(locationJson(location, withSpaces));
    sendJson(res, 200, out);
  }

  void changeSpace(const httplib::Request &req, const InJson &body, httplib::Response &res) {
    // The id is read before the body members, so a bad address is reported ahead of a bad body.
    std::string id = queryId(req);
    static const char *const kKinds[] = {"Electric", "Combustion", "Pcd"};
    SpaceChange change;
    change.floor = integer(body, "floor");
    if (change.floor < kLowestFloor || change.floor > kHighestFloor)
      throw Refusal{400, "O campo \"floor\" deve ir de " + std::to_string(kLowestFloor) + " a " +
                             std::to_string(kHighestFloor)};
    change.name = label(body, "parkingSpaceName", 100);
    std::int64_t kind = integer(body, "parkingSpaceType");
    // This range check also guards the array: the code is used as the index into kKinds, so 0
    // gives "Electric" and 2 gives "Pcd". A new kind needs both changed.
    if (kind < 0 || kind > 2)
      throw Refusal{400, "O campo \"parkingSpaceType\" deve ser 0 (elétrica), 1 (combustão) "
                         "ou 2 (PCD)"};
    change.type = kKinds[kind];
    // Code 2 stands for every kind but the first two; a space of such a kind keeps it.
    change.keepKindOfGroup = kind == 2;
    change.occupied = boolean(body, "isOccupied");

    // The only database call here, made after all members have been checked; an empty result means
    // there is no such space and becomes the 404.
    auto space = db_.changeSpace(id, change);
    if (!space)
      throw Refusal{404, "Vaga não encontrada"};
    sendJson(res, 201, spaceJson(*space));
  }

  void addLocation(const httplib::Request &req, const InJson &body, httplib::Response &res) {
    LocationRecord location;
    location.name = label(body, "name", 120);
    location.address = label(body, "address", 300);
    location.graceMinutes = integer(body, "reservationGraceInMinutes");
    if (location.graceMinutes < 0)
      throw Refusal{400, "O campo \"reservationGraceInMinutes\" não pode ser negativo"};
    location.cancellationFeeRate = rate(body, "cancellationFeeRate");
    location.reservationFeeRate = rate(body, "reservationFeeRate");
    location.hourlyParkingRate = rate(body, "hourlyParkingRate");
    // The id must be set before the reply is built, since the reply carries it and the same text
    // is stored for repeats of a keyed request.
    location.id = newUuid();
    const OutJson reply = locationJson(location, true);
    // The second test catches a key header that was sent blank. Such a request goes on to
    // idempotencyKey and is refused, where otherwise it would be handled as one without a key.
    if (!req.has_header("Idempotency-Key") && !connection::blankIdempotencyKey()) {
      db_.addLocation(location);
      sendJson(res, 200, reply);
      return;
    }
    // A repeated key of the same token with the same body gets the first answer and adds
    // nothing; with another body it is refused.
    KeyedRequest keyed{token_, idempotencyKey(req), hashToken(body.dump())};
    // An empty result means the location was added now. Otherwise the record built above, with its
    // new id, is dropped and the client sees the id from the first reply.
    auto earlier = db_.addLocationOnce(keyed, location, 200, reply.dump(), now());
    if (!earlier) {
      sendJson(res, 200, reply);
    } else if (!earlier->sameBody) {
      throw Refusal{422, "Esta Idempotency-Key já foi usada com outro corpo"};
    } else {
      res.status = earlier->status;
      // The stored text is sent without being parsed again, so a repeat gets the same bytes.
      res.set_content(earlier->reply, kJsonType);
    }
  }

  // The owner of the request's bearer token; refuses the request otherwise.
  std::string authenticate(const httplib::Request &req) {
    // Held in a local variable for as long as the views of the scheme and token below are in use.
    const std::string headerValue = req.get_header_value("Authorization");
    std::string_view header = headerValue;
    if (header.empty())
      throw Refusal{401, "Token de acesso ausente"};
    constexpr std::string_view scheme = "bearer ";
    // The size test refuses a header with nothing after the scheme. The scheme is compared in
    // lower case, so "Bearer" and "BEARER" both match.
    if (header.size() <= scheme.size() || lower(header.substr(0, scheme.size())) != scheme)
      throw Refusal{401, kBadToken};
    auto token = trim(header.substr(scheme.size()));
    if (!looksLikeToken(token))
      throw Refusal{401, kBadToken};
    // Kept for the rest of the request: addLocation ties an idempotency key to this hash, so equal
    // keys under two tokens don't meet.
    token_ = hashToken(token);
    auto owner = db_.tokenOwner(token_, now());
    if (!owner)
      throw Refusal{401, kBadToken};
    return *owner;
  }

private:
  Database &db_;
  SignInThrottle &throttle_;
  TokenHash token_{}; // of the authenticated request
};

// Rethrows the failure to sort it by type, so the pointer must not be null. A Refusal is reported
// as it stands; the text of any other exception goes only to standard error and the client gets
// the general 500 message.
void answerFailure(httplib::Response &res, std::exception_ptr failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const Refusal &refusal) {
    sendError(res, refusal.status, refusal.message);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "tuvira-api: request failed: %s\n", e.what());
    sendError(res, 500, standardMessage(500));
  } catch (...) {
    std::fprintf(stderr, "tuvira-api: request failed\n");
    sendError(res, 500, standardMessage(500));
  }
}

using JsonHandler = std::function<void(Endpoints &, const httplib::Request &, const InJson &,
                                       httplib::Response &)>;

// Reads the whole body (its size was checked against Content-Length before; a chunked body
// is read only up to kMaxBodyBytes and then the connection ends after the reply), then
// checks, in order: size, token when `needsToken`, content type, JSON object; only then runs
// `handle`.
httplib::Server::HandlerWithContentReader jsonEndpoint(Database &db, SignInThrottle &throttle,
                                                       bool needsToken, JsonHandler handle) {
  // The database and throttle are captured by reference and must live as long as the server may
  // call this handler; `handle` is moved in and owned by it.
  return [&db, &throttle, needsToken, handle = std::move(handle)](
             const httplib::Request &req, httplib::Response &res,
             const httplib::ContentReader &read) {
    try {
      Endpoints endpoints(db, throttle);
      std::string body;
      bool tooLarge = false;
      httplib::ContentReceiver keep = [&](const char *data, std::size_t size) {
        // Tested before appending, so the buffer never grows past the limit; a body of exactly
        // kMaxBodyBytes is accepted. Returning false stops the read.
        if (body.size() + size > kMaxBodyBytes) {
          tooLarge = true;
          return false;
        }
        body.append(data, size);
        return true;
      };
      // The library reads multipart bodies through a different overload. The part headers are
      // accepted and ignored here, since requireJsonContent refuses that content type afterwards.
      bool complete = req.is_multipart_form_data()
                          ? read([](const httplib::MultipartFormData &) { return true; }, keep)
                          : read(keep);
      // Bytes of a body that wasn't fully read may still be on the connection, where they would be
      // taken for the start of the next request.
      if (!complete)
        connection::closeAfterReply();
      // The limit can be hit in three places: the receiver above, the library, or the connection
      // layer. All three give the same reply.
      if (tooLarge || res.status == 413 || connection::cutOffStatus() == 413)
        throw Refusal{413, standardMessage(413)};
      if (connection::cutOffStatus() == 408)
        throw Refusal{408, standardMessage(408)};
      if (needsToken)
        endpoints.authenticate(req);
      requireJsonContent(req);
      // Checked after the token and content type, so their errors win, but before parsing, so a
      // truncated body isn't reported as invalid JSON.
      if (!complete)
        throw Refusal{400, "O corpo da requisição chegou incompleto"};
      // The parsed object is a temporary that lives until `handle` returns, so an endpoint may
      // hold references into it during the call but not beyond.
      handle(endpoints, req, parseObject(body), res);
    } catch (...) {
      answerFailure(res, std::current_exception());
    }
  };
}

// The host part of a Host header: "[::1]:8080" gives "::1", "Example:80" gives "example".
std::string hostName(std::string_view header) {
  header = trim(header);
  if (header.starts_with('[')) {
    auto close = header.find(']');
    // Takes what lies between the brackets; without a closing one the name is empty.
    return close == std::string_view::npos ? std::string() : lower(header.substr(1, close - 1));
  }
  // Cuts a port only when there is at most one colon, so a bare "::1" stays whole. With no colon
  // both searches give npos and the full text is kept.
  if (header.find(':') == header.rfind(':'))
    header = header.substr(0, header.find(':'));
  return lower(header);
}

bool isLoopback(const std::string &host) {
  if (host == "localhost" || host == "localhost.")
    return true;
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1)
    return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  // For IPv6 only ::1 matches; an IPv4 loopback address mapped into IPv6 does not.
  return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

// What every request must pass before its body is read: a Host naming this machine (or the
// address the server listens on), an uncompressed body, and a Content-Length within the
// limit. A refused request ends its connection after the reply, its body unread.
class Gate {
public:
  // The listening address goes through the same function as the Host header, so case, brackets and
  // a port can't make the two differ.
  explicit Gate(const std::string &listenHost) : listenHost_(hostName(listenHost)) {}

  std::optional<Refusal> check(const httplib::Request &req) const {
    if (!req.has_header("Host")) {
      // HTTP/1.0 clients may leave Host out; later versions must send it.
      if (req.version != "HTTP/1.0")
        return Refusal{400, "Falta o cabeçalho Host"};
    } else if (auto host = hostName(req.get_header_value("Host"));
               !isLoopback(host) && host != listenHost_) {
      return Refusal{421, standardMessage(421)};
    }
    if (auto coding = lower(trim(req.get_header_value("Content-Encoding")));
        !coding.empty() && coding != "identity")
      return Refusal{415, "O corpo não pode vir comprimido (Content-Encoding)"};
    if (req.has_header("Content-Length")) {
      const std::string header = req.get_header_value("Content-Length");
      std::string_view length = trim(header);
      // Only digits pass, so signs never reach std::stoull, which would accept them, nor letters,
      // on which it could throw.
      if (length.empty() || length.find_first_not_of("0123456789") != std::string_view::npos)
        return Refusal{400, "Content-Length inválido"};
      // Leading zeros go first so that the digit count reflects the value: "0012" becomes "12".
      // For "000" the search gives npos, the minimum is 3, and the empty rest is read as "0"
      // below.
      length.remove_prefix(std::min(length.find_first_not_of('0'), length.size()));
      // More than 18 digits is over the limit without converting; up to 18 always fit in 64 bits,
      // so std::stoull can't overflow.
      if (length.size() > 18 || std::stoull(std::string(length.empty() ? "0" : length)) > kMaxBodyBytes)
        return Refusal{413, standardMessage(413)};
    }
    return std::nullopt;
  }

  // Answers the refusal, if any; true when the request was refused.
  bool refuse(const httplib::Request &req, httplib::Response &res) const {
    auto refusal = check(req);
    if (!refusal)
      return false;
    // The body is still unread, so the connection can't be used for another request; the header
    // below tells the client the same.
    connection::closeAfterReply();
    res.set_header("Connection", "close");
    sendError(res, refusal->status, refusal->message);
    return true;
  }

private:
  std::string listenHost_;
};

} // namespace

// Registers all handlers and should run before the server starts to listen. The handlers keep a
// reference to `database`, which must outlive them, while the listening address is copied into the
// Gate.
void installRoutes(httplib::Server &server, Database &database, const std::string &listenHost) {
  // Static, so the references held by the handlers stay valid after this function returns; every
  // server set up in this process shares the same counts.
  static SignInThrottle throttle;
  // Sign-in is the one route that asks for no token, since it is where a client gets one.
  server.Put("/Login", jsonEndpoint(database, throttle, false,
                                    [](Endpoints &api, const httplib::Request &,
                                       const InJson &body, httplib::Response &res) {
                                      api.login(body, res);
                                    }));
  server.Post("/Location/list", jsonEndpoint(database, throttle, true,
                                             [](Endpoints &api, const httplib::Request &,
                                                const InJson &body, httplib::Response &res) {
                                               api.listLocations(body, res);
                                             }));
  server.Patch("/ParkingSpace", jsonEndpoint(database, throttle, true,
                                             [](Endpoints &api, const httplib::Request &req,
                                                const InJson &body, httplib::Response &res) {
                                               api.changeSpace(req, body, res);
                                             }));
  server.Post("/Location", jsonEndpoint(database, throttle, true,
                                        [](Endpoints &api, const httplib::Request &req,
                                           const InJson &body, httplib::Response &res) {
                                          api.addLocation(req, body, res);
                                        }));

  // Any other method on these paths: 405, naming the one that is allowed.
  struct Route {
    const char *path;
    const char *allowed;
  };
  for (const Route route : {Route{"/Login", "PUT"}, Route{"/Location/list", "POST"},
                            Route{"/ParkingSpace", "PATCH"}, Route{"/Location", "POST"}}) {
    // Copied into the handler, which lives on after this loop.
    std::string allowed = route.allowed;
    httplib::Server::Handler wrongMethod = [allowed](const httplib::Request &,
                                                     httplib::Response &res) {
      res.set_header("Allow", allowed);
      sendError(res, 405, standardMessage(405));
    };
    std::string_view a = allowed;
    // The allowed method is skipped so that the endpoint registered above stays its only handler.
    // The library also sends HEAD requests through the GET handlers, so they are answered with 405
    // too.
    if (a != "GET")
      server.Get(route.path, wrongMethod);
    if (a != "POST")
      server.Post(route.path, wrongMethod);
    if (a != "PUT")
      server.Put(route.path, wrongMethod);
    if (a != "PATCH")
      server.Patch(route.path, wrongMethod);
    server.Delete(route.path, wrongMethod);
    server.Options(route.path, wrongMethod);
  }

  // Whatever the library refuses by itself (unknown path, malformed request,
  // body too large) still gets the JSON error body.
  server.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request &, httplib::Response &res) {
        // The library calls this for any error status, including those set by sendError. A body
        // already there holds a more exact message and must not be overwritten.
        if (!res.body.empty())
          return httplib::Server::HandlerResponse::Unhandled;
        // A head cut off for its size or its slowness reaches the library as a malformed one.
        if (int cutOff = connection::cutOffStatus(); cutOff != 0) {
          // Only the library's general 400 is replaced; another status it has chosen stays.
          if (res.status == 400)
            res.status = cutOff;
          res.set_header("Connection", "close");
        }
        sendError(res, res.status, standardMessage(res.status));
        return httplib::Server::HandlerResponse::Handled;
      }));
  // Shared because two handlers use the same Gate and must keep it alive after this function
  // returns.
  auto gate = std::make_shared<Gate>(listenHost);
  server.set_pre_routing_handler([gate](const httplib::Request &req, httplib::Response &res) {
    // Handled ends the request here, before its body is read; Unhandled lets routing go on.
    return gate->refuse(req, res) ? httplib::Server::HandlerResponse::Handled
                                  : httplib::Server::HandlerResponse::Unhandled;
  });
  // A client that waits for "100 Continue" gets the refusal instead, before it sends the body.
  server.set_expect_100_continue_handler(
      [gate](const httplib::Request &req, httplib::Response &res) {
        // Returning 100 lets the client send its body; any other status goes out as the final
        // answer, with the error body that refuse has already set.
        return gate->refuse(req, res) ? res.status : 100;
      });
  // Endpoint failures are caught inside jsonEndpoint; this covers exceptions thrown elsewhere in
  // the library's handling, so they get the same JSON error form.
  server.set_exception_handler(
      [](const httplib::Request &, httplib::Response &res, std::exception_ptr failure) {
        answerFailure(res, failure);
      });
}

} // namespace tuvira
