/*
 * Tests how the application keeps its settings in one INI-style settings file under a config
 * folder: the interface language, two on/off switches, and the list of recent projects. It also
 * tests the pure rules that update that list and turn it into menu captions. Save functions return
 * nullopt on success, or a message that names the file. Load functions fall back to defaults for a
 * missing file or an unusable value, and never create anything. Tests that parse hand-written
 * values make a fresh folder per case, while round trips share the fixture's folder.
 */
#ifdef TAVRIN_HAS_APP

#include "app/persisted_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "i18n/ui_language.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::ScopedEnv;
using test::TempDir;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// config_ is declared before file_ because members are built in declaration order, and file_'s
// initialiser reads config_.path().
class SettingsFileTest : public ::testing::Test {
 protected:
  // Writes the settings file by hand, as a user editing it would.
  void WriteSettings(const std::string& content) { config_.Write("Dalvorn/Tavrin.conf", content); }
  // Reads the raw file so that tests can check the exact keys and values written.
  std::string SettingsText() const { return TempDir::Read(file_); }

  TempDir config_;
  const std::string file_ = SettingsFileIn(config_.path());
};

// SettingsFileIn appends the organisation folder and file name, and a trailing slash on the folder
// is not doubled.
TEST_F(SettingsFileTest, LivesWhereQSettingsLooksForTheOrganisationAndProgram) {
  EXPECT_EQ(file_, config_.path() + "/Dalvorn/Tavrin.conf");
  EXPECT_EQ(SettingsFileIn("/home/u/.config/"), "/home/u/.config/Dalvorn/Tavrin.conf");
}

// Both folders are read from the environment on every call rather than remembered, and ScopedEnv
// restores each variable when its scope ends.
TEST(UserFoldersTest, FollowTheEnvironmentAtEachCall) {
  {
    ScopedEnv config("XDG_CONFIG_HOME", "/tmp/first-config");
    ScopedEnv data("XDG_DATA_HOME", "/tmp/first-data");
    EXPECT_EQ(UserConfigFolder(), "/tmp/first-config");
    EXPECT_EQ(UserDataFolder(), "/tmp/first-data");
  }
  ScopedEnv config("XDG_CONFIG_HOME", "/tmp/second-config");
  ScopedEnv data("XDG_DATA_HOME", "/tmp/second-data");
  EXPECT_EQ(UserConfigFolder(), "/tmp/second-config");
  EXPECT_EQ(UserDataFolder(), "/tmp/second-data");
}

// --- Language ---------------------------------------------------------------

TEST_F(SettingsFileTest, LanguageRoundTrips) {
  // The language is stored by its name, not its number. Saving an unknown number such as 7 writes
  // English.
  ASSERT_EQ(SaveLanguage(file_, kGerman), std::nullopt);
  EXPECT_EQ(LoadLanguage(file_), kGerman);
  EXPECT_THAT(SettingsText(), ::testing::HasSubstr("Language=Deutsch\n"));

  ASSERT_EQ(SaveLanguage(file_, kEnglish), std::nullopt);
  EXPECT_EQ(LoadLanguage(file_), kEnglish);
  EXPECT_THAT(SettingsText(), ::testing::HasSubstr("Language=English\n"));

  ASSERT_EQ(SaveLanguage(file_, 7), std::nullopt);
  EXPECT_THAT(SettingsText(), ::testing::HasSubstr("Language=English\n"));
}

// Loading from a missing file gives English and an empty list without creating the organisation
// folder.
TEST_F(SettingsFileTest, MissingFileMeansEnglishAndEmptyRecentListAndStaysMissing) {
  EXPECT_EQ(LoadLanguage(file_), kEnglish);
  EXPECT_THAT(LoadRecentProjects(file_), IsEmpty());
  EXPECT_FALSE(std::filesystem::exists(config_ / "Dalvorn")) << "reading must not create the settings";
}

