/*
 * Test files are assembled by hand, byte by byte, with zlib for deflate, CRC-32 and Adler-32.
 * MakeZip writes ZIP archives whose recorded fields can each be overridden, and DeflateFilled
 * produces large deflated members in pieces. TestOutput::Encode lays out viewer bytes, a settings
 * block, each entry's archive, and a directory. The block and directory are scrambled by Scramble
 * and checked with CheckHex. The directory offset and total size are written into the block's
 * reserved 20 characters only after everything else is in place.
 */
#include "support/output_encoder.h"

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace tavrin::test {

namespace {

// width is the exact number of characters a field takes in the settings text. The widths add up to
// the 389 that PaddedSettings checks.
struct FieldWidth {
  const char* name;
  size_t width;
};

// The settings text's fields in block order with their widths.
constexpr FieldWidth kFields[] = {
    {"Reserviert1", 10},
    {"Reserviert2", 10},
    {"Zufallskennung", 4},
    {"StartEintrag", 2},
    {"Reserviert3", 255},
    {"Reserviert4", 8},
    {"SpracheAuswahl", 2},
    {"SpracheAuswahlInAusgabedatei", 1},
    {"Fenstermodus", 1},
    {"FensterRahmen", 1},
    {"FensterBeenden", 1},
    {"FensterBreite", 4},
    {"FensterHoehe", 4},
    {"FensterFixiert", 1},
    {"LeistenMenue", 1},
    {"LeistenNav", 1},
    {"LeistenStat", 1},
    {"LeistenBrandmarkeAnzeigen", 1},
    {"EinschraenkungenKopieren", 1},
    {"EinschraenkungenDrucken", 1},
    {"EinschraenkungenSuchen", 1},
    {"VolltextsucheAktivieren", 1},
    {"VolltextsucheErgebnisframe", 20},
    {"EinschraenkungenExterneLinks", 1},
    {"EinschraenkungenReserviert", 1},
    {"EinschraenkungenBildSpeichernUnter", 1},
    {"EinschraenkungenPrintScreenKey", 1},
    {"EinschraenkungenSchriftgrad", 1},
    {"PasswortStartAktiv", 1},
    {"PasswortStart", 20},
    {"PasswortEndeAktiv", 1},
    {"PasswortEnde", 20},
    {"AblaufdatumAktiv", 1},
    {"Ablaufdatum", 8},
    {"DateitypenOhneAbfrageStarten", 1},
};

// All ZIP integers are little-endian. Put16 keeps only the low 16 bits of value, and Put32 and
// Put64 split into low half first.
void Put16(std::string& out, uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

void Put64(std::string& out, uint64_t value) {
  Put32(out, static_cast<uint32_t>(value));
  Put32(out, static_cast<uint32_t>(value >> 32));
}

}  // namespace

// Negative window bits give raw deflate with no zlib header or trailer. deflateBound sizes the
// output so that a single Z_FINISH call can finish, and the string is then cut to total_out.
std::string RawDeflate(std::string_view content) {
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  std::string out(deflateBound(&z, content.size()), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(content.data()));
  z.avail_in = static_cast<uInt>(content.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  if (deflate(&z, Z_FINISH) != Z_STREAM_END) throw std::runtime_error("deflate");
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

// Input is fed in pieces of up to 1 MiB, and only once the previous piece is used up. While head
// is not yet fully given, a piece comes from head alone; after that it comes from the filler. With
// an empty head and size 3 MiB, that makes three filler pieces. The CRC is updated over exactly
// the bytes handed to deflate.
DeflatedFill DeflateFilled(std::string_view head, char fill, uint64_t size) {
  constexpr size_t kPiece = 1024 * 1024;
  const std::string filler(kPiece, fill);
  z_stream z{};
  if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::runtime_error("deflate");
  DeflatedFill out;
  out.size = size;
  out.crc32 = static_cast<uint32_t>(crc32(0, nullptr, 0));
  std::string output(kPiece, '\0');
  uint64_t given = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (z.avail_in == 0 && given < size) {
      const std::string_view source = given < head.size() ? head.substr(static_cast<size_t>(given)) : filler;
      const std::string_view taken = source.substr(0, static_cast<size_t>(std::min<uint64_t>(kPiece, size - given)));
      out.crc32 = static_cast<uint32_t>(crc32_z(out.crc32, reinterpret_cast<const Bytef*>(taken.data()), taken.size()));
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(taken.data()));
      z.avail_in = static_cast<uInt>(taken.size());
      given += taken.size();
    }
    z.next_out = reinterpret_cast<Bytef*>(output.data());
    z.avail_out = static_cast<uInt>(output.size());
    // Z_FINISH is requested only after the last byte has been given. The loop then repeats until
    // deflate reports Z_STREAM_END.
    status = deflate(&z, given == size ? Z_FINISH : Z_NO_FLUSH);
    // Z_BUF_ERROR only means no progress was possible on that call, so the loop goes on instead of
    // failing.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) throw std::runtime_error("deflate");
    out.data.append(output.data(), output.size() - z.avail_out);
  }
  deflateEnd(&z);
  return out;
}

// Because data is set, MakeZip stores the deflated bytes as they are, with method 8 from the
// default deflate flag. recorded_size lets a test declare a size that differs from the real one.
ZipMember FilledMember(const DeflatedFill& content, std::optional<uint32_t> recorded_size) {
  ZipMember member;
  member.crc32 = content.crc32;
  member.content_size = recorded_size.value_or(static_cast<uint32_t>(content.size));
  member.data = content.data;
  return member;
}

namespace {

std::string PadLeftTo(std::string_view text, size_t width) {
  return std::string(text.size() < width ? width - text.size() : 0, ' ') + std::string(text);
}

// Pads to ten digits, so 1234 becomes "0000001234". The directory offset and total size each take
// one such field.
std::string ZeroPadded(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

}  // namespace

std::string MakeZip(const std::vector<ZipMember>& members, std::string_view comment) {
  std::string archive, central;
  for (const ZipMember& member : members) {
    // Stored bytes come from data if it is set, otherwise from the deflated or raw content. The
    // default CRC and size, however, always come from content.
    const std::string data = member.data ? *member.data : member.deflate ? RawDeflate(member.content) : member.content;
    const uint16_t method = member.method.value_or(member.deflate ? 8 : 0);
    const uint32_t crc = member.crc32.value_or(static_cast<uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(member.content.data()), static_cast<uInt>(member.content.size()))));
    const uint32_t size = member.content_size.value_or(static_cast<uint32_t>(member.content.size()));
    const uint32_t local_offset = static_cast<uint32_t>(archive.size());
    std::string extra;
    // The central ZIP64 field has tag 1 and 24 bytes for the uncompressed size, compressed size
    // and local header offset. The 0xFFFFFFFF values in the fixed fields tell readers to look
    // there instead.
    if (member.zip64_extra) {
      Put16(extra, 0x0001);
      Put16(extra, 24);
      Put64(extra, size);
      Put64(extra, data.size());
      Put64(extra, local_offset);
    }
    const uint32_t shown_size = member.zip64_extra ? 0xFFFFFFFF : size;
    const uint32_t shown_compressed = member.zip64_extra ? 0xFFFFFFFF : static_cast<uint32_t>(data.size());

    archive += "PK\x03\x04";
    Put16(archive, 20);
    // Flag bit 3 (value 8) tells readers that CRC and sizes follow the data in a descriptor, which
    // is why the local header records zeros for them.
    Put16(archive, member.flags | (member.data_descriptor ? 8 : 0));
    Put16(archive, method);
    Put16(archive, 0);     // time
    Put16(archive, 0x21);  // date
    Put32(archive, member.data_descriptor ? 0 : crc);
    Put32(archive, member.data_descriptor ? 0 : shown_compressed);
    Put32(archive, member.data_descriptor ? 0 : shown_size);
    Put16(archive, static_cast<uint32_t>(member.name.size()));
    // 20 is the 4-byte tag and length plus the two 8-byte sizes written just below.
    Put16(archive, static_cast<uint32_t>(member.zip64_extra ? 20 : 0));
    archive += member.name;
    if (member.zip64_extra) {  // the local form holds the two sizes only
      Put16(archive, 0x0001);
      Put16(archive, 16);
      Put64(archive, size);
      Put64(archive, data.size());
    }
    archive += data;
    if (member.data_descriptor) {
      archive += "PK\x07\x08";
      Put32(archive, crc);
      Put32(archive, static_cast<uint32_t>(data.size()));
      Put32(archive, size);
    }

    central += "PK\x01\x02";
    Put16(central, 0x031E);
    Put16(central, 20);
    Put16(central, member.flags | (member.data_descriptor ? 8 : 0));
    Put16(central, method);
    Put16(central, 0);
    Put16(central, 0x21);
    Put32(central, crc);
    Put32(central, shown_compressed);
    Put32(central, shown_size);
    Put16(central, static_cast<uint32_t>(member.name.size()));
    Put16(central, static_cast<uint32_t>(extra.size()));
    Put16(central, 0);  // comment
    Put16(central, 0);  // disk
    Put16(central, 0);  // internal attributes
    // The high 16 bits of the external attributes carry a Unix file mode.
    Put32(central, 0100644u << 16);
    Put32(central, member.zip64_extra ? 0xFFFFFFFF : local_offset);
    central += member.name;
    central += extra;
  }
  // Every field of the end record is 32 bits or less, so archives here must stay under 4 GiB of
  // headers and data.
  const uint32_t central_offset = static_cast<uint32_t>(archive.size());
  archive += central;
  archive += "PK\x05\x06";
  Put16(archive, 0);
  Put16(archive, 0);
  Put16(archive, static_cast<uint32_t>(members.size()));
  Put16(archive, static_cast<uint32_t>(members.size()));
  Put32(archive, static_cast<uint32_t>(central.size()));
  Put32(archive, central_offset);
  Put16(archive, static_cast<uint32_t>(comment.size()));
  archive += comment;
  return archive;
}

std::string MakeEntryZip(std::string_view content) { return MakeZip({ZipMember{std::string(content)}}); }

std::string MakeEntryZipWithLibzip(std::string_view content) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  if (!buffer) throw std::runtime_error("libzip: buffer");
  // Keeping an extra reference lets the buffer source outlive zip_close, which would otherwise
  // free it. The written archive is then read back from it.
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (!archive) throw std::runtime_error("libzip: open");
  zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
  // Compression level 6 matches RawDeflate, so this archive and MakeEntryZip's can be compared
  // member for member.
  const zip_int64_t index = zip_file_add(archive, "...hs4tda.", source, ZIP_FL_OVERWRITE);
  if (index < 0 || zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6) != 0 ||
      zip_close(archive) != 0) {
    throw std::runtime_error("libzip: add");
  }
  std::string bytes;
  if (zip_source_open(buffer) != 0) throw std::runtime_error("libzip: reopen");
  char piece[4096];
  for (zip_int64_t n; (n = zip_source_read(buffer, piece, sizeof piece)) > 0;)
    bytes.append(piece, static_cast<size_t>(n));
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

