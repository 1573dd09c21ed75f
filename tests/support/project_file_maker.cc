/*
 * Builds project-file bytes by hand from a fixed field table. Each field has a width, where 0
 * means the value is followed by '|', and the oldest version that stores it. SettingsTextFor lays
 * out values for one version, and ProjectFileFor scrambles that text behind a header with the
 * version, the length and the Adler-32. StoredFieldsOf collects a settings record's values by name
 * in the form SettingsTextFor takes.
 */
#include "support/project_file_maker.h"

#include <zlib.h>

#include <cstdio>

#include "project/text_encoding.h"

namespace tavrin::test {

const std::vector<FormatField>& ProjectFormatFields() {
  // The order here is the order in the file. A field with since 5 is left out of any text of
  // version 4 or lower.
  static const std::vector<FormatField> fields = {
      {"Startdatei", 0, 0},
      {"Ausgabedatei", 0, 0},
      {"Ausgabedateityp", 1, 0},
      {"LeistenBrandmarke", 0, 0},
      {"Dateitypen", 0, 3},
      {"SpracheAuswahl", 2, 0},
      {"SpracheAuswahlInAusgabedatei", 1, 5},
      {"Fenstermodus", 1, 0},
      {"FensterRahmen", 1, 0},
      {"FensterBeenden", 1, 0},
      {"FensterBreite", 4, 0},
      {"FensterHoehe", 4, 0},
      {"FensterFixiert", 1, 0},
      {"LeistenMenue", 1, 0},
      {"LeistenNav", 1, 0},
      {"LeistenStat", 1, 0},
      {"LeistenBrandmarkeAnzeigen", 1, 7},
      {"EinschraenkungenKopieren", 1, 0},
      {"EinschraenkungenDrucken", 1, 0},
      {"EinschraenkungenSuchen", 1, 0},
      {"VolltextsucheAktivieren", 1, 2},
      {"VolltextsucheErgebnisframe", 20, 2},
      {"EinschraenkungenExterneLinks", 1, 0},
      {"EinschraenkungenReserviert", 1, 0},
      {"EinschraenkungenBildSpeichernUnter", 1, 0},
      {"EinschraenkungenPrintScreenKey", 1, 4},
      {"EinschraenkungenSchriftgrad", 1, 6},
      {"PasswortStartAktiv", 1, 0},
      {"PasswortStart", 20, 0},
      {"PasswortEndeAktiv", 1, 0},
      {"PasswortEnde", 20, 0},
      {"AblaufdatumAktiv", 1, 0},
      {"Ablaufdatum", 8, 0},
      {"DateitypenOhneAbfrageStarten", 1, 4},
  };
  return fields;
}

std::string SettingsTextFor(int version, const FieldValues& values) {
  std::string text;
  for (const FormatField& field : ProjectFormatFields()) {
    if (version < field.since) continue;
    auto found = values.find(field.name);
    std::string value = found == values.end() ? "" : found->second;
    if (field.width == 0) {
      text += value + "|";
    } else {
      // Fixed fields are padded on the left with spaces and never cut: width 4 turns "7" into "
      // 7", while a longer value is written whole and shifts every later field.
      if (value.size() < field.width) text += std::string(field.width - value.size(), ' ');
      text += value;
    }
  }
  return text;
}

std::string ProjectFileFor(std::string_view settings_text, std::string_view version) {
  std::string body = ScrambleText(settings_text, kScrambleKey);
  // The check value covers the scrambled body, not the plain text, and starts from Adler-32's
  // initial 1.
  unsigned long check = adler32(1L, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  char header[32];
  // %.2s keeps at most two characters of the version and %6zu right-aligns the length. A 389-byte
  // body gives "*TVP*07   389" followed by 8 upper-case hex digits, 21 characters in all.
  std::snprintf(header, sizeof header, "*TVP*%.2s%6zu%08lX", std::string(version).c_str(), body.size(), check);
  return header + body;
}

FieldValues StoredFieldsOf(const ProjectSettings& settings) {
  // The five project fields are taken directly. The loop below fills the rest from the
  // OutputFields whose names appear in the table, through their member pointers into
  // settings.Ausgabe.
  FieldValues values = {
      {"Startdatei", settings.Projekt.Startdatei},
      {"Ausgabedatei", settings.Projekt.Ausgabedatei},
      {"Ausgabedateityp", settings.Projekt.Ausgabedateityp.str()},
      {"LeistenBrandmarke", settings.Projekt.LeistenBrandmarke},
      {"Dateitypen", settings.Projekt.Dateitypen},
  };
  for (const FormatField& field : ProjectFormatFields()) {
    for (const OutputField& output : OutputFields()) {
      if (output.name == field.name) values[field.name] = (settings.Ausgabe.*output.member).str();
    }
  }
  return values;
}

}  // namespace tavrin::test