TEST(LanguageSettingTest, ValueAsFoundInTheFile) {
  struct Case {
    std::string file;
    int expected;
  };
  // The value is trimmed of blanks and compared without regard to case, and only "Deutsch" selects
  // German. Other words, an empty value, a comma list, a key outside [General] or a non-text file
  // all give English.
  const Case cases[] = {
      {"[General]\nLanguage=Deutsch\n", kGerman},
      {"[General]\nLanguage=\"  deutsch \t\"\n", kGerman},  // lower case with blanks around it
      {"[General]\nLanguage=DEUTSCH\n", kGerman},
      {"[General]\nLanguage=English\n", kEnglish},
      {"[General]\nLanguage=German\n", kEnglish},
      {"[General]\nLanguage=Deutschland\n", kEnglish},
      {"[General]\nLanguage=\n", kEnglish},
      {"[General]\nLanguage=Deutsch, English\n", kEnglish},  // a list, not a text
      {"[General]\n1=/home/u/a.tvp\n", kEnglish},
      {"[Other]\nLanguage=Deutsch\n", kEnglish},  // not where the program keeps it
      {std::string("\x89PNG\r\n\x1a\n\0\0Language=Deutsch", 26), kEnglish},
  };
  for (const Case& c : cases) {
    // A folder per case: Qt keeps what it read of a file and may miss a rewrite of
    // the same size within the same moment.
    TempDir config;
    config.Write("Dalvorn/Tavrin.conf", c.file);
    EXPECT_EQ(LoadLanguage(SettingsFileIn(config.path())), c.expected) << c.file;
  }
}

// Each save rewrites only its own keys, so the recent list survives a language save, and emptying
// the list keeps the language.
TEST_F(SettingsFileTest, SavingOneSettingKeepsTheOther) {
  ASSERT_EQ(SaveRecentProjects(file_, {"/home/u/a.tvp"}), std::nullopt);
  ASSERT_EQ(SaveLanguage(file_, kGerman), std::nullopt);
  EXPECT_THAT(LoadRecentProjects(file_), ElementsAre("/home/u/a.tvp"));
  ASSERT_EQ(SaveRecentProjects(file_, {}), std::nullopt);
  EXPECT_EQ(LoadLanguage(file_), kGerman);
}

// A plain file stands where the organisation folder belongs. Both saves then fail with a message
// containing the settings path, and loading falls back to English.
TEST_F(SettingsFileTest, WritesThatCannotReachTheFileSaySo) {
  config_.Write("Dalvorn", "a file where the folder belongs");
  std::optional<std::string> language = SaveLanguage(file_, kGerman);
  std::optional<std::string> recent = SaveRecentProjects(file_, {"/home/u/a.tvp"});
  ASSERT_TRUE(language.has_value());
  ASSERT_TRUE(recent.has_value());
  EXPECT_THAT(*language, ::testing::HasSubstr(file_));
  EXPECT_THAT(*recent, ::testing::HasSubstr(file_));
  EXPECT_EQ(LoadLanguage(file_), kEnglish);
}

TEST(WebLinksSettingTest, ValueAsFoundInTheFile) {
  struct Case {
    std::string file;
    bool expected;
  };
  // Only "1" or "true", in any case and with blanks trimmed, turn the switch on. Other text, a
  // list, or a missing key leaves it off.
  const Case cases[] = {
      {"[General]\nWebLinks=1\n", true},           {"[General]\nWebLinks=\" true \"\n", true},
      {"[General]\nWebLinks=TRUE\n", true},        {"[General]\nWebLinks=0\n", false},
      {"[General]\nWebLinks=yes please\n", false}, {"[General]\nWebLinks=1, 1\n", false},  // a list, not a text
      {"[General]\nLanguage=Deutsch\n", false},    {"[Other]\nWebLinks=1\n", false},
  };
  for (const Case& c : cases) {
    TempDir config;
    config.Write("Dalvorn/Tavrin.conf", c.file);
    EXPECT_EQ(LoadWebLinks(SettingsFileIn(config.path())), c.expected) << c.file;
  }
}

TEST_F(SettingsFileTest, WebLinksRoundTripsBesideTheOtherSettings) {
  // Off by default, and the load must not create the file.
  EXPECT_FALSE(LoadWebLinks(file_));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "reading creates nothing";
  ASSERT_EQ(SaveLanguage(file_, kGerman), std::nullopt);
  ASSERT_EQ(SaveWebLinks(file_, true), std::nullopt);
  EXPECT_TRUE(LoadWebLinks(file_));
  EXPECT_EQ(LoadLanguage(file_), kGerman);
  ASSERT_EQ(SaveWebLinks(file_, false), std::nullopt);
  EXPECT_FALSE(LoadWebLinks(file_));
  EXPECT_EQ(LoadLanguage(file_), kGerman);
}

