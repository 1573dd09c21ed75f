#include "serve/byte_range.h"

#include <algorithm>
#include <limits>
#include <optional>

#include "platform/text.h"

namespace tavrin {

namespace {

constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max();

// The decimal number `digits` (at least one digit, nothing else), saturated at kHuge:
// a position too large to write down still lies past every end.
std::optional<uint64_t> Position(std::string_view digits) {
  if (!IsDecimalDigits(digits)) return std::nullopt;
  uint64_t value = 0;
  for (char digit : digits) {
    const uint64_t next = static_cast<uint64_t>(digit - '0');
    if (value > (kHuge - next) / 10) return kHuge;
    value = value * 10 + next;
  }
  return value;
}

}  // namespace

ByteRange RangeOf(std::string_view header, uint64_t size) {
  ByteRange whole;
  constexpr std::string_view kUnit = "bytes=";
  if (header.size() < kUnit.size() || !EqualsIgnoringCase(header.substr(0, kUnit.size()), kUnit)) return whole;
  const std::string_view ranges = header.substr(kUnit.size());
  // A list of ranges (anything with a comma) is answered whole rather than as a
  // multipart answer; so is anything but one range written as the grammar has it.
  const size_t dash = ranges.find('-');
  if (dash == std::string_view::npos || ranges.find(',') != std::string_view::npos) return whole;
  const std::string_view before = ranges.substr(0, dash), after = ranges.substr(dash + 1);

  ByteRange range;
  if (before.empty()) {
    const std::optional<uint64_t> suffix = Position(after);
    if (!suffix) return whole;
    if (*suffix == 0) return {ByteRange::Kind::kUnsatisfiable};
    // The last bytes of nothing are nothing: the whole (empty) content answers them.
    if (size == 0) return whole;
    range.length = std::min(*suffix, size);
    range.first = size - range.length;
  } else {
    const std::optional<uint64_t> first = Position(before);
    const std::optional<uint64_t> last = after.empty() ? std::optional<uint64_t>(kHuge) : Position(after);
    if (!first || !last || *last < *first) return whole;
    if (*first >= size) return {ByteRange::Kind::kUnsatisfiable};
    range.first = *first;
    range.length = std::min(*last, size - 1) - *first + 1;
  }
  range.kind = ByteRange::Kind::kPart;
  return range;
}

}  // namespace tavrin
