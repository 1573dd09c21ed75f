/*
 * These tests check OutputReader against outputs built by the test encoder. Such an output is an
 * optional viewer program, then a settings block that starts with "*M2E*7A" and holds D, the
 * directory's offset, and T, the file's size. Entries follow, each a one-member ZIP archive, and
 * then a '|'-separated directory whose last row closes it. The tests open files, list entries, and
 * read them whole, through a receiver, or as a stream, and they check the problems that Verify and
 * the errors report. A damage table, directory-row bounds, and every truncation and byte flip of
 * small outputs exercise the refusals.
 */
#include "format/output_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>

#include "support/output_encoder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::EncodedOutput;
using test::MakeEntryZip;
using test::MakeEntryZipWithLibzip;
using test::MakeZip;
using test::Row;
using test::TestOutput;
using test::TypicalOutput;
using test::ZipMember;
using ::testing::HasSubstr;

// Zero-pads a number to the ten digits of the D and T fields. Callers only pass values of at most
// ten digits.
std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(10 - digits.size(), '0') + digits;
}

// Bytes that stand in for the viewer program: no marker unless one is put in.
std::string ViewerBytes(size_t size) {
  // The bytes start with the ELF magic. The rest is the top byte of each step of a fixed-seed
  // linear congruential generator, so every run yields the same bytes.
  std::string bytes =
      "\x7f"
      "ELF";
  uint32_t state = 12345;
  while (bytes.size() < size) {
    state = state * 1103515245u + 12345u;
    bytes += static_cast<char>(state >> 24);
  }
  // Trims the result when size is below four, so ViewerBytes(2) is "\x7fE".
  bytes.resize(size);
  return bytes;
}

class OutputReaderTest : public ::testing::Test {
 protected:
  // Writes a new file each time: replacing a file's content in place can make the
  // file system flush it to disk, which the mutation loop would wait for thousands of times.
  std::string Write(const std::string& bytes) {
    // The old file is removed first so that Write always creates a new file, for the reason given
    // above.
    std::filesystem::remove(dir / "output.tvx");
    return dir.Write("output.tvx", bytes);
  }

  // Opens the bytes and checks that every entry reads back as `output` holds it.
  void ExpectReadsBack(const TestOutput& output, const EncodedOutput& encoded) {
    OutputReader reader;
    ASSERT_TRUE(reader.Open(Write(encoded.bytes))) << reader.errorString();
    EXPECT_FALSE(reader.hasError());
    // viewerSize is the settings block's offset, so it is 0 for a data-only output, and that is
    // exactly when the output counts as not executable.
    EXPECT_EQ(reader.viewerSize(), encoded.block);
    EXPECT_EQ(reader.isExecutable(), encoded.block > 0);
    EXPECT_EQ(reader.directoryOffset(), encoded.directory);
    EXPECT_EQ(reader.fileSize(), static_cast<int64_t>(encoded.bytes.size()));
    ASSERT_EQ(reader.Entries().size(), output.entries.size());
    for (size_t i = 0; i < output.entries.size(); ++i) {
      const OutputEntry& entry = reader.Entries()[i];
      SCOPED_TRACE("entry " + std::to_string(i + 1));
      // Entries are numbered from 1, and ReadEntry takes these numbers rather than vector indices.
      EXPECT_EQ(entry.number, i + 1);
      EXPECT_EQ(entry.offset, encoded.entry_offsets[i]);
      EXPECT_EQ(entry.archive_size, static_cast<int64_t>(output.entries[i].archive.size()));
      EXPECT_EQ(entry.name, output.entries[i].name);
      // The directory's check value of an entry is the CheckHex of its archive's bytes.
      EXPECT_EQ(entry.check, test::CheckHex(output.entries[i].archive));
      EXPECT_EQ(reader.ReadEntry(i + 1), output.entries[i].content) << reader.errorString();
    }
    const VerifyReport report = reader.Verify();
    EXPECT_TRUE(report.ok()) << ::testing::PrintToString(report.problems);
    // A sound file has every entry checked and no problems.
    EXPECT_EQ(report.entries_checked, output.entries.size());
  }

  test::TempDir dir;
};

TEST_F(OutputReaderTest, ReadsADataOnlyOutput) {
  const TestOutput output = TypicalOutput();
  const EncodedOutput encoded = output.Encode();
  // A data-only output has no viewer, so the marker is the file's first seven bytes.
  ASSERT_EQ(encoded.bytes.substr(0, 7), "*M2E*7A");
  ExpectReadsBack(output, encoded);
}

TEST_F(OutputReaderTest, FindsTheBlockOfAnExecutableOutputPastDecoys) {
  // The real block straddles the border of the reader's first 1 MiB scan piece (its
  // marker, or only its last bytes), or just fits in it; the viewer holds a bare marker,
  // one with digits, and one whose T even equals the file's size but whose check value
  // fails.
  for (const size_t before_border : {3, 200, 403, 404}) {
    SCOPED_TRACE(before_border);
    TestOutput output = TypicalOutput();
    // The settings block is 404 bytes long, since the first entry starts at 404. With 404 bytes
    // left before the 1 MiB border the block fits exactly. With 403, its last byte falls into the
    // next piece, and with 3 its marker straddles the border.
    output.viewer = ViewerBytes(1024 * 1024 - before_border);
    output.viewer.replace(100, 7, "*M2E*7A");
    output.viewer.replace(5000, 27, "*M2E*7A00000001230000000456");
    // The late decoy sits 600 bytes before the viewer's end, after the bare marker at 100 and the
    // marker with D 123 and T 456 at 5000.
    const size_t late_decoy = output.viewer.size() - 600;
    output.viewer.replace(late_decoy, 27, "*M2E*7A" + TenDigits(2000) + TenDigits(0));
    const size_t size = output.Encode().bytes.size();
    // T starts 17 bytes into the decoy, after the seven-byte marker and the ten digits of D.
    // Writing the real size there keeps the length unchanged, so this decoy passes a size check
    // and can only be rejected by its check value.
    output.viewer.replace(late_decoy + 17, 10, TenDigits(static_cast<int64_t>(size)));
    const EncodedOutput encoded = output.Encode();
    ASSERT_EQ(encoded.bytes.size(), size);
    ExpectReadsBack(output, encoded);
  }
}

