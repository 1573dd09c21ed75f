/*
 * Tests that project settings are saved to and loaded from project files. The tests read a file as
 * a 21-byte header followed by the settings text: seven characters of magic and two-digit version,
 * a six-character right-aligned body length, and eight hex digits of check value. Expected files
 * are built with the ProjectFileFor and SettingsTextFor helpers and compared byte for byte. The
 * tests cover round trips, the size limits, how each format version is read, how damaged or
 * foreign files are refused, and what the observer is told. Each test works in its own TempDir and
 * starts from FreshSettings, so there is no state shared between tests.
 */
#include "project/project_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <vector>

#include "platform/text.h"
#include "project/project_file_fields.h"
#include "support/project_file_maker.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::FieldValues;
using test::ProjectFileFor;
using test::SettingsTextFor;
using test::StoredFieldsOf;
using test::TempDir;

// The reset context is fixed, so the defaults are the same in every test. The observer is null
// unless a test passes a Recorder.
ResetContext TestContext(ProjectObserver* observer = nullptr) { return {{2026, 3, 5}, 0, "/opt/tavrin/", observer}; }

// These are the reset defaults. The failure tests compare settings against them to prove that a
// refused load stored nothing.
ProjectSettings FreshSettings() {
  ProjectSettings settings;
  ResetProject(settings, TestContext());
  return settings;
}

// A value for every field that differs from its default, as written into a file:
// delimited values carry blanks that loading trims.
const FieldValues& SampleFileValues() {
  // The table is built once and shared. Tests that change an entry copy it first, as the
  // ready-to-build test does.
  static const FieldValues values = {
      {"Startdatei", "  /site/index.htm\t"},
      {"Ausgabedatei", " /out/site.exe"},
      {"Ausgabedateityp", "1"},
      {"LeistenBrandmarke", "/img/mark.gif  "},
      {"Dateitypen", "1WAV/0PDF"},
      {"SpracheAuswahl", "3"},
      {"SpracheAuswahlInAusgabedatei", "0"},
      {"Fenstermodus", "1"},
      {"FensterRahmen", "1"},
      {"FensterBeenden", "0"},
      {"FensterBreite", "1024"},
      {"FensterHoehe", "768"},
      {"FensterFixiert", "0"},
      {"LeistenMenue", "1"},
      {"LeistenNav", "1"},
      {"LeistenStat", "1"},
      {"LeistenBrandmarkeAnzeigen", "0"},
      {"EinschraenkungenKopieren", "1"},
      {"EinschraenkungenDrucken", "1"},
      {"EinschraenkungenSuchen", "1"},
      {"VolltextsucheAktivieren", "0"},
      {"VolltextsucheErgebnisframe", "results"},
      {"EinschraenkungenExterneLinks", "1"},
      {"EinschraenkungenReserviert", "1"},
      {"EinschraenkungenBildSpeichernUnter", "0"},
      {"EinschraenkungenPrintScreenKey", "1"},
      {"EinschraenkungenSchriftgrad", "0"},
      {"PasswortStartAktiv", "1"},
      {"PasswortStart", "open sesame"},
      {"PasswortEndeAktiv", "1"},
      {"PasswortEnde", "bye"},
      {"AblaufdatumAktiv", "1"},
      {"Ablaufdatum", "31122030"},
      {"DateitypenOhneAbfrageStarten", "1"},
  };
  return values;
}

// What a field holds after loading the sample value: delimited fields and the output
// type trimmed, fixed fields with their padding.
std::string LoadedSample(const test::FormatField& field) {
  // Fixed fields are padded on the left with blanks up to their width. This assumes every sample
  // fits its width. For example, "results" has 7 characters, so a 20-wide field gets 13 blanks,
  // and "open sesame" has 11 characters, so it gets 9 blanks.
  const std::string& raw = SampleFileValues().at(field.name);
  if (field.width == 0 || field.name == "Ausgabedateityp") return Trim(raw);
  return std::string(field.width - raw.size(), ' ') + raw;
}

