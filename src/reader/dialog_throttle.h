// Which of a page's script dialogs (alert, confirm, prompt, the question before leaving
// a page, a print dialog) the person sees. A page that opens them in a loop would
// otherwise hold the person: each box blocks the window until it is answered, and the
// next one follows at once. So after kMaxShown of them within kWindowMs the rest are
// dropped, and dropping goes on for as long as the page keeps asking: only after a
// quiet kWindowMs does the page get its next box. A page that asks now and then is
// never affected.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

namespace tavrin {

class DialogThrottle {
 public:
  static constexpr size_t kMaxShown = 3;
  static constexpr int64_t kWindowMs = 10000;

  // A dialog asked for at `now_ms` (a steady clock in milliseconds, never going back):
  // true when it may be shown, false when it is dropped.
  bool Allow(int64_t now_ms);

 private:
  std::deque<int64_t> shown_;  // when the dialogs shown within the window were asked for
  bool dropping_ = false;
  int64_t last_asked_ms_ = 0;
};

}  // namespace tavrin
