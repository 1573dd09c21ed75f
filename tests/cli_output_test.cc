// The tvx commands that inspect outputs, run as the program itself.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "format/output_reader.h"
#include "project/settings.h"
#include "support/output_encoder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::EncodedOutput;
using test::TestOutput;
using test::TypicalOutput;
using test::ZippedEntry;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Result {
  int status = -1;
  std::string out;
  std::string err;
};

// Wraps the text in single quotes for the shell. Each embedded quote becomes '\'' (close the
// quote, add an escaped quote, reopen), because single-quoted shell text cannot hold a quote. For
// example, it's becomes 'it'\''s'.
std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// Left-pads the decimal form with zeros to ten characters, for values of up to ten digits. For
// example, 1234 gives "0000001234", the form in which the settings command prints Reserviert1 and
// Reserviert2.
std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(10 - digits.size(), '0') + digits;
}

// Returns bare file names one level deep, as a set, so comparisons ignore listing order and the
// folder's own path.
std::set<std::string> FolderListing(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& item : std::filesystem::directory_iterator(folder)) names.insert(item.path().filename().string());
  return names;
}

class CliOutputTest : public ::testing::Test {
 protected:
  // Quotes every argument and redirects the two streams into files in the test folder. It reads
  // both files back and deletes them before returning, so a later FolderListing of dir.path() sees
  // only what the test made.
  Result Tvx(const std::vector<std::string>& args) {
    std::string command = ShellQuoted(TVX_BINARY);
    for (const std::string& arg : args) command += " " + ShellQuoted(arg);
    command += " >" + ShellQuoted(dir / "stdout") + " 2>" + ShellQuoted(dir / "stderr");
    const int raw = std::system(command.c_str());
    Result result;
    // A run that did not exit normally, such as one killed by a signal, gets -1, which never
    // equals an expected status of 0, 1 or 2.
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.out = test::TempDir::Read(dir / "stdout");
    result.err = test::TempDir::Read(dir / "stderr");
    std::filesystem::remove(dir / "stdout");
    std::filesystem::remove(dir / "stderr");
    return result;
  }

  // Always writes to output.tvx, so each call replaces the previous output, and returns that
  // file's path.
  std::string WriteOutput(const EncodedOutput& encoded) { return dir.Write("output.tvx", encoded.bytes); }
  // `tvx list`, `tvx settings` and `tvx extract` (into dir/out) run on `path`, each
  // with what it gave.
  std::vector<std::pair<std::string, Result>> ReadingCommandsOn(const std::string& path) {
    std::vector<std::pair<std::string, Result>> results;
    // The order is list, settings, extract. Only extract takes a second argument, the destination
    // folder dir/out.
    for (const std::string command : {"list", "settings", "extract"}) {
      std::vector<std::string> args = {command, path};
      if (command == "extract") args.push_back(dir / "out");
      results.emplace_back(command, Tvx(args));
    }
    return results;
  }

  test::TempDir dir;
};

// Entry 4's name holds a tab and a backslash. List shows them as \x09 and \x5C, so the
// tab-separated columns stay parseable. Each row holds the 1-based number, the encoder's offset,
// the archive and content sizes, and the shown name.
TEST_F(CliOutputTest, ListShowsOneLinePerEntry) {
  TestOutput output = TypicalOutput();
  output.entries[3].name = "TAB\tAND\\BACKSLASH.HTM";
  const EncodedOutput encoded = output.Encode();
  const Result result = Tvx({"list", WriteOutput(encoded)});
  EXPECT_EQ(result.status, 0) << result.err;
  std::string expected = "NUMBER\tOFFSET\tARCHIVE_SIZE\tCONTENT_SIZE\tNAME\n";
  // Indexed by entry position, one name for each of the five entries verify counts; the first two
  // entries are shown with empty names.
  const char* shown_names[] = {"", "", "INDEX.HTM", "TAB\\x09AND\\x5CBACKSLASH.HTM", "LOGO.GIF"};
  for (size_t i = 0; i < output.entries.size(); ++i) {
    expected += std::to_string(i + 1) + "\t" + std::to_string(encoded.entry_offsets[i]) + "\t" +
                std::to_string(output.entries[i].archive.size()) + "\t" +
                std::to_string(output.entries[i].content.size()) + "\t" + shown_names[i] + "\n";
  }
  EXPECT_EQ(result.out, expected);
  EXPECT_EQ(result.err, "");
}

