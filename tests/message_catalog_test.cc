/*
 * Tests the message catalog and the error reports built from it. MessageText looks a message up in
 * the process-wide UI language that SetUiLanguage sets, while MessageTextIn takes the language as
 * an argument, and an unknown language index falls back to English. A number outside the catalog
 * gives an empty string in every language. FillPlaceholders fills printf-like %s slots in catalog
 * texts, and FileErrorReport and FatalErrorReport combine catalog texts into a caption and body
 * that follow the UI language unless one is passed.
 */
#include "i18n/message_catalog.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "i18n/error_reports.h"
#include "i18n/ui_language.h"

namespace tavrin {
namespace {

// The UI language is process-wide; every test here leaves it English.
class MessageCatalogTest : public testing::Test {
 protected:
  // TearDown runs even after a failed expectation, so a test that switched to German cannot change
  // the results of tests that run after it.
  void TearDown() override { SetUiLanguage(kEnglish); }
};

// These tests check the catalog by number, so they name messages by number.
constexpr Msg Number(int n) { return static_cast<Msg>(n); }

// Splits on line feeds with getline, which drops an empty final piece, so "a\nb\n" and "a\nb" both
// give two lines; the tests that need to rule out a trailing line feed check the last character
// directly.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line, '\n');) lines.push_back(line);
  return lines;
}

TEST_F(MessageCatalogTest, GermanUmlautsComeOutAsUtf8) {
  SetUiLanguage(kGerman);
  // The escapes are split into separate literals so that the hex escape ends before the next
  // letter, which would otherwise be read as part of the escape.
  EXPECT_EQ(MessageText(Number(95)),
            "M\xC3\xB6"
            "chten Sie das aktuelle Projekt speichern?");
  EXPECT_EQ(MessageText(Number(95)), "Möchten Sie das aktuelle Projekt speichern?");
  EXPECT_EQ(MessageText(Number(126)),
            "\xC3\x9C"
            "ber");
  EXPECT_EQ(MessageText(Number(78)),
            "Gr\xC3\xB6\xC3\x9F"
            "e der Ausgabedatei:");
}

// Checks that switching the UI language affects later MessageText calls immediately, with no
// cached text from before the switch.
TEST_F(MessageCatalogTest, LanguageSwitchChangesEveryLaterLookup) {
  EXPECT_EQ(MessageText(Number(118)), "Language");
  SetUiLanguage(kGerman);
  EXPECT_EQ(MessageText(Number(118)), "Sprache");
  EXPECT_EQ(MessageText(Number(140)), "Zurück");
  SetUiLanguage(kEnglish);
  EXPECT_EQ(MessageText(Number(118)), "Language");
  // Index 7 is neither kEnglish nor kGerman, so the lookup falls back to the English text rather
  // than returning empty.
  SetUiLanguage(7);  // unknown index: English
  EXPECT_EQ(MessageText(Number(140)), "Back");
  // MessageTextIn ignores the UI language, so German still comes back while the UI language is the
  // unknown index.
  EXPECT_EQ(MessageTextIn(Number(140), kGerman), "Zurück");
  EXPECT_EQ(MessageTextIn(Number(140), 7), "Back");
}

// The listed set is the catalog's full list of numbers, so this test fails when a message is
// added, removed or left untranslated.
TEST_F(MessageCatalogTest, EveryListedNumberHasBothTextsAndNoOtherNumberHasAny) {
  const std::set<int> listed{
      3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,  17,  19,  20,  21,  23,  24,  25,  26,  27,
      28,  29,  30,  31,  32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,
      51,  52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  63,  64,  65,  66,  67,  68,  69,  70,  72,  73,  74,  75,
      76,  77,  78,  79,  80,  81,  82,  83,  84,  87,  88,  89,  90,  91,  92,  93,  94,  95,  97,  98,  99,  100, 101,
      102, 104, 105, 106, 107, 108, 113, 115, 116, 117, 118, 119, 120, 121, 122, 123, 124, 125, 126, 128, 129, 131, 133,
      134, 135, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156, 157,
      158, 159, 160, 161, 162, 163, 164, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
      195, 196, 197, 198, 199, 200, 201, 202, 203};
  // Guards the hand-written set itself: a duplicate or dropped number would change the count
  // before the loop could blame the catalog.
  ASSERT_EQ(listed.size(), 169u);
  // The range runs past both ends of the listed numbers, covering negatives, the unlisted gaps
  // such as 18 and 165, and the number just above the highest listed one.
  for (int n = -5; n <= 204; ++n) {
    for (int language : {kEnglish, kGerman}) {
      SCOPED_TRACE("message " + std::to_string(n) + ", language " + std::to_string(language));
      // An unlisted number must give an empty text, and a listed number a non-empty text, in each
      // of the two languages.
      EXPECT_EQ(MessageTextIn(Number(n), language).empty(), listed.count(n) == 0);
    }
  }
  // Numbers of the German block or far outside the range are no messages either.
  for (int n : {1000, 1095, 1160, -1000}) {
    EXPECT_EQ(MessageTextIn(Number(n), kEnglish), "");
    EXPECT_EQ(MessageTextIn(Number(n), kGerman), "");
  }
  // Repeats two of the gaps through MessageText, so the UI-language path also gives empty for
  // unlisted numbers.
  SetUiLanguage(kGerman);
  EXPECT_EQ(MessageText(Number(18)), "");
  EXPECT_EQ(MessageText(Number(165)), "");
}

// Messages 3 and 154 hold language names one per line, so a caller gets the names by splitting at
// line feeds; the order must match in both languages.
TEST_F(MessageCatalogTest, LanguageListsSplitIntoNamesAtLineFeeds) {
  EXPECT_EQ(Lines(MessageTextIn(Number(154), kEnglish)), (std::vector<std::string>{"English", "German"}));
  EXPECT_EQ(Lines(MessageTextIn(Number(154), kGerman)), (std::vector<std::string>{"Englisch", "Deutsch"}));
  EXPECT_EQ(Lines(MessageTextIn(Number(3), kEnglish)),
            (std::vector<std::string>{"English", "German", "Spanish", "Italian", "French", "Dutch", "Esperanto",
                                      "Portuguese", "Afrikaans", "Swedish"}));
  EXPECT_EQ(Lines(MessageTextIn(Number(3), kGerman)),
            (std::vector<std::string>{"Englisch", "Deutsch", "Spanisch", "Italienisch", "Französisch", "Niederländisch",
                                      "Esperanto", "Portugiesisch", "Afrikaans", "Schwedisch"}));
  // No trailing line feed: the last name is followed by nothing.
  EXPECT_NE(MessageTextIn(Number(3), kEnglish).back(), '\n');
  // Lines would hide a trailing line feed, so the last character is checked here instead.
  EXPECT_NE(MessageTextIn(Number(154), kGerman).back(), '\n');
}

// One catalog number with its exact expected text in each language, as plain literals.
struct SpotCheck {
  int number;
  const char* english;
  const char* german;
};

// Exact texts catch changes to wording, punctuation and embedded line feeds; entry 17 also fixes
// the three %s slots that FatalErrorReport fills.
TEST_F(MessageCatalogTest, SpotChecksInBothLanguages) {
  const SpotCheck checks[] = {
      {5, "You have successfully created a Tavrin-project.\n\nNow click on 'Create' to produce the output file.",
       "Sie haben erfolgreich ein Tavrin-Projekt erstellt.\n\nKlicken Sie nun auf 'Erstellen', um die Ausgabedatei "
       "zu erzeugen."},
      {6, "With the following options you can determine the appearance of output file's window:",
       "Mit den folgenden Optionen können Sie das Erscheinungsbild des Anzeige-Fensters der Ausgabedatei bestimmen:"},
      {11,
       "Please select the language for the output file (all menus and message-boxes will be presented in this "
       "language):",
       "Bitte wählen Sie die Sprache, in der die Ausgabedatei präsentiert werden soll (alle Menüs, Info-Boxen,... "
       "werden in der angegebenen Sprache angezeigt):"},
      {14, "At each stage you can click 'Cancel' to close the wizard.",
       "Sie können zu jeder Zeit den 'Abbruch'-Knopf drücken, um den elektronischen Assistenten zu schließen."},
      {15, "Use the 'Back'- and 'Forward'-buttons to navigate through the pages while using the wizard.",
       "Um durch die einzelnen Seiten des elektronischen Assistenten zu navigieren, benutzen Sie die 'Vorwärts'- "
       "und 'Zurück'-Knöpfe."},
      {17, "During the execution of Tavrin an error occurred:\n\nVersion: %s\nPoint: %s\nMessage: %s",
       "Bei der Ausführung von Tavrin ist ein Fehler aufgetreten:\n\nVersion: %s\nOrtscode: %s\nMeldung: %s"},
      {19, "The chosen branding file doesn't exist.\nPlease choose a different file.",
       "Die ausgewählte Brandmarkendatei existiert nicht.\nBitte wählen Sie eine andere Datei."},
      {24, "Disable 'Save image as...'", "'Bild speichern unter...' sperren"},
      {34, "Please enter an end password first!", "Bitte geben Sie zuerst ein Endpasswort ein!"},
      {41, "Branding (40x25 pixels) :", "Brandmarke (40x25 Pixel) :"},
      {42, "Width :", "Breite :"},
      {43, "Info", "Info"},
      {48, "File shall expire from the following date :", "Datei soll an folgendem Datum ablaufen :"},
      {54, "The output is in use at the moment.", "Die Ausgabedatei wird im Moment benutzt."},
      {55, "The selected file was created with a newer version of Tavrin and therefore it can't be loaded.",
       "Die ausgewählte Datei wurde mit einer neueren Version von Tavrin erstellt und kann daher nicht geladen "
       "werden."},
      {60, "This file is necessary to run '.TVX' files.", "Diese Datei ist notwendig, um '.TVX'-Dateien auszuführen."},
      {74, "Fixed window-border", "fixierter Fensterrahmen"},
      {76, "for Linux", "für Linux"},
      {82, "HELP.TVX", "HILFE.TVX"},
      {83, "Height :", "Höhe :"},
      {99, "New project ...", "Neues Projekt ..."},
      {101, "Open", "Öffnen"},
      {124, "Disable 'Search (on this page)'", "'Suchen (aktuelle Seite)' sperren"},
      {125, "Disable key-combinations (Ctrl+Alt+Del, Alt+Tab, Windows-keys)",
       "Tastenkombinationen (Strg+Alt+Entf, Alt+Tab, Windows-Tasten) sperren"},
      {128, "untitled", "untitled"},
      {139, "Windows-standard", "Windows-Standard"},
      {149,
       "Files with the extensions HTM, HTML, CSS, PNG, GIF, JPG, JPEG and BMP are added automatically to the "
       "project.",
       "Dateien mit den Endungen HTM, HTML, CSS, PNG, GIF, JPG, JPEG und BMP werden automatisch zum Projekt "
       "hinzugefügt."},
      {153, "The file-type-list is limited to 40 entries.", "Die Dateitypenliste ist auf 40 Einträge beschränkt."},
      {158, "Furthermore you can determine if a user should be able to select available languages.",
       "Weiterhin können Sie bestimmen, ob die Betrachter aus der Menüleiste des Fensters selbst eine der "
       "verfügbaren Sprachen ausgewählen können."},
      {160, "show branding", "Brandmarke anzeigen"},
      {161,
       "The project is not ready to build: it needs a start file, an output file, and a brand mark while the "
       "navigation bar is shown.",
       "Das Projekt kann nicht erstellt werden: Es braucht eine Startdatei, eine Ausgabedatei und eine Brandmarke, "
       "solange die Navigationsleiste angezeigt wird."},
  };
  // SCOPED_TRACE tags every failure with the message number, since the loop runs the same two
  // expectations for each entry.
  for (const SpotCheck& check : checks) {
    SCOPED_TRACE("message " + std::to_string(check.number));
    EXPECT_EQ(MessageTextIn(Number(check.number), kEnglish), check.english);
    EXPECT_EQ(MessageTextIn(Number(check.number), kGerman), check.german);
  }
}

// These three messages must carry real contact details in both languages rather than empty slots.
TEST_F(MessageCatalogTest, TextsLeftToUsAreFilledIn) {
  for (int language : {kEnglish, kGerman}) {
    EXPECT_NE(MessageTextIn(Number(23), language).find('@'), std::string::npos);
    // rfind starting at position 0 can only match at the start, so this checks that the text
    // begins with the scheme.
    EXPECT_EQ(MessageTextIn(Number(84), language).rfind("https://", 0), 0u);
    EXPECT_NE(MessageTextIn(Number(44), language).find("Dalvorn"), std::string::npos);
  }
  // Message 44 must be translated, not the English text copied into the German slot.
  EXPECT_NE(MessageTextIn(Number(44), kEnglish), MessageTextIn(Number(44), kGerman));
}

// Each %s takes the next value in order; a slot with no value left becomes empty, spare values are
// ignored, %% gives one percent sign, and any other % sequence, including a lone % at the end, is
// kept as written.
TEST(FillPlaceholdersTest, FillsInOrderLikePrintf) {
  EXPECT_EQ(FillPlaceholders("%s-%s-%s", {"a", "b", "c"}), "a-b-c");
  EXPECT_EQ(FillPlaceholders("%s and %s", {"one"}), "one and ");
  EXPECT_EQ(FillPlaceholders("only %s", {"x", "y"}), "only x");
  EXPECT_EQ(FillPlaceholders("no placeholder", {"x"}), "no placeholder");
  EXPECT_EQ(FillPlaceholders("", {"x"}), "");
  EXPECT_EQ(FillPlaceholders("100%% %s", {"done"}), "100% done");
  EXPECT_EQ(FillPlaceholders("%d %", {"x"}), "%d %");
  // A filled value is taken as it stands, even when it looks like a placeholder.
  EXPECT_EQ(FillPlaceholders("[%s][%s]", {"%s", "b"}), "[%s][b]");
}

// Messages 21 and 56 each have one %s, so a single value fills them completely.
TEST(FillPlaceholdersTest, FillsCatalogMessages) {
  EXPECT_EQ(FillPlaceholders(MessageTextIn(Number(21), kEnglish), {"/out/site.exe"}),
            "File '/out/site.exe' already exists.\nDo you want to overwrite the existing file?");
  EXPECT_EQ(FillPlaceholders(MessageTextIn(Number(56), kGerman), {"index.htm"}),
            "Die Datei 'index.htm' konnte nicht gefunden werden.");
}

struct FileErrorCase {
  int code;
  const char* text;
  int language;
  const char* expected;
};

// The body is a fixed heading in the report's language followed either by a cause sentence for the
// known codes 5, 15, 19, 32 and 101, or by the given text in double quotes for any other code.
TEST_F(MessageCatalogTest, FileErrorReportNamesTheCauseOrQuotesTheText) {
  // Both headings end in CR LF twice, so the cause or quoted text follows after a blank line.
  const std::string en = "The output file could not be created.\r\n\r\n";
  const std::string de = "Die Ausgabedatei konnte nicht erstellt werden.\r\n\r\n";
  // Code 5 with empty text still gives the cause sentence, which shows that the known codes ignore
  // the text; code 0 with empty text gives a pair of empty quotes.
  const FileErrorCase cases[] = {
      {5, "Permission denied", kEnglish, "Access to the output file was denied."},
      {5, "", kEnglish, "Access to the output file was denied."},
      {15, "No such device", kEnglish, "You entered an invalid drive."},
      {19, "Read-only file system", kEnglish, "The disk is write-protected."},
      {32, "Device or resource busy", kEnglish, "The output is in use at the moment."},
      {101, "No space left on device", kEnglish, "There is not enough space on the disk."},
      {1, "Cannot open file", kEnglish, "\"Cannot open file\""},
      {2, "No such file", kEnglish, "\"No such file\""},
      {0, "", kEnglish, "\"\""},
      {-1, "odd", kEnglish, "\"odd\""},
      {5, "Permission denied", kGerman, "Der Zugriff auf die Ausgabedatei wurde verweigert."},
      {15, "", kGerman, "Sie haben ein ungültiges Laufwerk angegeben."},
      {19, "", kGerman, "Die Diskette ist schreibgeschützt."},
      {32, "", kGerman, "Die Ausgabedatei wird im Moment benutzt."},
      {101, "", kGerman, "Die Festplatte ist voll."},
      {1, "Datei gesperrt", kGerman, "\"Datei gesperrt\""},
  };
  for (const FileErrorCase& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + ", language " + std::to_string(c.language));
    ErrorReport report = FileErrorReport(c.code, c.text, c.language);
    // The caption does not depend on the code, the text or the language.
    EXPECT_EQ(report.caption, "Tavrin 1.56");
    EXPECT_EQ(report.text, (c.language == kGerman ? de : en) + c.expected);
  }
}

