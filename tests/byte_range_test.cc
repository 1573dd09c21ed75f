// The Range header read against contents of the sizes that the server's own tests do
// not reach: empty, and as large as can be counted.
#include "serve/byte_range.h"

#include <gtest/gtest.h>

#include <limits>

namespace tavrin {
namespace {

// Runs each row through RangeOf and checks the kind it returns, and, only for a part, the first
// byte and length.
TEST(ByteRangeTest, EdgesOfTheSize) {
  // The largest count a uint64_t holds. Rows with this size check that offsets near it neither
  // wrap nor overflow: "bytes=18446744073709551614-" must give first kLargest - 1 and length 1.
  constexpr uint64_t kLargest = std::numeric_limits<uint64_t>::max();
  using Kind = ByteRange::Kind;
  struct Case {
    const char* header;
    uint64_t size;
    Kind kind;
    uint64_t first;
    uint64_t length;
  };
  // first and length are compared only in kPart rows, so the zeros in the other rows are never
  // read.
  const Case cases[] = {
      {"bytes=0-", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-0", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-1", 0, Kind::kWhole, 0, 0},
      {"bytes=-0", 0, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-", 1, Kind::kPart, 0, 1},
      {"bytes=-1", 1, Kind::kPart, 0, 1},
      {"bytes=1-", 1, Kind::kUnsatisfiable, 0, 0},
      {"bytes=0-", kLargest, Kind::kPart, 0, kLargest},
      {"bytes=18446744073709551614-", kLargest, Kind::kPart, kLargest - 1, 1},
      {"bytes=18446744073709551615-", kLargest, Kind::kUnsatisfiable, 0, 0},
      {"bytes=99999999999999999999999-", kLargest, Kind::kUnsatisfiable, 0, 0},
      {"bytes=-99999999999999999999999", kLargest, Kind::kPart, 0, kLargest},
      {"bytes=5-99999999999999999999999", 10, Kind::kPart, 5, 5},
      {"bytes=", 10, Kind::kWhole, 0, 0},
      {"bytes=-", 10, Kind::kWhole, 0, 0},
      {"bytes=1-2,", 10, Kind::kWhole, 0, 0},
  };
  for (const Case& c : cases) {
    // All rows share one test, so each failure names its header and size.
    SCOPED_TRACE(std::string(c.header) + " of " + std::to_string(c.size));
    const ByteRange range = RangeOf(c.header, c.size);
    EXPECT_EQ(range.kind, c.kind);
    if (c.kind == Kind::kPart) {
      EXPECT_EQ(range.first, c.first);
      EXPECT_EQ(range.length, c.length);
    }
  }
}

}  // namespace
}  // namespace tavrin