// StartFolderOnly is parsed by the same rules as WebLinks but under its own key, so changing one
// leaves the other as it was.
TEST_F(SettingsFileTest, TheStartFolderSwitchIsReadAsWebLinksIsAndKeptApart) {
  EXPECT_FALSE(LoadStartFolderOnly(file_));
  EXPECT_FALSE(std::filesystem::exists(file_)) << "reading creates nothing";
  ASSERT_EQ(SaveWebLinks(file_, true), std::nullopt);
  ASSERT_EQ(SaveStartFolderOnly(file_, true), std::nullopt);
  EXPECT_TRUE(LoadStartFolderOnly(file_));
  ASSERT_EQ(SaveStartFolderOnly(file_, false), std::nullopt);
  EXPECT_FALSE(LoadStartFolderOnly(file_));
  EXPECT_TRUE(LoadWebLinks(file_));
  TempDir config;
  config.Write("Dalvorn/Tavrin.conf", "[General]\nStartFolderOnly=\" true \"\n");
  EXPECT_TRUE(LoadStartFolderOnly(SettingsFileIn(config.path())));
  EXPECT_FALSE(LoadWebLinks(SettingsFileIn(config.path())));
}

// --- Recent list in the file --------------------------------------------------

TEST_F(SettingsFileTest, RecentListRoundTripsAwkwardPathsAsTheyAre) {
  // Non-ASCII letters, separators and comment marks, quotes, backslashes, an "@Variant(" prefix
  // and percent escapes all have meaning in the INI format, and each must come back exactly as
  // saved.
  const RecentList recent = {
      "/home/Jörg/Übung/Site.TVP", "/home/u/a, b; c # d = e.tvp", "/home/u/\"quoted\" and \\back\\slashed.tvp",
      "/home/u/@Variant(x).tvp",   "/home/u/&more%20.tvp",
  };
  ASSERT_EQ(SaveRecentProjects(file_, recent), std::nullopt);
  EXPECT_EQ(LoadRecentProjects(file_), recent);
}

TEST_F(SettingsFileTest, ShorterListRemovesTheValuesBeyondItsLength) {
  // Five keys are written first, so the shorter save must delete keys 3 to 5 rather than leave
  // them behind.
  ASSERT_EQ(SaveRecentProjects(file_, {"/p/1.tvp", "/p/2.tvp", "/p/3.tvp", "/p/4.tvp", "/p/5.tvp"}), std::nullopt);
  ASSERT_EQ(SaveRecentProjects(file_, {"/p/new.tvp", "/p/1.tvp"}), std::nullopt);
  EXPECT_THAT(LoadRecentProjects(file_), ElementsAre("/p/new.tvp", "/p/1.tvp"));
  EXPECT_THAT(SettingsText(), ::testing::Not(::testing::HasSubstr("3=")));
}

TEST_F(SettingsFileTest, GapInTheValuesClosesAndTheNextSaveRenumbers) {
  // Key 2 is missing. Loading skips the gap, and saving writes the list back as keys 1 and 2.
  WriteSettings("[General]\n1=/home/u/first.tvp\n3=/home/u/third.tvp\n");
  RecentList recent = LoadRecentProjects(file_);
  EXPECT_THAT(recent, ElementsAre("/home/u/first.tvp", "/home/u/third.tvp"));

  ASSERT_EQ(SaveRecentProjects(file_, recent), std::nullopt);
  EXPECT_EQ(SettingsText(), "[General]\n1=/home/u/first.tvp\n2=/home/u/third.tvp\n");
}

TEST_F(SettingsFileTest, RecentValuesAreTrimmedAndUnusableOnesSkipped) {
  // Values are trimmed. A blank value, a comma list and an invalid "@" value are skipped. Key 6 is
  // not read at all, as only five keys are looked at.
  WriteSettings(
      "[General]\n"
      "1=\"  /home/u/Padded.tvp\t \"\n"
      "2=\"   \"\n"
      "3=/home/u/a.tvp, /home/u/b.tvp\n"
      "4=@Invalid()\n"
      "5=/home/u/last.tvp\n"
      "6=/home/u/sixth.tvp\n");
  EXPECT_THAT(LoadRecentProjects(file_), ElementsAre("/home/u/Padded.tvp", "/home/u/last.tvp"));
}

