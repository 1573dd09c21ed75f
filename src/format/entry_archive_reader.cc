/*
 * Checks that a byte range of a file is a ZIP archive holding exactly one member with the entry
 * member name, then reads that member's content back while checking it. ReadEntryArchiveInfo works
 * from the archive's end. ReadEndRecords finds the end record and its ZIP64 counterpart,
 * ReadCentralRecord and CheckMember read and vet the single central record, and ReadLocalHeader
 * confirms the local header agrees and gives where the data start. Every step reads through one
 * ArchiveRange, which bounds each read and writes the shared error text. EntryMemberReader then
 * copies or inflates the data from that offset, counting bytes and the CRC-32 against the recorded
 * values, and ExtractEntryMember drives it in fixed pieces to a sink.
 */
#include "format/entry_archive_reader.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <memory>

#include "platform/text.h"

namespace tavrin {

namespace {

// The most compressed bytes read from the file at a time, and the size of the pieces
// ExtractEntryMember hands to its sink.
constexpr size_t kChunk = 64 * 1024;

// Fixed parts of the ZIP records this reader looks at (the others are in the header).
constexpr size_t kMaxCommentSize = 0xFFFF;
constexpr size_t kZip64LocatorSize = 20;
constexpr size_t kZip64EndRecordSize = 56;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kFlagEncrypted = 0x0001;
// Set when the sizes and CRC follow the data instead of filling the local header; ReadLocalHeader
// then does not compare them.
constexpr uint16_t kFlagDataDescriptor = 0x0008;
constexpr uint16_t kFlagStrongEncryption = 0x0040;
// A 32-bit size or offset holding this value means the real one is in a ZIP64 record or extra
// field.
constexpr uint32_t kNeedsZip64 = 0xFFFFFFFF;

// No bounds check is made here, so `at` plus the value's width must lie within `bytes`.
uint16_t Le16(std::string_view bytes, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
}

uint32_t Le32(std::string_view bytes, size_t at) {
  return static_cast<uint32_t>(Le16(bytes, at)) | static_cast<uint32_t>(Le16(bytes, at + 2)) << 16;
}

uint64_t Le64(std::string_view bytes, size_t at) {
  return static_cast<uint64_t>(Le32(bytes, at)) | static_cast<uint64_t>(Le32(bytes, at + 4)) << 32;
}

// A ZIP signature is "PK" followed by two bytes that name the record; a range too short to hold it
// gives false instead of reading past its end.
bool HasSignature(std::string_view bytes, size_t at, char third, char fourth) {
  return bytes.size() >= at + 4 && bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == third &&
         bytes[at + 3] == fourth;
}

// A name from an archive, fit to be quoted in a message.
std::string Quoted(std::string_view name) {
  constexpr size_t kShown = 64;
  // Names longer than 64 bytes are cut and marked with an ellipsis inside the quotes, so that a
  // long name cannot swamp the message.
  return "\"" + PrintableBytes(name.substr(0, kShown)) + (name.size() > kShown ? "...\"" : "\"");
}

// Where the central directory lies, as the end records give it; offsets are from the
// start of the archive.
struct CentralDirectoryPlace {
  uint64_t offset = 0;
  uint64_t size = 0;
  uint64_t end_records_start = 0;  // the first byte after the central directory may use
};

// Reads the archive part of the file: every offset here is relative to `base`, and
// every read is checked against `size` first.
class ArchiveRange {
 public:
  // `size` must not be negative; ReadEntryArchiveInfo checks that before it builds one.
  ArchiveRange(const RandomAccessFile& file, int64_t base, int64_t size, std::string* error)
      : file_(file), base_(base), size_(static_cast<uint64_t>(size)), error_(error) {}

  uint64_t size() const { return size_; }