// The fatal report fills message 17's three slots in order with the version, the point number and
// the error's message.
TEST_F(MessageCatalogTest, FatalErrorReportShowsVersionPointAndMessage) {
  ErrorReport english = FatalErrorReport("Stream write error", 4, kEnglish);
  // This caption is the bare program name, unlike the file error report, whose caption also
  // carries the version.
  EXPECT_EQ(english.caption, "Tavrin");
  EXPECT_EQ(
      english.text,
      "During the execution of Tavrin an error occurred:\n\nVersion: 1.56\nPoint: 4\nMessage: Stream write error");
  ErrorReport german = FatalErrorReport("Stream write error", 4, kGerman);
  EXPECT_EQ(german.caption, "Tavrin");
  EXPECT_EQ(german.text,
            "Bei der Ausführung von Tavrin ist ein Fehler aufgetreten:\n\nVersion: 1.56\nOrtscode: 4\nMeldung: "
            "Stream write error");
  // The error's message is shown as it stands, placeholders and all.
  EXPECT_EQ(FatalErrorReport("bad %s", 12, kEnglish).text,
            "During the execution of Tavrin an error occurred:\n\nVersion: 1.56\nPoint: 12\nMessage: bad %s");
}

TEST_F(MessageCatalogTest, ReportsFollowTheUiLanguage) {
  SetUiLanguage(kGerman);
  EXPECT_EQ(FileErrorReport(5, "x").text, FileErrorReport(5, "x", kGerman).text);
  EXPECT_EQ(FileErrorReport(5, "x").caption, "Tavrin 1.56");
  EXPECT_EQ(FatalErrorReport("m", 9).text, FatalErrorReport("m", 9, kGerman).text);
  EXPECT_EQ(FatalErrorReport("m", 9).caption, "Tavrin");
  SetUiLanguage(kEnglish);
  EXPECT_EQ(FileErrorReport(101, "").text, FileErrorReport(101, "", kEnglish).text);
  EXPECT_NE(FileErrorReport(101, "").text, FileErrorReport(101, "", kGerman).text);
}

}  // namespace
}  // namespace tavrin
