/*
 * Counts failed sign-ins per e-mail and refuses attempts during a pause. The caller asks admit()
 * before checking a password and reports a right one with succeeded(), which erases the entry.
 * Both hold mutex_ throughout; makeRoom() relies on admit() holding it already.
 */
#include "sign_in_throttle.h"

#include <algorithm>
#include <cctype>

namespace tuvira {
namespace {

// E-mails are compared without regard to letter case, as the users table does.
std::string key(std::string_view email) {
  std::string out(email);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

} // namespace

std::optional<std::int64_t> SignInThrottle::admit(std::string_view email, Clock::time_point now) {
  std::lock_guard lock(mutex_);
  std::string k = key(email);
  auto it = entries_.find(k);
  if (it != entries_.end() && now - it->second.lastAttempt > kMemory)
    it->second = Entry{};
  if (it == entries_.end()) {
    makeRoom(now);
    it = entries_.emplace(std::move(k), Entry{}).first;
  }
  Entry &entry = it->second;
  // A refused attempt changes neither the count nor lastAttempt, so it does not lengthen the
  // pause.
  if (now < entry.pausedUntil)
    return std::chrono::ceil<std::chrono::seconds>(entry.pausedUntil - now).count();
  entry.lastAttempt = now;
  if (++entry.failures >= kFreeFailures) {
    // The attempt that reaches the count is still made; the pause starts with it.
    const int doublings = std::min(entry.failures - kFreeFailures, 10);
    // The fifth failure pauses for 60 s, the sixth for 120 s; the ninth would give 960 s and is
    // cut to 900. Limiting the doublings keeps the shift in range as failures grow.
    auto pause = std::min<Clock::duration>(kFirstPause * (1 << doublings), kLongestPause);
    entry.pausedUntil = now + pause;
  }
  return std::nullopt;
}

void SignInThrottle::succeeded(std::string_view email) {
  std::lock_guard lock(mutex_);
  entries_.erase(key(email));
}

void SignInThrottle::makeRoom(Clock::time_point now) {
  if (entries_.size() < kMaxTracked)
    return;
  std::erase_if(entries_, [now](const auto &item) {
    return now - item.second.lastAttempt > kMemory && now >= item.second.pausedUntil;
  });
  if (entries_.size() < kMaxTracked)
    return;
  auto oldest = std::min_element(entries_.begin(), entries_.end(), [](const auto &a, const auto &b) {
    return a.second.lastAttempt < b.second.lastAttempt;
  });
  entries_.erase(oldest);
}

} // namespace tuvira
