// Which file types a build packs: nine fixed extension patterns, then the enabled
// extra types of the project. Patterns start with "." and may hold the wildcards
// "*" and "?".
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// The nine fixed patterns, then for every piece of `dateitypen` ("1WAV/0TXT/...")
// whose flag is "1": "." + the rest, upper-cased and trimmed. Duplicates stay.
std::vector<std::string> BuildAdmittedTypes(std::string_view dateitypen);

// What a browser needs to draw a page beyond pages, pictures and stylesheets: scripts,
// fonts, SVG, WebP, AVIF and icon pictures. A build that reads links as a browser does
// packs them whether or not the project admits them.
inline constexpr const char* kBrowserTypes[] = {".JS",  ".MJS", ".WOFF", ".WOFF2", ".TTF", ".OTF",
                                                ".EOT", ".SVG", ".WEBP", ".AVIF",  ".ICO"};

// `admitted` followed by every browser type it does not admit yet.
std::vector<std::string> WithBrowserTypes(std::vector<std::string> admitted);

// True when the extension (dot included) matches a pattern, ignoring ASCII case.
bool IsAdmittedExtension(std::string_view extension, const std::vector<std::string>& admitted_types);

// How an extension is admitted: not at all, by a pattern that names it (".TXT"), or
// only by patterns with a wildcard ("*", ".TX?"). A pattern with a wildcard admits
// whatever it happens to match, hidden files of a site too, so the build asks which.
enum class Admission { kNone, kNamed, kWildcardOnly };
Admission AdmissionOf(std::string_view extension, const std::vector<std::string>& admitted_types);

// True when `pattern` matches the whole `text`. "*" stands for any run of characters
// and "?" for one. A lone "*" matches everything; otherwise an empty text matches
// only an empty pattern.
bool MatchWildcard(std::string_view text, std::string_view pattern);

}  // namespace tavrin
