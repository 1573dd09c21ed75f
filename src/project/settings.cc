/*
 * Gives the settings record its defaults and answers simple questions about it.
 * ResetContext::Current gathers the date, UI language and program folder, so ResetProject itself
 * reads no clock or environment and a test can pass fixed ones. The reset's expiry date and output
 * language derive from that context. OutputFields names the 35 fixed output texts in record order,
 * and SetFieldByName looks a name up there before trying the five project texts.
 */
#include "project/settings.h"

#include <chrono>
#include <ctime>

#include "i18n/ui_language.h"
#include "platform/program_folder.h"
#include "platform/text.h"

namespace tavrin {

const char kDefaultFileTypes[] = "1WAV/1MID/0TXT/0ZIP/0MP3/0RTF/0EXE";
const char kDefaultBrandMark[] = "Branding/qmark.gif";

// Same order as the members of TAusgabeOptionen; built once and handed out by reference.
const std::array<OutputField, kOutputFieldCount>& OutputFields() {
  using T = TAusgabeOptionen;
  static const std::array<OutputField, kOutputFieldCount> fields = {{
      {"Reserviert1", &T::Reserviert1},
      {"Reserviert2", &T::Reserviert2},
      {"Zufallskennung", &T::Zufallskennung},
      {"StartEintrag", &T::StartEintrag},
      {"Reserviert3", &T::Reserviert3},
      {"Reserviert4", &T::Reserviert4},
      {"SpracheAuswahl", &T::SpracheAuswahl},
      {"SpracheAuswahlInAusgabedatei", &T::SpracheAuswahlInAusgabedatei},
      {"Fenstermodus", &T::Fenstermodus},
      {"FensterRahmen", &T::FensterRahmen},
      {"FensterBeenden", &T::FensterBeenden},
      {"FensterBreite", &T::FensterBreite},
      {"FensterHoehe", &T::FensterHoehe},
      {"FensterFixiert", &T::FensterFixiert},
      {"LeistenMenue", &T::LeistenMenue},
      {"LeistenNav", &T::LeistenNav},
      {"LeistenStat", &T::LeistenStat},
      {"LeistenBrandmarkeAnzeigen", &T::LeistenBrandmarkeAnzeigen},
      {"EinschraenkungenKopieren", &T::EinschraenkungenKopieren},
      {"EinschraenkungenDrucken", &T::EinschraenkungenDrucken},
      {"EinschraenkungenSuchen", &T::EinschraenkungenSuchen},
      {"VolltextsucheAktivieren", &T::VolltextsucheAktivieren},
      {"VolltextsucheErgebnisframe", &T::VolltextsucheErgebnisframe},
      {"EinschraenkungenExterneLinks", &T::EinschraenkungenExterneLinks},
      {"EinschraenkungenReserviert", &T::EinschraenkungenReserviert},
      {"EinschraenkungenBildSpeichernUnter", &T::EinschraenkungenBildSpeichernUnter},
      {"EinschraenkungenPrintScreenKey", &T::EinschraenkungenPrintScreenKey},
      {"EinschraenkungenSchriftgrad", &T::EinschraenkungenSchriftgrad},
      {"PasswortStartAktiv", &T::PasswortStartAktiv},
      {"PasswortStart", &T::PasswortStart},
      {"PasswortEndeAktiv", &T::PasswortEndeAktiv},
      {"PasswortEnde", &T::PasswortEnde},
      {"AblaufdatumAktiv", &T::AblaufdatumAktiv},
      {"Ablaufdatum", &T::Ablaufdatum},
      {"DateitypenOhneAbfrageStarten", &T::DateitypenOhneAbfrageStarten},
  }};
  return fields;
}

Date TodayLocal() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // std::tm counts years from 1900 and months from 0, while Date holds the full year and months
  // 1..12.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

namespace {

// A text already at or above `width` comes back unchanged.
std::string PadWithZeros(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::string DefaultExpiryDate(Date today) {
  using namespace std::chrono;
  // Adding days through sys_days carries over the ends of months and years.
  year_month_day date{
      sys_days{year{today.year} / month{static_cast<unsigned>(today.month)} / day{static_cast<unsigned>(today.day)}} +
      days{7}};
  std::string month_year =
      std::to_string(static_cast<unsigned>(date.month())) + std::to_string(static_cast<int>(date.year()));
  // A one-digit month gets its 0 from the inner padding (month plus a four-digit year make 5
  // characters, padded to 6). A one-digit day gets its 0 from the outer padding (7 characters
  // padded to 8), which gives DDMMYYYY.
  return PadWithZeros(std::to_string(static_cast<unsigned>(date.day())) + PadWithZeros(month_year, 6), 8);
}

// Any language other than kGerman gives "00".
std::string DefaultOutputLanguage(int ui_language) { return ui_language == kGerman ? "01" : "00"; }

ResetContext ResetContext::Current(ProjectObserver* observer) {
  return {TodayLocal(), UiLanguage(), ProgramFolder(), observer};
}

void ResetProject(ProjectSettings& settings, const ResetContext& context) {
  TProjektOptionen& p = settings.Projekt;
  p.BatchMode = false;
  // A freshly reset project counts as having no unsaved changes.
  p.Gespeichert = true;
  p.Startdatei.clear();
  p.Ausgabedatei.clear();
  p.Ausgabedateityp = "0";
  // program_folder ends in its separator, so plain concatenation yields the brand mark's path.
  p.LeistenBrandmarke = context.program_folder + kDefaultBrandMark;
  p.Projektdatei.clear();
  p.Dateitypen = kDefaultFileTypes;

  TAusgabeOptionen& a = settings.Ausgabe;
  a.Reserviert1 = "";
  a.Reserviert2 = "";
  a.StartEintrag = "3";
  a.SpracheAuswahl = DefaultOutputLanguage(context.ui_language);
  a.SpracheAuswahlInAusgabedatei = "0";
  a.Fenstermodus = "2";
  a.FensterRahmen = "0";
  a.FensterBeenden = "1";
  a.FensterBreite = "750";
  a.FensterHoehe = "540";
  a.FensterFixiert = "1";
  a.LeistenMenue = "0";
  a.LeistenNav = "0";
  a.LeistenStat = "0";
  a.LeistenBrandmarkeAnzeigen = "1";
  a.EinschraenkungenKopieren = "0";
  a.EinschraenkungenDrucken = "0";
  a.EinschraenkungenSuchen = "0";
  a.VolltextsucheAktivieren = "1";
  a.VolltextsucheErgebnisframe = "";
  a.EinschraenkungenExterneLinks = "0";
  a.EinschraenkungenReserviert = "0";
  a.EinschraenkungenBildSpeichernUnter = "1";
  a.EinschraenkungenPrintScreenKey = "0";
  a.EinschraenkungenSchriftgrad = "1";
  a.PasswortStartAktiv = "0";
  a.PasswortStart = "";
  a.PasswortEndeAktiv = "0";
  a.PasswortEnde = "";
  a.AblaufdatumAktiv = "0";
  // The expiry date comes from context.today, not the clock, so the same context always gives the
  // same date.
  a.Ablaufdatum = DefaultExpiryDate(context.today);
  a.DateitypenOhneAbfrageStarten = "0";

  // The observer is told once, after every field has its default.
  if (context.observer) context.observer->OnProjectReset();
}

bool IsReadyToBuild(const ProjectSettings& settings) {
  const TProjektOptionen& p = settings.Projekt;
  // With LeistenNav "1" an empty brand mark is accepted; otherwise the brand mark must be set too.
  return !p.Startdatei.empty() && !p.Ausgabedatei.empty() &&
         (settings.Ausgabe.LeistenNav == "1" || !p.LeistenBrandmarke.empty());
}

std::optional<std::string> SetFieldByName(ProjectSettings& settings, std::string_view name, std::string_view value) {
  auto too_long = [&](size_t capacity) {
    return "The value of " + std::string(name) + " is longer than its " + std::to_string(capacity) + " characters.";
  };
  // Output texts are checked against their capacity and refused when longer, unlike plain
  // FixedText assignment, which would cut them.
  for (const OutputField& field : OutputFields()) {
    if (field.name != name) continue;
    FixedText& target = settings.Ausgabe.*field.member;
    if (value.size() > target.capacity()) return too_long(target.capacity());
    target = value;
    return std::nullopt;
  }
  TProjektOptionen& p = settings.Projekt;
  if (name == "Ausgabedateityp") {
    // Ausgabedateityp is stored as given, without the trimming the long texts get.
    if (value.size() > 1) return too_long(1);
    p.Ausgabedateityp = value;
    return std::nullopt;
  }
  std::string* long_text = name == "Startdatei"          ? &p.Startdatei
                           : name == "Ausgabedatei"      ? &p.Ausgabedatei
                           : name == "LeistenBrandmarke" ? &p.LeistenBrandmarke
                           : name == "Dateitypen"        ? &p.Dateitypen
                                                         : nullptr;
  // Any name not matched above is unknown here, BatchMode, Gespeichert and Projektdatei included.
  if (!long_text) return "Unknown field: " + std::string(name);
  *long_text = Trim(value);
  return std::nullopt;
}

}  // namespace tavrin
