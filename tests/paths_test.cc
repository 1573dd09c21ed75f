#include "platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/file_lookup.h"
#include "platform/text.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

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

TEST(PathsTest, MakeAbsoluteResolvesDotsAndRoot) {
  EXPECT_EQ(MakeAbsolute("/site/sub/", "../img\\a.gif"), "/site/img/a.gif");
  EXPECT_EQ(MakeAbsolute("/site/", "./a//b/./c.htm"), "/site/a/b/c.htm");
  EXPECT_EQ(MakeAbsolute("/site/", "\\top.htm"), "/top.htm");
  EXPECT_EQ(MakeAbsolute("/site/", "../../../x"), "/x");
  EXPECT_EQ(MakeAbsolute("/site/", ".."), "/");
}

TEST(TextTest, TrimAndCase) {
  EXPECT_EQ(Trim(std::string("\0 \t a b\r\n", 9)), "a b");
  EXPECT_EQ(AsciiUpper("caf\xC3\xA9.htm"), "CAF\xC3\xA9.HTM");
  EXPECT_TRUE(EqualsIgnoringCase("Img/A.gif", "IMG/a.GIF"));
}

TEST(TextTest, PrintableBytesEscapesControlBytesAndBackslashes) {
  EXPECT_EQ(PrintableBytes("INDEX.HTM"), "INDEX.HTM");
  EXPECT_EQ(PrintableBytes(std::string("A\nB\\C\x7f\0D", 8)), "A\\x0AB\\x5CC\\x7F\\x00D");
  EXPECT_EQ(PrintableBytes("caf\xC3\xA9.htm"), "caf\xC3\xA9.htm");
}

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

}  // namespace
}  // namespace tavrin