// --- Recent list rules ----------------------------------------------------------

TEST(AddRecentProjectTest, FollowsTheListRules) {
  const RecentList five = {"/p/1.tvp", "/p/2.tvp", "/p/3.tvp", "/p/4.tvp", "/p/5.tvp"};
  struct Case {
    const char* what;
    RecentList before;
    std::string added;
    RecentList after;
  };
  // A new or re-opened path goes first; the expected lists match putting it first, cutting the
  // list to five, then dropping the older copy. Re-opening 3 of five gives 3,1,2,3,4 and then
  // 3,1,2,4; re-opening 5 cuts the old 5 away and keeps five. Paths compare case-sensitively,
  // input is trimmed, and a blank path changes nothing.
  const Case cases[] = {
      {"first project", {}, "/p/a.tvp", {"/p/a.tvp"}},
      {"new path goes first", {"/p/1.tvp", "/p/2.tvp"}, "/p/new.tvp", {"/p/new.tvp", "/p/1.tvp", "/p/2.tvp"}},
      {"a sixth project pushes out the oldest",
       five,
       "/p/6.tvp",
       {"/p/6.tvp", "/p/1.tvp", "/p/2.tvp", "/p/3.tvp", "/p/4.tvp"}},
      {"re-opening the third of five leaves four", five, "/p/3.tvp", {"/p/3.tvp", "/p/1.tvp", "/p/2.tvp", "/p/4.tvp"}},
      {"re-opening the fifth of five keeps five",
       five,
       "/p/5.tvp",
       {"/p/5.tvp", "/p/1.tvp", "/p/2.tvp", "/p/3.tvp", "/p/4.tvp"}},
      {"re-opening the most recent", {"/p/1.tvp", "/p/2.tvp"}, "/p/1.tvp", {"/p/1.tvp", "/p/2.tvp"}},
      {"saved under a new name: the old path stays",
       {"/p/old.tvp", "/p/2.tvp"},
       "/p/renamed.tvp",
       {"/p/renamed.tvp", "/p/old.tvp", "/p/2.tvp"}},
      {"another letter case is another file: both stay",
       {"/p/1.tvp", "/home/u/Zeta.tvp"},
       "/home/u/zeta.tvp",
       {"/home/u/zeta.tvp", "/p/1.tvp", "/home/u/Zeta.tvp"}},
      {"the same path in the same case is one project",
       {"/home/u/zeta.tvp", "/home/u/Zeta.tvp"},
       "/home/u/Zeta.tvp",
       {"/home/u/Zeta.tvp", "/home/u/zeta.tvp"}},
      {"the case is never changed", {}, "/Home/U/Site.TVP", {"/Home/U/Site.TVP"}},
      {"trimmed", {"/p/1.tvp"}, " \t/p/1.tvp\n", {"/p/1.tvp"}},
      {"empty path", {"/p/1.tvp"}, "", {"/p/1.tvp"}},
      {"blank path", five, "  \t ", five},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the starting list.
    RecentList recent = c.before;
    AddRecentProject(recent, c.added);
    EXPECT_EQ(recent, c.after) << c.what;
  }
}

// --- Project menu -------------------------------------------------------------------