// The samples as a program would hold them before saving (long texts trimmed).
ProjectSettings SampleSettings() {
  ProjectSettings settings = FreshSettings();
  for (const auto& [name, value] : SampleFileValues()) {
    // A non-empty result names a field that was not accepted. The test then fails with that name,
    // but the remaining fields are still set.
    EXPECT_EQ(SetFieldByName(settings, name, value), std::nullopt) << name;
  }
  return settings;
}

// Turns each notification into a line of text, so a test can compare the whole sequence at once.
// An empty list proves that nothing was announced.
struct Recorder : ProjectObserver {
  std::vector<std::string> events;
  void OnProjectLoaded(const std::string& path, bool ready) override {
    events.push_back("loaded " + path + (ready ? " ready" : " not ready"));
  }
  void OnProjectSaved(const std::string& path) override { events.push_back("saved " + path); }
};

// Storing 100 characters in each fixed field must leave exactly its width, so StoreFieldValue cuts
// to capacity. Delimited fields have no width and are skipped.
TEST(ProjectFileFieldsTest, FixedWidthsAreTheRecordCapacities) {
  ProjectSettings settings;
  for (const ProjectFileField& field : ProjectFileFields()) {
    if (field.IsDelimited()) continue;
    StoreFieldValue(settings, field, std::string(100, 'x'));
    EXPECT_EQ(FieldValue(settings, field).size(), field.width) << field.name;
  }
}

// ---- Saving ----

TEST(SaveProjectTest, WritesVersion07WithLengthAndCheckValue) {
  TempDir dir;
  ProjectSettings settings = SampleSettings();
  ASSERT_TRUE(SaveProject(settings, dir / "p.tvp"));
  std::string file = TempDir::Read(dir / "p.tvp");

  // A file of 21 bytes or fewer has no body, so the substrings below would not be meaningful.
  ASSERT_GT(file.size(), 21u);
  EXPECT_EQ(file.substr(0, 7), "*TVP*07");
  // The body length is written right-aligned in six characters. For example, a 1234-byte body
  // gives "  1234".
  std::string length = std::to_string(file.size() - 21);
  EXPECT_EQ(file.substr(7, 6), std::string(6 - length.size(), ' ') + length);
  // Only the form of the check value is checked here. Its value is checked by comparing the whole
  // file against the helper's output below.
  for (char c : file.substr(13, 8)) EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(c))) << file.substr(13, 8);

  FieldValues held;
  // Saving writes every value trimmed, so the expected text is built from the trimmed samples.
  for (const test::FormatField& field : test::ProjectFormatFields())
    held[field.name] = Trim(SampleFileValues().at(field.name));
  EXPECT_EQ(file, ProjectFileFor(SettingsTextFor(7, held)));
}

TEST(SaveProjectTest, SaveLoadSaveIsByteIdentical) {
  TempDir dir;
  ProjectSettings settings = SampleSettings();
  // An empty output type goes through save, load and save again. This shows that the blank it is
  // written as does not change the second file.
  settings.Projekt.Ausgabedateityp = "";  // written as one blank, read back trimmed
  ASSERT_TRUE(SaveProject(settings, dir / "first.tvp"));

  ProjectSettings loaded = FreshSettings();
  ASSERT_TRUE(LoadProject(loaded, dir / "first.tvp"));
  // The loaded fixed field is padded to 20 characters: 13 blanks plus "results".
  EXPECT_EQ(loaded.Ausgabe.VolltextsucheErgebnisframe, std::string(13, ' ') + "results");
  ASSERT_TRUE(SaveProject(loaded, dir / "second.tvp"));
  // The padding added by loading must not change what is written, so both saves must be identical.
  EXPECT_EQ(TempDir::Read(dir / "first.tvp"), TempDir::Read(dir / "second.tvp"));
}

