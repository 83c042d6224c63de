// Slows down password guessing: after a few failed sign-ins for one e-mail, further attempts
// for it are refused for a while, longer after each new failure.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace tuvira {

class SignInThrottle {
public:
  using Clock = std::chrono::steady_clock;

  // Failures allowed before the first pause, the first pause (doubled by each further
  // failure, up to the longest), and how long after its last attempt an e-mail is forgotten.
  static constexpr int kFreeFailures = 5;
  static constexpr std::chrono::seconds kFirstPause{60};
  static constexpr std::chrono::seconds kLongestPause{15 * 60};
  static constexpr std::chrono::seconds kMemory{30 * 60};
  // E-mails followed at once; the least recently tried is forgotten first.
  static constexpr std::size_t kMaxTracked = 10000;

  // Called before a password is checked. Counts the attempt as a failure until succeeded()
  // says otherwise, so attempts at the same time cannot slip past the count. Returns the
  // seconds to wait when the e-mail is paused (the attempt is then not made).
  std::optional<std::int64_t> admit(std::string_view email, Clock::time_point now = Clock::now());
  // The password was right: the e-mail starts afresh.
  void succeeded(std::string_view email);

private:
  struct Entry {
    int failures = 0;
    Clock::time_point pausedUntil{};
    Clock::time_point lastAttempt{};
  };
  void makeRoom(Clock::time_point now);

  std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
};

} // namespace tuvira