  bool Read(uint64_t offset, uint64_t length, std::string* out, const char* what) const {
    // Tested by subtraction so that offset plus length cannot overflow: on a 20-byte archive,
    // offset 10 passes the first test, and any length above 10 fails the second.
    if (offset > size_ || length > size_ - offset) {
      return Fail(std::string("is too short to hold ") + what);
    }
    return file_.ReadAt(base_ + static_cast<int64_t>(offset), static_cast<size_t>(length), out, error_);
  }

  // Sets the error to "the archive " + `clause`; gives false.
  bool Fail(std::string_view clause) const {
    *error_ = "the archive " + std::string(clause);
    return false;
  }

 private:
  const RandomAccessFile& file_;
  int64_t base_;
  uint64_t size_;
  std::string* error_;
};

// Finds the end-of-central-directory record, which (with its comment) must end exactly
// where the archive ends, and reads the place of the central directory from it or
// from its ZIP64 counterpart.
std::optional<CentralDirectoryPlace> ReadEndRecords(const ArchiveRange& archive) {
  // Even the end record alone does not fit, so the range cannot be an archive.
  if (archive.size() < kEndRecordSize) {
    archive.Fail("is " + std::to_string(archive.size()) + " bytes long, too short for a ZIP archive");
    return std::nullopt;
  }
  // A comment is at most 0xFFFF bytes, so the end record starts within the last kEndRecordSize +
  // 0xFFFF bytes; reading just that tail covers every legal comment length.
  const uint64_t tail_size = std::min<uint64_t>(archive.size(), kEndRecordSize + kMaxCommentSize);
  const uint64_t tail_start = archive.size() - tail_size;
  std::string tail;
  if (!archive.Read(tail_start, tail_size, &tail, "the end record")) return std::nullopt;

  std::optional<size_t> found;
  // Scans back from the last place a whole end record fits, and takes a signature only if its
  // comment length reaches exactly to the archive's end. For example, with a 10-byte comment the
  // record must start at tail.size() - kEndRecordSize - 10.
  for (size_t at = tail.size() - kEndRecordSize + 1; at-- > 0;) {
    if (HasSignature(tail, at, 5, 6) && Le16(tail, at + 20) == tail.size() - at - kEndRecordSize) {
      found = at;
      break;
    }
  }
  if (!found) {
    archive.Fail("does not end with a ZIP end-of-central-directory record");
    return std::nullopt;
  }
  const std::string_view end(tail.data() + *found, kEndRecordSize);
  const uint64_t end_offset = tail_start + *found;
  uint64_t disk = Le16(end, 4), directory_disk = Le16(end, 6);
  uint64_t members_here = Le16(end, 8), members = Le16(end, 10);
  // The end record gives the directory's size at byte 12 and its offset at byte 16; the directory
  // must end before the end record itself.
  CentralDirectoryPlace place{Le32(end, 16), Le32(end, 12), end_offset};

  // Any field at its all-ones value sends the reader to the ZIP64 end record for the real values.
  const bool zip64 = disk == 0xFFFF || directory_disk == 0xFFFF || members_here == 0xFFFF || members == 0xFFFF ||
                     place.size == kNeedsZip64 || place.offset == kNeedsZip64;
  if (zip64) {
    std::string locator, record;
    // The ZIP64 locator must lie directly before the end record.
    if (end_offset < kZip64LocatorSize ||
        !archive.Read(end_offset - kZip64LocatorSize, kZip64LocatorSize, &locator, "the ZIP64 locator")) {
      return std::nullopt;
    }
    if (!HasSignature(locator, 0, 6, 7)) {
      archive.Fail("marks ZIP64 values but has no ZIP64 end record");
      return std::nullopt;
    }
    const uint64_t record_offset = Le64(locator, 8);
    const uint64_t locator_offset = end_offset - kZip64LocatorSize;
    // The ZIP64 end record must fit wholly before its locator; its offset then becomes the limit
    // that the central directory must end by.
    if (record_offset > locator_offset || locator_offset - record_offset < kZip64EndRecordSize) {
      archive.Fail("has a ZIP64 end record that lies outside the archive");
      return std::nullopt;
    }
    if (!archive.Read(record_offset, kZip64EndRecordSize, &record, "the ZIP64 end record")) return std::nullopt;
    if (!HasSignature(record, 0, 6, 6)) {
      archive.Fail("has a damaged ZIP64 end record");
      return std::nullopt;
    }
    disk = Le32(record, 16);
    directory_disk = Le32(record, 20);
    members_here = Le64(record, 24);
    members = Le64(record, 32);
    place = {Le64(record, 48), Le64(record, 40), record_offset};
  }

  // These checks apply whether the values came from the plain end record or from the ZIP64 one.
  if (disk != 0 || directory_disk != 0) {
    archive.Fail("is part of a multi-disk ZIP archive");
    return std::nullopt;
  }
  if (members != 1 || members_here != 1) {
    archive.Fail("holds " + std::to_string(members) + " members, not exactly one");
    return std::nullopt;
  }
  // Tested by subtraction to avoid overflow: the directory must end at or before the first end
  // record.
  if (place.offset > place.end_records_start || place.size > place.end_records_start - place.offset) {
    archive.Fail("has a central directory that lies outside the archive");
    return std::nullopt;
  }
  return place;
}

// The member's central record, as far as this reader needs it.
struct CentralRecord {
  uint16_t flags = 0;
  uint16_t method = 0;
  uint32_t crc32 = 0;
  uint64_t compressed_size = 0;
  uint64_t content_size = 0;
  uint64_t local_header_offset = 0;
  std::string name;
};

// Replaces the 32-bit values that are marked as "see ZIP64" by those of the ZIP64
// extra field, in the order the format fixes.
bool ApplyZip64Extra(std::string_view extra, CentralRecord& record, const ArchiveRange& archive) {
  // The slots follow the fixed order of the ZIP64 extra field. Only marked values appear in that
  // field, so if only the compressed size is marked, its value is the field's first 8 bytes.
  uint64_t* wanted[3] = {record.content_size == kNeedsZip64 ? &record.content_size : nullptr,
                         record.compressed_size == kNeedsZip64 ? &record.compressed_size : nullptr,
                         record.local_header_offset == kNeedsZip64 ? &record.local_header_offset : nullptr};
  for (size_t at = 0; at + 4 <= extra.size();) {
    const uint16_t id = Le16(extra, at);
    const size_t length = Le16(extra, at + 2);
    // A field whose length runs past the extra data ends the scan, and the ZIP64 field is then
    // reported as missing.
    if (length > extra.size() - at - 4) break;
    if (id == kZip64ExtraId) {
      std::string_view values = extra.substr(at + 4, length);
      size_t next = 0;
      for (uint64_t* value : wanted) {
        if (!value) continue;
        if (next + 8 > values.size()) return archive.Fail("has a ZIP64 extra field that lacks a value it needs");
        *value = Le64(values, next);
        next += 8;
      }
      // Values after the wanted ones are ignored.
      return true;
    }
    at += 4 + length;
  }
  return archive.Fail("marks ZIP64 sizes in its central record but has no ZIP64 extra field");
}

std::optional<CentralRecord> ReadCentralRecord(const ArchiveRange& archive, const CentralDirectoryPlace& place) {
  // One member's record holds three texts of at most 64 KiB each.
  if (place.size < kCentralRecordSize || place.size > kCentralRecordSize + 3 * 0xFFFF) {
    archive.Fail("has a central directory of " + std::to_string(place.size) +
                 " bytes, which cannot be the record of one member");
    return std::nullopt;
  }
  std::string bytes;
  if (!archive.Read(place.offset, place.size, &bytes, "the central directory")) return std::nullopt;
  if (!HasSignature(bytes, 0, 1, 2)) {
    archive.Fail("has a damaged central directory record");
    return std::nullopt;
  }
  CentralRecord record;
  record.flags = Le16(bytes, 8);
  record.method = Le16(bytes, 10);
  record.crc32 = Le32(bytes, 16);
  record.compressed_size = Le32(bytes, 20);
  record.content_size = Le32(bytes, 24);
  record.local_header_offset = Le32(bytes, 42);
  const size_t name_length = Le16(bytes, 28), extra_length = Le16(bytes, 30), comment_length = Le16(bytes, 32);
  // The lengths must add up to the whole directory, so no second record or trailing bytes can sit
  // behind the first.
  if (kCentralRecordSize + name_length + extra_length + comment_length != bytes.size()) {
    archive.Fail("has a central directory that does not hold exactly one member record");
    return std::nullopt;
  }
  record.name = bytes.substr(kCentralRecordSize, name_length);
  const std::string_view extra = std::string_view(bytes).substr(kCentralRecordSize + name_length, extra_length);
  const bool zip64 = record.content_size == kNeedsZip64 || record.compressed_size == kNeedsZip64 ||
                     record.local_header_offset == kNeedsZip64;
  // Only values marked as ZIP64 are replaced; the others keep their 32-bit values.
  if (zip64 && !ApplyZip64Extra(extra, record, archive)) return std::nullopt;
  return record;
}

// Checks the member against what every entry archive must be.
bool CheckMember(const CentralRecord& record, const ArchiveRange& archive) {
  // The name must match byte for byte.
  if (record.name != kEntryMemberName) {
    return archive.Fail("holds a member named " + Quoted(record.name) + " instead of " + Quoted(kEntryMemberName));
  }
  if (record.flags & (kFlagEncrypted | kFlagStrongEncryption)) return archive.Fail("holds an encrypted member");
  if (record.method != kZipMethodStored && record.method != kZipMethodDeflated) {
    return archive.Fail("holds a member compressed with method " + std::to_string(record.method) +
                        "; only stored and deflated members can be read");
  }
  // A stored member is copied as it is, so its two sizes must agree.
  if (record.method == kZipMethodStored && record.compressed_size != record.content_size) {
    return archive.Fail("holds a stored member whose recorded sizes differ");
  }
  return true;
}

// Reads the member's local header, checks it against the central record and gives
// where the member's data start.
std::optional<uint64_t> ReadLocalHeader(const ArchiveRange& archive, const CentralRecord& record,
                                        const CentralDirectoryPlace& place) {
  std::string header, name;
  // The local header's fixed part must end at or before the start of the central directory.
  if (record.local_header_offset > place.offset || place.offset - record.local_header_offset < kLocalHeaderSize) {
    archive.Fail("has a local header that does not lie before its central directory");
    return std::nullopt;
  }
  if (!archive.Read(record.local_header_offset, kLocalHeaderSize, &header, "the local header")) return std::nullopt;
  if (!HasSignature(header, 0, 3, 4)) {
    archive.Fail("has a damaged local header");
    return std::nullopt;
  }
  const uint16_t flags = Le16(header, 6);
  const uint64_t name_offset = record.local_header_offset + kLocalHeaderSize;
  // The data follow the local name and extra field, whose lengths come from the local header and
  // may differ from those in the central record.
  const uint64_t data_offset = name_offset + Le16(header, 26) + Le16(header, 28);
  // The compressed data must fit between the data offset and the central directory.
  if (data_offset > place.offset || record.compressed_size > place.offset - data_offset) {
    archive.Fail("has member data that run into its central directory");
    return std::nullopt;
  }
  if (!archive.Read(name_offset, Le16(header, 26), &name, "the local header")) return std::nullopt;
  // The name, the method and the encryption flags are compared whether or not a data descriptor is
  // used.
  bool matches = name == record.name && Le16(header, 8) == record.method &&
                 (flags & (kFlagEncrypted | kFlagStrongEncryption)) == 0;
  // Without a data descriptor the local header repeats the CRC and the sizes (or
  // marks them as ZIP64 values, which the central record has already given).
  if (matches && (flags & kFlagDataDescriptor) == 0) {
    const uint32_t compressed = Le32(header, 18), content = Le32(header, 22);
    matches = Le32(header, 14) == record.crc32 && (compressed == kNeedsZip64 || compressed == record.compressed_size) &&
              (content == kNeedsZip64 || content == record.content_size);
  }
  if (!matches) {
    archive.Fail("has a local header that does not match its central directory record");
    return std::nullopt;
  }
  return data_offset;
}

}  // namespace

std::optional<EntryArchiveInfo> ReadEntryArchiveInfo(const RandomAccessFile& file, int64_t offset, int64_t size,
                                                     std::string* error) {
  if (size < 0) {
    *error = "the archive has a negative size";
    return std::nullopt;
  }
  const ArchiveRange archive(file, offset, size, error);
  const std::optional<CentralDirectoryPlace> place = ReadEndRecords(archive);
  if (!place) return std::nullopt;
  const std::optional<CentralRecord> record = ReadCentralRecord(archive, *place);
  if (!record || !CheckMember(*record, archive)) return std::nullopt;
  const std::optional<uint64_t> data_offset = ReadLocalHeader(archive, *record, *place);
  if (!data_offset) return std::nullopt;
  EntryArchiveInfo info;
  info.method = record->method;
  info.compressed_size = record->compressed_size;
  info.content_size = record->content_size;
  info.crc32 = record->crc32;
  // Adding back the archive's start makes the data offset absolute in the file.
  info.data_offset = offset + static_cast<int64_t>(*data_offset);
  return info;
}

struct EntryMemberReader::Inflater {
  z_stream stream{};
  // Set only after inflateInit2 succeeds, so that the destructor never ends a stream that was not
  // started.
  bool ready = false;
  ~Inflater() {
    if (ready) inflateEnd(&stream);
  }
};

EntryMemberReader::EntryMemberReader(const RandomAccessFile& file, const EntryArchiveInfo& info)
    : file_(file), info_(info), crc_(static_cast<uint32_t>(crc32_z(0, nullptr, 0))) {
  // A stored member needs no inflater.
  if (info_.method == kZipMethodStored) return;
  inflater_ = std::make_unique<Inflater>();
  // Negative window bits select raw deflate, with no zlib header or trailer, which is how ZIP
  // members hold their data.
  if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK) {
    error_ = "the member cannot be inflated: zlib could not start";
    return;
  }
  inflater_->ready = true;
}

