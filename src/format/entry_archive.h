// The byte layout of one entry: a complete ZIP archive holding the single member
// "...hs4tda.", deflated at level 6 (raw deflate, no data descriptor, no extra fields).
// A content of up to kLargestWholePack bytes held in memory is compressed in one call
// (libdeflate); anything else is written as it is compressed (zlib's streaming deflate),
// so a file of any size needs only fixed buffers, and its local header is patched with
// the sizes and CRC at the end. The same content and time stamp always give the same
// bytes, wherever they are written: which compressor packs a content depends on its
// size and on whether it comes whole (PackBytes) or in pieces (WriteEntryArchive).
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "format/output_layout.h"

namespace tavrin {

inline constexpr size_t kEntryHeaderSize = 30 + sizeof(kEntryMemberName) - 1;

// The largest content that PackBytes compresses in one call. A larger one is packed in
// pieces, so that a stop is seen while it is packed.
inline constexpr size_t kLargestWholePack = 4 << 20;

// Raised when packing stopped because it was told to.
class PackCancelled : public std::runtime_error {
 public:
  PackCancelled() : std::runtime_error("Packing was cancelled") {}
};

// Where an archive goes: appended in pieces, its header overwritten at the end.
class ArchiveSink {
 public:
  virtual ~ArchiveSink() = default;
  virtual void Append(std::string_view bytes) = 0;
  // Overwrites the first kEntryHeaderSize bytes of the archive.
  virtual void PatchHeader(std::string_view header) = 0;
};

// An archive kept in memory.
class MemoryArchiveSink : public ArchiveSink {
 public:
  void Append(std::string_view bytes) override { archive.append(bytes); }
  void PatchHeader(std::string_view header) override { archive.replace(0, header.size(), header); }
  std::string archive;
};

// Gives the next piece of the content into `buffer`; 0 at its end.
using ContentReader = std::function<size_t(char* buffer, size_t size)>;

// Gives the next piece of the content as a view that stays valid until the next call;
// an empty view at its end.
using PieceSource = std::function<std::string_view()>;

struct ArchiveInfo {
  uint64_t size = 0;   // bytes of the whole archive
  uint32_t adler = 1;  // Adler-32 of the whole archive as finally written
};

// Compresses the content, piece by piece, into a one-member archive with the streaming
// compressor. `should_stop` is asked between pieces; true raises PackCancelled. A
// content beyond the 32-bit sizes of the format raises FileError.
ArchiveInfo WriteEntryArchive(const ContentReader& read, ArchiveSink& sink, std::time_t mtime,
                              const std::function<bool()>& should_stop = {});
ArchiveInfo WriteEntryArchive(const PieceSource& next_piece, ArchiveSink& sink, std::time_t mtime,
                              const std::function<bool()>& should_stop = {});

// The archive of `content`, built in memory: in one call up to kLargestWholePack bytes,
// else as WriteEntryArchive packs it. `should_stop` as there (asked at least once).
std::string PackBytes(std::string_view content, std::time_t mtime, const std::function<bool()>& should_stop = {});

}  // namespace tavrin
