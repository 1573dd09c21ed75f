// The numbered message catalog: every text the program shows, in English and German,
// stored as UTF-8. MessageText(n) gives message n in the current UI language.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The highest message number; the catalog uses 0 to kLastMessageNumber.
constexpr int kLastMessageNumber = 160;

// Message n (0 to 160) in the current UI language; the empty text for a number the
// catalog lacks.
std::string MessageText(int n);

// Message n in the given language (0 English, 1 German; any other value is taken as
// English, as SetUiLanguage does).
std::string MessageTextIn(int n, int language);

// Fills the "%s" placeholders of `format` in order with `values`, as printf's %s
// would: a placeholder without a value becomes empty, extra values are ignored, "%%"
// gives one "%" and any other "%" stays as it is. Filled values are never scanned again.
std::string FillPlaceholders(std::string_view format, const std::vector<std::string>& values);

}  // namespace tavrin
