// How the options dialog reads stored setting texts into the values its controls show,
// and writes them back: dates, numbers and the output path's extension.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "project/settings.h"

namespace tavrin {

// The date of a stored DDMMYYYY text (characters 1-2 day, 3-4 month, 5-8 year);
// nothing when the text is not such a date of the calendar.
std::optional<Date> DateFromStored(std::string_view ddmmyyyy);

// The stored text of a date: the day's digits in front of the month's and the year's,
// which are left-padded with "0" to 6 characters, the whole left-padded to 8. For
// years 1000 to 9999 that is DDMMYYYY.
std::string StoredDate(Date date);

// A stored number read as an integer: optional spaces at either end, an optional sign,
// decimal digits. Nothing for any other text, or beyond the range of int.
std::optional<int> IntegerFromStored(std::string_view text);

// The trimmed path with its extension (from the last "." after the last separator)
// replaced by ".exe" for an executable output or ".tvx" for a data-only one; a path
// without extension gets one appended, an empty path becomes the extension alone.
std::string WithOutputExtension(std::string_view path, bool executable);

}  // namespace tavrin
