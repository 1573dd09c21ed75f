/*
 * Runs the tvx project subcommands new, show and resave as the program itself inside a temporary
 * folder, checking exit status, standard output and standard error. Success gives 0, an unreadable
 * or missing project 1, and a usage error 2. Expected project bytes come from ProjectFileFor and
 * SettingsTextFor, so whole files can be compared. Show prints one Name=value line per stored
 * field, which ShowLines reproduces.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "i18n/message_catalog.h"
#include "support/project_file_maker.h"
#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::FieldValues;
using test::ProjectFileFor;
using test::SettingsTextFor;
using test::TempDir;
using test::Tvx;
using test::TvxRun;

// Resolves symbolic links and requires the path to exist. The expected absolute paths are built
// from this resolved folder.
std::string RealPath(const std::string& path) { return std::filesystem::canonical(path).string(); }

// "Name=value" lines for every stored field, in file order.
std::string ShowLines(const FieldValues& values) {
  // values.at throws for a field missing from the map, so an expected map must name every format
  // field. Shorter values get leading spaces up to the field width; longer ones are left as they
  // are.
  std::string lines;
  for (const test::FormatField& field : test::ProjectFormatFields()) {
    std::string value = values.at(field.name);
    if (field.width > value.size()) value.insert(0, field.width - value.size(), ' ');
    lines += field.name + "=" + value + "\n";
  }
  return lines;
}

TEST(CliProjectTest, NewWritesAProjectThatShowPrints) {
  TempDir dir;
  const std::string root = RealPath(dir.path());
  // Relative paths resolve against the project's folder: "../out/site.tvx" lands beside that
  // folder, and "img/./mark.gif" loses its "./". None of these files need to exist.
  TvxRun created =
      Tvx(dir.path(), {"project", "new", "p.tvp", "--start", "site/index.htm", "--output", "../out/site.tvx", "--type",
                       "1", "--set", "FensterBreite=800", "--set", "PasswortStart=pass word", "--set",
                       "LeistenBrandmarke=img/./mark.gif", "--set", "Ablaufdatum=01012030"});
  ASSERT_EQ(created.status, 0) << created.err;
  EXPECT_EQ(created.out, "");

  TvxRun shown = Tvx(dir.path(), {"project", "show", "p.tvp"});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // Fields not given by --set keep their defaults. Setting Ablaufdatum does not turn on
  // AblaufdatumAktiv, and the space in "pass word" is kept.
  FieldValues expected = {
      {"Startdatei", root + "/site/index.htm"},
      {"Ausgabedatei", std::filesystem::path(root).parent_path().string() + "/out/site.tvx"},
      {"Ausgabedateityp", "1"},
      {"LeistenBrandmarke", root + "/img/mark.gif"},
      {"Dateitypen", "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE"},
      {"SpracheAuswahl", "00"},
      {"SpracheAuswahlInAusgabedatei", "0"},
      {"Fenstermodus", "2"},
      {"FensterRahmen", "0"},
      {"FensterBeenden", "1"},
      {"FensterBreite", "800"},
      {"FensterHoehe", "540"},
      {"FensterFixiert", "1"},
      {"LeistenMenue", "0"},
      {"LeistenNav", "0"},
      {"LeistenStat", "0"},
      {"LeistenBrandmarkeAnzeigen", "1"},
      {"EinschraenkungenKopieren", "0"},
      {"EinschraenkungenDrucken", "0"},
      {"EinschraenkungenSuchen", "0"},
      {"VolltextsucheAktivieren", "1"},
      {"VolltextsucheErgebnisframe", ""},
      {"EinschraenkungenExterneLinks", "0"},
      {"EinschraenkungenReserviert", "0"},
      {"EinschraenkungenBildSpeichernUnter", "1"},
      {"EinschraenkungenPrintScreenKey", "0"},
      {"EinschraenkungenSchriftgrad", "1"},
      {"PasswortStartAktiv", "0"},
      {"PasswortStart", "pass word"},
      {"PasswortEndeAktiv", "0"},
      {"PasswortEnde", ""},
      {"AblaufdatumAktiv", "0"},
      {"Ablaufdatum", "01012030"},
      {"DateitypenOhneAbfrageStarten", "0"},
  };
  EXPECT_EQ(shown.out, ShowLines(expected));
  EXPECT_EQ(shown.err, "");
}

TEST(CliProjectTest, NewRefusesBadArgumentsWithoutWritingAnything) {
  const std::vector<std::string> base = {"project", "new", "p.tvp", "--start", "a.htm", "--output", "b.tvx"};
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::string mentioned;  // what the message must name
  } cases[] = {
      {"unknown field", {"--set", "Fensterbreite=800"}, "Fensterbreite"},
      {"value longer than the field", {"--set", "FensterBreite=12345"}, "FensterBreite"},
      {"field not settable", {"--set", "Projektdatei=/x.tvp"}, "Projektdatei"},
      {"set without a value", {"--set", "FensterBreite"}, "--set"},
      {"type out of range", {"--type", "2"}, "--type"},
      {"unknown option", {"--colour", "red"}, "--colour"},
      {"option without value", {"--type"}, "--type"},
      {"second file", {"q.tvp"}, "q.tvp"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    std::vector<std::string> args = base;
    args.insert(args.end(), c.args.begin(), c.args.end());
    TvxRun run = Tvx(dir.path(), args);
    EXPECT_EQ(run.status, 2) << c.name;
    EXPECT_EQ(run.out, "") << c.name;
    EXPECT_NE(run.err.find(c.mentioned), std::string::npos) << c.name << ": " << run.err;
  }
  for (const char* missing : {"--start", "--output"}) {
    std::vector<std::string> args = {"project", "new", "p.tvp", "--start", "a.htm", "--output", "b.tvx"};
    // Both finds give the same position, so this erases the option together with its value.
    args.erase(std::find(args.begin(), args.end(), missing), std::find(args.begin(), args.end(), missing) + 2);
    TvxRun run = Tvx(dir.path(), args);
    EXPECT_EQ(run.status, 2) << missing;
    EXPECT_NE(run.err.find(missing), std::string::npos) << run.err;
  }
  // No case left a project or a partial file behind.
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
}

TEST(CliProjectTest, ShowOfABadFilePrintsTheCatalogMessage) {
  TempDir dir;
  std::string valid = ProjectFileFor(SettingsTextFor(7, {{"Startdatei", "/a.htm"}}));
  // Dropping the last byte gives kNotAProject. Writing "08" over the two characters at offset 5
  // gives kNewerProjectVersion.
  dir.Write("damaged.tvp", valid.substr(0, valid.size() - 1));
  dir.Write("newer.tvp", std::string(valid).replace(5, 2, "08"));
  struct Case {
    const char* file;
    Msg message;
  } cases[] = {{"missing.tvp", Msg::kProjectNotFound},
               {"damaged.tvp", Msg::kNotAProject},
               {"newer.tvp", Msg::kNewerProjectVersion}};
  for (const Case& c : cases) {
    TvxRun run = Tvx(dir.path(), {"project", "show", c.file});
    EXPECT_EQ(run.status, 1) << c.file;
    EXPECT_EQ(run.out, "") << c.file;
    // Guards against an empty catalog text, which find would match anywhere.
    ASSERT_FALSE(MessageText(c.message).empty());
    EXPECT_NE(run.err.find(MessageText(c.message)), std::string::npos) << c.file << ": " << run.err;
  }
}

TEST(CliProjectTest, ResaveWritesTheCurrentFormat) {
  // A version-3 project. Startdatei carries surrounding spaces that resave must trim.
  FieldValues v3 = {
      {"Startdatei", " /site/index.htm "},
      {"Ausgabedatei", "/out/site.exe"},
      {"Ausgabedateityp", "0"},
      {"LeistenBrandmarke", "/img/mark.gif"},
      {"Dateitypen", "1WAV/0ZIP"},
      {"SpracheAuswahl", "1"},
      {"Fenstermodus", "1"},
      {"FensterRahmen", "0"},
      {"FensterBeenden", "1"},
      {"FensterBreite", "640"},
      {"FensterHoehe", "480"},
      {"FensterFixiert", "1"},
      {"LeistenMenue", "0"},
      {"LeistenNav", "1"},
      {"LeistenStat", "0"},
      {"EinschraenkungenKopieren", "1"},
      {"EinschraenkungenDrucken", "0"},
      {"EinschraenkungenSuchen", "1"},
      {"VolltextsucheAktivieren", "0"},
      {"VolltextsucheErgebnisframe", "hits"},
      {"EinschraenkungenExterneLinks", "1"},
      {"EinschraenkungenReserviert", "0"},
      {"EinschraenkungenBildSpeichernUnter", "1"},
      {"PasswortStartAktiv", "1"},
      {"PasswortStart", "pw"},
      {"PasswortEndeAktiv", "0"},
      {"PasswortEnde", ""},
      {"AblaufdatumAktiv", "1"},
      {"Ablaufdatum", "24122029"},
  };
  // What version 07 holds for it: the same fields, trimmed paths, and the defaults of
  // the fields version 03 lacks (the language menu offered, as older outputs did).
  FieldValues v7 = v3;
  v7["Startdatei"] = "/site/index.htm";
  v7["SpracheAuswahlInAusgabedatei"] = "1";
  v7["LeistenBrandmarkeAnzeigen"] = "1";
  v7["EinschraenkungenPrintScreenKey"] = "0";
  v7["EinschraenkungenSchriftgrad"] = "1";
  v7["DateitypenOhneAbfrageStarten"] = "0";
  // Both expected files are built by the helpers, so comparing bytes checks the layout as well as
  // the values.
  const std::string old_file = ProjectFileFor(SettingsTextFor(3, v3), "03");
  const std::string new_file = ProjectFileFor(SettingsTextFor(7, v7), "07");

  TempDir dir;
  dir.Write("old.tvp", old_file);
  TvxRun to_new = Tvx(dir.path(), {"project", "resave", "old.tvp", "new.tvp"});
  ASSERT_EQ(to_new.status, 0) << to_new.err;
  EXPECT_EQ(TempDir::Read(dir / "new.tvp"), new_file);
  EXPECT_EQ(TempDir::Read(dir / "old.tvp"), old_file);

  // With one argument, resave rewrites the file in place.
  TvxRun in_place = Tvx(dir.path(), {"project", "resave", "old.tvp"});
  ASSERT_EQ(in_place.status, 0) << in_place.err;
  EXPECT_EQ(TempDir::Read(dir / "old.tvp"), new_file);

  // A missing source exits 1 and leaves the existing new.tvp untouched.
  TvxRun missing = Tvx(dir.path(), {"project", "resave", "gone.tvp", "new.tvp"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(TempDir::Read(dir / "new.tvp"), new_file);
}

TEST(CliProjectTest, HelpAndUsageErrors) {
  TempDir dir;
  struct Case {
    std::vector<std::string> args;
    int status;
    // Help runs exit 0 and begin standard output with the usage line. Error runs exit 2 with empty
    // standard output and some text on standard error.
    std::string out_starts;  // empty: nothing on standard output
  } cases[] = {
      {{"project", "--help"}, 0, "Usage: tvx project SUBCOMMAND"},
      {{"project", "show", "--help"}, 0, "Usage: tvx project show"},
      {{"project", "new", "--help"}, 0, "Usage: tvx project new"},
      {{"project", "resave", "--help"}, 0, "Usage: tvx project resave"},
      {{"project"}, 2, ""},
      {{"project", "rename", "a.tvp"}, 2, ""},
      {{"project", "show"}, 2, ""},
      {{"project", "show", "a.tvp", "b.tvp"}, 2, ""},
      {{"project", "show", "--raw", "a.tvp"}, 2, ""},
      {{"project", "resave"}, 2, ""},
      {{"project", "resave", "a.tvp", "b.tvp", "c.tvp"}, 2, ""},
  };
  for (const Case& c : cases) {
    TvxRun run = Tvx(dir.path(), c.args);
    // The last argument serves only as a label for failure messages.
    std::string shown = c.args.back();
    EXPECT_EQ(run.status, c.status) << shown;
    // substr clamps to the output's length, so output shorter than the expected prefix fails
    // instead of throwing.
    EXPECT_EQ(run.out.substr(0, c.out_starts.size()), c.out_starts) << shown;
    if (c.out_starts.empty()) {
      EXPECT_EQ(run.out, "") << shown;
      EXPECT_NE(run.err, "") << shown;
    }
  }
}

}  // namespace
}  // namespace tavrin
