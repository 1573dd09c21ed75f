/*
 * Expands a page's server-style include comments. It searches for each "<!--#" and its next "-->",
 * asks the caller's IncludeText for the directive's lower-cased command word, and copies
 * everything else unchanged. Replacements go in as they are when DeclaresUtf8 finds the page
 * UTF-8, and as numeric character references otherwise. ExpiryDateText builds one such text from
 * the stored options.
 */
#include "project/include_directives.h"

#include "platform/text.h"

namespace tavrin {

namespace {

constexpr std::string_view kOpen = "<!--#";
constexpr std::string_view kClose = "-->";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The date must name a day of the Gregorian calendar; 29 February passes only in leap years.
bool IsRealDate(const Date& date) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (date.year < 1 || date.month < 1 || date.month > 12 || date.day < 1) return false;
  int days = kDays[date.month - 1] + (date.month == 2 && IsLeapYear(date.year) ? 1 : 0);
  return date.day <= days;
}

}  // namespace

std::string IncludeCommand(std::string_view inside) {
  std::string trimmed = Trim(inside);
  size_t end = 0;
  while (end < trimmed.size() && static_cast<unsigned char>(trimmed[end]) > ' ') ++end;
  return AsciiLower(std::string_view(trimmed).substr(0, end));
}

bool DeclaresUtf8(std::string_view page) {
  if (page.substr(0, 3) == "\xEF\xBB\xBF") return true;
  const std::string head = AsciiLower(page.substr(0, 1024));
  for (size_t at = head.find("charset"); at != std::string::npos; at = head.find("charset", at + 1)) {
    size_t p = at + 7;
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t')) ++p;
    // A "charset" that is not followed by "=" after blanks is skipped, and the search resumes one
    // byte further on.
    if (p == head.size() || head[p] != '=') continue;
    ++p;
    while (p < head.size() && (head[p] == ' ' || head[p] == '\t' || head[p] == '"' || head[p] == '\'')) ++p;
    std::string_view value = std::string_view(head).substr(p);
    if (value.rfind("utf-8", 0) == 0 || value.rfind("utf8", 0) == 0) return true;
  }
  return false;
}

std::string AsCharacterReferences(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size();) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x80) {
      result += text[i++];
      continue;
    }
    // The length and the smallest code point of each form; anything else is no UTF-8.
    const size_t length = byte >= 0xC2 && byte <= 0xDF   ? 2
                          : byte >= 0xE0 && byte <= 0xEF ? 3
                          : byte >= 0xF0 && byte <= 0xF4 ? 4
                                                         : 0;
    // For example, "ä" is C3 A4: length 2, code 0x03, then (0x03 << 6) | 0x24 = 0xE4, which gives
    // "&#228;".
    char32_t code = length == 4 ? byte & 0x07u : length == 3 ? byte & 0x0Fu : byte & 0x1Fu;
    size_t taken = 1;
    while (length != 0 && taken < length && i + taken < text.size() &&
           (static_cast<unsigned char>(text[i + taken]) & 0xC0) == 0x80) {
      code = (code << 6) | (static_cast<unsigned char>(text[i + taken]) & 0x3Fu);
      ++taken;
    }
    static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = length != 0 && taken == length && code >= kSmallest[length] && code <= 0x10FFFF &&
                       (code < 0xD800 || code > 0xDFFF);
    result += "&#" + std::to_string(valid ? static_cast<uint32_t>(code) : 0xFFFDu) + ";";
    // An invalid sequence consumes only its first byte, so each stray continuation byte then gives
    // its own U+FFFD (65533). Overlong forms, surrogates and values past U+10FFFF fail the check
    // too.
    i += valid ? length : 1;
  }
  return result;
}

std::string ExpandIncludeDirectives(std::string_view page, const IncludeText& text) {
  const bool utf8 = DeclaresUtf8(page);
  std::string result;
  result.reserve(page.size());
  size_t done = 0;
  // The next search starts after the last directive handled, so a "<!--#" inside an unknown
  // directive is not read again.
  for (size_t open = page.find(kOpen); open != std::string_view::npos; open = page.find(kOpen, done)) {
    size_t inside = open + kOpen.size();
    size_t close = page.find(kClose, inside);
    // Without a closing "-->", everything from the last handled directive on is copied as it
    // stands below.
    if (close == std::string_view::npos) break;
    std::optional<std::string> replacement = text(IncludeCommand(page.substr(inside, close - inside)));
    size_t after = close + kClose.size();
    result.append(page.substr(done, open - done));
    if (replacement) {
      result += utf8 ? *replacement : AsCharacterReferences(*replacement);
    } else {
      result.append(page.substr(open, after - open));
    }
    done = after;
  }
  result.append(page.substr(done));
  return result;
}

std::string ExpiryDateText(const TAusgabeOptionen& options, const std::function<std::string(Date)>& short_date) {
  if (Trim(options.AblaufdatumAktiv.str()) != "1") return "-";
  std::string stored = Trim(options.Ablaufdatum.str());
  // A value that is not 8 digits comes back as stored, or as "-" when blank.
  if (stored.size() != 8 || !IsDecimalDigits(stored)) return stored.empty() ? "-" : stored;
  std::string written = stored.substr(0, 2) + "." + stored.substr(2, 2) + "." + stored.substr(4);
  // DDMMYYYY: "05032024" is written "05.03.2024" and becomes year 2024, month 3, day 5. An empty
  // result from short_date falls back to the written form.
  Date date{std::stoi(stored.substr(4)), std::stoi(stored.substr(2, 2)), std::stoi(stored.substr(0, 2))};
  if (!IsRealDate(date)) return written;
  std::string shown = short_date(date);
  return shown.empty() ? written : shown;
}

}  // namespace tavrin
