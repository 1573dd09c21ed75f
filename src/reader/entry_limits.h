// How much of an entry the reader takes in whole. Pictures, sounds and other files are
// streamed to the view whatever their size; a page is parsed whole, by the view and by
// the full-text search, so a page above kMaxPageSize is refused instead (an output of
// one megabyte can hold a page that inflates to gigabytes).
#pragma once

#include <cstdint>

namespace tavrin {

// The largest page (HTML entry) the reader shows or indexes, inflated.
inline constexpr uint64_t kMaxPageSize = uint64_t{64} * 1024 * 1024;

// The largest brand mark (entry 1, a picture meant to be 40 x 25 pixels) the reader
// shows in its navigation bar.
inline constexpr uint64_t kMaxBrandMarkSize = uint64_t{1024} * 1024;

}  // namespace tavrin