TEST(ShortenMenuPathTest, KeepsTheDriveTheFirstFolderAndTheFileName) {
  struct Case {
    std::string path;
    std::string home;
    std::string shown;
  };
  // Only the first folder and the file name are kept, with "…" for everything between. A path with
  // at most one folder stays as it is. The home folder becomes the drive "~", but only when it
  // matches whole and in the same case. Backslash and drive-letter paths are shortened the same
  // way.
  const Case cases[] = {
      {"", "/home/ann", ""},
      {"/a.tvp", "/home/ann", "/a.tvp"},
      {"/srv/a.tvp", "/home/ann", "/srv/a.tvp"},
      {"/srv/user/a.tvp", "/home/ann", "/srv/…/a.tvp"},  // second-level folder: the second folder is left out
      {"/srv/user/sites/2024/a.tvp", "/home/ann", "/srv/…/a.tvp"},
      // The home folder is the drive "~".
      {"/home/ann/Documents/club/walks.tvp", "/home/ann", "~/Documents/…/walks.tvp"},
      {"/home/ann/Documents/club/walks.tvp", "/home/ann/", "~/Documents/…/walks.tvp"},
      {"/home/ann/Documents/walks.tvp", "/home/ann", "~/Documents/walks.tvp"},
      {"/home/ann/walks.tvp", "/home/ann", "~/walks.tvp"},
      {"/home/ann/Documents/club/Zeta.tvp", "/home/ann", "~/Documents/…/Zeta.tvp"},
      {"/home/ann/Documents/club/zeta.tvp", "/home/ann", "~/Documents/…/zeta.tvp"},
      // Only the home folder itself, in its own letter case, is "~".
      {"/home/ann2/Documents/club/walks.tvp", "/home/ann", "/home/…/walks.tvp"},
      {"/home/Ann/Documents/club/walks.tvp", "/home/ann", "/home/…/walks.tvp"},
      {"/srv/home/ann/x/a.tvp", "/home/ann", "/srv/…/a.tvp"},
      // No home folder, or the root as home, abbreviates nothing.
      {"/home/ann/Documents/club/walks.tvp", "", "/home/…/walks.tvp"},
      {"/home/ann/Documents/club/walks.tvp", "/", "/home/…/walks.tvp"},
      {"C:\\Sites\\Shop\\a.tvp", "/home/ann", "C:\\Sites\\…\\a.tvp"},
      {"C:\\Sites\\a.tvp", "/home/ann", "C:\\Sites\\a.tvp"},
      {"/srv\\user/sub\\a.tvp", "/home/ann", "/srv\\…\\a.tvp"},
      {"/srv/user/", "/home/ann", "/srv/…/"},
      {"/home/Jörg/Übung/Kurs/Straße.tvp", "/home/Jörg", "~/Übung/…/Straße.tvp"},
  };
  for (const Case& c : cases) EXPECT_EQ(ShortenMenuPath(c.path, c.home), c.shown) << c.path << " in " << c.home;
}

TEST(RecentMenuStateTest, EmptyListHidesEverything) {
  // With no paths the separator and all five entries are hidden, and every caption is empty.
  RecentMenuState state = RecentMenuStateFor({}, "/home/ann");
  EXPECT_FALSE(state.separator_visible);
  for (int k = 0; k < kMaxRecentProjects; ++k) {
    EXPECT_FALSE(state.visible[k]) << k;
    EXPECT_TRUE(state.captions[k].isEmpty()) << k;
  }
}

TEST(RecentMenuStateTest, ShowsOneEntryPerPathAsGiven) {
  // Each caption comes from ShortenMenuPath. "&" is doubled so that Qt shows it instead of taking
  // it as a shortcut marker. Entries past the list's end stay hidden and empty.
  RecentMenuState state = RecentMenuStateFor(
      {"/Home/Jörg/Sites/Shop.TVP", "/home/a&b/c/Fish & Chips.tvp", "/x.tvp", "/home/ann/Documents/club/Zeta.tvp"},
      "/home/ann");
  EXPECT_TRUE(state.separator_visible);
  EXPECT_EQ(state.captions[0], QString::fromUtf8("/Home/…/Shop.TVP"));
  EXPECT_EQ(state.captions[1], QString::fromUtf8("/home/…/Fish && Chips.tvp"));
  EXPECT_EQ(state.captions[2], QStringLiteral("/x.tvp"));
  EXPECT_EQ(state.captions[3], QString::fromUtf8("~/Documents/…/Zeta.tvp"));
  EXPECT_THAT(state.visible, ElementsAre(true, true, true, true, false));
  EXPECT_TRUE(state.captions[4].isEmpty());
}

TEST(RecentMenuStateTest, FullListShowsAllFive) {
  // A list at the maximum of five shows every entry.
  RecentMenuState state = RecentMenuStateFor({"/1.tvp", "/2.tvp", "/3.tvp", "/4.tvp", "/5.tvp"}, "/home/ann");
  EXPECT_THAT(state.visible, ElementsAre(true, true, true, true, true));
  EXPECT_EQ(state.captions[4], QStringLiteral("/5.tvp"));
}

}  // namespace
}  // namespace tavrin

#endif  // TAVRIN_HAS_APP