TEST(SaveProjectTest, SuccessRecordsTheFileAndTellsTheObserver) {
  TempDir dir;
  Recorder recorder;
  ProjectSettings settings = SampleSettings();
  // The flag is cleared first, so only a successful save can set it again.
  settings.Projekt.Gespeichert = false;
  ASSERT_TRUE(SaveProject(settings, dir / "p.tvp", &recorder));
  EXPECT_EQ(settings.Projekt.Projektdatei, dir / "p.tvp");
  EXPECT_TRUE(settings.Projekt.Gespeichert);
  EXPECT_EQ(recorder.events, std::vector<std::string>{"saved " + (dir / "p.tvp")});
}

TEST(SaveProjectTest, TheLargestFileThatFitsIsWrittenAndOneByteMoreIsRefused) {
  TempDir dir;
  ProjectSettings settings = SampleSettings();
  // A one-character start file gives the smallest file. Its size is the base that the padding is
  // measured from.
  settings.Projekt.Startdatei = "/";
  ASSERT_TRUE(SaveProject(settings, dir / "probe.tvp"));
  size_t base = TempDir::Read(dir / "probe.tvp").size();

  // Startdatei is delimited, so each added character adds exactly one byte. Adding (limit - base)
  // characters makes the file exactly the limit.
  settings.Projekt.Startdatei = "/" + std::string(kMaxProjectFileSize - base, 'a');
  ASSERT_TRUE(SaveProject(settings, dir / "full.tvp"));
  EXPECT_EQ(TempDir::Read(dir / "full.tvp").size(), kMaxProjectFileSize);
  ProjectSettings loaded = FreshSettings();
  ASSERT_TRUE(LoadProject(loaded, dir / "full.tvp"));
  EXPECT_EQ(loaded.Projekt.Startdatei, settings.Projekt.Startdatei);

  // One byte more: refused, and an existing file at the path stays as it was.
  settings.Projekt.Startdatei += "a";
  settings.Projekt.Gespeichert = false;
  // The current file is read before the failing save, to prove that the save leaves it untouched.
  std::string before = TempDir::Read(dir / "full.tvp");
  ProjectFileResult result = SaveProject(settings, dir / "full.tvp");
  EXPECT_FALSE(result);
  EXPECT_EQ(result.message, Msg::kProjectNotSaved);
  EXPECT_EQ(result.icon, MessageIcon::kError);
  EXPECT_EQ(TempDir::Read(dir / "full.tvp"), before);
  // The path still comes from the last successful save. A refused save does not record the new
  // attempt.
  EXPECT_EQ(settings.Projekt.Projektdatei, dir / "full.tvp");
  EXPECT_FALSE(settings.Projekt.Gespeichert);

  // A refused save to a new path must not create even an empty file.
  EXPECT_FALSE(SaveProject(settings, dir / "new.tvp"));
  EXPECT_FALSE(std::filesystem::exists(dir / "new.tvp"));
}

TEST(SaveProjectTest, FailuresChangeNothingAndLeaveNoFileBehind) {
  TempDir dir;
  // Creating busy/inside.txt makes "busy" a folder, so a save to that path cannot open a file
  // there.
  dir.Write("busy/inside.txt", "x");  // a folder in the way of the file
  ProjectSettings with_separator = SampleSettings();
  with_separator.Projekt.Startdatei = "/site/a|b.htm";  // '|' would end the field early on reading

  struct Case {
    const char* name;
    ProjectSettings settings;
    std::string path;
  } cases[] = {
      {"folder missing", SampleSettings(), dir / "no/such/folder/p.tvp"},
      {"a folder at the path", SampleSettings(), dir / "busy"},
      {"separator in a delimited field", with_separator, dir / "p.tvp"},
  };
  for (Case& c : cases) {
    Recorder recorder;
    // The flag is cleared first, so that a failure which wrongly marks the project saved would
    // show up.
    c.settings.Projekt.Gespeichert = false;
    ProjectFileResult result = SaveProject(c.settings, c.path, &recorder);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.message, Msg::kProjectNotSaved) << c.name;
    EXPECT_EQ(result.icon, MessageIcon::kError) << c.name;
    // The detail text must name the path that failed, for the message shown to the user.
    EXPECT_NE(result.detail.find(c.path), std::string::npos) << c.name << ": " << result.detail;
    EXPECT_FALSE(c.settings.Projekt.Gespeichert) << c.name;
    // These settings were never saved, so no project path may be recorded after a failure.
    EXPECT_EQ(c.settings.Projekt.Projektdatei, "") << c.name;
    EXPECT_TRUE(recorder.events.empty()) << c.name;
  }
  std::vector<std::string> left;
  // The whole tree is walked after all the cases. Only the prepared folder and its file may
  // remain, which proves that no partial or temporary files are left behind.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    left.push_back(entry.path().lexically_relative(dir.path()).string());
  }
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"busy", "busy/inside.txt"}));
}

