// What keeps a stranger's output inside its bounds on this machine: the names extra files
// are written under, the reader's own folder for them, and the files beside an output
// that a page may read.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/contained_file.h"
#include "platform/private_folder.h"
#include "reader/entry_saving.h"
#include "reader/extra_file_name.h"
#include "reader/viewer_document.h"
#include "support/output_encoder.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;

// The name an extra file is written under, and the one a save dialog offers for a
// stranger's picture: the same cleaning, the second without the number.
TEST(ExtraFileNameTest, KeepsACleanedExtensionAndNothingOfThePath) {
  // Each case gives the entry number, the stored name, the expected ExtraFileName result and the
  // expected OfferedFileName result. Only the last part of a path survives, with either separator:
  // "notes.t/x/t" leaves "t", which has no extension, so entry 8 gets "8-t". When no stem is left,
  // as with ".bashrc" or "...", the extra name uses "file" and the offered name "image-" plus the
  // entry number. The 300-letter stem and 30-letter extension come back cut to 40 and 10
  // characters.
  const struct {
    size_t entry;
    std::string name;
    std::string extra;
    std::string offered;
  } cases[] = {
      {7, "SONG.WAV", "7-SONG.wav", "SONG.wav"},
      {4, "../../../home/ann/.bashrc", "4-file.bashrc", "image-4.bashrc"},
      {5, "..\\..\\Start Menu\\run me.exe", "5-run_me.exe", "run_me.exe"},
      {6, "C:evil.sh", "6-evil.sh", "evil.sh"},
      {8, "notes.t/x/t", "8-t", "t"},
      {9, "a.b.c.\xC3\xA9txt", "9-a_b_c.txt", "a_b_c.txt"},
      {10, "", "10-file", "image-10"},
      {11, "...", "11-file", "image-11"},
      {12, "tune.mid\n", "12-tune.mid", "tune.mid"},
      {14, "a|b>c.gif", "14-a_b_c.gif", "a_b_c.gif"},
      {13, std::string(300, 'a') + "." + std::string(30, 'z'),
       "13-" + std::string(40, 'a') + "." + std::string(10, 'z'), std::string(40, 'a') + "." + std::string(10, 'z')},
  };
  for (const auto& c : cases) {
    // Both names of a case are checked against their expectation, and each must also pass
    // IsPlainFileName.
    for (const auto& [name, expected] :
         {std::pair{ExtraFileName(c.entry, c.name), c.extra}, {OfferedFileName(c.entry, c.name), c.offered}}) {
      EXPECT_EQ(name, expected) << c.name;
      EXPECT_TRUE(IsPlainFileName(name)) << name;
    }
  }
}

// A picture saved from the reader lands whole at the chosen path, or not at all: a
// damaged entry leaves the file that was there untouched and no part file beside it.
TEST(SaveEntryAsTest, WritesTheWholeEntryOrLeavesTheOldFile) {
  TempDir dir;
  test::TestOutput output = test::TypicalOutput();
  const std::string broken = "GIF89a broken";
  // Entry numbers run one above the vector index, as entry 5 reading back entries[4] shows, so
  // this member appended after TypicalOutput's entries is entry 6.
  output.entries.push_back(
      {"BROKEN.GIF", test::MakeZip({test::ZipMember{broken, "...hs4tda.", true, 0, std::nullopt, 12345}}), broken});
  dir.Write("doc.tvx", output.Encode().bytes);
  ViewerDocument document;
  std::string error;
  ASSERT_TRUE(document.Open(dir / "doc.tvx", error)) << error;

  // SaveEntryAs gives no value on success and an error message otherwise; the messages below must
  // name the entry or the folder at fault.
  EXPECT_EQ(SaveEntryAs(document, 5, dir / "saved.gif"), std::nullopt);
  EXPECT_EQ(TempDir::Read(dir / "saved.gif"), output.entries[4].content);
  EXPECT_EQ(SaveEntryAs(document, 4, dir / "saved.gif"), std::nullopt) << "an existing file is replaced";
  EXPECT_EQ(TempDir::Read(dir / "saved.gif"), output.entries[3].content);

  std::optional<std::string> damaged = SaveEntryAs(document, 6, dir / "saved.gif");
  ASSERT_TRUE(damaged);
  EXPECT_NE(damaged->find("entry 6"), std::string::npos) << *damaged;
  std::optional<std::string> missing = SaveEntryAs(document, 99, dir / "saved.gif");
  ASSERT_TRUE(missing);
  EXPECT_NE(missing->find("no entry 99"), std::string::npos) << *missing;
  std::optional<std::string> nowhere = SaveEntryAs(document, 5, dir / "no such folder/saved.gif");
  ASSERT_TRUE(nowhere);
  EXPECT_NE(nowhere->find("no such folder"), std::string::npos) << *nowhere;
  // None of the three failed saves touched the file written for entry 4.
  EXPECT_EQ(TempDir::Read(dir / "saved.gif"), output.entries[3].content);
  size_t files = 0;
  // Counting regular files catches any part file a failed save left beside the target; only
  // doc.tvx and saved.gif may remain.
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) files += item.is_regular_file();
  EXPECT_EQ(files, 2u) << "only the output and the saved picture";
}