EntryMemberReader::~EntryMemberReader() = default;

size_t EntryMemberReader::Read(char* out, size_t capacity) {
  if (done_ || failed() || capacity == 0) return 0;
  // Room for one byte past the recorded size, so that a member that inflates to more
  // is stopped on the byte that passes it.
  const size_t room = static_cast<size_t>(std::min<uint64_t>(capacity, info_.content_size - produced_ + 1));
  const size_t made = info_.method == kZipMethodStored ? CopyStored(out, room) : Inflate(out, room);
  // A failed copy or inflate, or a piece that passes the recorded size, returns 0 with the error
  // kept.
  if (failed() || !Check(out, made)) return 0;
  // Only once the data have ended is the whole content compared with the recorded size and CRC.
  if (data_ended_) Finish();
  // A return of 0 does not mean the end: inflating may use input without producing output, so
  // callers go by done() and failed().
  return failed() ? 0 : made;
}

size_t EntryMemberReader::CopyStored(char* out, size_t room) {
  // At most one chunk per call, even when `room` is larger. An empty member gets length 0 on the
  // first call, ends its data at once and goes straight to Finish.
  const size_t length = static_cast<size_t>(std::min<uint64_t>({room, kChunk, info_.compressed_size - consumed_}));
  if (length > 0 && !file_.ReadAt(info_.data_offset + static_cast<int64_t>(consumed_), length, out, &error_)) return 0;
  consumed_ += length;
  data_ended_ = consumed_ == info_.compressed_size;
  return length;
}

