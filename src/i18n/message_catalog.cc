/*
 * Keeps every message in one constant table sorted by message number, with an English and a German
 * text per row. A compile-time check proves that the numbers strictly ascend and stay within 0 to
 * kLastMessageNumber, which lets FindEntry binary-search the table. MessageTextIn looks a message
 * up and returns the text for the requested language, and MessageText passes it the current UI
 * language. FillPlaceholders then substitutes values into the %s slots of a looked-up template.
 * Each lookup returns its own copy of the text.
 */
#include "i18n/message_catalog.h"

#include <algorithm>
#include <iterator>

#include "i18n/ui_language.h"

namespace tavrin {

namespace {

// One row of the catalog: the message it belongs to and its two translations. Rows are constexpr
// and the views point at string literals, so they stay valid for the whole run.
struct CatalogEntry {
  // The key that FindEntry compares through NumberOf; rows must appear in strictly ascending order
  // of this number.
  Msg message;
  // The text returned for any language other than kGerman. It may hold %s slots for
  // FillPlaceholders and \n line breaks.
  std::string_view english;
  // The text returned only when the language equals kGerman. Values fill %s slots by position, so
  // it needs the same number and order of slots as the English text.
  std::string_view german;
};

// Every message in both languages, UTF-8, ordered by number. "\n" is a line feed.
constexpr CatalogEntry kCatalog[] = {
    {Msg::kOutputLanguageNames,
     "English\nGerman\nSpanish\nItalian\nFrench\nDutch\nEsperanto\nPortuguese\nAfrikaans\nSwedish",
     "Englisch\nDeutsch\nSpanisch\nItalienisch\nFranzösisch\nNiederländisch\nEsperanto\nPortugiesisch\nAfrikaans\nSchwedisch"},
    {Msg::kRestrictionsIntro,
     "With the following options you are able to specify which functions of the output file should be accessible to the user:",
     "Mit den folgenden Einstellungen können Sie bestimmen, welche Funktionen der Ausgabedatei für den Benutzer zugänglich sind:"},
    {Msg::kWizardDone,
     "You have successfully created a Tavrin-project.\n\nNow click on 'Create' to produce the output file.",
     "Sie haben erfolgreich ein Tavrin-Projekt erstellt.\n\nKlicken Sie nun auf 'Erstellen', um die Ausgabedatei zu erzeugen."},
    {Msg::kWindowAppearanceIntro,
     "With the following options you can determine the appearance of output file's window:",
     "Mit den folgenden Optionen können Sie das Erscheinungsbild des Anzeige-Fensters der Ausgabedatei bestimmen:"},
    {Msg::kBarsIntro, "Please specify the bars to include in the output file window:",
     "Bitte wählen Sie die Leisten, die im Fenster der Ausgabedatei angezeigt werden sollen:"},
    {Msg::kBrandingIntro,
     "You may select a logo to be shown at the upper right window-edge of the navigation bar of your output file (40x25 pixels).",
     "In der Ausgabedatei wird in der rechten oberen Ecke der Navigationsleiste eine Brandmarke angezeigt. Sie haben die Möglichkeit ein eigenes Logo für diese Stelle zu wählen (40x25 Pixel)."},
    {Msg::kStartPasswordIntro, "You have the option to protect the output file with a start password:",
     "Sie haben die Möglichkeit, die Ausgabedatei durch ein Startpasswort zu schützen:"},
    {Msg::kExpiryDateIntro, "Additionally you may choose a date, from which the output file shall no longer start:",
     "Zusätzlich können Sie noch ein Datum bestimmen, ab dem die Datei nicht mehr lauffähig sein soll:"},
    {Msg::kOutputLanguageIntro,
     "Please select the language for the output file (all menus and message-boxes will be presented in this language):",
     "Bitte wählen Sie die Sprache, in der die Ausgabedatei präsentiert werden soll (alle Menüs, Info-Boxen,... werden in der angegebenen Sprache angezeigt):"},
    {Msg::kStartFileIntro,
     "Please choose the start file of your HTML-project.\n\nBeginning with this file, all pages and embedded graphics will be compiled into one single output file.",
     "Bitte wählen Sie die Startdatei Ihres HTML-Projektes.\n\nAusgehend von dieser Startseite werden alle Unterseiten und eingebetteten Dateien zu einer einzigen Gesamtdatei zusammengestellt."},
    {Msg::kWizardIntro, "The wizard will assist you with all necessary steps to complete your Tavrin-project.",
     "Dieser elektronische Assistent wird sie bei allen Schritten begleiten, die zur Erstellung eines Tavrin-Projektes notwendig sind."},
    {Msg::kWizardCancelHint, "At each stage you can click 'Cancel' to close the wizard.",
     "Sie können zu jeder Zeit den 'Abbruch'-Knopf drücken, um den elektronischen Assistenten zu schließen."},
    {Msg::kWizardNavigationHint,
     "Use the 'Back'- and 'Forward'-buttons to navigate through the pages while using the wizard.",
     "Um durch die einzelnen Seiten des elektronischen Assistenten zu navigieren, benutzen Sie die 'Vorwärts'- und 'Zurück'-Knöpfe."},
    {Msg::kWizardHelpHint,
     "The 'Help'-button is available at all times should you have a question relating to the options.",
     "Falls Sie Fragen zu den Optionen haben, können Sie stets den 'Hilfe'-Knopf betätigen."},
    {Msg::kFatalError, "During the execution of Tavrin an error occurred:\n\nVersion: %s\nPoint: %s\nMessage: %s",
     "Bei der Ausführung von Tavrin ist ein Fehler aufgetreten:\n\nVersion: %s\nOrtscode: %s\nMeldung: %s"},
    {Msg::kBrandingFileMissing, "The chosen branding file doesn't exist.\nPlease choose a different file.",
     "Die ausgewählte Brandmarkendatei existiert nicht.\nBitte wählen Sie eine andere Datei."},
    {Msg::kStartFileMissing, "The chosen start file doesn't exist.\nPlease choose a different file.",
     "Die ausgewählte Startdatei existiert nicht.\nBitte wählen Sie eine andere Datei."},
    {Msg::kOverwriteQuestion, "File '%s' already exists.\nDo you want to overwrite the existing file?",
     "Die Datei '%s' existiert bereits.\nMöchten Sie die vorhandene Datei überschreiben?"},
    // Our own contact address.
    {Msg::kSupportAddress, "support@tavrin.example", "support@tavrin.example"},
    {Msg::kDisableSaveImage, "Disable 'Save image as...'", "'Bild speichern unter...' sperren"},
    {Msg::kCancel, "Cancel", "Abbruch"},
    {Msg::kExpiryDate, "Expiry date", "Ablaufdatum"},
    {Msg::kCurrentFileLabel, "Current file:", "Aktuelle Datei:"},
    {Msg::kAsBlankTemplate, "as blank template", "als leere Vorlage"},
    {Msg::kExecute, "Execute", "Ausführen"},
    {Msg::kOutputFile, "Output file", "Ausgabedatei"},
    {Msg::kCreateOutputFile, "Create output file", "Ausgabedatei erstellen"},
    {Msg::kExit, "Exit", "Beenden"},
    {Msg::kNotAProject, "The chosen file is not a Tavrin project.",
     "Bei der zu ladenden Datei handelt es sich nicht um ein Tavrin-Projekt."},
    // Kept in the catalog though no window shows it.
    {Msg::kEnterEndPasswordFirst, "Please enter an end password first!", "Bitte geben Sie zuerst ein Endpasswort ein!"},
    {Msg::kEnterStartPasswordFirst, "Please enter a start password first!",
     "Bitte geben Sie zuerst ein Startpasswort ein!"},
    {Msg::kChooseOutputType,
     "Please choose the type of output file:", "Bitte wählen Sie die Art der zu erstellenden Ausgabedatei:"},
    {Msg::kChooseOutputFile, "Please choose the output file:", "Bitte wählen Sie die Ausgabedatei:"},
    {Msg::kChooseOutputFileFirst, "Please choose an output file first!", "Bitte wählen Sie zuerst eine Ausgabedatei!"},
    {Msg::kChooseBrandingFileFirst, "Please choose a branding file first!",
     "Bitte wählen Sie zuerst eine Brandmarkendatei!"},
    {Msg::kChooseStartFileFirst, "Please choose a start file first!", "Bitte wählen Sie zuerst eine Startdatei!"},
    {Msg::kBrandingLabel, "Branding (40x25 pixels) :", "Brandmarke (40x25 Pixel) :"},
    {Msg::kWidthLabel, "Width :", "Breite :"},
    // The about box's tab caption.
    {Msg::kInfoTab, "Info", "Info"},
    // The about box's rights notice.
    {Msg::kCopyrightNotice, "Copyright © 2026 Dalvorn. All rights reserved.",
     "Copyright © 2026 Dalvorn. Alle Rechte vorbehalten."},
    {Msg::kProjectNotSaved, "The current project could not be saved to the chosen file.",
     "Das aktuelle Projekt konnte nicht in der angegebenen Datei gespeichert werden."},
    {Msg::kProjectNotLoaded, "The selected Tavrin project could not be loaded.",
     "Das ausgewählte Tavrin-Projekt konnte nicht geladen werden."},
    {Msg::kFileNotFound, "File not found", "Datei nicht gefunden"},
    {Msg::kExpiresFromLabel, "File shall expire from the following date :", "Datei soll an folgendem Datum ablaufen :"},
    {Msg::kFileList, "Filelist", "Dateiliste"},
    {Msg::kOutputAccessDenied, "Access to the output file was denied.",
     "Der Zugriff auf die Ausgabedatei wurde verweigert."},
    // Kept in the catalog though no window shows it.
    {Msg::kGermany, "Germany", "Deutschland"},
    {Msg::kOutputNotCreated, "The output file could not be created.", "Die Ausgabedatei konnte nicht erstellt werden."},
    {Msg::kOutputNotFound, "The output file could not be found.", "Die Ausgabedatei konnte nicht gefunden werden."},
    {Msg::kOutputInUse, "The output is in use at the moment.", "Die Ausgabedatei wird im Moment benutzt."},
    {Msg::kNewerProjectVersion,
     "The selected file was created with a newer version of Tavrin and therefore it can't be loaded.",
     "Die ausgewählte Datei wurde mit einer neueren Version von Tavrin erstellt und kann daher nicht geladen werden."},
    {Msg::kNamedFileNotFound, "File '%s' could not be found.", "Die Datei '%s' konnte nicht gefunden werden."},
    {Msg::kDiskWriteProtected, "The disk is write-protected.", "Die Diskette ist schreibgeschützt."},
    {Msg::kDiskFull, "There is not enough space on the disk.", "Die Festplatte ist voll."},
    {Msg::kProjectNotFound, "The chosen Tavrin project doesn't exist.",
     "Die gewählte Tavrin-Projekt-Datei existiert nicht."},
    {Msg::kViewerNeededForOutputs, "This file is necessary to run '.TVX' files.",
     "Diese Datei ist notwendig, um '.TVX'-Dateien auszuführen."},
    {Msg::kViewerNeededForHelp, "This file is necessary to run the help file.",
     "Diese Datei ist notwendig, um die Hilfe aufzurufen."},
    {Msg::kDisablePrint, "Disable 'Print'", "Drucken sperren"},
    {Msg::kEmail, "Email", "E-Mail"},
    {Msg::kRestrictions, "Restrictions", "Einschränkungen"},
    // Kept in the catalog though no window shows it.
    {Msg::kEndPassword, "End password", "Endpasswort"},
    {Msg::kCreate, "Create", "Erstellen"},
    {Msg::kFiles, "Files", "Dateien"},
    {Msg::kDisableExternalLinks, "Disable external links", "Externe Links sperren"},
    {Msg::kExtraCloseButton, "extra close-button", "extra Beenden-Button"},
    {Msg::kErrorLabel, "Error:", "Fehler:"},
    {Msg::kWindow, "Window", "Fenster"},
    {Msg::kFixedWindowBorder, "Fixed window-border", "fixierter Fensterrahmen"},
    {Msg::kFinished, "Finished", "Fertig"},
    // The platform the program runs on, shown in the about box.
    {Msg::kForLinux, "for Linux", "für Linux"},
    {Msg::kImageFiles, "Image files", "Grafik-Dateien"},
    {Msg::kOutputSizeLabel, "Size of output file:", "Größe der Ausgabedatei:"},
    {Msg::kCongratulations, "Congratulations", "Herzlichen Glückwunsch"},
    {Msg::kHelp, "Help", "Hilfe"},
    {Msg::kHelpNotAvailable, "Help not available", "Hilfe nicht verfügbar"},
    {Msg::kHelpFileName, "HELP.TVX", "HILFE.TVX"},
    {Msg::kHeightLabel, "Height :", "Höhe :"},
    // The product's web page.
    {Msg::kHomePageAddress, "https://tavrin.example/", "https://tavrin.example/"},
    {Msg::kInfo, "Info", "Info"},
    {Msg::kDisableCopy, "Disable 'Copy'", "Kopieren sperren"},
    {Msg::kExecutableOutputType, "executable file with integrated browser (.exe)",
     "lauffähige Datei mit integriertem Browser (.exe)"},
    {Msg::kBars, "Bars", "Leisten"},
    {Msg::kMaximizedWindow, "maximized window", "maximiertes Fenster"},
    {Msg::kShowMenuBar, "show menubar", "Menü-Leiste anzeigen"},
    {Msg::kWithWindowBorder, "with window-border", "mit Rahmen"},
    {Msg::kWithWizard, "with wizard", "mit elektronischem Assistenten"},
    {Msg::kSaveProjectQuestion, "Do you want to save the current project?",
     "Möchten Sie das aktuelle Projekt speichern?"},
    {Msg::kShowNavigationBar, "show navigationbar", "Navigations-Leiste anzeigen"},
    {Msg::kNew, "New", "Neu"},
    {Msg::kNewProject, "New project ...", "Neues Projekt ..."},
    {Msg::kDataOnlyOutputType, "only Tavrin file (.tvx)", "nur Tavrin-Datei (.tvx)"},
    {Msg::kOpen, "Open", "Öffnen"},
    {Msg::kOk, "OK", "OK"},
    {Msg::kOptions, "Options", "Optionen"},
    {Msg::kPasswordProtection, "Password protection", "Passwortschutz"},
    {Msg::kProject, "Project", "Projekt"},
    {Msg::kProjectOptions, "Project options", "Projekt-Optionen"},
    {Msg::kProjectWizard, "Project wizard", "Elektronischer Assistent"},
    {Msg::kInvalidDrive, "You entered an invalid drive.", "Sie haben ein ungültiges Laufwerk angegeben."},
    {Msg::kSave, "Save", "Speichern"},
    {Msg::kSaveAs, "Save as", "Speichern unter"},
    {Msg::kSpecialSize, "special size", "spezielle Größe"},
    {Msg::kLanguage, "Language", "Sprache"},
    {Msg::kStartAndOutputFile, "Start/Output file", "Start-/Ausgabedatei"},
    {Msg::kStartFile, "Start file", "Startdatei"},
    {Msg::kStartPassword, "Start password", "Startpasswort"},
    {Msg::kStartPage, "Start page", "Startseite"},
    {Msg::kShowStatusBar, "show statusbar", "Status-Leiste anzeigen"},
    {Msg::kDisableFindOnPage, "Disable 'Search (on this page)'", "'Suchen (aktuelle Seite)' sperren"},
    // Kept in the catalog though no window shows it.
    {Msg::kDisableKeyCombinations, "Disable key-combinations (Ctrl+Alt+Del, Alt+Tab, Windows-keys)",
     "Tastenkombinationen (Strg+Alt+Entf, Alt+Tab, Windows-Tasten) sperren"},
    {Msg::kAbout, "About", "Über"},
    {Msg::kUntitled, "untitled", "untitled"},
    // Kept in the catalog though no window shows it.
    {Msg::kViewerPreview, "Viewer-preview", "Viewer-Vorschau"},
    {Msg::kForward, "Forward", "Vorwärts"},
    {Msg::kHomePage, "Tavrin Home Page", "Tavrin-Homepage"},
    {Msg::kProjects, "Projects", "Projekte"},
    {Msg::kBrowse, "Browse", "Durchsuchen"},
    {Msg::kViewerNotFound, "TvxView.exe not found", "TvxView.exe nicht gefunden"},
    {Msg::kWelcome, "Welcome!", "Willkommen!"},
    {Msg::kStandardWindow, "Windows-standard", "Windows-Standard"},
    {Msg::kBack, "Back", "Zurück"},
    {Msg::kFullTextSearch, "Fulltext-search", "Volltextsuche"},
    {Msg::kActivate, "activate", "aktivieren"},
    {Msg::kTargetFrame, "Target frame", "Ergebnisframe"},
    {Msg::kFullTextSearchIntro,
     "This option lets you choose whether a fulltext-search shall be made available within your project. With the fulltext-search, all HTML pages are searched for the entered text and results are shown in a box at the left window-edge.",
     "Hier können Sie wählen, ob in Ihrem Projekt eine Volltextsuche möglich sein soll. Bei einer Volltextsuche werden alle HTML-Dateien nach dem angegebenen Text durchsucht und die Ergebnisse am linken Fensterrand angezeigt."},
    {Msg::kTargetFrameIntro,
     "If your project consists of frames you can state the name of the frame, in which the found pages shall be loaded, using the 'Target frame' field. Leaving this field blank results in pages being displayed using the entire window.",
     "Wenn Ihr Projekt aus Frames besteht, können Sie bestimmen, in welches Frame die gefundenen Seiten geladen werden sollen (nichts eintragen, um Seiten im gesamten Anzeigefenster anzuzeigen)."},
    {Msg::kAddFileExtension, "Add file-extension", "Dateiendung hinzufügen"},
    {Msg::kFileTypes, "File-types", "Dateitypen"},
    {Msg::kFileTypesIntro, "You have the option to decide which file-types should be embedded into the output file.",
     "Sie haben die Möglichkeit die Dateitypen anzugeben, die in die Ausgabedatei eingebunden werden sollen."},
    {Msg::kAlwaysPackedTypes,
     "Files with the extensions HTM, HTML, CSS, PNG, GIF, JPG, JPEG and BMP are added automatically to the project.",
     "Dateien mit den Endungen HTM, HTML, CSS, PNG, GIF, JPG, JPEG und BMP werden automatisch zum Projekt hinzugefügt."},
    {Msg::kChooseFileTypes,
     "From the accompanying list, you may optionally choose the file-types to be embedded in the project:",
     "Bitte wählen Sie aus der nebenstehenden Liste diejenigen Dateitypen, die mit in das zu erstellende Projekt aufgenommen werden sollen:"},
    {Msg::kAdd, "Add", "Hinzufügen"},
    {Msg::kRemove, "Remove", "Entfernen"},
    {Msg::kFileTypeListFull, "The file-type-list is limited to 40 entries.",
     "Die Dateitypenliste ist auf 40 Einträge beschränkt."},
    {Msg::kUiLanguageNames, "English\nGerman", "Englisch\nDeutsch"},
    {Msg::kDisablePrintScreenKey, "Disable 'PrintScreen' key", "PrintScreen-Taste sperren"},
    {Msg::kOpenFilesWithoutAsking, "Load files in their associated program without querying",
     "Dateien direkt ohne Abfrage mit dem verknüpften Programm starten"},
    {Msg::kShowLanguageMenu, "Show language menu in the output file's menu bar",
     "Sprachauswahl im Hauptmenü der Ausgabedatei anzeigen"},
    {Msg::kLanguageMenuIntro, "Furthermore you can determine if a user should be able to select available languages.",
     "Weiterhin können Sie bestimmen, ob die Betrachter aus der Menüleiste des Fensters selbst eine der verfügbaren Sprachen ausgewählen können."},
    {Msg::kDisableFontSize, "Disable selection of font size", "Auswahl der Schriftgröße sperren"},
    {Msg::kShowBranding, "show branding", "Brandmarke anzeigen"},
    {Msg::kProjectNotReadyToBuild,
     "The project is not ready to build: it needs a start file, an output file, and a brand mark while the "
     "navigation bar is shown.",
     "Das Projekt kann nicht erstellt werden: Es braucht eine Startdatei, eine Ausgabedatei und eine Brandmarke, "
     "solange die Navigationsleiste angezeigt wird."},
    {Msg::kUnattendedUsage,
     "Usage: Tavrin [PROJECT.tvp]\n"
     "       Tavrin /c PROJECT.tvp   builds the project's output without a window\n"
     "       Tavrin --version",
     "Aufruf: Tavrin [PROJEKT.tvp]\n"
     "        Tavrin /c PROJEKT.tvp   erstellt die Ausgabedatei des Projekts ohne Fenster\n"
     "        Tavrin --version"},
    {Msg::kNoProgramToOpen, "The desktop has no program that could open %s.",
     "Der Desktop hat kein Programm, das %s öffnen könnte."},
    {Msg::kProgramNotStarted, "%s could not be started.", "%s konnte nicht gestartet werden."},
    {Msg::kCannotOpenFromPreview, "'%s' could not be opened: the file is missing or no program is set up for it.",
     "'%s' konnte nicht geöffnet werden: Die Datei fehlt, oder es ist kein Programm dafür eingerichtet."},
    {Msg::kPreviewStartsNoProgram, "'%s' is a program. The preview does not start programs.",
     "'%s' ist ein Programm. Die Vorschau startet keine Programme."},
    {Msg::kReadLinksAsWebServer, "Read links as a web server would", "Verweise wie ein Webserver lesen"},
    {Msg::kSaveLinkReport, "Save &link report...", "&Verweisbericht speichern..."},
    {Msg::kReferencesLeftOutside,
     "References left outside: %s to missing files, %s to types not admitted, %s to other hosts",
     "Verweise außerhalb der Ausgabedatei: %s auf fehlende Dateien, %s auf nicht zugelassene Dateitypen, %s auf "
     "andere Hosts"},
    {Msg::kOutsideNamesHoldSeparator, ", %s to files whose names hold \"|\"", ", %s auf Dateien mit \"|\" im Namen"},
    {Msg::kOutsideNotRegularFiles, ", %s to what is not a regular file",
     ", %s auf etwas, das keine gewöhnliche Datei ist"},
    {Msg::kPackedForBrowser, "Packed because a browser needs them: %s.", "Gepackt, weil ein Browser sie braucht: %s."},
    {Msg::kWebReadingWouldFind,
     "References to missing files that 'Read links as a web server would' (Project menu) would find: %s.",
     "Verweise auf fehlende Dateien, die 'Verweise wie ein Webserver lesen' (Menü Projekt) finden würde: %s."},
    {Msg::kEveryReferenceInside, "Every reference is inside the output file.",
     "Alle Verweise liegen in der Ausgabedatei."},
    {Msg::kOutputIsStartPage,
     "The output file '%s' is the project's start page.\nA build never writes over a file it packs. Please choose a "
     "different output file.",
     "Die Ausgabedatei '%s' ist die Startdatei des Projekts.\nDas Erstellen überschreibt nie eine Datei, die es "
     "packt. Bitte wählen Sie eine andere Ausgabedatei."},
    {Msg::kOutputIsBrandMark,
     "The output file '%s' is the project's brand mark.\nA build never writes over a file it packs. Please choose a "
     "different output file.",
     "Die Ausgabedatei '%s' ist die Brandmarke des Projekts.\nDas Erstellen überschreibt nie eine Datei, die es "
     "packt. Bitte wählen Sie eine andere Ausgabedatei."},
    {Msg::kOutputIsExpiryPage,
     "The output file '%s' is the expiry page that every output file carries.\nA build never writes over a file it "
     "packs. Please choose a different output file.",
     "Die Ausgabedatei '%s' ist die Ablaufseite, die jede Ausgabedatei enthält.\nDas Erstellen überschreibt nie eine "
     "Datei, die es packt. Bitte wählen Sie eine andere Ausgabedatei."},
    {Msg::kOutputIsPackedFile,
     "The output file '%s' is a file of the project: '%s' refers to it.\nA build never writes over a file it packs, "
     "so the build has stopped and the file is unchanged. Please choose a different output file.",
     "Die Ausgabedatei '%s' ist eine Datei des Projekts: '%s' verweist auf sie.\nDas Erstellen überschreibt nie eine "
     "Datei, die es packt; es wurde daher abgebrochen, und die Datei ist unverändert. Bitte wählen Sie eine andere "
     "Ausgabedatei."},
    {Msg::kReplaceForeignQuestion,
     "The file '%s' already exists and is not a Tavrin output file.\nDo you want to replace it with the output file? "
     "Its present content will be lost.",
     "Die Datei '%s' existiert bereits und ist keine Tavrin-Ausgabedatei.\nMöchten Sie sie durch die Ausgabedatei "
     "ersetzen? Ihr bisheriger Inhalt geht dabei verloren."},
    {Msg::kForeignFileKept,
     "The file '%s' already exists and is not a Tavrin output file, so it has not been replaced.\nPlease choose a "
     "different output file.",
     "Die Datei '%s' existiert bereits und ist keine Tavrin-Ausgabedatei; sie wurde daher nicht ersetzt.\nBitte "
     "wählen Sie eine andere Ausgabedatei."},
    {Msg::kOutputIsNoFile,
     "'%s' is not a file but a folder, a device, a pipe or a socket, and cannot be replaced by the output file.\n"
     "Please choose a different output file.",
     "'%s' ist keine Datei, sondern ein Ordner, ein Gerät, eine Pipe oder ein Socket, und kann nicht durch die "
     "Ausgabedatei ersetzt werden.\nBitte wählen Sie eine andere Ausgabedatei."},
    {Msg::kOutsideLinksLeadOut, ", %s to links that lead outside the site",
     ", %s auf symbolische Links, die aus der Website hinausführen"},
    {Msg::kOutsideKernelFolders, ", %s to /proc, /sys or /dev", ", %s auf /proc, /sys oder /dev"},
    {Msg::kOutsideHiddenFiles, ", %s to hidden files", ", %s auf versteckte Dateien"},
    {Msg::kOutsideTheSite, ", %s to files outside the site", ", %s auf Dateien außerhalb der Website"},
    {Msg::kPackedFromOutside, "Files packed from outside the start page's folder: %s.",
     "Von außerhalb des Ordners der Startseite gepackte Dateien: %s."},
    {Msg::kPackOnlyStartFolder, "Pack only files inside the start page's folder",
     "Nur Dateien im Ordner der Startseite packen"},
    {Msg::kLicenseNotice, "Copyright © 2026 Dalvorn. Free software under the MIT license.",
     "Copyright © 2026 Dalvorn. Freie Software unter der MIT-Lizenz."},
};

// Used by the static_assert below. It walks the table once and returns false as soon as a number
// is not greater than the one before it or exceeds kLastMessageNumber. Both the function and the
// table are constexpr, so the whole check runs inside the compiler rather than at run time.
constexpr bool NumbersAscendWithinRange() {
  // Starting below zero lets a first row numbered 0 pass, while any negative number fails the <=
  // test. Together with the upper bound, every number must lie in 0 to kLastMessageNumber.
  int previous = -1;
  // Visits rows in table order, the same order the binary search sees.
  for (const CatalogEntry& entry : kCatalog) {
    // Compares numbers as ints through NumberOf, the same key FindEntry's comparator uses, so the
    // proved order is exactly the order the search needs.
    int number = NumberOf(entry.message);
    // Using <= rather than < rejects a duplicate as well as a step backwards: rows 19 then 19
    // fail, as do rows 20 then 19. A row numbered 204 fails the range test because
    // kLastMessageNumber is 203.
    if (number <= previous || number > kLastMessageNumber) return false;
    previous = number;
  }
  // Reached only when every row passed both tests.
  return true;
}
// The lookup below relies on this order; a misplaced or doubled entry stops the build.
static_assert(NumbersAscendWithinRange());

// Finds the row for a message by binary search over the sorted table, in logarithmic time. Returns
// nullptr for kNone (no row is numbered 0) and for any number without a row, such as a gap in the
// numbering.
const CatalogEntry* FindEntry(Msg message) {
  const auto* end = std::end(kCatalog);
  // lower_bound yields the first row whose number is not less than the wanted one. The lambda
  // takes the row first and the key second, the argument order lower_bound uses for its
  // comparator.
  const auto* found = std::lower_bound(std::begin(kCatalog), end, message, [](const CatalogEntry& entry, Msg wanted) {
    // Orders rows by their int number, matching the ascending order proven at compile time.
    return NumberOf(entry.message) < NumberOf(wanted);
  });
  // When the number is missing, lower_bound lands on the next higher row, so the equality test is
  // needed. Asking for number 18 lands on the row for 19, which does not match and yields nullptr.
  // Asking for a number above the last row yields end, which is also turned into nullptr.
  return found != end && found->message == message ? found : nullptr;
}

}  // namespace

// Reads the UI language at each call. A text fetched before a language switch stays in the old
// language; fetch it again after switching.
std::string MessageText(Msg message) { return MessageTextIn(message, UiLanguage()); }

// Any language value other than kGerman, including an out-of-range one, gives the English text. A
// message without a row gives an empty string in either language.
std::string MessageTextIn(Msg message, int language) {
  const CatalogEntry* entry = FindEntry(message);
  // The empty result is the only sign of a missing message; no error is raised. A caller that
  // concatenates it just loses that part of its text.
  if (entry == nullptr) return {};
  // Copies the chosen view into a new string, so the caller may keep or modify the result
  // independently of the table.
  return std::string(language == kGerman ? entry->german : entry->english);
}

// Walks the format once, copying characters and replacing each %s with the next value. For
// example, format "%s of %s files" with values {"3"} gives "3 of  files", with the second slot
// empty because only one value was given. Values are appended to the result and never scanned, so
// a value containing "%s" appears literally.
std::string FillPlaceholders(std::string_view format, const std::vector<std::string>& values) {
  std::string result;
  // Reserving the format's length is a first estimate that avoids regrowth while copying plain
  // text; longer values simply let the string grow.
  result.reserve(format.size());
  // Counts every %s seen, whether or not a value was available, so the k-th slot always takes
  // values[k] and nothing shifts.
  size_t next_value = 0;
  // Index i moves one step per character. The pair cases add one more step so their second
  // character is not examined again.
  for (size_t i = 0; i < format.size(); ++i) {
    char c = format[i];
    // A lookahead of '\0' past the last character means a trailing "%" matches neither pair and is
    // copied as is; "50%" stays "50%".
    char following = i + 1 < format.size() ? format[i + 1] : '\0';
    // A %s pair consumes two characters of the format and one position in values.
    if (c == '%' && following == 's') {
      // Slots beyond the values get nothing appended, so "Point: %s" with an empty vector gives
      // "Point: ".
      if (next_value < values.size()) result += values[next_value];
      ++next_value;
      // Steps over the 's' so it is not copied into the result.
      ++i;
    } else if (c == '%' && following == '%') {
      result += '%';
      // Steps over the second '%' so it cannot start another pair. "%%s" therefore gives "%s"
      // literally rather than a value.
      ++i;
    } else {
      // Any other character is copied, including a lone % before another letter. "%d" comes out as
      // "%d" because the 'd' is copied on the next pass.
      result += c;
    }
  }
  return result;
}

}  // namespace tavrin
