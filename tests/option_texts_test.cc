// The conversions between stored setting texts and what the options dialog shows.
#include "project/option_texts.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace {

// Each case pairs a stored DDMMYYYY text with the date it must read as, or marks it invalid.
// 29022024 is a leap day and reads, while 29022023 is refused, so the month's length depends on
// the year. Day 0, day 32, month 13, seven or nine digits, dots, an empty text and a leading space
// are all refused.
TEST(OptionsTextsTest, StoredDatesReadAsCalendarDates) {
  struct Case {
    std::string stored;
    bool valid;
    Date date;
  };
  const Case cases[] = {
      {"05032010", true, {2010, 3, 5}},
      {"29022024", true, {2024, 2, 29}},
      {"31122099", true, {2099, 12, 31}},
      {"29022023", false, {}},
      {"32012020", false, {}},
      {"00012020", false, {}},
      {"01132020", false, {}},
      {"0503201", false, {}},
      {"050320100", false, {}},
      {"05.03.10", false, {}},
      {"", false, {}},
      {" 5032010", false, {}},
  };
  for (const Case& c : cases) {
    std::optional<Date> date = DateFromStored(c.stored);
    // ASSERT ends the whole test at the first case whose validity differs, so the remaining cases
    // of that run are not checked.
    ASSERT_EQ(date.has_value(), c.valid) << c.stored;
    if (!date) continue;
    EXPECT_EQ(date->day, c.date.day) << c.stored;
    EXPECT_EQ(date->month, c.date.month) << c.stored;
    EXPECT_EQ(date->year, c.date.year) << c.stored;
    // Every valid text must come back unchanged from StoredDate, so reading and writing agree on
    // the padded DDMMYYYY layout.
    EXPECT_EQ(StoredDate(*date), c.stored) << "read and written back unchanged";
  }
}

TEST(OptionsTextsTest, StoredDatesArePaddedToEightDigits) {
  // Day and month are padded to two digits each: 5 March 2010 gives "05" "03" "2010".
  EXPECT_EQ(StoredDate({2010, 3, 5}), "05032010");
  EXPECT_EQ(StoredDate({2010, 11, 25}), "25112010");
  // The month and year are padded to six first, so a year below 1000 does not give
  // DDMMYYYY: the date picker offers four-digit years only.
  EXPECT_EQ(StoredDate({999, 1, 1}), "01001999");
}

// Leading and trailing spaces, a leading zero and a sign are accepted. A blank text, a trailing
// letter, a hex prefix, a bare sign and eleven digits, which are past the range of int, give no
// value.
TEST(OptionsTextsTest, StoredNumbersReadWithSpacesAndSign) {
  struct Case {
    std::string stored;
    std::optional<int> value;
  };
  const Case cases[] = {
      {"750", 750},           {" 750", 750},        {"0750", 750},
      {"750 ", 750},          {"-12", -12},         {"+3", 3},
      {"", std::nullopt},     {"  ", std::nullopt}, {"7a", std::nullopt},
      {"0x10", std::nullopt}, {"-", std::nullopt},  {"99999999999", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(IntegerFromStored(c.stored), c.value) << '"' << c.stored << '"';
}

// The extension is replaced by .exe for an executable and by .tvx otherwise. Surrounding spaces
// are trimmed. A dot in a directory name, as in "/out.d/book", is not an extension, so the new one
// is appended. An empty path gives the bare extension.
TEST(OptionsTextsTest, OutputPathsTakeTheExtensionOfTheirKind) {
  struct Case {
    std::string path;
    bool executable;
    std::string result;
  };
  const Case cases[] = {
      {"/out/book.exe", false, "/out/book.tvx"},
      {"/out/book.tvx", true, "/out/book.exe"},
      {"/out.d/book", true, "/out.d/book.exe"},
      {"/site/index.html", true, "/site/index.exe"},
      {"/site/index.html", false, "/site/index.tvx"},
      {"  /a/b.c  ", true, "/a/b.exe"},
      {"", true, ".exe"},
      {"", false, ".tvx"},
  };
  for (const Case& c : cases) EXPECT_EQ(WithOutputExtension(c.path, c.executable), c.result) << c.path;
}

}  // namespace
}  // namespace tavrin