TEST_F(OutputReaderTest, DecodesEverySettingsFieldWithItsPadding) {
  TestOutput output = TypicalOutput();
  // These values cover an empty field, which is padded to 255 spaces, a 20-character value that
  // fills its field, a password holding '|' and a control byte, and a short value.
  output.fields["Reserviert3"] = "";
  output.fields["VolltextsucheErgebnisframe"] = "frame-name-20-chars!";
  output.fields["PasswortEnde"] = "end|pass\x01word";
  output.fields["Zufallskennung"] = "ABCD";
  const EncodedOutput encoded = output.Encode();
  OutputReader reader;
  ASSERT_TRUE(reader.Open(Write(encoded.bytes))) << reader.errorString();
  const auto& fields = OutputFields();
  // The first two fields are D and T, written as ten digits. Every other field must read back
  // exactly as the encoder padded it.
  EXPECT_EQ((reader.Settings().*fields[0].member).str(), TenDigits(encoded.directory));
  EXPECT_EQ((reader.Settings().*fields[1].member).str(), TenDigits(static_cast<int64_t>(encoded.bytes.size())));
  for (size_t i = 2; i < fields.size(); ++i) {
    const std::string name(fields[i].name);
    EXPECT_EQ((reader.Settings().*fields[i].member).str(), output.PaddedField(name)) << name;
  }
  // A short number is right-aligned with a leading space.
  EXPECT_EQ(reader.Settings().FensterBreite.str(), " 750");
  EXPECT_EQ(reader.Settings().Reserviert3.str(), std::string(255, ' '));
}

TEST_F(OutputReaderTest, ReadsEveryKindOfSoundArchive) {
  // The 3000 repeated characters make the text compress, so the deflated variants differ in size
  // from the stored ones.
  const std::string text = "<html>" + std::string(3000, 'x') + "</html>";
  const std::string deflated = test::RawDeflate(text);
  struct Variant {
    const char* what;
    std::string archive;
    std::string content;
  };
  const Variant variants[] = {
      {"deflated by hand", MakeEntryZip(text), text},
      {"deflated by libzip", MakeEntryZipWithLibzip(text), text},
      {"stored", MakeZip({ZipMember{text, "...hs4tda.", false}}), text},
      {"empty and stored", MakeZip({ZipMember{"", "...hs4tda.", false}}), ""},
      {"empty, by libzip", MakeEntryZipWithLibzip(""), ""},
      {"with an archive comment", MakeZip({ZipMember{text}}, "a comment PK\x05\x06 inside"), text},
      {"with a data descriptor", MakeZip({ZipMember{.content = text, .data_descriptor = true}}), text},
      {"with ZIP64 sizes", MakeZip({ZipMember{.content = text, .zip64_extra = true}}), text},
  };
  for (const Variant& variant : variants) {
    SCOPED_TRACE(variant.what);
    TestOutput output = TypicalOutput();
    // Only entry 3 is swapped for the variant, so the entries before and after it show that the
    // offsets around an archive of any size still work.
    output.entries[2] = {"INDEX.HTM", variant.archive, variant.content};
    ExpectReadsBack(output, output.Encode());
  }
}

TEST_F(OutputReaderTest, StreamsALargeEntryInPieces) {
  // The 700 KiB of generated bytes compress poorly, so the archive is large and the stream must
  // come in many pieces.
  std::string content = ViewerBytes(700 * 1024);
  for (int i = 0; i < 20000; ++i) content += "line " + std::to_string(i) + " of a long page\n";
  TestOutput output = TypicalOutput();
  output.entries.push_back({"BIG.BIN", MakeEntryZipWithLibzip(content), content});
  OutputReader reader;
  ASSERT_TRUE(reader.Open(Write(output.Encode().bytes))) << reader.errorString();

  // TypicalOutput has five entries, so the appended BIG.BIN is entry 6.
  const std::optional<EntryArchiveInfo> info = reader.ReadEntryInfo(6);
  ASSERT_TRUE(info) << reader.errorString();
  EXPECT_EQ(info->content_size, content.size());
  EXPECT_EQ(info->method, kZipMethodDeflated);

  std::string joined;
  size_t pieces = 0, largest = 0;
  ASSERT_TRUE(reader.StreamEntry(6, [&](std::string_view piece) {
    joined.append(piece);
    ++pieces;
    largest = std::max(largest, piece.size());
    return true;
  })) << reader.errorString();
  EXPECT_TRUE(joined == content);
  // More than ten pieces, none over 64 KiB, shows that the content is never handed over in one
  // buffer.
  EXPECT_GT(pieces, 10u);
  EXPECT_LE(largest, 64u * 1024);

  std::ostringstream out;
  // The ostream overload must give the same bytes as the receiver overload.
  ASSERT_TRUE(reader.StreamEntry(6, out));
  EXPECT_TRUE(out.str() == content);
}

TEST_F(OutputReaderTest, StopsWhenTheReceiverStops) {
  OutputReader reader;
  ASSERT_TRUE(reader.Open(Write(TypicalOutput().Encode().bytes)));
  // A receiver that returns false ends the streaming with a failure whose message names the entry.
  EXPECT_FALSE(reader.StreamEntry(3, [](std::string_view) { return false; }));
  EXPECT_THAT(reader.errorString(), HasSubstr("entry 3 (INDEX.HTM)"));
  std::ostringstream broken;
  // A stream in a bad state makes the write fail, and the reader reports it.
  broken.setstate(std::ios::badbit);
  EXPECT_FALSE(reader.StreamEntry(3, broken));
  EXPECT_THAT(reader.errorString(), HasSubstr("could not be written"));
  // A later successful read clears the error left by the failed streams.
  EXPECT_TRUE(reader.ReadEntry(3));
  EXPECT_FALSE(reader.hasError());
}

