// What a request's Range header asks of a representation of a known size, read as
// HTTP's range requests are meant to be read: one range of bytes, or the whole. A
// header that is malformed, names another unit or asks for several ranges is ignored
// (the whole is sent), which every client must accept; a single range that starts
// past the end cannot be satisfied.
#pragma once

#include <cstdint>
#include <string_view>

namespace tavrin {

struct ByteRange {
  enum class Kind { kWhole, kPart, kUnsatisfiable };
  Kind kind = Kind::kWhole;
  uint64_t first = 0;   // kPart: the first byte sent
  uint64_t length = 0;  // kPart: how many bytes, at least one, all below the size
};

// The part of a representation of `size` bytes that `header` (a Range header's value)
// selects: "bytes=FIRST-LAST" (LAST past the end means the end), "bytes=FIRST-" (from
// FIRST on) or "bytes=-N" (the last N bytes, or all of them when there are fewer).
ByteRange RangeOf(std::string_view header, uint64_t size);

}  // namespace tavrin
