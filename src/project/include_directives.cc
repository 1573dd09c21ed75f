#include "project/include_directives.h"

#include "platform/text.h"

namespace tavrin {

namespace {

constexpr std::string_view kOpen = "<!--#";
constexpr std::string_view kClose = "-->";

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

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

std::string ExpandIncludeDirectives(std::string_view page, const IncludeText& text) {
  std::string result;
  result.reserve(page.size());
  size_t done = 0;
  for (size_t open = page.find(kOpen); open != std::string_view::npos; open = page.find(kOpen, done)) {
    size_t inside = open + kOpen.size();
    size_t close = page.find(kClose, inside);
    if (close == std::string_view::npos) break;
    std::optional<std::string> replacement = text(IncludeCommand(page.substr(inside, close - inside)));
    size_t after = close + kClose.size();
    result.append(page.substr(done, open - done));
    if (replacement) {
      result += *replacement;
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
  if (stored.size() != 8 || !IsDecimalDigits(stored)) return stored.empty() ? "-" : stored;
  std::string written = stored.substr(0, 2) + "." + stored.substr(2, 2) + "." + stored.substr(4);
  Date date{std::stoi(stored.substr(4)), std::stoi(stored.substr(2, 2)), std::stoi(stored.substr(0, 2))};
  if (!IsRealDate(date)) return written;
  std::string shown = short_date(date);
  return shown.empty() ? written : shown;
}

}  // namespace tavrin
