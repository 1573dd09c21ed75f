/*
 * Converts stored setting texts to dates, integers and output paths and back. Each reader returns
 * nothing rather than a guess.
 */
#include "project/option_texts.h"

#include <charconv>
#include <climits>

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {
namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Digits only: spaces and signs, which IntegerFromStored alone would accept, are refused here.
std::optional<int> DigitsValue(std::string_view digits) {
  if (!IsDecimalDigits(digits)) return std::nullopt;
  return IntegerFromStored(digits);
}

std::string LeftPadded(std::string text, size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

}  // namespace

std::optional<Date> DateFromStored(std::string_view ddmmyyyy) {
  if (ddmmyyyy.size() != 8) return std::nullopt;
  std::optional<int> day = DigitsValue(ddmmyyyy.substr(0, 2));
  std::optional<int> month = DigitsValue(ddmmyyyy.substr(2, 2));
  std::optional<int> year = DigitsValue(ddmmyyyy.substr(4, 4));
  // The month is checked before DaysInMonth indexes its table with it. "29022023" fails because
  // February 2023 has 28 days.
  if (!day || !month || !year || *year < 1 || *month < 1 || *month > 12) return std::nullopt;
  if (*day < 1 || *day > DaysInMonth(*year, *month)) return std::nullopt;
  return Date{*year, *month, *day};
}

std::string StoredDate(Date date) {
  // For example, day 5, month 3, year 2024: "3" + "2024" = "32024", padded to "032024", then
  // "5032024", padded to "05032024".
  std::string month_year = LeftPadded(std::to_string(date.month) + std::to_string(date.year), 6);
  return LeftPadded(std::to_string(date.day) + month_year, 8);
}

std::optional<int> IntegerFromStored(std::string_view text) {
  std::string trimmed = Trim(text);
  std::string_view digits = trimmed;
  bool negative = false;
  if (!digits.empty() && (digits[0] == '+' || digits[0] == '-')) {
    negative = digits[0] == '-';
    digits.remove_prefix(1);
  }
  if (!IsDecimalDigits(digits)) return std::nullopt;
  long long value = 0;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // from_chars also fails on empty digits, so a lone sign gives nothing; it fails too on values
  // past long long.
  if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
  if (negative) value = -value;
  // Checked after the sign is applied, so "-2147483648" gives INT_MIN while "2147483648" gives
  // nothing.
  if (value < INT_MIN || value > INT_MAX) return std::nullopt;
  return static_cast<int>(value);
}

std::string WithOutputExtension(std::string_view path, bool executable) {
  std::string trimmed = Trim(path);
  std::string extension = ExtensionOf(trimmed);
  // For example, " a/b.c " is trimmed to "a/b.c" and its ".c" is cut off, giving "a/b.exe" or
  // "a/b.tvx".
  trimmed.resize(trimmed.size() - extension.size());
  return trimmed + (executable ? ".exe" : ".tvx");
}

}  // namespace tavrin