// Reads the next piece of the member's data for inflating.
bool EntryMemberReader::NextInput() {
  // Needing input after every compressed byte has been used means the deflate stream never reached
  // its end.
  if (consumed_ == info_.compressed_size) {
    error_ = "the member's deflated data are cut short";
    return false;
  }
  const size_t length = static_cast<size_t>(std::min<uint64_t>(kChunk, info_.compressed_size - consumed_));
  if (!file_.ReadAt(info_.data_offset + static_cast<int64_t>(consumed_), length, &input_, &error_)) return false;
  consumed_ += length;
  // input_ keeps the bytes alive across calls, because zlib may leave part of them in next_in for
  // the next Inflate.
  inflater_->stream.next_in = reinterpret_cast<Bytef*>(input_.data());
  inflater_->stream.avail_in = static_cast<uInt>(length);
  return true;
}

size_t EntryMemberReader::Inflate(char* out, size_t room) {
  z_stream& z = inflater_->stream;
  // New input is read only when zlib has used up the last piece.
  if (z.avail_in == 0 && !NextInput()) return 0;
  const uInt space = static_cast<uInt>(std::min<size_t>(room, std::numeric_limits<uInt>::max()));
  z.next_out = reinterpret_cast<Bytef*>(out);
  z.avail_out = space;
  int status = inflate(&z, Z_NO_FLUSH);
  // The output room is always at least one byte, so a buffer error while input remains means zlib
  // can make no progress. Without input left, it only means more must be read, which the next call
  // does.
  if (status == Z_BUF_ERROR && z.avail_in != 0) status = Z_DATA_ERROR;  // no progress possible
  // Any other status, such as Z_NEED_DICT, counts as damaged data.
  if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
    error_ = std::string("the member's deflated data are damaged (") + (z.msg ? z.msg : "zlib error") + ")";
    return 0;
  }
  const size_t made = space - z.avail_out;
  if (status == Z_STREAM_END) {
    data_ended_ = true;
    // The stream's end must coincide with the last recorded compressed byte; leftover input or
    // unread data mean the recorded compressed size is wrong.
    if (z.avail_in != 0 || consumed_ != info_.compressed_size) {
      error_ = "the member's deflated data end before its recorded compressed size";
      return 0;
    }
  }
  return made;
}

