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

// Texts beyond ASCII go into a page in a form its own encoding reads: as they are in a
// page that declares UTF-8, as character references in any other.
TEST(IncludeDirectivesTest, TextsBeyondAsciiSuitThePageEncoding) {
  IncludeText march = [](std::string_view command) -> std::optional<std::string> {
    if (command == "monthlong") return "M\xC3\xA4rz \xE2\x82\xAC \xF0\x9F\x98\x80";
    return std::nullopt;
  };
  struct Case {
    std::string page;
    std::string expanded;
  };
  const std::string utf8 = "M\xC3\xA4rz \xE2\x82\xAC \xF0\x9F\x98\x80", references = "M&#228;rz &#8364; &#128512;";
  const Case cases[] = {
      {"<p><!--#monthlong--></p>", "<p>" + references + "</p>"},
      {"<meta charset=\"ISO-8859-1\"><!--#monthlong-->", "<meta charset=\"ISO-8859-1\">" + references},
      {"<META CHARSET=UTF-8><!--#monthlong-->", "<META CHARSET=UTF-8>" + utf8},
      {"<meta http-equiv=Content-Type content='text/html; charset = \"utf8\"'><!--#monthlong-->",
       "<meta http-equiv=Content-Type content='text/html; charset = \"utf8\"'>" + utf8},
      {"\xEF\xBB\xBF<!--#monthlong-->", "\xEF\xBB\xBF" + utf8},
      // A declaration past the first 1024 bytes is not looked for, as in a browser.
      {std::string(1024, ' ') + "<meta charset=utf-8><!--#monthlong-->",
       std::string(1024, ' ') + "<meta charset=utf-8>" + references},
      {"<meta charset=utf-16><!--#monthlong-->", "<meta charset=utf-16>" + references},
  };
  for (const Case& c : cases) EXPECT_EQ(ExpandIncludeDirectives(c.page, march), c.expanded) << c.page;

  // Bytes that are no UTF-8 character: a stray continuation, an overlong form, a
  // surrogate, a cut-off sequence and a code point past U+10FFFF.
  EXPECT_EQ(AsCharacterReferences("a\x80|\xC0\xAF|\xED\xA0\x80|\xE2\x82"),
            "a&#65533;|&#65533;&#65533;|&#65533;&#65533;&#65533;|&#65533;&#65533;");
  EXPECT_EQ(AsCharacterReferences("\xF4\x90\x80\x80|\xF4\x8F\xBF\xBF"), "&#65533;&#65533;&#65533;&#65533;|&#1114111;");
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