// Each output byte is the input byte XORed with the key's high byte; with the default key 6394,
// the first byte is XORed with 24. The key then advances using the scrambled byte, so the result
// depends on all the bytes before it.
std::string Scramble(std::string_view text, uint16_t key) {
  std::string out;
  for (char plain : text) {
    const auto c = static_cast<unsigned char>(static_cast<unsigned char>(plain) ^ (key >> 8));
    out += static_cast<char>(c);
    key = static_cast<uint16_t>((key + c) * 71674u + 68077u);
  }
  return out;
}

// Adler-32 as eight upper-case hex digits; empty input gives "00000001".
std::string CheckHex(std::string_view bytes) {
  const uLong sum =
      adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size()));
  char text[9];
  std::snprintf(text, sizeof text, "%08lX", sum);
  return text;
}

TestOutput::TestOutput() {
  fields = {{"Zufallskennung", "QKZT"},
            {"StartEintrag", "3"},
            {"SpracheAuswahl", "01"},
            {"SpracheAuswahlInAusgabedatei", "1"},
            {"Fenstermodus", "2"},
            {"FensterRahmen", "0"},
            {"FensterBeenden", "1"},
            {"FensterBreite", "750"},
            {"FensterHoehe", "540"},
            {"FensterFixiert", "1"},
            {"LeistenMenue", "0"},
            {"LeistenNav", "0"},
            {"LeistenStat", "0"},
            {"LeistenBrandmarkeAnzeigen", "1"},
            {"EinschraenkungenKopieren", "1"},
            {"EinschraenkungenDrucken", "0"},
            {"EinschraenkungenSuchen", "0"},
            {"VolltextsucheAktivieren", "1"},
            {"VolltextsucheErgebnisframe", "main"},
            {"EinschraenkungenExterneLinks", "0"},
            {"EinschraenkungenReserviert", "0"},
            {"EinschraenkungenBildSpeichernUnter", "1"},
            {"EinschraenkungenPrintScreenKey", "0"},
            {"EinschraenkungenSchriftgrad", "1"},
            {"PasswortStartAktiv", "1"},
            {"PasswortStart", "s3cret|pw"},
            {"PasswortEndeAktiv", "0"},
            {"AblaufdatumAktiv", "1"},
            {"Ablaufdatum", "04012010"},
            {"DateitypenOhneAbfrageStarten", "0"}};
}