TEST_F(CliOutputTest, VerifySaysOkWithASummary) {
  TestOutput output = TypicalOutput();
  size_t content_bytes = 0;
  for (const TestOutput::Entry& entry : output.entries) content_bytes += entry.content.size();
  // Taken before a viewer is added, so it is the size of the data-only encoding that the first
  // verify reports.
  const std::string data_only_size = std::to_string(output.Encode().bytes.size());
  Result result = Tvx({"verify", WriteOutput(output.Encode())});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_EQ(result.out, "OK\n5 entries, " + std::to_string(content_bytes) + " bytes of content, " + data_only_size +
                            " bytes in all, data-only output\n");

  // With a viewer present, verify reports an executable output and gives the viewer's size.
  output.viewer = std::string(1000, 'v');
  result = Tvx({"verify", WriteOutput(output.Encode())});
  EXPECT_EQ(result.status, 0) << result.out << result.err;
  EXPECT_THAT(result.out, HasSubstr("executable output (viewer of 1000 bytes)"));
}

// Two faults at once: entry 3's archive stores CRC 7 for content "x", and a bit of the settings
// block is flipped. Exit status 1 must come with both faults reported on standard output and
// nothing on standard error.
TEST_F(CliOutputTest, VerifyListsEveryProblemOnItsOwnLine) {
  TestOutput output = TypicalOutput();
  output.entries[2].archive = test::MakeZip({test::ZipMember{.content = "x", .crc32 = 7}});
  EncodedOutput encoded = output.Encode();
  encoded.bytes[50] ^= 1;  // inside the scrambled settings
  const Result result = Tvx({"verify", WriteOutput(encoded)});
  EXPECT_EQ(result.status, 1);
  // One line per problem in file order: the settings block at offset 0 first, then entry 3 naming
  // the CRC-32 failure.
  EXPECT_THAT(result.out, testing::MatchesRegex("the settings block at offset 0 is damaged[^\n]*\n"
                                                "entry 3 \\(INDEX.HTM\\): [^\n]*CRC-32\n"));
  EXPECT_EQ(result.err, "");
}

// A directory of nothing but empty rows is refused at its first row by every command;
// many damaged entries are listed up to twenty, and the rest counted.
TEST_F(CliOutputTest, CommandsReportABoundedListOfProblems) {
  TestOutput output = TypicalOutput();
  // Three million '|' characters make every directory row empty, so row 1's offset is the empty
  // string and is rejected. One problem is reported, not millions.
  output.edit_directory_text = [](std::string& text) { text = std::string(3 * 1'000'000, '|'); };
  const std::string path = WriteOutput(output.Encode());
  const std::string problem = "directory row 1: the offset \"\" is not a 32-bit decimal number";
  // Reading commands put a single "tvx COMMAND: PATH: problem" line on standard error and nothing
  // on standard output. Verify, below, prints the same problem on standard output.
  for (const auto& [command, result] : ReadingCommandsOn(path)) {
    SCOPED_TRACE(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "tvx " + command + ": " + path + ": " + problem + "\n");
  }
  Result result = Tvx({"verify", path});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, problem + "\n");

  output = TypicalOutput();
  // This makes 35 entries. Rows 10, 20 and 30 (0-based) get a wrong check value and entries[25] a
  // wrong CRC, so verify names entries 11, 21, 26 and 31 in entry order.
  for (int i = 0; i < 30; ++i) output.entries.push_back(ZippedEntry("P.HTM", "page"));
  output.edit_rows = [](std::vector<test::Row>& rows) {
    rows[10].check = rows[20].check = rows[30].check = "1234ABCD";
  };
  const std::string wrong_crc = test::MakeZip({test::ZipMember{.content = "page", .crc32 = 7}});
  output.entries[25].archive = wrong_crc;
  result = Tvx({"verify", WriteOutput(output.Encode())});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.out, testing::MatchesRegex("entry 11 \\(P.HTM\\): [^\n]*\n"
                                                "entry 21 \\(P.HTM\\): [^\n]*\n"
                                                "entry 26 \\(P.HTM\\): [^\n]*\n"
                                                "entry 31 \\(P.HTM\\): [^\n]*\n"));
  // Entries 6 to 35 now all have a wrong CRC, and entries 11, 21 and 31 also have a wrong check
  // value. That makes 33 problems; with twenty listed, the summary line counts 33 − 20 = 13.
  for (int i = 0; i < 30; ++i) output.entries[5 + i].archive = wrong_crc;
  result = Tvx({"verify", WriteOutput(output.Encode())});
  EXPECT_EQ(result.status, 1);
  std::vector<std::string> lines;
  // Collects each newline-terminated line; text after the last newline is dropped.
  for (size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1) {
    lines.push_back(result.out.substr(at, end - at));
  }
  ASSERT_EQ(lines.size(), kMaxListedProblems + 1) << result.out;
  EXPECT_THAT(lines.front(), StartsWith("entry 6 (P.HTM): "));
  EXPECT_EQ(lines.back(), "\u2026 and 13 more problems");  // 30 archives and 3 of them with a wrong check value
}