// ---- Loading every version ----

// The value a field holds after loading a file of `version` made from the samples.
std::string ExpectedAfterLoading(const test::FormatField& field, int version) {
  // These are the values a field keeps when the file's version does not have it, which are the
  // FreshSettings defaults.
  static const FieldValues kWhenAbsent = {
      {"Dateitypen", "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE"},
      {"SpracheAuswahlInAusgabedatei", "1"},
      {"LeistenBrandmarkeAnzeigen", "1"},
      {"VolltextsucheAktivieren", "1"},
      {"VolltextsucheErgebnisframe", ""},
      {"EinschraenkungenPrintScreenKey", "0"},
      {"EinschraenkungenSchriftgrad", "1"},
      {"DateitypenOhneAbfrageStarten", "0"},
  };
  // field.since is the first version that holds the field. Older files leave the field at its
  // default.
  return version >= field.since ? LoadedSample(field) : kWhenAbsent.at(field.name);
}

TEST(LoadProjectTest, ReadsEveryVersionWithItsFields) {
  TempDir dir;
  for (int version = 0; version <= 7; ++version) {
    // The version is always written as two digits. For example, version 5 becomes "05".
    std::string digits = "0" + std::to_string(version);
    std::string path =
        dir.Write("v" + digits + ".tvp", ProjectFileFor(SettingsTextFor(version, SampleFileValues()), digits));
    ProjectSettings settings = FreshSettings();
    ProjectFileResult result = LoadProject(settings, path);
    ASSERT_TRUE(result) << "version " << digits << ": " << result.detail;

    FieldValues loaded = StoredFieldsOf(settings);
    for (const test::FormatField& field : test::ProjectFormatFields()) {
      EXPECT_EQ(loaded.at(field.name), ExpectedAfterLoading(field, version))
          << "version " << digits << ", field " << field.name;
    }
    // A successful load records the path and marks the project as saved.
    EXPECT_EQ(settings.Projekt.Projektdatei, path);
    EXPECT_TRUE(settings.Projekt.Gespeichert);
  }
}

TEST(LoadProjectTest, OldVersionsKeepDefaultsForWhatTheyLack) {
  TempDir dir;
  ProjectSettings v3 = FreshSettings();
  ASSERT_TRUE(LoadProject(v3, dir.Write("v3.tvp", ProjectFileFor(SettingsTextFor(3, SampleFileValues()), "03"))));
  // The v3 file does not have this field, so it keeps its default "1" instead of the sample "0".
  EXPECT_EQ(v3.Ausgabe.SpracheAuswahlInAusgabedatei, "1");
  // This field is in the v3 file, so it takes the sample "0".
  EXPECT_EQ(v3.Ausgabe.VolltextsucheAktivieren, "0");
  EXPECT_EQ(v3.Ausgabe.VolltextsucheErgebnisframe, std::string(13, ' ') + "results");
  EXPECT_EQ(v3.Ausgabe.EinschraenkungenPrintScreenKey, "0");
  EXPECT_EQ(v3.Ausgabe.EinschraenkungenSchriftgrad, "1");
  EXPECT_EQ(v3.Ausgabe.LeistenBrandmarkeAnzeigen, "1");
  EXPECT_EQ(v3.Ausgabe.DateitypenOhneAbfrageStarten, "0");
  EXPECT_EQ(v3.Projekt.Dateitypen, "1WAV/0PDF");

  ProjectSettings v1 = FreshSettings();
  ASSERT_TRUE(LoadProject(v1, dir.Write("v1.tvp", ProjectFileFor(SettingsTextFor(1, SampleFileValues()), "01"))));
  // Version 1 has no file-type list, so the default list stays.
  EXPECT_EQ(v1.Projekt.Dateitypen, "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE");
  EXPECT_EQ(v1.Ausgabe.VolltextsucheAktivieren, "1");
  EXPECT_EQ(v1.Ausgabe.VolltextsucheErgebnisframe, "");
  // A fixed field read from an old file keeps its padding: 9 blanks before "open sesame" fill 20
  // characters.
  EXPECT_EQ(v1.Ausgabe.PasswortStart, "         open sesame");
}

