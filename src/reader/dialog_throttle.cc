/*
 * Keeps the request times of shown dialogs in a queue. Every request, even a dropped one, moves
 * last_asked_ms_, so only a quiet window ends dropping.
 */
#include "reader/dialog_throttle.h"

namespace tavrin {

bool DialogThrottle::Allow(int64_t now_ms) {
  const bool quiet_since = now_ms - last_asked_ms_ >= kWindowMs;
  last_asked_ms_ = now_ms;
  if (dropping_ && !quiet_since) return false;
  dropping_ = false;
  while (!shown_.empty() && now_ms - shown_.front() >= kWindowMs) shown_.pop_front();
  if (shown_.size() >= kMaxShown) {
    dropping_ = true;
    return false;
  }
  shown_.push_back(now_ms);
  return true;
}

}  // namespace tavrin