// What reading an opened entry `capacity` bytes at a time gave.
struct Streamed {
  std::string content;
  size_t largest_piece = 0;
  bool done = false;
  std::string error;
};

// The loop reads until the stream is done or has failed. It appends only the `made` bytes of the
// reused buffer and keeps the largest count seen.
Streamed ReadStream(EntryStream& stream, size_t capacity) {
  Streamed got;
  std::string piece(capacity, '\0');
  while (!stream.done() && !stream.failed()) {
    const size_t made = stream.Read(piece.data(), capacity);
    got.content.append(piece, 0, made);
    got.largest_piece = std::max(got.largest_piece, made);
  }
  got.done = stream.done();
  got.error = stream.errorString();
  return got;
}

TEST_F(OutputReaderTest, OpenedEntriesGiveTheirContentInPiecesOfTheCallersSize) {
  // The member is a prefix followed by spaces up to 3 MiB plus 17 bytes. Its expected content is
  // left empty, since only its size and start are compared.
  const test::DeflatedFill big = test::DeflateFilled("<html><body>", ' ', 3 * 1024 * 1024 + 17);
  TestOutput output = TypicalOutput();
  output.entries.push_back({"BIG.HTM", MakeZip({test::FilledMember(big)}), ""});
  OutputReader reader;
  ASSERT_TRUE(reader.Open(Write(output.Encode().bytes))) << reader.errorString();
  // Capacities go from one byte to more than the whole content, and no read may exceed the
  // capacity it was given.
  for (const size_t capacity : {size_t{1}, size_t{1000}, size_t{64 * 1024}, size_t{4 * 1024 * 1024}}) {
    SCOPED_TRACE("capacity " + std::to_string(capacity));
    std::unique_ptr<EntryStream> stream = reader.OpenEntry(6);
    ASSERT_TRUE(stream) << reader.errorString();
    EXPECT_EQ(stream->recordedSize(), big.size);
    const Streamed got = ReadStream(*stream, capacity);
    EXPECT_TRUE(got.done) << got.error;
    EXPECT_EQ(got.content.size(), big.size);
    EXPECT_EQ(got.content.substr(0, 13), "<html><body> ");
    EXPECT_LE(got.largest_piece, capacity);
  }
  // A stream shares only the file with its reader, and outlives it.
  std::unique_ptr<EntryStream> page = reader.OpenEntry(4);
  ASSERT_TRUE(page);
  reader.Close();
  EXPECT_EQ(ReadStream(*page, 100).content, output.entries[3].content);
  // After Close, the reader has no file, so a new stream cannot be opened.
  EXPECT_FALSE(reader.OpenEntry(4));
}

