// What the preview puts in place of a page's include directives: the date and time of
// the moment the page is read, in the user's locale, and the project's expiry date.
#pragma once

#include <QDateTime>
#include <QLocale>

#include <optional>
#include <string>
#include <string_view>

#include "project/include_directives.h"
#include "project/settings.h"

namespace tavrin {

// The text of `command` (trimmed, lower case) at `now` in `locale`, or nothing for a
// command that is not one of the preview's: date, datelong, time, year, month,
// monthlong, day, daylong, hour, minute, second, expirydate.
std::optional<std::string> IncludeValue(std::string_view command, const QDateTime& now, const QLocale& locale,
                                        const TAusgabeOptionen& options);

// The texts for the moment each page is read, in the system's locale, with the expiry
// date from `settings` as they are then. REQUIRES: `settings` outlives the result.
IncludeText IncludeTextNow(const ProjectSettings& settings);

}  // namespace tavrin
