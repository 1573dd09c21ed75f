/*
 * Holds the table of stored project-file fields and reads or writes one field of a settings record
 * through the member pointer in a table entry. The table's order is the order of the settings
 * text. Each entry gives a width (0 for a delimited text) and the first format version that stores
 * it; one entry also gives a value for files too old to hold it. FieldValue and StoreFieldValue
 * pick the member-pointer kind the entry holds and reach the field through it.
 */
#include "project/project_file_fields.h"

namespace tavrin {

// StoredIn compares with first_version. A version-3 file holds Dateitypen but not
// EinschraenkungenPrintScreenKey (4), so after a reset that field keeps "0". A version-4 file
// lacks SpracheAuswahlInAusgabedatei and gets "1" from value_when_absent instead of the reset's
// "0".
const std::array<ProjectFileField, kProjectFileFieldCount>& ProjectFileFields() {
  using P = TProjektOptionen;
  using A = TAusgabeOptionen;
  // Built once on first call and handed out by reference. Zufallskennung, StartEintrag and
  // Reserviert1 to Reserviert4 have no entry here. Each fixed width equals the field's FixedText
  // capacity.
  static const std::array<ProjectFileField, kProjectFileFieldCount> fields = {{
      {"Startdatei", 0, 0, &P::Startdatei},
      {"Ausgabedatei", 0, 0, &P::Ausgabedatei},
      {"Ausgabedateityp", 1, 0, &P::Ausgabedateityp, /*trim_on_load=*/true},
      {"LeistenBrandmarke", 0, 0, &P::LeistenBrandmarke},
      {"Dateitypen", 0, 3, &P::Dateitypen},
      {"SpracheAuswahl", 2, 0, &A::SpracheAuswahl},
      // Files older than version 5 come from programs whose outputs always offered the
      // language menu.
      {"SpracheAuswahlInAusgabedatei", 1, 5, &A::SpracheAuswahlInAusgabedatei, false, "1"},
      {"Fenstermodus", 1, 0, &A::Fenstermodus},
      {"FensterRahmen", 1, 0, &A::FensterRahmen},
      {"FensterBeenden", 1, 0, &A::FensterBeenden},
      {"FensterBreite", 4, 0, &A::FensterBreite},
      {"FensterHoehe", 4, 0, &A::FensterHoehe},
      {"FensterFixiert", 1, 0, &A::FensterFixiert},
      {"LeistenMenue", 1, 0, &A::LeistenMenue},
      {"LeistenNav", 1, 0, &A::LeistenNav},
      {"LeistenStat", 1, 0, &A::LeistenStat},
      {"LeistenBrandmarkeAnzeigen", 1, 7, &A::LeistenBrandmarkeAnzeigen},
      {"EinschraenkungenKopieren", 1, 0, &A::EinschraenkungenKopieren},
      {"EinschraenkungenDrucken", 1, 0, &A::EinschraenkungenDrucken},
      {"EinschraenkungenSuchen", 1, 0, &A::EinschraenkungenSuchen},
      {"VolltextsucheAktivieren", 1, 2, &A::VolltextsucheAktivieren},
      {"VolltextsucheErgebnisframe", 20, 2, &A::VolltextsucheErgebnisframe},
      {"EinschraenkungenExterneLinks", 1, 0, &A::EinschraenkungenExterneLinks},
      {"EinschraenkungenReserviert", 1, 0, &A::EinschraenkungenReserviert},
      {"EinschraenkungenBildSpeichernUnter", 1, 0, &A::EinschraenkungenBildSpeichernUnter},
      {"EinschraenkungenPrintScreenKey", 1, 4, &A::EinschraenkungenPrintScreenKey},
      {"EinschraenkungenSchriftgrad", 1, 6, &A::EinschraenkungenSchriftgrad},
      {"PasswortStartAktiv", 1, 0, &A::PasswortStartAktiv},
      {"PasswortStart", 20, 0, &A::PasswortStart},
      {"PasswortEndeAktiv", 1, 0, &A::PasswortEndeAktiv},
      {"PasswortEnde", 20, 0, &A::PasswortEnde},
      {"AblaufdatumAktiv", 1, 0, &A::AblaufdatumAktiv},
      {"Ablaufdatum", 8, 0, &A::Ablaufdatum},
      {"DateitypenOhneAbfrageStarten", 1, 4, &A::DateitypenOhneAbfrageStarten},
  }};
  return fields;
}

const std::string& FieldValue(const ProjectSettings& settings, const ProjectFileField& field) {
  if (auto m = std::get_if<std::string TProjektOptionen::*>(&field.ref)) return settings.Projekt.**m;
  if (auto m = std::get_if<FixedText TProjektOptionen::*>(&field.ref)) return (settings.Projekt.**m).str();
  // The third alternative is the only one left, so std::get always matches here; the returned
  // reference points into the record.
  return (settings.Ausgabe.*std::get<FixedText TAusgabeOptionen::*>(field.ref)).str();
}

// A FixedText target keeps only its first capacity characters; a std::string target takes the
// whole value.
void StoreFieldValue(ProjectSettings& settings, const ProjectFileField& field, std::string_view value) {
  if (auto m = std::get_if<std::string TProjektOptionen::*>(&field.ref)) {
    settings.Projekt.** m = value;
  } else if (auto m = std::get_if<FixedText TProjektOptionen::*>(&field.ref)) {
    settings.Projekt.** m = value;
  } else {
    settings.Ausgabe.*std::get<FixedText TAusgabeOptionen::*>(field.ref) = value;
  }
}

}  // namespace tavrin
