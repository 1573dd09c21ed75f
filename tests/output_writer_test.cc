#include "format/output_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>

#include "format/output_reader.h"
#include "platform/file_error.h"
#include "platform/posix_file.h"
#include "support/output_encoder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

constexpr std::time_t kTime = 1700000000;

// Settings with every field as the test encoder's typical set has it (spaces elsewhere).
TAusgabeOptionen OptionsOf(const test::TestOutput& expected) {
  TAusgabeOptionen options;
  for (const OutputField& field : OutputFields()) {
    auto it = expected.fields.find(std::string(field.name));
    options.*field.member = it == expected.fields.end() ? std::string_view() : std::string_view(it->second);
  }
  return options;
}

// Gives `content` in pieces of at most 1000 bytes.
ContentReader ReaderOf(const std::string& content) {
  auto at = std::make_shared<size_t>(0);
  return [&content, at](char* buffer, size_t size) {
    size_t n = std::min({size, size_t{1000}, content.size() - *at});
    content.copy(buffer, n, *at);
    *at += n;
    return n;
  };
}

// The archive that packing `content` piece by piece gives, as a streamed entry is packed.
std::string StreamedArchive(const std::string& content) {
  MemoryArchiveSink sink;
  WriteEntryArchive(ReaderOf(content), sink, kTime);
  return sink.archive;
}

size_t FilesIn(const std::string& folder) { return std::distance(std::filesystem::directory_iterator(folder), {}); }

class OutputWriterTest : public ::testing::Test {
 protected:
  std::string Target() const { return dir / "out.tvx"; }

  test::TempDir dir;
};

// The writer's bytes are the format as the independent test encoder puts it together:
// with and without a viewer program in front, appended and streamed entries, a
// placeholder, and the temporary file with or without a name.
TEST_F(OutputWriterTest, WritesTheLayoutTheTestEncoderDescribes) {
  const std::string page = "<html>" + std::string(5000, 'p') + "</html>";
  for (const char* viewer : {"",
                             "\x7f"
                             "ELF viewer program bytes"}) {
    for (TemporaryFile::Kind kind : {TemporaryFile::Kind::kUnnamed, TemporaryFile::Kind::kNamed}) {
      test::TestOutput expected;
      expected.viewer = viewer;
      expected.entries = {{"", PackBytes("", kTime), ""},
                          {"LOGO.GIF", test::MakeEntryZip("logo"), "logo"},
                          {"INDEX.HTM", StreamedArchive(page), page}};
      test::EncodedOutput encoded = expected.Encode();

      OutputWriter writer;
      writer.Create(Target(), 0644, kind);
      PosixFile program = PosixFile::OpenForReading(dir.Write("viewer", viewer));
      writer.AppendProgram(program);
      writer.WriteSettingsBlock(OptionsOf(expected));
      std::vector<OutputWriter::WrittenEntry> written;
      written.push_back(writer.AppendEntry("", expected.entries[0].archive));
      written.push_back(writer.AppendEntry("/SITE/IMG/LOGO.GIF", expected.entries[1].archive));
      written.push_back(writer.StreamEntry("/SITE/INDEX.HTM", ReaderOf(page), kTime, [] { return false; }));
      EXPECT_EQ(writer.entry_count(), 3u);
      EXPECT_FALSE(std::filesystem::exists(Target())) << "nothing in place before Commit";
      writer.WriteDirectory();
      writer.Commit();

      EXPECT_EQ(test::TempDir::Read(Target()), encoded.bytes) << "viewer: " << std::string(viewer).size();
      EXPECT_EQ(writer.size(), static_cast<int64_t>(encoded.bytes.size()));
      for (size_t i = 0; i < written.size(); ++i) {
        EXPECT_EQ(written[i].offset, encoded.entry_offsets[i]) << i;
        EXPECT_EQ(written[i].check, test::CheckHex(expected.entries[i].archive)) << i;
      }
      EXPECT_EQ(FilesIn(dir.path()), 2u) << "the output and the viewer, no temporary file";
      std::filesystem::remove(Target());
    }
  }
}

// A streamed entry that stops (an error reading its file, or a cancel) leaves nothing
// of itself: the next entry starts where it began and the output reads back whole.
TEST_F(OutputWriterTest, AStreamedEntryThatStopsLeavesNothingBehind) {
  const std::string big(300000, 'b');
  struct Case {
    const char* what;
    std::function<ContentReader()> reader;
    std::function<bool()> should_stop;
  };
  const Case cases[] = {
      {"a read fails",
       [&big] {
         ContentReader inner = ReaderOf(big);
         auto given = std::make_shared<size_t>(0);
         return ContentReader([inner, given](char* buffer, size_t size) -> size_t {
           if (*given > 100000) throw FileError(FileError::Kind::kStream, 1, "cannot read big.bin");
           size_t n = inner(buffer, size);
           *given += n;
           return n;
         });
       },
       [] { return false; }},
      {"told to stop", [&big] { return ReaderOf(big); }, [] { return true; }},
  };
  for (const Case& c : cases) {
    OutputWriter writer;
    writer.Create(Target(), 0644);
    writer.WriteSettingsBlock(TAusgabeOptionen{});
    OutputWriter::WrittenEntry first = writer.AppendEntry("/A.HTM", PackBytes("a", kTime));
    const int64_t before = writer.size();
    EXPECT_ANY_THROW(writer.StreamEntry("/BIG.BIN", c.reader(), kTime, c.should_stop)) << c.what;
    EXPECT_EQ(writer.size(), before) << c.what;
    EXPECT_EQ(writer.entry_count(), 1u) << c.what;
    OutputWriter::WrittenEntry next = writer.AppendEntry("/C.HTM", PackBytes("c", kTime));
    EXPECT_EQ(next.offset, before) << c.what;
    writer.WriteDirectory();
    writer.Commit();

    OutputReader reader;
    ASSERT_TRUE(reader.Open(Target())) << c.what << ": " << reader.errorString();
    ASSERT_EQ(reader.Entries().size(), 2u) << c.what;
    EXPECT_EQ(reader.Entries()[0].offset, first.offset) << c.what;
    EXPECT_EQ(reader.Entries()[1].name, "C.HTM") << c.what;
    EXPECT_EQ(reader.ReadEntry(2), "c") << c.what;
    std::filesystem::remove(Target());
  }
}

// An output given up before it is committed leaves no file behind, whether its
// temporary file has a name or not.
TEST_F(OutputWriterTest, DiscardLeavesNothing) {
  for (TemporaryFile::Kind kind : {TemporaryFile::Kind::kUnnamed, TemporaryFile::Kind::kNamed}) {
    OutputWriter writer;
    writer.Create(Target(), 0644, kind);
    writer.WriteSettingsBlock(TAusgabeOptionen{});
    writer.AppendEntry("/A.HTM", PackBytes("a", kTime));
    writer.Discard();
    writer.Discard();
    EXPECT_EQ(FilesIn(dir.path()), 0u);
  }
}

TEST(IsStorableEntryNameTest, OnlyTheBareNameMustBeFreeOfTheSeparator) {
  const struct {
    const char* path;
    bool storable;
  } cases[] = {
      {"/site/page.htm", true}, {"", true}, {"/si|te/page.htm", true}, {"/site/pa|ge.htm", false}, {"|", false},
  };
  for (const auto& c : cases) EXPECT_EQ(IsStorableEntryName(c.path), c.storable) << c.path;
}

}  // namespace
}  // namespace tavrin
