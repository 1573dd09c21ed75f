/*
 * Tests the string helpers for splitting and resolving paths, the text helpers for trimming, case
 * and printable escapes, and FileLookup. FileLookup maps a path to the file or folder that exists
 * on disk under any letter case. The FileLookup tests build real trees in a temporary folder,
 * including a named pipe and a path of thousands of bytes. They then check both the kind reported
 * and the on-disk spelling returned, and repeat each case so that answers given from the cache
 * match the first answers.
 */
#include "platform/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "platform/file_lookup.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// The extension runs from the last dot after the last slash or backslash, so a dot in a folder
// gives nothing, and query text stays attached. FolderOf keeps the trailing separator. Only
// BareNameOf also cuts at a colon.
TEST(PathsTest, SplitsOnBothSeparators) {
  EXPECT_EQ(ExtensionOf("a/b.c/d"), "");
  EXPECT_EQ(ExtensionOf("a\\b.htm"), ".htm");
  EXPECT_EQ(ExtensionOf("x.tar.gz"), ".gz");
  EXPECT_EQ(ExtensionOf("c:name"), "");
  EXPECT_EQ(ExtensionOf("page.htm?x=1"), ".htm?x=1");
  EXPECT_EQ(FolderOf("/a/b\\c.htm"), "/a/b\\");
  EXPECT_EQ(FileNameOf("/a/b\\c.htm"), "c.htm");
  EXPECT_EQ(BareNameOf("/A/B:C.HTM"), "C.HTM");
  EXPECT_EQ(FileNameOf("plain"), "plain");
}

// Backslashes count as slashes. "." and empty segments are dropped, and ".." removes one folder
// but never climbs above the root. A leading separator restarts from the root instead of the base
// folder.
TEST(PathsTest, MakeAbsoluteResolvesDotsAndRoot) {
  EXPECT_EQ(MakeAbsolute("/site/sub/", "../img\\a.gif"), "/site/img/a.gif");
  EXPECT_EQ(MakeAbsolute("/site/", "./a//b/./c.htm"), "/site/a/b/c.htm");
  EXPECT_EQ(MakeAbsolute("/site/", "\\top.htm"), "/top.htm");
  EXPECT_EQ(MakeAbsolute("/site/", "../../../x"), "/x");
  EXPECT_EQ(MakeAbsolute("/site/", ".."), "/");
}

TEST(TextTest, TrimAndCase) {
  // The string is built with an explicit length of 9 so that the leading NUL byte is part of it.
  EXPECT_EQ(Trim(std::string("\0 \t a b\r\n", 9)), "a b");
  // Only ASCII letters change; the UTF-8 bytes of é pass through untouched.
  EXPECT_EQ(AsciiUpper("caf\xC3\xA9.htm"), "CAF\xC3\xA9.HTM");
  EXPECT_TRUE(EqualsIgnoringCase("Img/A.gif", "IMG/a.GIF"));
}

TEST(TextTest, PrintableBytesEscapesControlBytesAndBackslashes) {
  EXPECT_EQ(PrintableBytes("INDEX.HTM"), "INDEX.HTM");
  // Control bytes, DEL, NUL and the backslash each become \x with two capital hex digits; bytes
  // from 0x80 up stay, so UTF-8 names remain readable.
  EXPECT_EQ(PrintableBytes(std::string("A\nB\\C\x7f\0D", 8)), "A\\x0AB\\x5CC\\x7F\\x00D");
  EXPECT_EQ(PrintableBytes("caf\xC3\xA9.htm"), "caf\xC3\xA9.htm");
}

// The result is the on-disk spelling, joined with slashes even when the input used backslashes.
// Where two names differ only in case, the exact spelling wins. A folder or a relative path gives
// no file, and so does a path that runs through a file.
TEST(FileLookupTest, FindsFilesInAnyLetterCase) {
  test::TempDir dir;
  dir.Write("Site/Img/Logo.GIF", "gif");
  dir.Write("Site/exact.htm", "1");
  dir.Write("Site/EXACT.htm", "2");
  FileLookup lookup;
  std::string root = dir.path();
  EXPECT_EQ(lookup.FindFile(root + "/SITE/IMG/logo.gif"), root + "/Site/Img/Logo.GIF");
  EXPECT_EQ(lookup.FindFile(root + "\\site\\img\\LOGO.gif"), root + "/Site/Img/Logo.GIF");
  EXPECT_EQ(lookup.FindFile(root + "/Site/EXACT.htm"), root + "/Site/EXACT.htm") << "exact match first";
  EXPECT_FALSE(lookup.FindFile(root + "/site/img"));
  EXPECT_EQ(lookup.Resolve(root + "/site/img").kind, FileLookup::Kind::kFolder);
  EXPECT_FALSE(lookup.FindFile(root + "/site/img/logo.gif/x"));
  EXPECT_FALSE(lookup.FindFile("relative/a.gif"));
}

// A pipe is found but reported as kOther. Thirty folders of 99 bytes still resolve, while an
// overlong name or an embedded NUL gives kMissing with an empty path. Thousands of slashes and a
// ".." collapse before the lookup.
TEST(FileLookupTest, TellsWhatAPathNames) {
  test::TempDir dir;
  dir.Write("site/page.htm", "1");
  ASSERT_EQ(::mkfifo((dir / "site/Pipe.gif").c_str(), 0600), 0);
  std::string deep = "site";
  for (int i = 0; i < 30; ++i) deep += "/" + std::string(99, 'd');
  dir.Write(deep + "/Deep.htm", "2");
  std::string root = dir.path();
  struct Case {
    std::string path;
    FileLookup::Kind kind;
    std::string found;
  };
  const Case cases[] = {
      {root + "/SITE/PAGE.HTM", FileLookup::Kind::kFile, root + "/site/page.htm"},
      {root + "/site/pipe.GIF", FileLookup::Kind::kOther, root + "/site/Pipe.gif"},
      {root + "/" + deep + "/deep.htm", FileLookup::Kind::kFile, root + "/" + deep + "/Deep.htm"},
      {root + "/" + deep + "/missing.htm", FileLookup::Kind::kMissing, ""},
      {root + "/site/" + std::string(300, 'n') + ".htm", FileLookup::Kind::kMissing, ""},
      {root + "/site" + std::string(3000, '/') + "x/../page.htm", FileLookup::Kind::kFile, root + "/site/page.htm"},
      {root + "/site/" + std::string("page.htm\0x", 11), FileLookup::Kind::kMissing, ""},
  };
  FileLookup lookup;
  for (int round = 0; round < 2; ++round) {  // the second round answers from the cache
    for (const Case& c : cases) {
      FileLookup::Found found = lookup.Resolve(c.path);
      EXPECT_EQ(found.kind, c.kind) << c.path.substr(0, 120) << " round " << round;
      EXPECT_EQ(found.path, c.found) << c.path.substr(0, 120) << " round " << round;
    }
  }
  // Past 5000 bytes the answer is kMissing rather than an error.
  std::string beyond_any_path = root;
  while (beyond_any_path.size() < 5000) beyond_any_path += "/" + std::string(99, 'd');
  EXPECT_EQ(lookup.Resolve(beyond_any_path + "/x.htm").kind, FileLookup::Kind::kMissing);
}

}  // namespace
}  // namespace tavrin
