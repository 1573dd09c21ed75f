#include "project/include_directives.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace {

// Knows "date" and "year"; every other command is left alone.
std::optional<std::string> Known(std::string_view command) {
  if (command == "date") return "12.12.2026";
  if (command == "year") return "2026";
  return std::nullopt;
}

TEST(IncludeDirectivesTest, ReplacesKnownCommandsAndKeepsTheRest) {
  struct Case {
    const char* page;
    const char* expanded;
  };
  const Case cases[] = {
      {"<p><!--#date--></p>", "<p>12.12.2026</p>"},
      {"<!--#DATE-->|<!--# Year -->", "12.12.2026|2026"},
      // Parameters after the command word do not change the command.
      {"<!--#date format=\"%d\" -->", "12.12.2026"},
      {"<!--#year\tx=1-->", "2026"},
      // Unknown commands, ordinary comments and words that merely begin alike stay.
      {"<!--#echo var=\"DATE_LOCAL\"-->", "<!--#echo var=\"DATE_LOCAL\"-->"},
      {"<!--#dates-->", "<!--#dates-->"},
      {"<!-- #date -->", "<!-- #date -->"},
      {"<!--#-->", "<!--#-->"},
      // A directive left open keeps the rest of the page as written.
      {"a<!--#date-->b<!--#date", "a12.12.2026b<!--#date"},
      {"<!--#date", "<!--#date"},
      // The replacement is never read again as a directive.
      {"<!--#year--><!--#year-->", "20262026"},
      {"no directives", "no directives"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandIncludeDirectives(c.page, Known), c.expanded) << c.page;
}

TEST(IncludeDirectivesTest, ExpiryDateFollowsTheProject) {
  struct Case {
    const char* active;
    const char* stored;
    const char* shown;
  };
  auto short_date = [](Date d) {
    return std::to_string(d.year) + "/" + std::to_string(d.month) + "/" + std::to_string(d.day);
  };
  const Case cases[] = {
      {"0", "24122026", "-"},
      {" ", "24122026", "-"},
      {"1", "24122026", "2026/12/24"},
      {"1", "29022028", "2028/2/29"},
      // A day that does not exist shows as stored, never as some other day.
      {"1", "29022027", "29.02.2027"},
      {"1", "31042026", "31.04.2026"},
      {"1", "00132026", "00.13.2026"},
      {"1", "", "-"},
      {"1", "2412", "2412"},
  };
  for (const Case& c : cases) {
    TAusgabeOptionen options;
    options.AblaufdatumAktiv = c.active;
    options.Ablaufdatum = c.stored;
    EXPECT_EQ(ExpiryDateText(options, short_date), c.shown) << c.active << " " << c.stored;
  }
}

}  // namespace
}  // namespace tavrin