// Content whose archive misstates it stops with an error, and never gives more than the
// archive records: a member of 300 MiB of zeros that records 1000 bytes (300 KiB in the
// file) gives at most 1000 bytes, the same for the reader's other ways of reading.
TEST_F(OutputReaderTest, EntriesThatBreakTheirArchivesClaimsStop) {
  const test::DeflatedFill zeros = test::DeflateFilled("", '\0', 300 * 1024 * 1024);
  const test::DeflatedFill page = test::DeflateFilled("<p>", ' ', 5000);
  // The 300 MiB of zeros must deflate to less than 1 MiB so that the output stays small.
  ASSERT_LT(zeros.data.size(), 1024u * 1024);
  struct Case {
    const char* what;
    std::string archive;
    std::function<void(std::vector<Row>&)> edit_rows;
    // most_given is the most content a read may hand over. The CRC is only known after every byte
    // has been inflated, so the CRC case gives its full 5000 bytes. A directory check value that
    // does not match refuses the archive before any content, so that case gives 0.
    uint64_t most_given;
    const char* problem;
  };
  ZipMember wrong_crc = test::FilledMember(page);
  // Flipping the lowest bit of the CRC leaves the content sound but makes it disagree with its
  // record.
  wrong_crc.crc32 = page.crc32 ^ 1;
  const Case cases[] = {
      {"inflates past its recorded size", MakeZip({test::FilledMember(zeros, 1000)}), nullptr, 1000,
       "entry 3 (INDEX.HTM): the member inflates to more than its recorded 1000 bytes"},
      {"ends before its recorded size", MakeZip({test::FilledMember(page, 6000)}), nullptr, 5000,
       "the member's content is 5000 bytes long instead of the recorded 6000"},
      {"wrong CRC-32", MakeZip({wrong_crc}), nullptr, 5000, "the member's content does not match its recorded CRC-32"},
      {"archive disowned by the directory", MakeZip({test::FilledMember(page)}),
       [](std::vector<Row>& rows) { rows[2].check = "0BAD0BAD"; }, 0,
       "entry 3 (INDEX.HTM): the archive is damaged: the directory gives its check value as \"0BAD0BAD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestOutput output = TypicalOutput();
    output.entries[2].archive = c.archive;
    output.edit_rows = c.edit_rows;
    OutputReader reader;
    ASSERT_TRUE(reader.Open(Write(output.Encode().bytes))) << reader.errorString();

    // The same problem must come out of all four ways of reading: an opened stream, StreamEntry,
    // ReadEntry and Verify.
    std::unique_ptr<EntryStream> stream = reader.OpenEntry(3);
    ASSERT_TRUE(stream) << reader.errorString();
    const Streamed got = ReadStream(*stream, 64 * 1024);
    EXPECT_FALSE(got.done);
    EXPECT_THAT(got.error, HasSubstr(c.problem));
    EXPECT_LE(got.content.size(), c.most_given);

    uint64_t given = 0;
    EXPECT_FALSE(reader.StreamEntry(3, [&given](std::string_view piece) {
      given += piece.size();
      return true;
    }));
    EXPECT_THAT(reader.errorString(), HasSubstr(c.problem));
    EXPECT_LE(given, c.most_given);
    EXPECT_FALSE(reader.ReadEntry(3));
    EXPECT_THAT(reader.Verify().problems, ::testing::Contains(HasSubstr(c.problem)));
  }
}

TEST_F(OutputReaderTest, RefusesEntryNumbersOutsideTheDirectory) {
  OutputReader reader;
  // Reading before any Open fails with its own message.
  EXPECT_FALSE(reader.ReadEntry(1));
  EXPECT_EQ(reader.errorString(), "no output is open");
  ASSERT_TRUE(reader.Open(Write(TypicalOutput().Encode().bytes)));
  // 0 is below the first number, 6 is one past the five entries, and 1000 is far beyond them.
  for (size_t number : {size_t{0}, size_t{6}, size_t{1000}}) {
    EXPECT_FALSE(reader.ReadEntry(number));
    EXPECT_FALSE(reader.ReadEntryInfo(number));
    EXPECT_THAT(reader.errorString(), HasSubstr("there is no entry " + std::to_string(number)));
  }
}

TEST_F(OutputReaderTest, RefusesFilesThatAreNoOutput) {
  OutputReader reader;
  EXPECT_FALSE(reader.Open(dir / "missing.tvx"));
  EXPECT_THAT(reader.errorString(), HasSubstr("missing.tvx"));
  EXPECT_FALSE(reader.Open(dir.path()));
  EXPECT_THAT(reader.errorString(), HasSubstr("not a regular file"));
  // An empty file, a bare marker with nothing after it, and 5000 viewer bytes without a marker are
  // all refused, and they leave no entries behind.
  for (const std::string& bytes : {std::string(), std::string("*M2E*7A"), ViewerBytes(5000)}) {
    EXPECT_FALSE(reader.Open(Write(bytes)));
    EXPECT_THAT(reader.errorString(), HasSubstr("not an output file"));
    EXPECT_TRUE(reader.Entries().empty());
    EXPECT_FALSE(reader.Verify().ok());
  }
}

TEST_F(OutputReaderTest, RefusesFilesPastTheFormatsSizeLimit) {
  const std::string path = dir.Write("huge.tvx", TypicalOutput().Encode().bytes);
  // The file is extended to 2^31 bytes, one more than the largest signed 32-bit offset of
  // 2147483647, and the reader must refuse it by its size alone.
  ASSERT_EQ(::truncate(path.c_str(), int64_t{1} << 31), 0);  // sparse: no disk space used
  OutputReader reader;
  EXPECT_FALSE(reader.Open(path));
  EXPECT_THAT(reader.errorString(), HasSubstr("more than an output can be"));
}

// One kind of damage: how to make it, and what the reader must say about it.
struct Damage {
  const char* what;
  // edit_parts changes the parts before encoding, and edit_bytes changes the encoded bytes
  // afterwards. Either may be null.
  std::function<void(TestOutput&)> edit_parts;
  std::function<void(EncodedOutput&)> edit_bytes;
  const char* problem;
  bool open_fails;  // false: the container is sound and only entry 3 is damaged
};

// Toggles the lowest bit of one byte.
void FlipByte(std::string& bytes, size_t at) { bytes[at] = static_cast<char>(bytes[at] ^ 0x01); }

// Entry 3 with a given archive.
std::function<void(TestOutput&)> Entry3(std::function<std::string()> archive) {
  // The archive is built only when the damage is applied, so each application gets a new one.
  return [archive](TestOutput& output) { output.entries[2].archive = archive(); };
}

ZipMember Page() { return ZipMember{"<html>the start page, the start page</html>"}; }

const std::vector<Damage>& Damages() {
  // The table is built once on the first call. Byte 7 starts D, the ten digits after the
  // seven-byte marker, and T follows at 17. 2147483648 is 2^31, one past the signed 32-bit range.
  // Directory rows are numbered from 1 in the messages, so r[1] is row 2.
  static const std::vector<Damage> damages = {
      {"settings text", nullptr, [](EncodedOutput& o) { FlipByte(o.bytes, 40); },
       "the settings block at offset 0 is damaged: its check value is", true},
      {"settings check value", nullptr, [](EncodedOutput& o) { FlipByte(o.bytes, 400); },
       "the settings block at offset 0 is damaged", true},
      {"D not digits", nullptr, [](EncodedOutput& o) { o.bytes.replace(7, 10, "00000x0123"); },
       "gives the directory's offset as \"00000x0123\"", true},
      {"D past 32 bits", nullptr, [](EncodedOutput& o) { o.bytes.replace(7, 10, "2147483648"); },
       "which is not ten digits of a 32-bit offset", true},
      {"D and T blank", nullptr, [](EncodedOutput& o) { o.bytes.replace(7, 20, std::string(20, ' ')); },
       "does not give the directory's offset: the build that wrote this file did not finish", true},
      {"bytes appended", nullptr, [](EncodedOutput& o) { o.bytes += "appended"; }, "gives the file's size as", true},
      {"D past the end", nullptr,
       [](EncodedOutput& o) { o.bytes.replace(7, 10, TenDigits(static_cast<int64_t>(o.bytes.size()) + 100)); },
       "lies outside the file's data", true},
      {"D inside the entries", nullptr, [](EncodedOutput& o) { o.bytes.replace(7, 10, TenDigits(o.directory - 30)); },
       "the directory at offset", true},
      {"directory check value", nullptr, [](EncodedOutput& o) { FlipByte(o.bytes, o.bytes.size() - 1); },
       "the directory at offset", true},
      {"directory text", nullptr, [](EncodedOutput& o) { FlipByte(o.bytes, static_cast<size_t>(o.directory) + 3); },
       "is damaged: its check value is", true},
      {"offset not a number", [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[1].offset = "4x4"; }; },
       nullptr, "directory row 2: the offset \"4x4\" is not a 32-bit decimal number", true},
      {"offset past 32 bits",
       [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[3].offset = "2147483648"; }; }, nullptr,
       "directory row 4: the offset \"2147483648\" is not a 32-bit decimal number", true},
      {"first entry misplaced", [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[0].offset = "405"; }; },
       nullptr, "directory row 1: the first entry starts at 405 instead of right after the settings block, at 404",
       true},
      {"offsets out of order",
       [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { std::swap(r[1].offset, r[2].offset); }; }, nullptr,
       "does not come after the previous row's", true},
      {"offset past the directory",
       [](TestOutput& t) {
         // Row 5, the last entry, is placed one byte past the closing row's offset.
         t.edit_rows = [](std::vector<Row>& r) { r[4].offset = std::to_string(std::stoll(r.back().offset) + 1); };
       },
       nullptr, "directory row 5: the offset", true},
      {"check value in lower case",
       [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[2].check = "abcdef01"; }; }, nullptr,
       "directory row 3: the check value \"abcdef01\" is not eight upper-case hexadecimal digits", true},
      {"closing row misnamed", [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r.back().name = "STOQ"; }; },
       nullptr, "instead of the closing row", true},
      {"closing row misplaced",
       [](TestOutput& t) {
         // The closing row's offset is moved down by one.
         t.edit_rows = [](std::vector<Row>& r) { r.back().offset = std::to_string(std::stoll(r.back().offset) - 1); };
       },
       nullptr, "instead of the closing row", true},
      {"closing row missing", [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r.pop_back(); }; }, nullptr,
       "instead of the closing row", true},
      {"directory cut inside a row",
       [](TestOutput& t) { t.edit_directory_text = [](std::string& text) { text += "123|AB"; }; }, nullptr,
       "the directory ends in the middle of a row", true},
      {"overlong name",
       [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[3].name = std::string(5000, 'A'); }; }, nullptr,
       "directory row 4: the name is longer than 4096 characters", true},
      {"empty directory", [](TestOutput& t) { t.edit_directory_text = [](std::string& text) { text.clear(); }; },
       nullptr, "the directory holds no rows", true},
      {"archive check value", [](TestOutput& t) { t.edit_rows = [](std::vector<Row>& r) { r[2].check = "12345678"; }; },
       nullptr, "entry 3 (INDEX.HTM): the archive is damaged: the directory gives its check value as \"12345678\"",
       false},
      {"no ZIP archive", Entry3([] { return std::string("just some text, no archive at all"); }), nullptr,
       "entry 3 (INDEX.HTM): the archive does not end with a ZIP end-of-central-directory record", false},
      {"archive too short", Entry3([] { return std::string("PK"); }), nullptr,
       "the archive is 2 bytes long, too short for a ZIP archive", false},
      {"bytes after the end record", Entry3([] { return MakeZip({Page()}) + "JUNK"; }), nullptr,
       "does not end with a ZIP end-of-central-directory record", false},
      {"two members", Entry3([] {
         return MakeZip({Page(), Page()});
       }),
       nullptr, "the archive holds 2 members, not exactly one", false},
      {"no member", Entry3([] { return MakeZip({}); }), nullptr, "the archive holds 0 members, not exactly one", false},
      {"member misnamed", Entry3([] {
         return MakeZip({ZipMember{"x", "index.htm"}});
       }),
       nullptr, "the archive holds a member named \"index.htm\" instead of \"...hs4tda.\"", false},
      {"encrypted member", Entry3([] { return MakeZip({ZipMember{.content = "x", .flags = 1}}); }), nullptr,
       "the archive holds an encrypted member", false},
      {"unknown method", Entry3([] { return MakeZip({ZipMember{.content = "x", .deflate = false, .method = 12}}); }),
       nullptr, "compressed with method 12", false},
      {"CRC-32 wrong", Entry3([] { return MakeZip({ZipMember{.content = "page", .crc32 = 0x12345678}}); }), nullptr,
       "the member's content does not match its recorded CRC-32", false},
      {"recorded size too small", Entry3([] { return MakeZip({ZipMember{.content = "page", .content_size = 3}}); }),
       nullptr, "the member inflates to more than its recorded 3 bytes", false},
      {"recorded size too large", Entry3([] { return MakeZip({ZipMember{.content = "page", .content_size = 5}}); }),
       nullptr, "the member's content is 4 bytes long instead of the recorded 5", false},
      {"stored sizes differ",
       Entry3([] { return MakeZip({ZipMember{.content = "page", .deflate = false, .content_size = 5}}); }), nullptr,
       "holds a stored member whose recorded sizes differ", false},
      {"deflated data damaged",
       Entry3([] { return MakeZip({ZipMember{.content = "page", .data = std::string("\xff\xff\xff", 3)}}); }), nullptr,
       "the member's deflated data are damaged", false},
      {"deflated data cut short", Entry3([] {
         // 500 'a' and a 'b' are deflated, and then the last two bytes of the deflated data are
         // cut off.
         std::string data = test::RawDeflate(std::string(500, 'a') + "b");
         data.resize(data.size() - 2);
         return MakeZip({ZipMember{.content = std::string(500, 'a') + "b", .data = data}});
       }),
       nullptr, "the member's deflated data are cut short", false},
      {"deflated data with bytes after them",
       Entry3([] { return MakeZip({ZipMember{.content = "page", .data = test::RawDeflate("page") + "xyz"}}); }),
       nullptr, "the member's deflated data end before its recorded compressed size", false},
      {"central directory outside", Entry3([] {
         std::string zip = MakeZip({Page()});
         // With no archive comment, the end-of-central-directory record is the last 22 bytes, and
         // its central-directory offset sits at bytes 16 to 19. Raising the lowest byte of that
         // offset points outside the archive.
         zip[zip.size() - 6] = '\x7f';  // the central directory's offset
         return zip;
       }),
       nullptr, "the archive has a central directory that lies outside the archive", false},
      {"local header differs", Entry3([] {
         std::string zip = MakeZip({Page()});
         // A ZIP local header has 30 fixed bytes, so the member's name starts at byte 30.
         zip[30] = 'X';  // the first character of the local name
         return zip;
       }),
       nullptr, "the archive has a local header that does not match its central directory record", false},
  };
  return damages;
}