TEST_F(CliOutputTest, SettingsPrintsTheStoredFieldsInOrder) {
  TestOutput output = TypicalOutput();
  output.fields["PasswortStart"] = "geheim";
  const EncodedOutput encoded = output.Encode();
  const Result result = Tvx({"settings", WriteOutput(encoded)});
  EXPECT_EQ(result.status, 0) << result.err;
  // The first two printed fields are the directory offset and the file size, each zero-padded to
  // ten digits. OutputFields() from index 2 on follow, in order, each padded as PaddedField gives
  // it.
  std::string expected = "Reserviert1=" + TenDigits(encoded.directory) + "\n" +
                         "Reserviert2=" + TenDigits(static_cast<int64_t>(encoded.bytes.size())) + "\n";
  for (size_t i = 2; i < OutputFields().size(); ++i) {
    const std::string name(OutputFields()[i].name);
    expected += name + "=" + output.PaddedField(name) + "\n";
  }
  EXPECT_EQ(result.out, expected);
  // "geheim" is right-aligned behind fourteen spaces, a field of twenty characters.
  EXPECT_THAT(result.out, HasSubstr("\nPasswortStart=              geheim\n"));
}

TEST_F(CliOutputTest, CommandsOnADamagedOutputFailWithTheReason) {
  EncodedOutput encoded = TypicalOutput().Encode();
  // Flipping byte 60 damages the settings block. Every reading command then exits 1 with the
  // reason on standard error and nothing on standard output.
  encoded.bytes[60] ^= 1;
  const std::string path = WriteOutput(encoded);
  for (const auto& [command, result] : ReadingCommandsOn(path)) {
    SCOPED_TRACE(command);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_THAT(result.err, HasSubstr("the settings block at offset 0 is damaged"));
  }
  // A file that is not there is an error of the command, named by the command.
  for (const char* command : {"list", "verify", "settings", "extract"}) {
    // Verify is included here, unlike ReadingCommandsOn. Extract still needs a destination so that
    // the failure comes from the missing file rather than from the argument count.
    std::vector<std::string> args = {command, dir / "missing.tvx"};
    if (std::string(command) == "extract") args.push_back(dir / "out");
    const Result missing = Tvx(args);
    EXPECT_EQ(missing.status, 1) << command;
    EXPECT_EQ(missing.out, "") << command;
    EXPECT_THAT(missing.err, HasSubstr(std::string("tvx ") + command + ": " + (dir / "missing.tvx") + ": cannot open"));
  }
}

// The nested folder new/folder does not exist beforehand. Files are named with the 1-based number
// in four digits, an underscore and the entry name; an empty name leaves "0001_".
TEST_F(CliOutputTest, ExtractWritesEveryEntryIntoTheFolder) {
  const TestOutput output = TypicalOutput();
  const std::string target = dir / "new/folder";
  const Result result = Tvx({"extract", WriteOutput(output.Encode()), target});
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.out, "");
  const std::string names[] = {"0001_", "0002_", "0003_INDEX.HTM", "0004_PAGE.HTM", "0005_LOGO.GIF"};
  EXPECT_EQ(FolderListing(target), std::set<std::string>(std::begin(names), std::end(names)));
  for (size_t i = 0; i < output.entries.size(); ++i) {
    EXPECT_EQ(test::TempDir::Read(target + "/" + names[i]), output.entries[i].content) << names[i];
  }
}

