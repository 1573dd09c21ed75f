// The project settings: everything that describes the open project, in two halves.
// `TAusgabeOptionen` holds 35 fixed-capacity texts whose order and capacities are a
// wire format (the output's settings block copies them field by field);
// `TProjektOptionen` holds the two state flags and the texts of unlimited length.
// Flags are one-character texts "0"/"1".
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// A byte string of at most `capacity` characters; assigning a longer text keeps its
// first `capacity` characters.
class FixedText {
 public:
  explicit FixedText(size_t capacity, std::string_view text = {}) : capacity_(capacity) { *this = text; }
  FixedText(const FixedText&) = default;
  FixedText& operator=(const FixedText& other) { return *this = std::string_view(other.value_); }
  FixedText& operator=(std::string_view text) {
    value_.assign(text.substr(0, capacity_));
    return *this;
  }

  const std::string& str() const { return value_; }
  size_t capacity() const { return capacity_; }
  bool operator==(std::string_view text) const { return value_ == text; }

 private:
  size_t capacity_;
  std::string value_;
};

struct TAusgabeOptionen {
  FixedText Reserviert1{10};
  FixedText Reserviert2{10};
  FixedText Zufallskennung{4};
  FixedText StartEintrag{2};
  FixedText Reserviert3{255};
  FixedText Reserviert4{8};
  FixedText SpracheAuswahl{2};
  FixedText SpracheAuswahlInAusgabedatei{1};
  FixedText Fenstermodus{1};
  FixedText FensterRahmen{1};
  FixedText FensterBeenden{1};
  FixedText FensterBreite{4};
  FixedText FensterHoehe{4};
  FixedText FensterFixiert{1};
  FixedText LeistenMenue{1};
  FixedText LeistenNav{1};
  FixedText LeistenStat{1};
  FixedText LeistenBrandmarkeAnzeigen{1};
  FixedText EinschraenkungenKopieren{1};
  FixedText EinschraenkungenDrucken{1};
  FixedText EinschraenkungenSuchen{1};
  FixedText VolltextsucheAktivieren{1};
  FixedText VolltextsucheErgebnisframe{20};
  FixedText EinschraenkungenExterneLinks{1};
  FixedText EinschraenkungenReserviert{1};
  FixedText EinschraenkungenBildSpeichernUnter{1};
  FixedText EinschraenkungenPrintScreenKey{1};
  FixedText EinschraenkungenSchriftgrad{1};
  FixedText PasswortStartAktiv{1};
  FixedText PasswortStart{20};
  FixedText PasswortEndeAktiv{1};
  FixedText PasswortEnde{20};
  FixedText AblaufdatumAktiv{1};
  FixedText Ablaufdatum{8};
  FixedText DateitypenOhneAbfrageStarten{1};
};

struct TProjektOptionen {
  bool BatchMode = false;   // a build runs unattended, without questions
  bool Gespeichert = true;  // no unsaved changes
  std::string Startdatei;
  std::string Ausgabedatei;
  FixedText Ausgabedateityp{1};  // "0" executable with the viewer, "1" data-only file
  std::string LeistenBrandmarke;
  std::string Projektdatei;
  std::string Dateitypen;
};

struct ProjectSettings {
  TAusgabeOptionen Ausgabe;
  TProjektOptionen Projekt;
};

// The fields of TAusgabeOptionen in record order, with their names.
struct OutputField {
  std::string_view name;
  FixedText TAusgabeOptionen::*member;
};
constexpr size_t kOutputFieldCount = 35;
const std::array<OutputField, kOutputFieldCount>& OutputFields();

// A calendar date.
struct Date {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;    // 1..31
};

Date TodayLocal();

// The expiry date a reset gives: `today` plus 7 days as DDMMYYYY.
std::string DefaultExpiryDate(Date today);

// "00" for English, "01" for German.
std::string DefaultOutputLanguage(int ui_language);

// Told when the settings changed as a whole, so a window can follow without the
// project model knowing about windows.
class ProjectObserver {
 public:
  virtual ~ProjectObserver() = default;
  virtual void OnProjectReset() {}
  // A project file was loaded; `ready_to_build` as IsReadyToBuild.
  virtual void OnProjectLoaded(const std::string& /*path*/, bool /*ready_to_build*/) {}
  virtual void OnProjectSaved(const std::string& /*path*/) {}
};

// What a reset takes from its surroundings; tests pass their own.
struct ResetContext {
  Date today;
  int ui_language = 0;
  std::string program_folder;  // with its trailing separator
  ProjectObserver* observer = nullptr;

  // Today's local date, the current UI language and the running program's folder.
  static ResetContext Current(ProjectObserver* observer = nullptr);
};

extern const char kDefaultFileTypes[];  // "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE"
extern const char kDefaultBrandMark[];  // "Branding/qmark.gif", relative to the program's folder

// Sets every field to its default (Zufallskennung, Reserviert3 and Reserviert4 keep
// theirs) and tells the observer.
void ResetProject(ProjectSettings& settings, const ResetContext& context);

// Start and output file set, and the navigation bar hidden or a brand mark set.
bool IsReadyToBuild(const ProjectSettings& settings);

// Sets a field by its name: any field of TAusgabeOptionen, or Startdatei,
// Ausgabedatei, Ausgabedateityp, LeistenBrandmarke, Dateitypen. Long texts are held
// trimmed. Gives an error text for an unknown name or a value longer than the field's
// capacity, and changes nothing then.
std::optional<std::string> SetFieldByName(ProjectSettings& settings, std::string_view name, std::string_view value);

}  // namespace tavrin