// A delimited field reads up to the next '|', and a fixed field takes the next characters up to
// its width. Fields after the end of the text become empty, not their defaults, as "Ablaufdatum"
// shows in the first case. In the third case there is no '|', so the delimited fields are empty
// and the position does not move. The one-character output type then takes "n", SpracheAuswahl
// takes "o ", and the next field takes "s".
TEST(LoadProjectTest, ATextThatEndsEarlyFillsWhatItHasAndNoMore) {
  struct Case {
    const char* name;
    std::string text;
    FieldValues expected;  // the fields to check
  } cases[] = {
      {"text ends after the output type",
       "  /a/start.htm |/b/out.exe|1",
       {{"Startdatei", "/a/start.htm"},
        {"Ausgabedatei", "/b/out.exe"},
        {"Ausgabedateityp", "1"},
        {"LeistenBrandmarke", ""},
        {"Dateitypen", ""},
        {"SpracheAuswahl", ""},
        {"Ablaufdatum", ""}}},
      {"blank output type, fixed field cut at the end",
       "a|b| c|d|  7",
       {{"Ausgabedateityp", ""},
        {"LeistenBrandmarke", "c"},
        {"Dateitypen", "d"},
        {"SpracheAuswahl", "  "},
        {"SpracheAuswahlInAusgabedatei", "7"},
        {"Fenstermodus", ""}}},
      {"no separator: the field is empty and the position stays",
       "no separator at all",
       {{"Startdatei", ""},
        {"Ausgabedatei", ""},
        {"Ausgabedateityp", "n"},
        {"LeistenBrandmarke", ""},
        {"Dateitypen", ""},
        {"SpracheAuswahl", "o "},
        {"SpracheAuswahlInAusgabedatei", "s"}}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    ProjectSettings settings = FreshSettings();
    ASSERT_TRUE(LoadProject(settings, dir.Write("p.tvp", ProjectFileFor(c.text)))) << c.name;
    FieldValues loaded = StoredFieldsOf(settings);
    for (const auto& [name, value] : c.expected) EXPECT_EQ(loaded.at(name), value) << c.name << ", " << name;
  }
}

// A project is ready to build when it has an output file. It also needs a brand mark if the
// navigation bar is shown, which is stored as "0", as the case names show.
TEST(LoadProjectTest, ReportsWhetherTheProjectIsReadyToBuild) {
  struct Case {
    const char* name;
    FieldValues changes;
    bool ready;
  } cases[] = {
      {"all set", {}, true},
      {"no output file", {{"Ausgabedatei", ""}}, false},
      {"navigation bar shown, no brand mark", {{"LeistenNav", "0"}, {"LeistenBrandmarke", ""}}, false},
      {"navigation bar hidden, no brand mark", {{"LeistenNav", "1"}, {"LeistenBrandmarke", ""}}, true},
  };
  TempDir dir;
  for (const Case& c : cases) {
    FieldValues values = SampleFileValues();
    for (const auto& [name, value] : c.changes) values[name] = value;
    std::string path = dir.Write("p.tvp", ProjectFileFor(SettingsTextFor(7, values)));
    Recorder recorder;
    // The settings are default-constructed on purpose: ResetAndLoadProject resets them with the
    // context, and that context carries the observer.
    ProjectSettings settings;
    ProjectFileResult result = ResetAndLoadProject(settings, path, TestContext(&recorder));
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result.ready_to_build, c.ready) << c.name;
    // The observer is told exactly once, and the event says whether the project is ready.
    EXPECT_EQ(recorder.events, std::vector<std::string>{"loaded " + path + (c.ready ? " ready" : " not ready")})
        << c.name;
  }
}

