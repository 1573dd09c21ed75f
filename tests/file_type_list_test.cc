// The file-type list of the options dialog: reading and writing the stored text, adding
// and removing rows, and the characters an extension may not hold.
#include "project/file_type_list.h"

#include <gtest/gtest.h>

#include "project/settings.h"

namespace tavrin {
namespace {

std::string Extensions(const FileTypeList& list) {
  std::string names;
  for (const FileTypeList::Row& row : list.rows()) names += row.extension + (row.packed ? "+ " : "- ");
  return names;
}

TEST(FileTypeListTest, ReadsTheStoredTextInItsOrder) {
  struct Case {
    std::string stored;
    std::string rows;       // extension, "+" packed or "-" not
    std::string re_stored;  // what storing the unchanged list writes
  };
  const Case cases[] = {
      {kDefaultFileTypes, "WAV+ MID+ TXT- ZIP- MP3- RTF- EXE- ", kDefaultFileTypes},
      {"1wav", "WAV+ ", "1WAV"},
      {"1WAV/0WAV", "WAV- ", "0WAV"},  // named twice: one row, the later flag decides
      {"0WAV/1wav", "WAV+ ", "1WAV"},
      {"", "", ""},
      {"1MP?/0*", "MP?+ *- ", "1MP?/0*"},             // wildcards are kept as written
      {"//1WAV///0TXT/", "WAV+ TXT- ", "1WAV/0TXT"},  // empty entries give no row
      {"1/0 /1OGG", "OGG+ ", "1OGG"},                 // neither does a flag without extension
      {"1 ogg ", "OGG+ ", "1OGG"},
      {"xWAV", "WAV- ", "0WAV"},  // only "1" packs
  };
  for (const Case& c : cases) {
    FileTypeList list = FileTypeList::FromStored(c.stored);
    EXPECT_EQ(Extensions(list), c.rows) << c.stored;
    EXPECT_EQ(list.ToStored(), c.re_stored) << c.stored;
  }
}

TEST(FileTypeListTest, AddingAListedExtensionGivesItsRow) {
  FileTypeList list = FileTypeList::FromStored("1WAV/0MP3");
  bool added = true;
  EXPECT_EQ(list.Add("mp3", &added), 1u);
  EXPECT_FALSE(added);
  EXPECT_EQ(list.Add(" Wav ", &added), 0u);
  EXPECT_FALSE(added);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_EQ(list.Add("ogg", &added), 2u);
  EXPECT_TRUE(added);
  EXPECT_EQ(list.ToStored(), "1WAV/0MP3/0OGG") << "a new row comes at the end, upper-cased and unpacked";
}

TEST(FileTypeListTest, RemovingKeepsTheOtherRowsInOrder) {
  FileTypeList list = FileTypeList::FromStored(kDefaultFileTypes);
  list.Remove(1);
  list.SetPacked(2, true);
  EXPECT_EQ(list.ToStored(), "1WAV/0TXT/1ZIP/0MP3/0RTF/0EXE");
  while (list.size() > 0) list.Remove(0);
  EXPECT_EQ(list.ToStored(), "");
}

TEST(FileTypeListTest, IsFullFromFortyRowsOnAndStillHoldsMore) {
  std::string stored;
  for (int i = 0; i < 41; ++i) stored += (i ? "/1X" : "1X") + std::to_string(i);
  FileTypeList list = FileTypeList::FromStored(stored);
  EXPECT_EQ(list.size(), 41u) << "a longer stored list is shown whole";
  EXPECT_TRUE(list.Full());
  list.Remove(0);
  EXPECT_TRUE(list.Full());
  list.Remove(0);
  EXPECT_FALSE(list.Full());
  EXPECT_EQ(FileTypeList::kMaxRows, 40u);
}

TEST(FileTypeListTest, ForbiddenCharactersAreTheNineOfAPathOrList) {
  for (char c : std::string("\\/:\"<>|. ")) EXPECT_TRUE(IsForbiddenExtensionCharacter(c)) << c;
  for (char c : std::string("*?AZaz09-_#")) EXPECT_FALSE(IsForbiddenExtensionCharacter(c)) << c;
  EXPECT_EQ(WithoutForbiddenExtensionCharacters("m.p 3"), "mp3");
  EXPECT_EQ(WithoutForbiddenExtensionCharacters("a\\b/c:d\"e<f>g|h"), "abcdefgh");
  EXPECT_EQ(WithoutForbiddenExtensionCharacters(". /"), "");
}

}  // namespace
}  // namespace tavrin
