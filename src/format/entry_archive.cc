#include "format/entry_archive.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <memory>
#include <new>
#include <tuple>
#include <vector>

#include "platform/file_error.h"

namespace tavrin {

namespace {

constexpr size_t kPieceSize = 256 * 1024;
constexpr uint64_t kMax32 = 0xFFFFFFFEu;  // 0xFFFFFFFF would announce a Zip64 record

void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

// The MS-DOS time and date of a time stamp, in local time as ZIP tools expect.
std::pair<uint32_t, uint32_t> DosTimeAndDate(std::time_t mtime) {
  std::tm local{};
  localtime_r(&mtime, &local);
  if (local.tm_year < 80) return {0, (1 << 5) | 1};  // 1980-01-01, the earliest date the format holds
  uint32_t time = (static_cast<uint32_t>(local.tm_hour) << 11) | (static_cast<uint32_t>(local.tm_min) << 5) |
                  (static_cast<uint32_t>(local.tm_sec) / 2);
  uint32_t date = (static_cast<uint32_t>(local.tm_year - 80) << 9) | (static_cast<uint32_t>(local.tm_mon + 1) << 5) |
                  static_cast<uint32_t>(local.tm_mday);
  return {time, date};
}

struct MemberFields {
  uint32_t dos_time = 0, dos_date = 0, crc = 0, compressed = 0, uncompressed = 0;
};

// Version needed 2.0, no flags, deflate; then time, date, CRC and sizes.
void PutCommonFields(std::string& out, const MemberFields& m) {
  Put16(out, 20);
  Put16(out, 0);
  Put16(out, 8);
  Put16(out, m.dos_time);
  Put16(out, m.dos_date);
  Put32(out, m.crc);
  Put32(out, m.compressed);
  Put32(out, m.uncompressed);
  Put16(out, sizeof(kEntryMemberName) - 1);
  Put16(out, 0);  // no extra field
}

std::string LocalHeader(const MemberFields& m) {
  std::string out;
  Put32(out, 0x04034b50);
  PutCommonFields(out, m);
  out += kEntryMemberName;
  return out;
}

std::string CentralDirectoryAndEnd(const MemberFields& m) {
  std::string out;
  Put32(out, 0x02014b50);
  Put16(out, (3 << 8) | 20);  // made by a Unix program, version 2.0
  PutCommonFields(out, m);
  Put16(out, 0);               // comment length
  Put16(out, 0);               // disk number
  Put16(out, 0);               // internal attributes
  Put32(out, 0100644u << 16);  // a regular file, rw-r--r--
  Put32(out, 0);               // the local header is at offset 0
  out += kEntryMemberName;
  uint32_t directory_size = static_cast<uint32_t>(out.size());
  Put32(out, 0x06054b50);
  Put16(out, 0);
  Put16(out, 0);
  Put16(out, 1);
  Put16(out, 1);
  Put32(out, directory_size);
  Put32(out, static_cast<uint32_t>(kEntryHeaderSize + m.compressed));
  Put16(out, 0);
  return out;
}

struct DeflateStream {
  DeflateStream() {
    if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
      throw std::runtime_error("Cannot start the compression");
    }
  }
  ~DeflateStream() { deflateEnd(&z); }
  z_stream z{};
};

[[noreturn]] void TooLarge() {
  throw FileError(FileError::Kind::kInOut, 1000, "A file is too large for an entry of the output file");
}

// What each thread keeps for packing whole contents, made on first use: a libdeflate
// compressor (making one costs more than packing a small page) and the room its output
// goes to, kept so that packing page after page does not fault fresh memory in.
struct WholePacker {
  WholePacker() : compressor(libdeflate_alloc_compressor(6)) {
    if (!compressor) throw std::bad_alloc();
  }
  ~WholePacker() { libdeflate_free_compressor(compressor); }
  WholePacker(const WholePacker&) = delete;
  WholePacker& operator=(const WholePacker&) = delete;

  // The compressed form of `content`, valid until the next call on this thread.
  std::string_view Compress(std::string_view content) {
    size_t bound = libdeflate_deflate_compress_bound(compressor, content.size());
    if (bound > room_size) {
      room.reset(new char[bound]);
      room_size = bound;
    }
    size_t size = libdeflate_deflate_compress(compressor, content.data(), content.size(), room.get(), room_size);
    if (size == 0) throw std::runtime_error("The compression failed");
    return std::string_view(room.get(), size);
  }