TEST_F(OutputReaderTest, ReportsEveryKindOfDamage) {
  for (const Damage& damage : Damages()) {
    SCOPED_TRACE(damage.what);
    TestOutput output = TypicalOutput();
    if (damage.edit_parts) damage.edit_parts(output);
    EncodedOutput encoded = output.Encode();
    if (damage.edit_bytes) damage.edit_bytes(encoded);
    OutputReader reader;
    const bool opened = reader.Open(Write(encoded.bytes));
    // For container damage Open must fail, and for entry damage it must succeed.
    EXPECT_EQ(opened, !damage.open_fails) << reader.errorString();
    const VerifyReport report = reader.Verify();
    EXPECT_THAT(report.problems, ::testing::Contains(HasSubstr(damage.problem)));
    if (damage.open_fails) {
      EXPECT_THAT(reader.problems(), ::testing::Contains(HasSubstr(damage.problem)));
      // When Open fails, errorString is the first of the problems it found, and no entries are
      // kept.
      EXPECT_EQ(reader.errorString(), reader.problems().front());
      EXPECT_TRUE(reader.Entries().empty());
      EXPECT_FALSE(reader.ReadEntry(3));
      continue;
    }
    // Only entry 3 is damaged: it is refused, the others still read.
    EXPECT_EQ(report.problems.size(), 1u) << ::testing::PrintToString(report.problems);
    EXPECT_EQ(report.entries_checked, output.entries.size() - 1);
    EXPECT_FALSE(reader.ReadEntry(3));
    EXPECT_THAT(reader.errorString(), HasSubstr(damage.problem));
    // Entry 4 reading correctly shows that the reader goes on past a damaged entry.
    EXPECT_EQ(reader.ReadEntry(4), output.entries[3].content);
  }
}

