#include "i18n/message_catalog.h"

#include <algorithm>
#include <iterator>

#include "i18n/ui_language.h"

namespace tavrin {

namespace {

struct CatalogEntry {
  int number;
  std::string_view english;
  std::string_view german;
};

// Every message in both languages, UTF-8, ordered by number. "\n" is a line feed.
constexpr CatalogEntry kCatalog[] = {
    {3, "English\nGerman\nSpanish\nItalian\nFrench\nDutch\nEsperanto\nPortuguese\nAfrikaans\nSwedish",
         "Englisch\nDeutsch\nSpanisch\nItalienisch\nFranzösisch\nNiederländisch\nEsperanto\nPortugiesisch\nAfrikaans\nSchwedisch"},
    {4, "With the following options you are able to specify which functions of the output file should be accessible to the user:",
         "Mit den folgenden Einstellungen können Sie bestimmen, welche Funktionen der Ausgabedatei für den Benutzer zugänglich sind:"},
    {5, "You have successfully created a Tavrin-project.\n\nNow click on 'Create' to produce the output file.",
         "Sie haben erfolgreich ein Tavrin-Projekt erstellt.\n\nKlicken Sie nun auf 'Erstellen', um die Ausgabedatei zu erzeugen."},
    {6, "With the following options you can determine the appearance of output file's window:",
         "Mit den folgenden Optionen können Sie das Erscheinungsbild des Anzeige-Fensters der Ausgabedatei bestimmen:"},
    {7, "Please specify the bars to include in the output file window:",
         "Bitte wählen Sie die Leisten, die im Fenster der Ausgabedatei angezeigt werden sollen:"},
    {8, "You may select a logo to be shown at the upper right window-edge of the navigation bar of your output file (40x25 pixels).",
         "In der Ausgabedatei wird in der rechten oberen Ecke der Navigationsleiste eine Brandmarke angezeigt. Sie haben die Möglichkeit ein eigenes Logo für diese Stelle zu wählen (40x25 Pixel)."},
    {9, "You have the option to protect the output file with a start password:",
         "Sie haben die Möglichkeit, die Ausgabedatei durch ein Startpasswort zu schützen:"},
    {10, "Additionally you may choose a date, from which the output file shall no longer start:",
         "Zusätzlich können Sie noch ein Datum bestimmen, ab dem die Datei nicht mehr lauffähig sein soll:"},
    {11, "Please select the language for the output file (all menus and message-boxes will be presented in this language):",
         "Bitte wählen Sie die Sprache, in der die Ausgabedatei präsentiert werden soll (alle Menüs, Info-Boxen,... werden in der angegebenen Sprache angezeigt):"},
    {12, "Please choose the start file of your HTML-project.\n\nBeginning with this file, all pages and embedded graphics will be compiled into one single output file.",
         "Bitte wählen Sie die Startdatei Ihres HTML-Projektes.\n\nAusgehend von dieser Startseite werden alle Unterseiten und eingebetteten Dateien zu einer einzigen Gesamtdatei zusammengestellt."},
    {13, "The wizard will assist you with all necessary steps to complete your Tavrin-project.",
         "Dieser elektronische Assistent wird sie bei allen Schritten begleiten, die zur Erstellung eines Tavrin-Projektes notwendig sind."},
    {14, "At each stage you can click 'Cancel' to close the wizard.",
         "Sie können zu jeder Zeit den 'Abbruch'-Knopf drücken, um den elektronischen Assistenten zu schließen."},
    {15, "Use the 'Back'- and 'Forward'-buttons to navigate through the pages while using the wizard.",
         "Um durch die einzelnen Seiten des elektronischen Assistenten zu navigieren, benutzen Sie die 'Vorwärts'- und 'Zurück'-Knöpfe."},
    {16, "The 'Help'-button is available at all times should you have a question relating to the options.",
         "Falls Sie Fragen zu den Optionen haben, können Sie stets den 'Hilfe'-Knopf betätigen."},
    {17, "During the execution of Tavrin an error occurred:\n\nVersion: %s\nPoint: %s\nMessage: %s",
         "Bei der Ausführung von Tavrin ist ein Fehler aufgetreten:\n\nVersion: %s\nOrtscode: %s\nMeldung: %s"},
    {19, "The chosen branding file doesn't exist.\nPlease choose a different file.",
         "Die ausgewählte Brandmarkendatei existiert nicht.\nBitte wählen Sie eine andere Datei."},
    {20, "The chosen start file doesn't exist.\nPlease choose a different file.",
         "Die ausgewählte Startdatei existiert nicht.\nBitte wählen Sie eine andere Datei."},
    {21, "File '%s' already exists.\nDo you want to overwrite the existing file?",
         "Die Datei '%s' existiert bereits.\nMöchten Sie die vorhandene Datei überschreiben?"},
    // Our own contact address.
    {23, "support@tavrin.example",
         "support@tavrin.example"},
    {24, "Disable 'Save image as...'",
         "'Bild speichern unter...' sperren"},
    {25, "Cancel",
         "Abbruch"},
    {26, "Expiry date",
         "Ablaufdatum"},
    {27, "Current file:",
         "Aktuelle Datei:"},
    {28, "as blank template",
         "als leere Vorlage"},
    {29, "Execute",
         "Ausführen"},
    {30, "Output file",
         "Ausgabedatei"},
    {31, "Create output file",
         "Ausgabedatei erstellen"},
    {32, "Exit",
         "Beenden"},
    {33, "The chosen file is not a Tavrin project.",
         "Bei der zu ladenden Datei handelt es sich nicht um ein Tavrin-Projekt."},
    // Kept in the catalog though no window shows it.
    {34, "Please enter an end password first!",
         "Bitte geben Sie zuerst ein Endpasswort ein!"},
    {35, "Please enter a start password first!",
         "Bitte geben Sie zuerst ein Startpasswort ein!"},
    {36, "Please choose the type of output file:",
         "Bitte wählen Sie die Art der zu erstellenden Ausgabedatei:"},
    {37, "Please choose the output file:",
         "Bitte wählen Sie die Ausgabedatei:"},
    {38, "Please choose an output file first!",
         "Bitte wählen Sie zuerst eine Ausgabedatei!"},
    {39, "Please choose a branding file first!",
         "Bitte wählen Sie zuerst eine Brandmarkendatei!"},
    {40, "Please choose a start file first!",
         "Bitte wählen Sie zuerst eine Startdatei!"},
    {41, "Branding (40x25 pixels) :",
         "Brandmarke (40x25 Pixel) :"},
    {42, "Width :",
         "Breite :"},
    // The about box's tab caption.
    {43, "Info",
         "Info"},
    // The about box's rights notice.
    {44, "Copyright © 2026 Dalvorn. All rights reserved.",
         "Copyright © 2026 Dalvorn. Alle Rechte vorbehalten."},
    {45, "The current project could not be saved to the chosen file.",
         "Das aktuelle Projekt konnte nicht in der angegebenen Datei gespeichert werden."},
    {46, "The selected Tavrin project could not be loaded.",
         "Das ausgewählte Tavrin-Projekt konnte nicht geladen werden."},
    {47, "File not found",
         "Datei nicht gefunden"},
    {48, "File shall expire from the following date :",
         "Datei soll an folgendem Datum ablaufen :"},
    {49, "Filelist",
         "Dateiliste"},
    {50, "Access to the output file was denied.",
         "Der Zugriff auf die Ausgabedatei wurde verweigert."},
    // Kept in the catalog though no window shows it.
    {51, "Germany",
         "Deutschland"},
    {52, "The output file could not be created.",
         "Die Ausgabedatei konnte nicht erstellt werden."},
    {53, "The output file could not be found.",
         "Die Ausgabedatei konnte nicht gefunden werden."},
    {54, "The output is in use at the moment.",
         "Die Ausgabedatei wird im Moment benutzt."},
    {55, "The selected file was created with a newer version of Tavrin and therefore it can't be loaded.",
         "Die ausgewählte Datei wurde mit einer neueren Version von Tavrin erstellt und kann daher nicht geladen werden."},
    {56, "File '%s' could not be found.",
         "Die Datei '%s' konnte nicht gefunden werden."},
    {57, "The disk is write-protected.",
         "Die Diskette ist schreibgeschützt."},
    {58, "There is not enough space on the disk.",
         "Die Festplatte ist voll."},
    {59, "The chosen Tavrin project doesn't exist.",
         "Die gewählte Tavrin-Projekt-Datei existiert nicht."},
    {60, "This file is necessary to run '.TVX' files.",
         "Diese Datei ist notwendig, um '.TVX'-Dateien auszuführen."},
    {61, "This file is necessary to run the help file.",
         "Diese Datei ist notwendig, um die Hilfe aufzurufen."},
    {63, "Disable 'Print'",
         "Drucken sperren"},
    {64, "Email",
         "E-Mail"},
    {65, "Restrictions",
         "Einschränkungen"},
    // Kept in the catalog though no window shows it.
    {66, "End password",
         "Endpasswort"},
    {67, "Create",
         "Erstellen"},
    {68, "Files",
         "Dateien"},
    {69, "Disable external links",
         "Externe Links sperren"},
    {70, "extra close-button",
         "extra Beenden-Button"},
    {72, "Error:",
         "Fehler:"},
    {73, "Window",
         "Fenster"},
    {74, "Fixed window-border",
         "fixierter Fensterrahmen"},
    {75, "Finished",
         "Fertig"},
    // The platform the program runs on, shown in the about box.
    {76, "for Linux",
         "für Linux"},
    {77, "Image files",
         "Grafik-Dateien"},
    {78, "Size of output file:",
         "Größe der Ausgabedatei:"},
    {79, "Congratulations",
         "Herzlichen Glückwunsch"},
    {80, "Help",
         "Hilfe"},
    {81, "Help not available",
         "Hilfe nicht verfügbar"},
    {82, "HELP.TVX",
         "HILFE.TVX"},
    {83, "Height :",
         "Höhe :"},
    // The product's web page.
    {84, "https://tavrin.example/",
         "https://tavrin.example/"},
    {87, "Info",
         "Info"},
    {88, "Disable 'Copy'",
         "Kopieren sperren"},
    {89, "executable file with integrated browser (.exe)",
         "lauffähige Datei mit integriertem Browser (.exe)"},
    {90, "Bars",
         "Leisten"},
    {91, "maximized window",
         "maximiertes Fenster"},
    {92, "show menubar",
         "Menü-Leiste anzeigen"},
    {93, "with window-border",
         "mit Rahmen"},
    {94, "with wizard",
         "mit elektronischem Assistenten"},
    {95, "Do you want to save the current project?",
         "Möchten Sie das aktuelle Projekt speichern?"},
    {97, "show navigationbar",
         "Navigations-Leiste anzeigen"},
    {98, "New",
         "Neu"},
    {99, "New project ...",
         "Neues Projekt ..."},
    {100, "only Tavrin file (.tvx)",
         "nur Tavrin-Datei (.tvx)"},
    {101, "Open",
         "Öffnen"},
    {102, "OK",
         "OK"},
    {104, "Options",
         "Optionen"},
    {105, "Password protection",
         "Passwortschutz"},
    {106, "Project",
         "Projekt"},
    {107, "Project options",
         "Projekt-Optionen"},
    {108, "Project wizard",
         "Elektronischer Assistent"},
    {113, "You entered an invalid drive.",
         "Sie haben ein ungültiges Laufwerk angegeben."},
    {115, "Save",
         "Speichern"},
    {116, "Save as",
         "Speichern unter"},
    {117, "special size",
         "spezielle Größe"},
    {118, "Language",
         "Sprache"},
    {119, "Start/Output file",
         "Start-/Ausgabedatei"},
    {120, "Start file",
         "Startdatei"},
    {121, "Start password",
         "Startpasswort"},
    {122, "Start page",
         "Startseite"},
    {123, "show statusbar",
         "Status-Leiste anzeigen"},
    {124, "Disable 'Search (on this page)'",
         "'Suchen (aktuelle Seite)' sperren"},
    // Kept in the catalog though no window shows it.
    {125, "Disable key-combinations (Ctrl+Alt+Del, Alt+Tab, Windows-keys)",
         "Tastenkombinationen (Strg+Alt+Entf, Alt+Tab, Windows-Tasten) sperren"},
    {126, "About",
         "Über"},
    {128, "untitled",
         "untitled"},
    // Kept in the catalog though no window shows it.
    {129, "Viewer-preview",
         "Viewer-Vorschau"},
    {131, "Forward",
         "Vorwärts"},
    {133, "Tavrin Home Page",
         "Tavrin-Homepage"},
    {134, "Projects",
         "Projekte"},
    {135, "Browse",
         "Durchsuchen"},
    {137, "TvxView.exe not found",
         "TvxView.exe nicht gefunden"},
    {138, "Welcome!",
         "Willkommen!"},
    {139, "Windows-standard",
         "Windows-Standard"},
    {140, "Back",
         "Zurück"},
    {141, "Fulltext-search",
         "Volltextsuche"},
    {142, "activate",
         "aktivieren"},
    {143, "Target frame",
         "Ergebnisframe"},
    {144, "This option lets you choose whether a fulltext-search shall be made available within your project. With the fulltext-search, all HTML pages are searched for the entered text and results are shown in a box at the left window-edge.",
         "Hier können Sie wählen, ob in Ihrem Projekt eine Volltextsuche möglich sein soll. Bei einer Volltextsuche werden alle HTML-Dateien nach dem angegebenen Text durchsucht und die Ergebnisse am linken Fensterrand angezeigt."},
    {145, "If your project consists of frames you can state the name of the frame, in which the found pages shall be loaded, using the 'Target frame' field. Leaving this field blank results in pages being displayed using the entire window.",
         "Wenn Ihr Projekt aus Frames besteht, können Sie bestimmen, in welches Frame die gefundenen Seiten geladen werden sollen (nichts eintragen, um Seiten im gesamten Anzeigefenster anzuzeigen)."},
    {146, "Add file-extension",
         "Dateiendung hinzufügen"},
    {147, "File-types",
         "Dateitypen"},
    {148, "You have the option to decide which file-types should be embedded into the output file.",
         "Sie haben die Möglichkeit die Dateitypen anzugeben, die in die Ausgabedatei eingebunden werden sollen."},
    {149, "Files with the extensions HTM, HTML, CSS, PNG, GIF, JPG, JPEG and BMP are added automatically to the project.",
         "Dateien mit den Endungen HTM, HTML, CSS, PNG, GIF, JPG, JPEG und BMP werden automatisch zum Projekt hinzugefügt."},
    {150, "From the accompanying list, you may optionally choose the file-types to be embedded in the project:",
         "Bitte wählen Sie aus der nebenstehenden Liste diejenigen Dateitypen, die mit in das zu erstellende Projekt aufgenommen werden sollen:"},
    {151, "Add",
         "Hinzufügen"},
    {152, "Remove",
         "Entfernen"},
    {153, "The file-type-list is limited to 40 entries.",
         "Die Dateitypenliste ist auf 40 Einträge beschränkt."},
    {154, "English\nGerman",
         "Englisch\nDeutsch"},
    {155, "Disable 'PrintScreen' key",
         "PrintScreen-Taste sperren"},
    {156, "Load files in their associated program without querying",
         "Dateien direkt ohne Abfrage mit dem verknüpften Programm starten"},
    {157, "Show language menu in the output file's menu bar",
         "Sprachauswahl im Hauptmenü der Ausgabedatei anzeigen"},
    {158, "Furthermore you can determine if a user should be able to select available languages.",
         "Weiterhin können Sie bestimmen, ob die Betrachter aus der Menüleiste des Fensters selbst eine der verfügbaren Sprachen ausgewählen können."},
    {159, "Disable selection of font size",
         "Auswahl der Schriftgröße sperren"},
    {160, "show branding",
         "Brandmarke anzeigen"},
};

constexpr bool NumbersAscendWithinRange() {
  int previous = -1;
  for (const CatalogEntry& entry : kCatalog) {
    if (entry.number <= previous || entry.number > kLastMessageNumber) return false;
    previous = entry.number;
  }
  return true;
}
// The lookup below relies on this order; a misplaced or doubled entry stops the build.
static_assert(NumbersAscendWithinRange());

const CatalogEntry* FindEntry(int n) {
  const auto* end = std::end(kCatalog);
  const auto* found = std::lower_bound(std::begin(kCatalog), end, n,
                                       [](const CatalogEntry& entry, int number) { return entry.number < number; });
  return found != end && found->number == n ? found : nullptr;
}

}  // namespace

std::string MessageText(int n) { return MessageTextIn(n, UiLanguage()); }

std::string MessageTextIn(int n, int language) {
  const CatalogEntry* entry = FindEntry(n);
  if (entry == nullptr) return {};
  return std::string(language == kGerman ? entry->german : entry->english);
}

std::string FillPlaceholders(std::string_view format, const std::vector<std::string>& values) {
  std::string result;
  result.reserve(format.size());
  size_t next_value = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    char following = i + 1 < format.size() ? format[i + 1] : '\0';
    if (c == '%' && following == 's') {
      if (next_value < values.size()) result += values[next_value];
      ++next_value;
      ++i;
    } else if (c == '%' && following == '%') {
      result += '%';
      ++i;
    } else {
      result += c;
    }
  }
  return result;
}

}  // namespace tavrin