TEST(LoadProjectTest, TheLargestBodyLoadsAndALongerOneIsRefusedUnread) {
  FieldValues values = SampleFileValues();
  values["Startdatei"] = "";
  // With an empty start file, the body size is the base that padding is added to. The "/" plus
  // (limit - base - 1) characters brings the body to exactly the limit, which is 64980 bytes.
  size_t base = SettingsTextFor(7, values).size();
  values["Startdatei"] = "/" + std::string(kMaxProjectBodyLength - base - 1, 's');
  std::string largest = SettingsTextFor(7, values);
  ASSERT_EQ(largest.size(), 64980u);

  TempDir dir;
  ProjectSettings settings = FreshSettings();
  ASSERT_TRUE(LoadProject(settings, dir.Write("largest.tvp", ProjectFileFor(largest))));
  EXPECT_EQ(settings.Projekt.Startdatei, values["Startdatei"]);

  ProjectSettings refused = FreshSettings();
  // One byte over the limit is refused as "not a project", and nothing is stored.
  ProjectFileResult result = LoadProject(refused, dir.Write("longer.tvp", ProjectFileFor(largest + "x")));
  EXPECT_EQ(result.message, Msg::kNotAProject);
  EXPECT_EQ(refused.Projekt.Startdatei, "");
}

// ---- Damaged and foreign files ----

std::string Valid() { return ProjectFileFor(SettingsTextFor(7, SampleFileValues())); }

// Overwrites bytes in place at the offset, so the length of the file stays the same.
std::string Replaced(std::string file, size_t offset, std::string_view bytes) {
  return file.replace(offset, bytes.size(), bytes);
}

// Magic is checked before version, and version before length, so the cases that damage two parts
// show which check wins. A version above 07 gets its own message. Every refusal here is a warning,
// leaves the defaults and the project path alone, and tells the observer nothing.
TEST(LoadProjectTest, RefusesDamagedFilesAndChangesNothing) {
  const std::string valid = Valid();
  struct Case {
    const char* name;
    std::string file;
    Msg message;
  } cases[] = {
      {"empty file", "", Msg::kNotAProject},
      {"header cut short", "*TVP*07    12", Msg::kNotAProject},
      {"header without body, length 0", "*TVP*07     0", Msg::kNotAProject},
      {"wrong magic", Replaced(valid, 0, "*TVX*"), Msg::kNotAProject},
      {"magic in lower case", Replaced(valid, 0, "*tvp*"), Msg::kNotAProject},
      {"version not digits", Replaced(valid, 5, "0a"), Msg::kNotAProject},
      {"version with a blank", Replaced(valid, 5, " 7"), Msg::kNotAProject},
      {"version 08", Replaced(valid, 5, "08"), Msg::kNewerProjectVersion},
      {"version 99", Replaced(valid, 5, "99"), Msg::kNewerProjectVersion},
      {"version checked before length", Replaced(Replaced(valid, 5, "08"), 7, "  abc "), Msg::kNewerProjectVersion},
      {"magic checked before version", Replaced(Replaced(valid, 0, "*TVX*"), 5, "08"), Msg::kNotAProject},
      {"length not a number", Replaced(valid, 7, "  12x "), Msg::kNotAProject},
      {"length blank", Replaced(valid, 7, "      "), Msg::kNotAProject},
      {"length with a sign", Replaced(valid, 7, "  -12 "), Msg::kNotAProject},
      {"length with a gap", Replaced(valid, 7, " 1 2  "), Msg::kNotAProject},
      {"length above the limit", Replaced(valid, 7, "999999"), Msg::kNotAProject},
      {"body one byte short", valid.substr(0, valid.size() - 1), Msg::kNotAProject},
      {"check value changed", Replaced(valid, 13, valid[13] == '0' ? "1" : "0"), Msg::kNotAProject},
  };
  TempDir dir;
  // The defaults are taken once and compared after each failed load.
  const FieldValues defaults = StoredFieldsOf(FreshSettings());
  for (const Case& c : cases) {
    Recorder recorder;
    ProjectSettings settings = FreshSettings();
    std::string path = dir.Write("damaged.tvp", c.file);
    ProjectFileResult result = LoadProject(settings, path, &recorder);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name << ": " << result.detail;
    EXPECT_EQ(result.icon, MessageIcon::kWarning) << c.name;
    EXPECT_EQ(StoredFieldsOf(settings), defaults) << c.name;
    EXPECT_EQ(settings.Projekt.Projektdatei, "") << c.name;
    EXPECT_TRUE(recorder.events.empty()) << c.name;
  }
}