TEST_F(OutputReaderTest, VerifyListsEveryProblemOfAFile) {
  TestOutput output = TypicalOutput();
  // The file carries three damages: entry 3's CRC is wrong, row 5's check value is wrong, and byte
  // 100 of the settings block is flipped.
  output.entries[2].archive = MakeZip({ZipMember{.content = "page", .crc32 = 1}});
  output.edit_rows = [](std::vector<Row>& rows) { rows[4].check = "0000ABCD"; };
  EncodedOutput encoded = output.Encode();
  FlipByte(encoded.bytes, 100);
  OutputReader reader;
  // The damaged settings block makes Open fail, yet Verify still goes through the directory. It
  // lists the settings block first and then the entries in order, and it checks entries 1, 2 and
  // 4.
  EXPECT_FALSE(reader.Open(Write(encoded.bytes)));
  const VerifyReport report = reader.Verify();
  ASSERT_EQ(report.problems.size(), 3u) << ::testing::PrintToString(report.problems);
  EXPECT_THAT(report.problems[0], HasSubstr("the settings block at offset 0 is damaged"));
  EXPECT_THAT(report.problems[1], HasSubstr("entry 3 (INDEX.HTM)"));
  EXPECT_THAT(report.problems[2], HasSubstr("entry 5 (LOGO.GIF)"));
  EXPECT_EQ(report.entries_checked, 3u);
}

// The directory is read a row at a time, and the first row that is not sound ends the
// reading: what came before it is kept, nothing after it is looked at.
class DirectoryRowsTest : public OutputReaderTest {
 protected:
  // Opens `output`, which must fail, and gives what the reader found.
  struct Outcome {
    std::vector<std::string> problems;
    VerifyReport report;
  };
  // EXPECT rather than ASSERT is used here because a helper that returns a value cannot use
  // ASSERT.
  Outcome OpenBroken(const TestOutput& output) {
    OutputReader reader;
    EXPECT_FALSE(reader.Open(Write(output.Encode().bytes)));
    EXPECT_TRUE(reader.Entries().empty());
    return Outcome{reader.problems(), reader.Verify()};
  }
};

