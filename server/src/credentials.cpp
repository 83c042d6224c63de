/*
 * Produces and checks the secrets a session rests on, with libsodium supplying the random bytes,
 * the password hashing and the token digest. hashPassword and verifyPassword share one
 * process-wide mutex, and verifyAgainstNothing reaches it through them. The token and UUID
 * functions share no state and take no lock.
 */
#include "credentials.h"

#include <sodium.h>

#include <mutex>
#include <new>
#include <stdexcept>

namespace tuvira {
namespace {

constexpr std::size_t kTokenBytes = 32;

std::mutex &hashingMutex() {
  static std::mutex mutex;
  return mutex;
}

// The caller must hold hashingMutex. Failure here usually means the memory for the hash could not
// be had, hence bad_alloc.
std::string hashLocked(std::string_view password) {
  char out[crypto_pwhash_STRBYTES];
  if (crypto_pwhash_str(out, password.data(), password.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                        crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
    throw std::bad_alloc();
  return std::string(out);
}

} // namespace

bool initCredentials() { return sodium_init() >= 0; }

std::string hashPassword(std::string_view password) {
  std::lock_guard lock(hashingMutex());
  return hashLocked(password);
}

bool verifyPassword(const std::string &hash, std::string_view password) {
  std::lock_guard lock(hashingMutex());
  return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

void verifyAgainstNothing(std::string_view password) {
  static std::once_flag once;
  static std::string decoy;
  // The decoy is hashed on the first call. hashPassword has released hashingMutex by the time
  // verifyPassword locks it; std::mutex is not recursive.
  std::call_once(once, [] {
    unsigned char secret[32];
    randombytes_buf(secret, sizeof secret);
    decoy = hashPassword(std::string_view(reinterpret_cast<const char *>(secret), sizeof secret));
    sodium_memzero(secret, sizeof secret);
  });
  verifyPassword(decoy, password);
}

std::string newToken() {
  unsigned char bytes[kTokenBytes];
  randombytes_buf(bytes, sizeof bytes);
  char hex[kTokenBytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  sodium_memzero(bytes, sizeof bytes);
  std::string token(hex, kTokenBytes * 2);
  sodium_memzero(hex, sizeof hex);
  return token;
}

// Upper-case hex is refused, because sodium_bin2hex writes lower case.
bool looksLikeToken(std::string_view text) {
  if (text.size() != kTokenBytes * 2)
    return false;
  for (char c : text)
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  return true;
}

TokenHash hashToken(std::string_view token) {
  TokenHash hash{};
  crypto_generichash(hash.data(), hash.size(), reinterpret_cast<const unsigned char *>(token.data()),
                     token.size(), nullptr, 0);
  return hash;
}

std::string newUuid() {
  unsigned char b[16];
  randombytes_buf(b, sizeof b);
  // Version 4 fixes the high four bits of byte 6 to 4 and the top two bits of byte 8 to binary 10:
  // 0xab becomes 0x4b, and 0xff becomes 0xbf.
  b[6] = static_cast<unsigned char>((b[6] & 0x0f) | 0x40);
  b[8] = static_cast<unsigned char>((b[8] & 0x3f) | 0x80);
  char hex[33];
  sodium_bin2hex(hex, sizeof hex, b, sizeof b);
  std::string h(hex, 32);
  return h.substr(0, 8) + "-" + h.substr(8, 4) + "-" + h.substr(12, 4) + "-" + h.substr(16, 4) +
         "-" + h.substr(20);
}

} // namespace tuvira
