// Which of a page's script dialogs the person sees: a page that keeps opening them loses
// them after the third within the window, for as long as it keeps asking; a page that
// asks now and then never does.
#include "reader/dialog_throttle.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tavrin {
namespace {

// The answers for dialogs asked at these times (milliseconds), as "+" shown, "-" dropped.
std::string Answers(const std::vector<int64_t>& times) {
  DialogThrottle throttle;
  std::string answers;
  for (int64_t at : times) answers += throttle.Allow(at) ? '+' : '-';
  return answers;
}

TEST(DialogThrottleTest, DropsTheRestOfARunAndLetsAQuietPageSpeakAgain) {
  const struct {
    const char* what;
    std::vector<int64_t> times;
    const char* answers;
  } cases[] = {
      {"a loop whose boxes the person answers at once", {0, 5, 10, 15, 20, 25}, "+++---"},
      {"a loop goes on being dropped long after the window", {0, 1, 2, 3, 9000, 18000, 27000, 36000}, "+++-----"},
      {"after a quiet window a page gets its next box", {0, 1, 2, 3, 10003, 10004, 10005, 10006}, "+++-+++-"},
      {"answered slowly, three fit in the window", {0, 4000, 8000, 9999}, "+++-"},
      {"now and then is never dropped", {0, 4000, 8000, 12000, 16000, 20000, 24000}, "+++++++"},
      {"one every three seconds is a run", {0, 3000, 6000, 9000, 12000}, "+++--"},
      {"three within the window", {0, 9000, 9500, 9999}, "+++-"},
      {"the window slides", {0, 9000, 9500, 10001}, "++++"},
      {"a clock that starts late", {1000000, 1000001, 1000002, 1000003}, "+++-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Answers(c.times), c.answers) << c.what;
}

}  // namespace
}  // namespace tavrin
