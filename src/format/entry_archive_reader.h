// Reading the archive of one output entry. Every entry of an output is a complete
// ZIP archive holding exactly one member, named "...hs4tda.", stored or deflated and
// not encrypted; the member's content is the entry's content. The archive is read in
// place, piece by piece, from the byte range of the output that holds it: nothing
// outside that range is ever read, and no offset inside the archive is trusted
// before it has been checked against the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "format/entry_archive.h"
#include "platform/random_access_file.h"

namespace tavrin {

// The member's name, kEntryMemberName, is in output_layout.h.

// The fixed parts of the three records every entry archive holds.
inline constexpr size_t kLocalHeaderSize = 30;
inline constexpr size_t kCentralRecordSize = 46;
inline constexpr size_t kEndRecordSize = 22;
// The fewest bytes a sound entry archive can have: the member's local header and its
// central record, each with the member's name, and the end record, around no data.
inline constexpr size_t kSmallestEntryArchive =
    kLocalHeaderSize + kCentralRecordSize + kEndRecordSize + 2 * (sizeof(kEntryMemberName) - 1);
static_assert(kSmallestEntryArchive == 118);

// Compression methods an entry's member may use.
inline constexpr uint16_t kZipMethodStored = 0;
inline constexpr uint16_t kZipMethodDeflated = 8;

// What an entry archive's headers say about its member.
struct EntryArchiveInfo {
  uint16_t method = kZipMethodStored;
  uint64_t compressed_size = 0;
  uint64_t content_size = 0;  // as recorded; checked only when the member is extracted
  uint32_t crc32 = 0;         // as recorded
  int64_t data_offset = 0;    // where the member's data start, from the start of the file
};

// Receives successive pieces of a member's content; gives false to stop extraction.
using ContentSink = std::function<bool(std::string_view piece)>;

// Reads and checks the headers of the archive that fills the byte range
// [offset, offset + size) of `file`: the end record (it must end exactly at the end
// of the range), one central record, the member's local header, and where the data
// lie. Gives nullopt and sets `*error` (a sentence without the entry's number) when
// the range does not hold a single-member archive of the kind described above.
std::optional<EntryArchiveInfo> ReadEntryArchiveInfo(const RandomAccessFile& file, int64_t offset, int64_t size,
                                                     std::string* error);

// Reads a member's content in order, as the caller asks for it, inflating a deflated
// member. The content is checked as it comes: reading fails on the first byte past the
// recorded size, and at the end the size and CRC-32 must be the recorded ones. Memory
// stays bounded whatever the archive claims: one piece of the member's data and zlib's
// window. Not thread-safe; one reader may move between threads.
// REQUIRES: `info` came from ReadEntryArchiveInfo on `file`, which outlives the reader.
class EntryMemberReader {
 public:
  EntryMemberReader(const RandomAccessFile& file, const EntryArchiveInfo& info);
  ~EntryMemberReader();
  EntryMemberReader(const EntryMemberReader&) = delete;
  EntryMemberReader& operator=(const EntryMemberReader&) = delete;

  // Puts the next bytes of the content, at most `capacity`, into `out` and gives how
  // many. Reads at most one piece (64 KiB) of the member's data per call, so it may give
  // 0 before the end; keep calling until done() or failed(). A piece whose checks fail
  // gives 0 and sets the error.
  size_t Read(char* out, size_t capacity);
  // The whole content has been read and has the recorded size and CRC-32.
  bool done() const { return done_; }
  bool failed() const { return !error_.empty(); }
  // What went wrong, a sentence without the entry's number; empty unless failed().
  const std::string& error() const { return error_; }

 private:
  struct Inflater;

  size_t CopyStored(char* out, size_t room);
  size_t Inflate(char* out, size_t room);
  bool NextInput();
  bool Check(const char* data, size_t length);
  void Finish();

  const RandomAccessFile& file_;
  const EntryArchiveInfo info_;
  std::unique_ptr<Inflater> inflater_;
  std::string input_;      // the piece of member data being inflated
  uint64_t consumed_ = 0;  // member data read so far
  uint64_t produced_ = 0;  // content given out so far
  uint32_t crc_ = 0;
  bool data_ended_ = false;  // all the member's data have been turned into content
  bool done_ = false;
  std::string error_;
};

// Hands the member's content to `sink` in pieces of at most 64 KiB, through an
// EntryMemberReader. On failure (`*error` set) the sink may already have received part
// of the content. REQUIRES: `info` came from ReadEntryArchiveInfo on the same file.
bool ExtractEntryMember(const RandomAccessFile& file, const EntryArchiveInfo& info, const ContentSink& sink,
                        std::string* error);

}  // namespace tavrin
