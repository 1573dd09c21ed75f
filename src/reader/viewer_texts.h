// The reader's own texts: its menus, buttons, boxes and status line, in the ten
// languages an output can ask for. An output names its language by the index of its
// `SpracheAuswahl` field: 0 English, 1 German, 2 Spanish, 3 Italian, 4 French,
// 5 Dutch, 6 Esperanto, 7 Portuguese, 8 Afrikaans, 9 Swedish.
//
// Every text is UTF-8. Texts that name something (a file, an address, a number, the
// version) hold one "%s"; fill it with FillPlaceholders (i18n/message_catalog.h).
// No text carries a menu mnemonic ("&").
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// How many languages the reader speaks; valid indexes are 0 to kViewerLanguageCount - 1.
constexpr int kViewerLanguageCount = 10;

enum class ViewerText {
  // Menu titles.
  MenuFile,
  MenuView,
  MenuGo,
  MenuLanguage,
  MenuHelp,
  // Menu entries and buttons.
  ActionPrint,
  ActionExit,
  ActionBack,
  ActionForward,
  ActionHome,
  ActionFindInPage,
  ActionSearch,  // the full-text search over every page
  ActionZoomIn,
  ActionZoomOut,
  ActionZoomReset,
  ActionCopy,
  ActionSelectAll,
  ActionSaveImage,  // the context menu's entry for a picture of the document
  ActionAbout,
  ActionClose,  // the extra close button
  // Full-text search and search on the page.
  SearchPlaceholder,
  SearchNoHits,
  SearchResultsTitle,
  SearchRunning,
  FindPlaceholder,
  // Start and end password.
  PasswordTitle,
  PasswordPrompt,
  PasswordWrong,  // %s: the tries left, as digits
  PasswordGiveUp,
  EndPasswordPrompt,
  // Expiry, links and files.
  ExpiredTitle,
  ExternalLinkBlocked,
  OpenExternalQuestion,  // %s: the address
  OpenFileQuestion,      // %s: the file's name
  FileNotFound,          // %s: the file's path
  NotAnOutput,           // %s: the file's path
  CannotOpen,            // %s: the file's path
  PageNotFound,
  PageTooLarge,     // %s: the page's name; shown instead of a page above kMaxPageSize
  NotAPage,         // %s: the entry's name; an entry of an extra type asked for as the first page
  NoProgramToOpen,  // %s: the address or file the desktop could not open
  // Restrictions the user ran into.
  PrintDisabled,
  CopyDisabled,
  SaveImageDisabled,
  SaveImageFailed,  // %s: the chosen file's path; the system's reason follows on a line of its own
  // Status line and about box.
  StatusReady,
  AboutText,     // %s: the version
  DocumentCode,  // %s: the document's code (Zufallskennung)
  // The pages of `tvx serve`, read in the desktop's own browser.
  SearchButton,             // starts the full-text search
  SearchMoreResults,        // the link to the next page of hits
  PasswordButton,           // sends the start password
  RestrictionsNotEnforced,  // a banner: the restrictions a browser cannot enforce
  // The reader's boundary, as the person meets it.
  SearchIndexBuilding,  // the search pane while the index is being built
  SearchExpired,        // the search pane's answer once the document has expired
  LauncherRefused,      // %s: the extra file's name; a file the desktop would run
  DialogsDropped,       // the status line once a page's further script dialogs are dropped
};

// How many keys ViewerText has; the keys are 0 to kViewerTextCount - 1 in order.
constexpr int kViewerTextCount = static_cast<int>(ViewerText::DialogsDropped) + 1;

// The text of `key` in `language` (0 to 9); any other language index gives English.
std::string ViewerTextIn(ViewerText key, int language);

// The ten language names in index order, as the Language menu shows them in
// `language` (so the entry at position i selects language i); any other language
// index gives the English names.
std::vector<std::string> ViewerLanguageNames(int language);

// The language index an output's `SpracheAuswahl` field asks for: the field read as
// a decimal number, ignoring its padding ("00", " 3", "9"). Anything that is not a
// number from 0 to 9 gives English (0).
int ViewerLanguageOf(std::string_view sprache_auswahl);

// The language's code as the toolkit names its translations ("de", "pt", "eo"); any
// other language index gives "en".
const char* ViewerLanguageCode(int language);

}  // namespace tavrin
