// Packs one entry's bytes into a complete ZIP archive with the single member
// "...hs4tda.", deflated at level 6, built in memory by libzip. While it compresses
// it reports progress, and it stops early when told to.
#pragma once

#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

inline constexpr char kEntryMemberName[] = "...hs4tda.";

// Raised when a compression stopped because `should_stop` said so.
class PackCancelled : public std::runtime_error {
 public:
  PackCancelled() : std::runtime_error("Packing was cancelled") {}
};

struct PackControl {
  std::function<void()> on_progress;  // called now and then while compressing
  std::function<bool()> should_stop;  // true stops the compression (PackCancelled)
};

// The archive of `content`; the member carries `mtime` as its time stamp.
std::string PackBytes(std::string_view content, std::time_t mtime, const PackControl& control);

// The archive of the file open as `fd` (read from its start; the descriptor stays
// the caller's). A read failure raises FileError (kStream) naming `path`.
std::string PackFileDescriptor(int fd, const std::string& path, std::time_t mtime, const PackControl& control);

}  // namespace tavrin