// Example: FensterBreite "750" with width 4 becomes " 750". A missing field becomes all spaces. A
// value longer than its width is not cut, so PaddedSettings then rejects the text on its length.
std::string TestOutput::PaddedField(const std::string& name) const {
  for (const FieldWidth& field : kFields) {
    if (name != field.name) continue;
    auto value = fields.find(name);
    return PadLeftTo(value == fields.end() ? "" : value->second, field.width);
  }
  throw std::runtime_error("no field " + name);
}

std::string TestOutput::PaddedSettings() const {
  std::string text;
  for (const FieldWidth& field : kFields) text += PaddedField(field.name);
  // A wrong length means some field is too long, since shorter values are padded out to their
  // width.
  if (text.size() != 389) throw std::runtime_error("settings text is not 389 characters");
  return text;
}

// The settings text after its first 20 characters (the two 10-wide reserved fields) is scrambled.
// It is preceded by a seven-character mark and 20 spaces, which stay outside the scrambled part
// and its check.
EncodedOutput TestOutput::Encode() const {
  EncodedOutput out;
  out.bytes = viewer;
  out.block = static_cast<int64_t>(out.bytes.size());
  const std::string scrambled = Scramble(PaddedSettings().substr(20));
  out.bytes += "*M2E*7A" + std::string(20, ' ') + scrambled + CheckHex(scrambled);

  std::vector<Row> rows;
  for (const Entry& entry : entries) {
    // Each row records the offset where the entry's archive starts, its name, and the check of its
    // archive bytes. The closing STOP row points at the directory itself.
    out.entry_offsets.push_back(static_cast<int64_t>(out.bytes.size()));
    rows.push_back({std::to_string(out.bytes.size()), entry.name, CheckHex(entry.archive)});
    out.bytes += entry.archive;
  }
  out.directory = static_cast<int64_t>(out.bytes.size());
  rows.push_back({std::to_string(out.directory), "STOP", "00000000"});
  // The rows hook runs before the text is built, and the text hook runs after, so a test can
  // damage either the rows or the raw text that gets scrambled.
  if (edit_rows) edit_rows(rows);
  std::string text;
  for (const Row& row : rows) text += row.offset + "|" + row.name + "|" + row.check + "|";
  if (edit_directory_text) edit_directory_text(text);
  const std::string directory = Scramble(text);
  out.bytes += directory + CheckHex(directory);
  // The 20 spaces after the mark are replaced by the directory offset and the final file size as
  // two ten-digit fields. The size is known only once the directory and its check are appended.
  out.bytes.replace(static_cast<size_t>(out.block) + 7, 20,
                    ZeroPadded(out.directory) + ZeroPadded(static_cast<int64_t>(out.bytes.size())));
  return out;
}

// The archive is made before content is moved into the Entry, so both fields describe the same
// bytes.
TestOutput::Entry ZippedEntry(std::string name, std::string content) {
  std::string archive = MakeEntryZip(content);
  return {std::move(name), std::move(archive), std::move(content)};
}

TestOutput TypicalOutput() {
  TestOutput output;
  const std::string page = "<html><body>second page, second page, second page</body></html>";
  // The length is given explicitly because the bytes contain zeros, which would end a C string
  // early.
  const std::string picture("GIF89a\x01\x00\x01\x00\x00\xff\x00,", 14);
  output.entries = {
      ZippedEntry("", ""),
      ZippedEntry("", ""),
      ZippedEntry("INDEX.HTM", "<html><body><a href=\"?4\">next</a><img src=\"?5\"></body></html>"),
      {"PAGE.HTM", MakeEntryZipWithLibzip(page), page},
      {"LOGO.GIF", MakeZip({ZipMember{picture, "...hs4tda.", false}}), picture},
  };
  return output;
}

}  // namespace tavrin::test
