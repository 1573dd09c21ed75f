/*
 * Builds the admitted extension patterns from the project's flag string and tests extensions
 * against them. Every test upper-cases both the extension and each pattern before MatchWildcard,
 * so letter case never matters. MatchWildcard runs a memoised matcher over text and pattern
 * positions. AdmissionOf tells a named pattern from wildcard-only matches.
 */
#include "pack/admitted_types.h"

#include <cstdint>

#include "platform/text.h"

namespace tavrin {

std::vector<std::string> BuildAdmittedTypes(std::string_view dateitypen) {
  std::vector<std::string> types = {".HTM", ".HTML", ".GIF", ".JPG", ".JPEG", ".JPE", ".PNG", ".BMP", ".CSS"};
  size_t start = 0;
  // Traced for "1WAV/0TXT": the pieces are "1WAV" and "0TXT", only the first has flag '1', so
  // ".WAV" is added; start then passes the size and the loop ends.
  while (start <= dateitypen.size()) {
    size_t end = dateitypen.find('/', start);
    if (end == std::string_view::npos) end = dateitypen.size();
    std::string_view piece = dateitypen.substr(start, end - start);
    // The flag is dropped and the rest is trimmed before the dot is put in front, so "1 wav "
    // gives ".WAV".
    if (!piece.empty() && piece.front() == '1') types.push_back("." + Trim(AsciiUpper(piece.substr(1))));
    start = end + 1;
  }
  return types;
}

std::vector<std::string> WithBrowserTypes(std::vector<std::string> admitted) {
  std::vector<std::string> added;
  for (const char* type : kBrowserTypes) {
    if (!IsAdmittedExtension(type, admitted)) added.emplace_back(type);
  }
  // Missing types are gathered apart and appended afterwards, so each test runs against the list
  // as it was passed in.
  admitted.insert(admitted.end(), added.begin(), added.end());
  return admitted;
}

bool IsAdmittedExtension(std::string_view extension, const std::vector<std::string>& admitted_types) {
  std::string upper = AsciiUpper(extension);
  for (const std::string& pattern : admitted_types) {
    if (MatchWildcard(upper, AsciiUpper(pattern))) return true;
  }
  return false;
}

Admission AdmissionOf(std::string_view extension, const std::vector<std::string>& admitted_types) {
  std::string upper = AsciiUpper(extension);
  Admission admission = Admission::kNone;
  for (const std::string& pattern : admitted_types) {
    std::string upper_pattern = AsciiUpper(pattern);
    if (!MatchWildcard(upper, upper_pattern)) continue;
    // A pattern without '*' or '?' names the extension and ends the search at once. Wildcard
    // matches only set the fallback, so ".TXT" wins even after an earlier "*".
    if (upper_pattern.find_first_of("*?") == std::string::npos) return Admission::kNamed;
    admission = Admission::kWildcardOnly;
  }
  return admission;
}

namespace {

// The matching rules applied from positions (i, j); answers are remembered so that
// patterns with many stars stay polynomial.
class WildcardMatcher {
 public:
  WildcardMatcher(std::string_view text, std::string_view pattern)
      : t_(text), q_(pattern), memo_((text.size() + 1) * (pattern.size() + 1), kUnknown) {}

  bool Match(size_t i, size_t j) {
    // The memo is a flat (text+1) by (pattern+1) table, so each (i, j) pair is computed at most
    // once.
    int8_t& known = memo_[i * (q_.size() + 1) + j];
    if (known == kUnknown) known = Compute(i, j) ? kTrue : kFalse;
    return known == kTrue;
  }

 private:
  static constexpr int8_t kUnknown = -1, kFalse = 0, kTrue = 1;

  bool Compute(size_t i, size_t j) {
    std::string_view q = q_.substr(j);
    // A pattern rest of exactly "*" matches any rest of the text, the empty one included.
    if (q == "*") return true;
    if (i == t_.size()) return q.empty();
    if (q.empty()) return false;
    // The star either matches nothing (the pattern moves on) or takes one more character and stays
    // in place.
    if (q.front() == '*') return Match(i, j + 1) || Match(i + 1, j);
    if (q.front() == '?' || q.front() == t_[i]) return Match(i + 1, j + 1);
    return false;
  }

  std::string_view t_, q_;
  std::vector<int8_t> memo_;
};

}  // namespace

bool MatchWildcard(std::string_view text, std::string_view pattern) {
  return WildcardMatcher(text, pattern).Match(0, 0);
}

}  // namespace tavrin
