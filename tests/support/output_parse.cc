/*
 * Checks and takes apart a built output file independently of the product's reader. It checks a
 * 404-byte settings block at offset v and unscrambles its text, then reads the scrambled directory
 * that runs from offset D to the end of the file. The directory's '|'-separated fields are split
 * into offset, name and check triples, and each entry's bytes are cut out, checked against their
 * checksum and opened with MemberOf. Each failed check goes through Require and throws
 * std::runtime_error, so a ParsedOutput that is returned has passed every check.
 */
#include "support/output_parse.h"

#include <zip.h>

#include <stdexcept>

#include "project/text_encoding.h"

namespace tavrin::test {

namespace {

// The only failure path of this file; the message names the check that failed.
void Require(bool condition, const std::string& what) {
  if (!condition) throw std::runtime_error(what);
}

}  // namespace

std::string MemberOf(const std::string& archive) {
  zip_error_t error;
  zip_error_init(&error);
  // The source reads the caller's buffer in place (freep 0), so `archive` must outlive `zip`.
  // ZIP_CHECKCONS makes the open fail on an inconsistent archive.
  zip_source_t* source = zip_source_buffer_create(archive.data(), archive.size(), 0, &error);
  zip_t* zip = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
  // When the open fails, the source still belongs to the caller and is freed here.
  if (!zip) {
    if (source) zip_source_free(source);
    throw std::runtime_error("entry is not a ZIP archive");
  }
  Require(zip_get_num_entries(zip, 0) == 1, "archive must hold one member");
  // The raw name must match exactly; no encoding conversion is applied.
  Require(std::string(zip_get_name(zip, 0, ZIP_FL_ENC_RAW)) == "...hs4tda.", "member name");
  zip_stat_t stat;
  zip_stat_index(zip, 0, 0, &stat);
  std::string content(static_cast<size_t>(stat.size), '\0');
  zip_file_t* file = zip_fopen_index(zip, 0, 0);
  Require(file != nullptr, "cannot open member");
  // An empty member skips zip_fread, so n is 0 and matches stat.size.
  zip_int64_t n = stat.size ? zip_fread(file, content.data(), stat.size) : 0;
  zip_fclose(file);
  zip_close(zip);
  // Checked after both handles are closed.
  Require(n == static_cast<zip_int64_t>(stat.size), "short member");
  return content;
}

ParsedOutput ParseOutput(const std::string& bytes, int64_t v) {
  ParsedOutput out;
  out.settings_offset = v;
  // Block layout: a 7-character marker, a 10-digit D, a 10-digit T, 369 scrambled characters and
  // an 8-character checksum of those 369 (7+10+10+369+8 = 404).
  Require(bytes.size() >= static_cast<size_t>(v) + 404, "too short for a settings block");
  std::string block = bytes.substr(static_cast<size_t>(v), 404);
  Require(block.substr(0, 7) == "*M2E*7A", "marker");
  out.directory_offset = std::stoll(block.substr(7, 10));
  out.total_size = std::stoll(block.substr(17, 10));
  // T counts the whole file, including any bytes before v.
  Require(out.total_size == static_cast<int64_t>(bytes.size()), "T is the file size");
  std::string scrambled = block.substr(27, 369);
  Require(ChecksumHex(scrambled) == block.substr(396, 8), "settings checksum");
  // Gives 20 digits plus 369 unscrambled characters, which is the 389 of settings_text.
  out.settings_text = block.substr(7, 20) + UnscrambleText(scrambled, kScrambleKey);

  std::string directory = bytes.substr(static_cast<size_t>(out.directory_offset));
  Require(directory.size() >= 8, "directory too short");
  std::string rows_scrambled = directory.substr(0, directory.size() - 8);
  Require(ChecksumHex(rows_scrambled) == directory.substr(directory.size() - 8), "directory checksum");
  std::string rows = UnscrambleText(rows_scrambled, kScrambleKey);

  std::vector<std::string> fields;
  size_t start = 0;
  // Each '|' ends a field, so the rows must end with a bar. Otherwise start stops short of
  // rows.size() and the check below fails.
  for (size_t bar = rows.find('|'); bar != std::string::npos; bar = rows.find('|', start)) {
    fields.push_back(rows.substr(start, bar - start));
    start = bar + 1;
  }
  Require(start == rows.size() && fields.size() % 3 == 0 && fields.size() >= 3, "directory rows");
  // The last triple is the closing row. For example, 9 fields make 3 triples, so count is 2 and
  // the closing row is fields 6 to 8.
  size_t count = fields.size() / 3 - 1;
  Require(fields[count * 3 + 1] == "STOP" && fields[count * 3 + 2] == "00000000", "closing row");
  Require(std::stoll(fields[count * 3]) == out.directory_offset, "closing offset is D");
  for (size_t i = 0; i < count; ++i) {
    ParsedEntry entry;
    entry.offset = std::stoll(fields[i * 3]);
    entry.name = fields[i * 3 + 1];
    entry.check = fields[i * 3 + 2];
    // An entry ends where the next row's offset begins; the last entry ends at the closing row's
    // offset D. This makes the entries contiguous.
    int64_t end = std::stoll(fields[i * 3 + 3]);
    Require(entry.offset >= v + 404 && end >= entry.offset, "entry offsets");
    entry.archive = bytes.substr(static_cast<size_t>(entry.offset), static_cast<size_t>(end - entry.offset));
    Require(BufferChecksumHex(entry.archive.data(), entry.archive.size()) == entry.check, "entry checksum");
    entry.content = MemberOf(entry.archive);
    out.entries.push_back(std::move(entry));
  }
  // An output without entries is accepted.
  Require(out.entries.empty() || out.entries.front().offset == v + 404, "first entry follows the block");
  return out;
}

}  // namespace tavrin::test
