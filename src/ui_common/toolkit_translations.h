// The toolkit's own texts (the buttons of message boxes, the file dialogs, the web view's
// context menu) in the language the program speaks, from the translations that come with
// Qt. Shared by the application and the reader.
#pragma once

#include <QString>

namespace tavrin {

// Replaces the toolkit translations installed before with those for `code` ("de",
// "pt"). English, or a language Qt has no translation for, leaves the toolkit's own
// English texts. Returns whether a translation for the toolkit's base texts was found.
bool UseToolkitTranslations(const QString& code);

}  // namespace tavrin
