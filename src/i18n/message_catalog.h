// The numbered message catalog: every text the program shows, in English and German,
// stored as UTF-8. MessageText(Msg::kProjectNotFound) gives that message in the current
// UI language; message_names.h names every message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "i18n/message_names.h"

namespace tavrin {

// The highest message number; the catalog uses 0 to kLastMessageNumber.
constexpr int kLastMessageNumber = 203;

// The message in the current UI language; the empty text for a number the catalog
// lacks (Msg::kNone, or a number outside 0 to kLastMessageNumber).
std::string MessageText(Msg message);

// The message in the given language (0 English, 1 German; any other value is taken as
// English, as SetUiLanguage does).
std::string MessageTextIn(Msg message, int language);

// Fills the "%s" placeholders of `format` in order with `values`, as printf's %s
// would: a placeholder without a value becomes empty, extra values are ignored, "%%"
// gives one "%" and any other "%" stays as it is. Filled values are never scanned again.
std::string FillPlaceholders(std::string_view format, const std::vector<std::string>& values);

}  // namespace tavrin