TEST_F(CliOutputTest, ExtractNeverWritesOutsideTheFolder) {
  struct Hostile {
    std::string name;
    std::string file;
  };
  const std::string long_name = std::string(300, 'L') + ".HTM";
  // Each pair is the stored name and the expected file. In "../../ESCAPE.HTM" each of the six path
  // characters becomes '_' and ".." gives "__". A lone "." stays, duplicates differ only by their
  // number, UTF-8 bytes pass unchanged, and a 304-character name is cut to 250 characters, losing
  // ".HTM".
  const Hostile hostile[] = {
      {"../../ESCAPE.HTM", "0001_______ESCAPE.HTM"},
      {"/tmp/ABSOLUTE.HTM", "0002__tmp_ABSOLUTE.HTM"},
      {"SUB\\..\\WIN.HTM", "0003_SUB____WIN.HTM"},
      {"..", "0004___"},
      {".", "0005_."},
      {"LINE\nBREAK\x01\x7f.HTM", "0006_LINE_BREAK__.HTM"},
      {std::string("NUL\0.HTM", 8), "0007_NUL_.HTM"},
      {"SAME.HTM", "0008_SAME.HTM"},
      {"SAME.HTM", "0009_SAME.HTM"},
      {"caf\xC3\xA9.htm", "0010_caf\xC3\xA9.htm"},
      {long_name, "0011_" + std::string(250, 'L')},
  };
  TestOutput output;
  for (const Hostile& h : hostile) output.entries.push_back(ZippedEntry(h.name, "content of " + h.file));
  const std::string target = dir / "out";
  const Result result = Tvx({"extract", WriteOutput(output.Encode()), target});
  EXPECT_EQ(result.status, 0) << result.err;

  std::set<std::string> expected;
  for (const Hostile& h : hostile) {
    expected.insert(h.file);
    EXPECT_EQ(test::TempDir::Read(target + "/" + h.file), "content of " + h.file);
  }
  EXPECT_EQ(FolderListing(target), expected);
  // Only the destination and the output sit in the test folder: nothing escaped upward, and Tvx
  // removed its stream files.
  EXPECT_EQ(FolderListing(dir.path()), (std::set<std::string>{"out", "output.tvx"}));
  EXPECT_FALSE(std::filesystem::exists("/tmp/ABSOLUTE.HTM"));
}

TEST_F(CliOutputTest, ExtractDoesNotFollowALinkInTheFolder) {
  const std::string victim = dir.Write("victim.txt", "keep me");
  std::filesystem::create_directories(dir / "out");
  // A symbolic link already sits at entry 3's file name. Extract must refuse to write through it,
  // leaving the victim's bytes as they were, yet still write the later entries and exit 1.
  std::filesystem::create_symlink(victim, dir / "out/0003_INDEX.HTM");
  const Result result = Tvx({"extract", WriteOutput(TypicalOutput().Encode()), dir / "out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("cannot create"));
  EXPECT_THAT(result.err, HasSubstr("0003_INDEX.HTM"));
  EXPECT_EQ(test::TempDir::Read(victim), "keep me");
  EXPECT_TRUE(std::filesystem::exists(dir / "out/0004_PAGE.HTM"));
}

TEST_F(CliOutputTest, ExtractRemovesTheFileOfAnEntryThatCannotBeRead) {
  TestOutput output = TypicalOutput();
  // Entry 3's archive fails its CRC check. Its file must not remain, while entry 4 is still
  // extracted.
  output.entries[2].archive = test::MakeZip({test::ZipMember{.content = "page", .crc32 = 7}});
  const Result result = Tvx({"extract", WriteOutput(output.Encode()), dir / "out"});
  EXPECT_EQ(result.status, 1);
  EXPECT_THAT(result.err, HasSubstr("entry 3 (INDEX.HTM)"));
  EXPECT_FALSE(std::filesystem::exists(dir / "out/0003_INDEX.HTM"));
  EXPECT_TRUE(std::filesystem::exists(dir / "out/0004_PAGE.HTM"));
}

TEST_F(CliOutputTest, HelpAndUsageErrors) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* out_starts;
    const char* err_has;
  };
  // Help exits 0 with usage on standard output. Usage errors exit 2 with a message on standard
  // error. An empty out_starts or err_has matches any text.
  const Case cases[] = {
      {{"--help"}, 0, "Usage: tvx COMMAND", ""},
      {{"list", "--help"}, 0, "Usage: tvx list OUTPUT", ""},
      {{"verify", "-h"}, 0, "Usage: tvx verify OUTPUT", ""},
      {{"settings", "--help"}, 0, "Usage: tvx settings OUTPUT", ""},
      {{"extract", "--help"}, 0, "Usage: tvx extract OUTPUT DIR", ""},
      {{"list"}, 2, "", "expected 1 argument, got 0"},
      {{"verify", "a", "b"}, 2, "", "expected 1 argument, got 2"},
      {{"settings", "--bogus", "a"}, 2, "", "unknown option '--bogus'"},
      {{"extract", "a"}, 2, "", "expected 2 arguments, got 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const Result result = Tvx(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_THAT(result.out, StartsWith(c.out_starts));
    EXPECT_THAT(result.err, HasSubstr(c.err_has));
  }
  // The top-level help also gives extract's argument form.
  EXPECT_THAT(Tvx({"--help"}).out, HasSubstr("extract OUTPUT DIR"));
}

}  // namespace
}  // namespace tavrin