  libdeflate_compressor* compressor;
  std::unique_ptr<char[]> room;
  size_t room_size = 0;
};

// The archive of a content held whole in memory, compressed in one call.
std::string PackWhole(std::string_view content, std::time_t mtime) {
  thread_local WholePacker packer;
  MemberFields member;
  std::tie(member.dos_time, member.dos_date) = DosTimeAndDate(mtime);
  member.crc = libdeflate_crc32(0, content.data(), content.size());
  member.uncompressed = static_cast<uint32_t>(content.size());
  std::string_view compressed = packer.Compress(content);
  member.compressed = static_cast<uint32_t>(compressed.size());

  std::string archive = LocalHeader(member);
  std::string closing = CentralDirectoryAndEnd(member);
  archive.reserve(archive.size() + compressed.size() + closing.size());
  archive += compressed;
  archive += closing;
  return archive;
}

}  // namespace

ArchiveInfo WriteEntryArchive(const ContentReader& read, ArchiveSink& sink, std::time_t mtime,
                              const std::function<bool()>& should_stop) {
  std::unique_ptr<char[]> buffer(new char[kPieceSize]);
  PieceSource next_piece = [&]() { return std::string_view(buffer.get(), read(buffer.get(), kPieceSize)); };
  return WriteEntryArchive(next_piece, sink, mtime, should_stop);
}

ArchiveInfo WriteEntryArchive(const PieceSource& next_piece, ArchiveSink& sink, std::time_t mtime,
                              const std::function<bool()>& should_stop) {
  MemberFields member;
  std::tie(member.dos_time, member.dos_date) = DosTimeAndDate(mtime);
  std::string header = LocalHeader(member);
  sink.Append(header);

  uint64_t uncompressed = 0, compressed = 0;
  uint32_t crc = static_cast<uint32_t>(crc32(0, nullptr, 0));
  uint32_t rest_adler = 1;  // Adler-32 of everything after the header
  uint64_t rest_size = 0;
  auto emit = [&](std::string_view bytes) {
    sink.Append(bytes);
    rest_adler = static_cast<uint32_t>(
        adler32(rest_adler, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    rest_size += bytes.size();
  };

  DeflateStream deflate;
  std::unique_ptr<char[]> out(new char[kPieceSize]);
  bool finished = false;
  while (!finished) {
    if (should_stop && should_stop()) throw PackCancelled();
    std::string_view piece = next_piece();
    size_t n = piece.size();
    finished = n == 0;
    uncompressed += n;
    if (uncompressed > kMax32) TooLarge();
    crc = static_cast<uint32_t>(crc32(crc, reinterpret_cast<const Bytef*>(piece.data()), static_cast<uInt>(n)));
    deflate.z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(piece.data()));
    deflate.z.avail_in = static_cast<uInt>(n);
    int flush = finished ? Z_FINISH : Z_NO_FLUSH;
    do {
      deflate.z.next_out = reinterpret_cast<Bytef*>(out.get());
      deflate.z.avail_out = static_cast<uInt>(kPieceSize);
      int status = ::deflate(&deflate.z, flush);
      if (status == Z_STREAM_ERROR) throw std::runtime_error("The compression failed");
      size_t produced = kPieceSize - deflate.z.avail_out;
      compressed += produced;
      if (compressed > kMax32) TooLarge();
      if (produced > 0) emit(std::string_view(out.get(), produced));
    } while (deflate.z.avail_out == 0);
  }

  member.crc = crc;
  member.compressed = static_cast<uint32_t>(compressed);
  member.uncompressed = static_cast<uint32_t>(uncompressed);
  emit(CentralDirectoryAndEnd(member));
  header = LocalHeader(member);
  sink.PatchHeader(header);

  uint32_t header_adler = static_cast<uint32_t>(
      adler32(1, reinterpret_cast<const Bytef*>(header.data()), static_cast<uInt>(header.size())));
  ArchiveInfo info;
  info.size = header.size() + rest_size;
  info.adler = static_cast<uint32_t>(adler32_combine(header_adler, rest_adler, static_cast<z_off_t>(rest_size)));
  return info;
}

std::string PackBytes(std::string_view content, std::time_t mtime, const std::function<bool()>& should_stop) {
  if (should_stop && should_stop()) throw PackCancelled();
  if (content.size() <= kLargestWholePack) return PackWhole(content, mtime);
  // A larger content goes through the streaming compressor, in pieces read where the
  // content lies, so that a stop is seen in time.
  size_t position = 0;
  PieceSource next_piece = [&]() {
    std::string_view piece = content.substr(position, kPieceSize * 4);
    position += piece.size();
    return piece;
  };
  MemoryArchiveSink sink;
  sink.archive.reserve(content.size() / 3 + 256);
  WriteEntryArchive(next_piece, sink, mtime, should_stop);
  return std::move(sink.archive);
}

}  // namespace tavrin
