/*
 * Tests for the project settings: ResetProject filling both settings groups with defaults and
 * notifying an observer, DefaultExpiryDate adding a week, the fixed-capacity text fields cutting
 * long values, the OutputFields table of member pointers, IsReadyToBuild and SetFieldByName. Each
 * test builds its own ProjectSettings, and most start it through the Context helper, which
 * supplies the date, the UI language and the install folder that the brand mark path is built
 * from.
 */
#include "project/settings.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// The observer slot is null here; a test that wants notifications sets it on the returned context.
ResetContext Context(Date today, int language = 0) { return {today, language, "/opt/tavrin/", nullptr}; }

TEST(ResetProjectTest, SetsEveryDefault) {
  ProjectSettings s;
  s.Ausgabe.Zufallskennung = "QWER";
  s.Projekt.Startdatei = "x";
  ResetProject(s, Context({2026, 3, 5}));

  EXPECT_FALSE(s.Projekt.BatchMode);
  EXPECT_TRUE(s.Projekt.Gespeichert);
  EXPECT_EQ(s.Projekt.Startdatei, "");
  EXPECT_EQ(s.Projekt.Ausgabedateityp, "0");
  EXPECT_EQ(s.Projekt.LeistenBrandmarke, "/opt/tavrin/Branding/qmark.gif");
  EXPECT_EQ(s.Projekt.Dateitypen, "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE");
  EXPECT_EQ(s.Ausgabe.Zufallskennung, "QWER") << "a reset keeps the build code";

  std::string joined;
  // Walks OutputFields in table order, reading each member through its pointer, and skips
  // Zufallskennung because a reset leaves it untouched.
  for (const OutputField& f : OutputFields()) {
    if (f.name != "Zufallskennung") joined += (s.Ausgabe.*f.member).str() + "|";
  }
  // The 12032026 field is the expiry date: 5 March 2026 plus seven days, written as day, month,
  // year.
  EXPECT_EQ(joined, "||3|||00|0|2|0|1|750|540|1|0|0|0|1|0|0|0|1||0|0|1|0|1|0||0||0|12032026|0|");
}

TEST(ResetProjectTest, OutputLanguageFollowsUiLanguage) {
  ProjectSettings s;
  ResetProject(s, Context({2026, 1, 1}, 1));
  EXPECT_EQ(s.Ausgabe.SpracheAuswahl, "01");
  ResetProject(s, Context({2026, 1, 1}, 0));
  EXPECT_EQ(s.Ausgabe.SpracheAuswahl, "00");
}

TEST(ResetProjectTest, TellsTheObserver) {
  struct Counter : ProjectObserver {
    int resets = 0;
    void OnProjectReset() override { ++resets; }
  } counter;
  ProjectSettings s;
  ResetContext context = Context({2026, 1, 1});
  context.observer = &counter;
  ResetProject(s, context);
  EXPECT_EQ(counter.resets, 1);
}

TEST(DefaultExpiryDateTest, AddsSevenDaysAcrossMonthsAndYears) {
  // 28 December 2009 plus seven days rolls over both the month and the year, giving 04012010.
  EXPECT_EQ(DefaultExpiryDate({2009, 12, 28}), "04012010");
  // February 2024 has 29 days, so 25 plus 7 lands on 3 March.
  EXPECT_EQ(DefaultExpiryDate({2024, 2, 25}), "03032024");  // leap year
  EXPECT_EQ(DefaultExpiryDate({2026, 10, 10}), "17102026");
}

TEST(FixedTextTest, KeepsTheFirstCapacityCharacters) {
  TAusgabeOptionen a;
  a.FensterBreite = "12345";
  // FensterBreite holds four characters, so the fifth is dropped rather than the whole value being
  // rejected.
  EXPECT_EQ(a.FensterBreite, "1234");
  a.VolltextsucheErgebnisframe = std::string(25, 'f');
  EXPECT_EQ(a.VolltextsucheErgebnisframe.str().size(), 20u);
}

TEST(OutputFieldsTest, CapacitiesAddUpToTheSettingsText) {
  TAusgabeOptionen a;
  size_t total = 0;
  for (const OutputField& f : OutputFields()) total += (a.*f.member).capacity();
  EXPECT_EQ(total, 389u);
}

TEST(ReadyToBuildTest, NeedsFilesAndBrandMarkOrHiddenBar) {
  ProjectSettings s;
  ResetProject(s, Context({2026, 1, 1}));
  // A fresh reset leaves Startdatei empty, and that alone blocks a build.
  EXPECT_FALSE(IsReadyToBuild(s));
  s.Projekt.Startdatei = "/a/index.htm";
  s.Projekt.Ausgabedatei = "/a/out.tvx";
  EXPECT_TRUE(IsReadyToBuild(s));
  s.Projekt.LeistenBrandmarke = "";
  EXPECT_FALSE(IsReadyToBuild(s));
  s.Ausgabe.LeistenNav = "1";
  EXPECT_TRUE(IsReadyToBuild(s));
}

TEST(SetFieldByNameTest, SetsKnownFieldsAndRefusesTheRest) {
  ProjectSettings s;
  // SetFieldByName returns false when the value was taken as given.
  EXPECT_FALSE(SetFieldByName(s, "FensterBreite", "1024"));
  EXPECT_EQ(s.Ausgabe.FensterBreite, "1024");
  // Surrounding spaces are trimmed before the value is stored.
  EXPECT_FALSE(SetFieldByName(s, "Startdatei", "  /a/b.htm "));
  EXPECT_EQ(s.Projekt.Startdatei, "/a/b.htm");
  // Five characters for a four-character field returns true, and the field still reads 1024.
  EXPECT_TRUE(SetFieldByName(s, "FensterBreite", "10240"));
  EXPECT_EQ(s.Ausgabe.FensterBreite, "1024");
  EXPECT_TRUE(SetFieldByName(s, "NoSuchField", "1"));
  EXPECT_TRUE(SetFieldByName(s, "Ausgabedateityp", "01"));
}

}  // namespace
}  // namespace tavrin
