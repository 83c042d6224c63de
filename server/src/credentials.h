// Passwords, session tokens and identifiers, all built on libsodium.
#pragma once

#include "database.h"

#include <string>
#include <string_view>

namespace tuvira {

// Call once before anything below; false when libsodium cannot start.
bool initCredentials();

// An argon2id hash in the crypto_pwhash_str format. Hashing is memory-hard,
// so only one runs at a time.
std::string hashPassword(std::string_view password);
bool verifyPassword(const std::string &hash, std::string_view password);
// Spends the same work as a verification against a real hash, so a sign-in
// with an unknown e-mail takes as long as one with a wrong password.
void verifyAgainstNothing(std::string_view password);

// A new session token: 32 random bytes written as 64 lowercase hex digits.
std::string newToken();
// True when the text has the form of a token from newToken().
bool looksLikeToken(std::string_view text);
// What the database keeps of a token: its BLAKE2b-256 hash.
TokenHash hashToken(std::string_view token);

// A random (version 4) UUID in its usual text form.
std::string newUuid();

} // namespace tuvira
