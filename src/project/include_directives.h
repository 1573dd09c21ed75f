// The include directives a page may hold for the preview: comments written as a web
// server's includes, "<!--#date-->" or "<!--#date format=...-->" (the command word,
// then optional parameters). Each known command is replaced by a text; every other
// comment stays as written. Plain text processing on the page's bytes: the caller
// supplies the texts, so this module knows no clock and no locale.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "project/settings.h"

namespace tavrin {

// The replacement for a command word (already trimmed and lower-cased), or nothing to
// leave the directive as written.
using IncludeText = std::function<std::optional<std::string>(std::string_view command)>;

// The command word of a directive's inside (the text between "<!--#" and "-->"): the
// text up to the first blank, trimmed and in lower case.
std::string IncludeCommand(std::string_view inside);

// `page` with every directive whose command `text` knows replaced by that text. A
// directive without its closing "-->" is left as written, as is the rest of the page.
// The texts are UTF-8: a page that does not declare UTF-8 (most older pages are
// Latin-1) gets their characters beyond ASCII as numeric character references
// ("M&#228;rz"), which a browser reads alike in every encoding.
std::string ExpandIncludeDirectives(std::string_view page, const IncludeText& text);

// Whether `page` declares itself UTF-8: a byte order mark, or "charset=utf-8" (any
// letter case, quoted or not, "utf8" too) within its first 1024 bytes, as a browser
// looks for its meta tag.
bool DeclaresUtf8(std::string_view page);

// `text` (UTF-8) with every character beyond ASCII as a numeric character reference; a
// byte that begins no valid UTF-8 character becomes U+FFFD.
std::string AsCharacterReferences(std::string_view text);

// The text of "expirydate": "-" when the project has no expiry date; otherwise the date
// given to `short_date` for the locale's short form. A stored date that names no real
// day (or is not 8 digits) shows as written, day.month.year, rather than as a guess.
std::string ExpiryDateText(const TAusgabeOptionen& options, const std::function<std::string(Date)>& short_date);

}  // namespace tavrin