TEST(PrivateFolderTest, WritesOnlyPlainNamesInsideAndRemovesEverythingAtTheEnd) {
  TempDir dir;
  std::string error;
  std::string folder;
  {
    // The prefix holds dots and separators, yet the folder must be a direct child of dir whose
    // name starts with "tavrin-QK-", the prefix with those dropped.
    std::unique_ptr<PrivateFolder> own = PrivateFolder::Create(dir.path(), "tavrin-../QK/-", error);
    ASSERT_TRUE(own) << error;
    folder = own->path();
    EXPECT_EQ(std::filesystem::path(folder).parent_path(), dir.path());
    EXPECT_EQ(std::filesystem::path(folder).filename().string().rfind("tavrin-QK-", 0), 0u) << folder;
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // content makes a writer callback that hands WriteFile the text in two pieces and reports
    // whether both were accepted, so each file is built from more than one write.
    auto content = [](std::string text) {
      return [text](const auto& write_piece) { return write_piece(text.substr(0, 2)) && write_piece(text.substr(2)); };
    };
    std::optional<std::string> written = own->WriteFile("4-song.wav", content("RIFF"), error);
    ASSERT_TRUE(written) << error;
    EXPECT_EQ(TempDir::Read(*written), "RIFF");
    // Opened again: the file is written anew.
    ASSERT_TRUE(own->WriteFile("4-song.wav", content("WAVE"), error));
    EXPECT_EQ(TempDir::Read(*written), "WAVE");

    // Names with a separator, a parent step, a leading dot, a space, or nothing at all are
    // refused.
    for (const char* bad : {"../x", "a/b", ".hidden", "", "..", "a b"}) {
      EXPECT_FALSE(own->WriteFile(bad, content("no"), error)) << bad;
    }
    // A link planted where a file is to go is not followed.
    std::filesystem::create_symlink(dir / "victim", folder + "/5-a.txt");
    EXPECT_FALSE(own->WriteFile("5-a.txt", content("no"), error));
    EXPECT_FALSE(std::filesystem::exists(dir / "victim"));
    std::filesystem::remove(folder + "/5-a.txt");
    // A write that fails part-way leaves nothing.
    EXPECT_FALSE(own->WriteFile(
        "6-b.txt", [](const auto& write_piece) { return write_piece("part") && false; }, error));
    EXPECT_FALSE(std::filesystem::exists(folder + "/6-b.txt"));
  }
  // Destroying the PrivateFolder at the end of the block removed the folder along with what was
  // written in it.
  EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST(OpenFileInsideTest, OpensRegularFilesInsideTheFolderOnly) {
  TempDir dir;
  dir.Write("out/sub/Note.txt", "inside");
  dir.Write("secret.txt", "outside");
  std::filesystem::create_symlink("sub/Note.txt", dir / "out/in-link.txt");
  std::filesystem::create_symlink(dir / "secret.txt", dir / "out/out-link.txt");
  std::filesystem::create_symlink(dir.path(), dir / "out/up");
  std::filesystem::create_directory(dir / "out/folder");
  // A named pipe under a .txt name must be refused; opening a pipe for reading could otherwise
  // wait for a writer.
  ASSERT_EQ(::mkfifo((dir / "out/pipe.txt").c_str(), 0600), 0);
  const std::string folder = dir / "out/";
  // Names match without regard to case, as SUB/NOTE.TXT shows; a link opens only if its target
  // stays inside the folder, and a backslash is not taken as a separator.
  const struct {
    const char* relative;
    bool opens;
  } cases[] = {
      {"sub/Note.txt", true},
      {"SUB/NOTE.TXT", true},
      {"in-link.txt", true},
      {"out-link.txt", false},
      {"up/secret.txt", false},
      {"../secret.txt", false},
      {"sub/../../secret.txt", false},
      {"pipe.txt", false},
      {"folder", false},
      {"missing.txt", false},
      {"", false},
      {"/etc/passwd", false},
      {"sub\\Note.txt", false},
  };
  for (const auto& c : cases) {
    PosixFile file = OpenFileInside(folder, c.relative);
    EXPECT_EQ(file.is_open(), c.opens) << c.relative;
    if (file.is_open()) {
      char buffer[16] = {};
      // The buffer is zeroed and longer than the six bytes of "inside", so the text read ends in a
      // null.
      EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u) << c.relative;
      EXPECT_EQ(std::string(buffer), "inside");
      // The descriptor handed back must be in blocking mode.
      EXPECT_EQ(::fcntl(file.fd(), F_GETFL) & O_NONBLOCK, 0);
    }
  }
}

}  // namespace
}  // namespace tavrin