// Counts a piece of content against the recorded size and adds it to the CRC-32.
bool EntryMemberReader::Check(const char* data, size_t length) {
  // Check never lets produced_ pass content_size, so this subtraction cannot wrap.
  if (length > info_.content_size - produced_) {
    error_ = "the member inflates to more than its recorded " + std::to_string(info_.content_size) + " bytes";
    return false;
  }
  produced_ += length;
  crc_ = static_cast<uint32_t>(crc32_z(crc_, reinterpret_cast<const Bytef*>(data), length));
  return true;
}

void EntryMemberReader::Finish() {
  // A short member is caught here, for example one recorded as 100 bytes whose stream ended after
  // 90.
  if (produced_ != info_.content_size) {
    error_ = "the member's content is " + std::to_string(produced_) + " bytes long instead of the recorded " +
             std::to_string(info_.content_size);
  } else if (crc_ != info_.crc32) {
    error_ = "the member's content does not match its recorded CRC-32";
  } else {
    done_ = true;
  }
}

bool ExtractEntryMember(const RandomAccessFile& file, const EntryArchiveInfo& info, const ContentSink& sink,
                        std::string* error) {
  EntryMemberReader reader(file, info);
  const auto piece = std::make_unique<char[]>(kChunk);
  // Loops until the content has been checked whole; pieces of length 0 are not passed on.
  while (!reader.done()) {
    const size_t made = reader.Read(piece.get(), kChunk);
    if (reader.failed()) {
      *error = reader.error();
      return false;
    }
    // With an empty sink the whole member is still read and checked; a sink that returns false
    // stops the extraction.
    if (made > 0 && sink && !sink(std::string_view(piece.get(), made))) {
      *error = "the receiver of the content stopped taking it";
      return false;
    }
  }
  return true;
}

}  // namespace tavrin