// Millions of empty rows ("|||...") after the closing row or in place of every row:
// one problem, for the first of them, and only the sound rows before it are kept.
TEST_F(DirectoryRowsTest, AHugeRunOfEmptyRowsStopsAtTheFirst) {
  // Three bars make one empty row, so 6,000,000 bars make two million rows.
  const std::string empty_rows(3 * 2'000'000, '|');
  struct Case {
    const char* what;
    std::function<void(std::string&)> edit;
    const char* problem;
    size_t entries_kept;
  };
  // The text has five entry rows and a closing row, so the first empty row appended after it is
  // row 7. The third case inserts after the '|' that ends INDEX.HTM's check value, so the empty
  // rows start at row 4. Only two entries are kept, because entry 3's end would be given by row 4.
  const Case cases[] = {
      {"after the closing row", [&](std::string& text) { text += empty_rows; },
       "directory row 7: the offset \"\" is not a 32-bit decimal number", 5},
      {"instead of the rows", [&](std::string& text) { text = empty_rows; },
       "directory row 1: the offset \"\" is not a 32-bit decimal number", 0},
      {"after the third row",
       [&](std::string& text) { text.insert(text.find('|', text.find("INDEX.HTM") + 10) + 1, empty_rows); },
       "directory row 4: the offset \"\" is not a 32-bit decimal number", 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestOutput output = TypicalOutput();
    output.edit_directory_text = c.edit;
    const Outcome outcome = OpenBroken(output);
    EXPECT_EQ(outcome.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(outcome.report.problems, std::vector<std::string>{c.problem});
    EXPECT_EQ(outcome.report.entries_checked, c.entries_kept);
  }
}

TEST_F(DirectoryRowsTest, TheFirstRowWithABadOffsetEndsTheReading) {
  TestOutput output = TypicalOutput();
  output.edit_rows = [](std::vector<Row>& rows) {
    // Rows 3 to 6 are all broken, but only row 3's fault is reported, because the reading stops
    // there.
    rows[2].offset = "4x4";
    rows[3].offset = "";
    rows[4].offset = "0";
    rows[5].name = "STOQ";
  };
  const Outcome outcome = OpenBroken(output);
  EXPECT_EQ(outcome.problems,
            std::vector<std::string>{"directory row 3: the offset \"4x4\" is not a 32-bit decimal number"});
  // Row 2 places entry 1; entry 2 ends where row 3 says, which is not known.
  EXPECT_EQ(outcome.report.entries_checked, 1u);
  EXPECT_EQ(outcome.report.problems, outcome.problems);
}

// Rows one byte apart, far more of them than the bytes of archives could hold: the
// reading stops once there are more rows than archives of the smallest sound size
// could fill, with a few to spare. Each of the one-byte entries kept is damaged, and
// verifying lists the first twenty problems and counts the rest.
TEST_F(DirectoryRowsTest, RowsCannotOutnumberWhatTheArchivesCanHold) {
  TestOutput output = TypicalOutput();
  const EncodedOutput plain = output.Encode();
  // The archive bytes are those between the settings block's end at 404 and the directory.
  const int64_t first = 404, archive_bytes = plain.directory - first;
  output.edit_rows = [&](std::vector<Row>& rows) {
    rows.clear();
    for (int64_t at = first; at < first + 200'000; ++at) {
      // Each row's check value is computed from the one real byte at that offset, so it holds.
      // Rows past the directory get "00000000".
      const std::string check =
          at < plain.directory ? test::CheckHex(plain.bytes.substr(static_cast<size_t>(at), 1)) : "00000000";
      rows.push_back({std::to_string(at), "", check});
    }
  };
  const Outcome outcome = OpenBroken(output);
  // The allowed rows are as many archives of the smallest sound size as the bytes could hold, plus
  // 20 short ones, plus the closing row. The row after that is refused.
  const size_t allowed = static_cast<size_t>(archive_bytes) / kSmallestEntryArchive + 20 + 1;
  const std::string stop = "directory row " + std::to_string(allowed + 1) +
                           ": the directory holds more rows than the " + std::to_string(archive_bytes) +
                           " bytes of archives before it can fill";
  EXPECT_EQ(outcome.problems, std::vector<std::string>{stop});

  // Every entry's check value holds, but no single byte is a ZIP archive.
  const size_t kept = allowed - 1;
  const VerifyReport& report = outcome.report;
  EXPECT_EQ(report.entries_checked, 0u);
  ASSERT_EQ(report.problems.size(), kMaxListedProblems + 1);
  EXPECT_EQ(report.problems.front(), stop);
  EXPECT_THAT(report.problems[1], HasSubstr("entry 1 (no name): the archive is 1 bytes long"));
  // There are 1 + kept problems in all: the stop and one for each kept entry. kMaxListedProblems
  // of them are listed, and the rest are counted in a closing summary line.
  EXPECT_EQ(report.unlisted_problems, 1 + kept - kMaxListedProblems);
  EXPECT_EQ(report.problems.back(), "\u2026 and " + std::to_string(report.unlisted_problems) + " more problems");
}

// The bound on rows never refuses a sound output, however small its archives, and
// leaves room for twenty damaged entries shorter than any sound archive.
TEST_F(DirectoryRowsTest, TheBoundOnRowsFitsArchivesOfTheSmallestSoundSize) {
  // A stored member with no content makes the smallest sound archive.
  const std::string smallest = MakeZip({ZipMember{.deflate = false}});
  ASSERT_EQ(smallest.size(), kSmallestEntryArchive);
  for (const size_t short_entries : {0, 20, 21}) {
    SCOPED_TRACE(short_entries);
    TestOutput output;
    for (int i = 0; i < 300; ++i) output.entries.push_back({"EMPTY.TXT", smallest, ""});
    for (size_t i = 0; i < short_entries; ++i) output.entries.push_back({"SHORT.TXT", "x", "x"});
    OutputReader reader;
    const bool opened = reader.Open(Write(output.Encode().bytes));
    // Take S as the smallest archive's size, which is longer than 21 bytes. With 21 short entries
    // the archives hold 300·S + 21 bytes, which is room for 300 archives, so 300 + 21 gives 321
    // allowed rows. The 300 entries, 21 short ones and the closing row make 322 rows, so row 322
    // is refused. With 20 short entries there are 321 rows, and they fit.
    EXPECT_EQ(opened, short_entries <= 20) << reader.errorString();
    if (!opened) {
      EXPECT_THAT(reader.errorString(), HasSubstr("directory row 322: the directory holds more rows than"));
      continue;
    }
    EXPECT_EQ(reader.Entries().size(), output.entries.size());
    const VerifyReport report = reader.Verify();
    EXPECT_EQ(report.entries_checked, 300u);
    EXPECT_EQ(report.problems.size(), short_entries);
  }
}

TEST_F(OutputReaderTest, VerifyListsTheFirstTwentyProblemsAndCountsTheRest) {
  // The counts are exactly the listed limit, one more than it, and far more.
  for (const size_t damaged : {kMaxListedProblems, kMaxListedProblems + 1, size_t{300}}) {
    SCOPED_TRACE(damaged);
    TestOutput output = TypicalOutput();
    for (size_t i = 0; i < damaged; ++i) output.entries.push_back(test::ZippedEntry("P.HTM", "page"));
    output.edit_rows = [](std::vector<Row>& rows) {
      // Index 5 is entry 6, the first appended one. The closing row is left alone, so only the
      // appended entries are damaged.
      for (size_t i = 5; i + 1 < rows.size(); ++i) rows[i].check = "12345678";
    };
    OutputReader reader;
    ASSERT_TRUE(reader.Open(Write(output.Encode().bytes))) << reader.errorString();
    const VerifyReport report = reader.Verify();
    EXPECT_EQ(report.entries_checked, 5u);
    EXPECT_EQ(report.unlisted_problems, damaged - kMaxListedProblems);
    ASSERT_EQ(report.problems.size(), kMaxListedProblems + (damaged > kMaxListedProblems ? 1 : 0));
    EXPECT_THAT(report.problems[0], HasSubstr("entry 6 (P.HTM): the archive is damaged"));
    // With 20 listed problems starting at entry 6, the last one listed is entry 6 + 19 = 25.
    EXPECT_THAT(report.problems[kMaxListedProblems - 1], HasSubstr("entry 25 (P.HTM)"));
    // One unlisted problem uses the singular "problem".
    if (damaged == kMaxListedProblems + 1) EXPECT_EQ(report.problems.back(), "\u2026 and 1 more problem");
    if (damaged == 300) EXPECT_EQ(report.problems.back(), "\u2026 and 280 more problems");
  }
}

// A file named "stop" is packed as "STOP"; only the last row closes the directory.
TEST_F(OutputReaderTest, AnEntryNamedStopIsAnOrdinaryEntry) {
  TestOutput output = TypicalOutput();
  output.entries[3] = test::ZippedEntry("STOP", "a file called stop");
  output.entries.push_back(test::ZippedEntry("STOP", "another one"));
  ExpectReadsBack(output, output.Encode());
}

TEST_F(OutputReaderTest, ReadsAnOutputWithoutEntries) {
  TestOutput output;
  const EncodedOutput encoded = output.Encode();
  ExpectReadsBack(output, encoded);
  // With no entries, the directory starts right after the 404-byte settings block.
  EXPECT_EQ(encoded.directory, 404);
}

// Every truncation and every single-byte change of a small output gives an error or
// the right data; a change outside the viewer's bytes is always noticed.
TEST_F(OutputReaderTest, SurvivesEveryTruncationAndByteFlip) {
  for (const bool executable : {false, true}) {
    SCOPED_TRACE(executable ? "executable" : "data-only");
    TestOutput output = TypicalOutput();
    // The 200-byte viewer holds a decoy marker at 50, with D 300 and T 900, ahead of the real
    // block.
    if (executable) output.viewer = ViewerBytes(200).replace(50, 27, "*M2E*7A" + TenDigits(300) + TenDigits(900));
    const EncodedOutput encoded = output.Encode();
    const std::string& bytes = encoded.bytes;
    const std::string path = Write(bytes);
    OutputReader reader;

    for (size_t length = 0; length < bytes.size(); ++length) {
      Write(bytes.substr(0, length));
      // Every proper prefix of the file must fail both to open and to verify.
      ASSERT_FALSE(reader.Open(path)) << "truncated to " << length;
      ASSERT_FALSE(reader.Verify().ok()) << "truncated to " << length;
    }
    for (size_t at = 0; at < bytes.size(); ++at) {
      for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
        std::string changed = bytes;
        changed[at] = static_cast<char>(changed[at] ^ mask);
        Write(changed);
        const bool opened = reader.Open(path);
        const VerifyReport report = reader.Verify();
        const bool in_viewer = static_cast<int64_t>(at) < encoded.block;
        // A flip inside the viewer's bytes is not covered by any check value, so only there may
        // Verify still pass. Each of the three masks changes the byte.
        ASSERT_EQ(report.ok(), in_viewer) << "byte " << at << " ^ " << int{mask};
        if (!opened) continue;
        for (size_t n = 1; n <= reader.Entries().size(); ++n) {
          const std::optional<std::string> content = reader.ReadEntry(n);
          // Whatever does read after a flip must be the original content.
          if (content) {
            ASSERT_EQ(*content, output.entries[n - 1].content) << "byte " << at << ", entry " << n;
          }
        }
      }
    }
  }
}

// The same for an archive whose damage the directory's check value does not catch
// (the check value is made from the damaged bytes), so the archive reader itself
// must cope.
TEST_F(OutputReaderTest, SurvivesEveryTruncationAndByteFlipOfAnArchive) {
  const std::string text = "<html>" + std::string(200, 'x') + "page text</html>";
  const std::string archives[] = {
      MakeEntryZip(text),
      MakeEntryZipWithLibzip(text),
      MakeZip({ZipMember{text, "...hs4tda.", false}}),
      MakeZip({ZipMember{.content = text, .zip64_extra = true, .data_descriptor = true}}, "comment"),
  };
  for (const std::string& archive : archives) {
    std::vector<std::string> damaged;
    // From one byte on: an entry of no bytes at all is a directory fault, tested above.
    for (size_t length = 1; length < archive.size(); ++length) damaged.push_back(archive.substr(0, length));
    for (size_t at = 0; at < archive.size(); ++at) {
      for (const unsigned char mask : {0x01, 0x80, 0xFF}) {
        damaged.push_back(archive);
        damaged.back()[at] = static_cast<char>(damaged.back()[at] ^ mask);
      }
    }
    for (const std::string& bytes : damaged) {
      TestOutput output = TypicalOutput();
      output.entries[2].archive = bytes;
      OutputReader reader;
      // The directory's check value is made from the damaged archive, so Open still succeeds.
      ASSERT_TRUE(reader.Open(Write(output.Encode().bytes))) << reader.errorString();
      const std::optional<std::string> content = reader.ReadEntry(3);
      ASSERT_TRUE(!content || *content == text);
      // ReadEntry and Verify must agree: content comes back exactly when Verify finds the file
      // sound.
      ASSERT_EQ(reader.Verify().ok(), content.has_value());
    }
  }
}

TEST(ParseOffsetTextTest, TakesOnlyDecimalTextsOfSigned32BitValues) {
  struct Case {
    const char* text;
    std::optional<int64_t> value;
  };
  // Only decimal digits up to 2147483647 are taken, and leading zeros are allowed. A sign, a
  // space, a hex prefix, an empty text and values of 2^31 or more are refused.
  const Case cases[] = {
      {"0", 0},           {"404", 404},       {"0000000404", 404}, {"2147483647", 2147483647},
      {"2147483648", {}}, {"9999999999", {}}, {"12345678901", {}}, {"", {}},
      {"-1", {}},         {"+1", {}},         {" 404", {}},        {"40 4", {}},
      {"0x10", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseOffsetText(c.text), c.value) << c.text;
  }
  // A NUL inside the text of length 3 is refused, so the whole view is parsed rather than stopping
  // at the NUL.
  EXPECT_EQ(ParseOffsetText(std::string_view("4\0"
                                             "4",
                                             3)),
            std::nullopt);
}

}  // namespace
}  // namespace tavrin