// Flips the lowest bit of every body byte in turn. The check value must catch each single change.
TEST(LoadProjectTest, AnyChangedBodyByteFailsTheCheckValue) {
  const std::string valid = Valid();
  TempDir dir;
  for (size_t offset = kProjectFileHeaderSize; offset < valid.size(); ++offset) {
    std::string file = valid;
    file[offset] = static_cast<char>(file[offset] ^ 0x01);
    ProjectSettings settings = FreshSettings();
    ProjectFileResult result = LoadProject(settings, dir.Write("p.tvp", file));
    // ASSERT stops at the first byte that is wrongly accepted, instead of reporting every later
    // one.
    ASSERT_EQ(result.message, Msg::kNotAProject) << "byte " << offset;
    ASSERT_EQ(settings.Projekt.Startdatei, "") << "byte " << offset;
  }
}

// A path that does not exist, including one under a regular file, is reported as not found with a
// warning. A folder or a pipe opens as something other than a file and is an error instead.
TEST(LoadProjectTest, MissingAndUnreadableFiles) {
  TempDir dir;
  std::string plain = dir.Write("plain.txt", "x");
  std::filesystem::create_directory(dir / "folder.tvp");
  // Opening a FIFO that has no writer blocks, so this case would hang the test if the loader
  // opened it that way.
  ASSERT_EQ(::mkfifo((dir / "pipe.tvp").c_str(), 0600), 0);
  struct Case {
    const char* name;
    std::string path;
    Msg message;
    MessageIcon icon;
  } cases[] = {
      {"no file", dir / "missing.tvp", Msg::kProjectNotFound, MessageIcon::kWarning},
      {"below a file", plain + "/p.tvp", Msg::kProjectNotFound, MessageIcon::kWarning},
      {"a folder", dir / "folder.tvp", Msg::kProjectNotLoaded, MessageIcon::kError},
      {"a pipe, which must not block", dir / "pipe.tvp", Msg::kProjectNotLoaded, MessageIcon::kError},
  };
  const FieldValues defaults = StoredFieldsOf(FreshSettings());
  for (const Case& c : cases) {
    ProjectSettings settings = FreshSettings();
    ProjectFileResult result = LoadProject(settings, c.path);
    EXPECT_FALSE(result) << c.name;
    EXPECT_EQ(result.message, c.message) << c.name << ": " << result.detail;
    EXPECT_EQ(result.icon, c.icon) << c.name;
    EXPECT_NE(result.detail.find(c.path), std::string::npos) << c.name << ": " << result.detail;
    EXPECT_EQ(StoredFieldsOf(settings), defaults) << c.name;
  }
}

TEST(LoadProjectTest, AFileWithoutReadPermissionIsNotLoaded) {
  // Root ignores file permissions, so the unreadable file would load and the test would prove
  // nothing.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every file";
  TempDir dir;
  std::string path = dir.Write("p.tvp", Valid());
  // Mode 0 removes every permission, so the open fails even though the file exists.
  ASSERT_EQ(::chmod(path.c_str(), 0), 0);
  ProjectSettings settings = FreshSettings();
  ProjectFileResult result = LoadProject(settings, path);
  EXPECT_EQ(result.message, Msg::kProjectNotLoaded);
  EXPECT_EQ(result.icon, MessageIcon::kError);
}

}  // namespace
}  // namespace tavrin
