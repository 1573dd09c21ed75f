// A small encoder of output files for tests, written from the format's description
// and sharing no code with the build's writer or the reader: it scrambles, sums and
// zips on its own, so that the reader is tested against the format. It can also make
// the damaged files the reader must refuse: every piece (archive bytes, directory rows,
// settings fields) can be set by hand before the file is put together.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin::test {

// One member of a hand-made ZIP archive, with what its headers record.
struct ZipMember {
  std::string content{};
  std::string name = "...hs4tda.";
  bool deflate = true;
  uint16_t flags = 0;
  std::optional<uint16_t> method{};        // recorded method; default from `deflate`
  std::optional<uint32_t> crc32{};         // recorded CRC-32; default the content's
  std::optional<uint32_t> content_size{};  // recorded size; default the content's
  bool zip64_extra = false;                // sizes as 0xFFFFFFFF plus a ZIP64 extra field
  bool data_descriptor = false;            // zeros in the local header, the values after the data
  std::optional<std::string> data{};       // stored data instead of the compressed content
};

// Deflates at level 6 without zlib's header, as ZIP members are deflated.
std::string RawDeflate(std::string_view content);

// Large content made and deflated a piece at a time, never held whole: `head`, then
// `fill` repeated up to `size` bytes. Zeros or spaces deflate about a thousand to one,
// so a few hundred MiB of content take a few hundred KiB.
struct DeflatedFill {
  std::string data;  // the raw deflated bytes, for ZipMember::data
  uint32_t crc32 = 0;
  uint64_t size = 0;
};
DeflatedFill DeflateFilled(std::string_view head, char fill, uint64_t size);
// A member holding that content, its recorded size `recorded_size` (the true size when
// not given) and its true CRC-32.
ZipMember FilledMember(const DeflatedFill& content, std::optional<uint32_t> recorded_size = std::nullopt);

// A ZIP archive of the members in the standard layout: local headers with data, the
// central directory, the end record with `comment`.
std::string MakeZip(const std::vector<ZipMember>& members, std::string_view comment = {});
// The usual entry archive: one deflated member "...hs4tda." holding `content`.
std::string MakeEntryZip(std::string_view content);
// The same archive made by libzip into memory, as the build's ZIP component makes it.
std::string MakeEntryZipWithLibzip(std::string_view content);

// The scrambling and check value of the stored formats, done independently.
std::string Scramble(std::string_view text, uint16_t key = 6394);
std::string CheckHex(std::string_view bytes);

// One directory row, as stored.
struct Row {
  std::string offset;
  std::string name;
  std::string check;
};

// An output file put together from its parts.
struct EncodedOutput {
  std::string bytes;
  int64_t block = 0;      // where the settings block starts (the viewer's size)
  int64_t directory = 0;  // D
  std::vector<int64_t> entry_offsets;
};

class TestOutput {
 public:
  struct Entry {
    std::string name;     // as it goes into the directory; empty for a placeholder
    std::string archive;  // the entry's bytes
    std::string content;  // what the archive's member holds, for the tests to compare
  };

  // Settings fields by name, as plain values; PaddedSettings() pads them. Fields not
  // named here are spaces. Starts with a typical set.
  TestOutput();

  std::string viewer;  // the bytes before the settings block
  std::map<std::string, std::string> fields;
  std::vector<Entry> entries;
  // Changes the rows (the closing row included) before the directory is scrambled.
  std::function<void(std::vector<Row>&)> edit_rows;
  // Changes the plain directory text before it is scrambled.
  std::function<void(std::string&)> edit_directory_text;

  // The settings text of 389 characters: every field padded on the left to its width,
  // in block order; characters 1 to 20 are spaces (D and T go there).
  std::string PaddedSettings() const;
  // The padded value of one field, as a reader should give it.
  std::string PaddedField(const std::string& name) const;

  EncodedOutput Encode() const;
};

// An entry whose archive is MakeEntryZip(content).
TestOutput::Entry ZippedEntry(std::string name, std::string content);

// A typical small output: two placeholders, a start page, a second page made by
// libzip and a stored picture.
TestOutput TypicalOutput();

}  // namespace tavrin::test
