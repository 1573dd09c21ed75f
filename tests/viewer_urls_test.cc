#include <gtest/gtest.h>

#include "reader/entry_urls.h"
#include "reader/viewer_command_line.h"

namespace tavrin {
namespace {

using Kind = UrlTarget::Kind;

TEST(EntryUrlsTest, EntryUrlsCarryTheNumberAsTheirQuery) {
  EXPECT_EQ(EntryUrl(3, "INDEX.HTM"), "tvx://output/_/_/_/_/_/_/_/_/INDEX.HTM?3");
  // A space in the name is escaped as %20, and the anchor follows the query.
  EXPECT_EQ(EntryUrl(12, "TRIP REPORTS.HTM", "#wren"), "tvx://output/_/_/_/_/_/_/_/_/TRIP%20REPORTS.HTM?12#wren");
  // An empty file name is replaced by "entry".
  EXPECT_EQ(EntryUrl(1, ""), "tvx://output/_/_/_/_/_/_/_/_/entry?1");
}

// What a browser makes of the build's references, from a page at EntryUrl(3, ...): entries,
// files in the output's folder or below it, and nothing above it however it is spelled.
TEST(EntryUrlsTest, ResolvedReferencesNameEntriesOrFilesBelowTheOutput) {
  struct Case {
    const char* path;
    const char* query;
    Kind kind;
    size_t entry;
    const char* relative;
  };
  // Queries "7", "7=" and "7=&highlight=x" all give entry 7. A doubled slash after the eight
  // folders is dropped, so "/etc/passwd" there stays a file below the output. Fewer than eight
  // folders, escaped slashes, backslashes or dots, a NUL byte, a ninth "_" folder and a bare
  // folder all give kInvalid, and so does "/" even with query "0".
  const Case cases[] = {
      {"/_/_/_/_/_/_/_/_/INDEX.HTM", "7", Kind::kEntry, 7, ""},
      {"/_/_/_/_/_/_/_/_/INDEX.HTM", "7=", Kind::kEntry, 7, ""},
      {"/_/_/_/_/_/_/_/_/INDEX.HTM", "7=&highlight=x", Kind::kEntry, 7, ""},
      {"/_/_/_/_/_/_/_/_/SUB/page.htm", "", Kind::kOutsideFile, 0, "SUB/page.htm"},
      {"/_/_/_/_/_/_/_/_/my%20notes.txt", "x=1", Kind::kOutsideFile, 0, "my notes.txt"},
      {"/_/_/_/_/_/_/_/_//etc/passwd", "", Kind::kOutsideFile, 0, "etc/passwd"},
      // Climbing: one folder up, to the root, and every escaped spelling of "..".
      {"/_/_/_/_/_/_/_/x.htm", "", Kind::kInvalid, 0, ""},
      {"/_/_/x.htm", "", Kind::kInvalid, 0, ""},
      {"/etc/passwd", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/a%2F..%2Fb", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/%2e%2e/b", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/%2E%2E", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/..%5Cb", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/a%5C..%5C..%5Cb", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/a%00b", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/_/x", "", Kind::kInvalid, 0, ""},
      {"/_/_/_/_/_/_/_/_/", "", Kind::kInvalid, 0, ""},
      {"/", "0", Kind::kInvalid, 0, ""},
  };
  // All three fields are checked in every case. So an invalid or file target must leave entry 0,
  // and an entry target must leave an empty relative path.
  for (const Case& c : cases) {
    UrlTarget target = TargetOfUrl(c.path, c.query);
    EXPECT_EQ(target.kind, c.kind) << c.path;
    EXPECT_EQ(target.entry, c.entry) << c.path;
    EXPECT_EQ(target.relative_path, c.relative) << c.path;
  }
}

TEST(ViewerCommandLineTest, FilesHelpAndOptions) {
  ViewerCommandLine plain = ParseViewerCommandLine({"/a/out.tvx"});
  EXPECT_EQ(plain.file, "/a/out.tvx");
  // A lone file argument sets no help topic, which leaves help_topic at 0.
  EXPECT_EQ(plain.help_topic, 0);

  // With no file, --open takes "?N#anchor": the number after '?' becomes open_entry, and the '#'
  // part becomes the anchor, kept with its '#'.
  ViewerCommandLine self = ParseViewerCommandLine({"--screenshot", "/tmp/s.png", "--open", "?5#part"});
  EXPECT_EQ(self.file, "");
  EXPECT_EQ(self.screenshot, "/tmp/s.png");
  EXPECT_EQ(self.open_entry, 5u);
  EXPECT_EQ(self.anchor, "#part");

  // A second argument starting with '!' holds '|'-separated numbers. The last of them, 20, becomes
  // the help topic, and its '#' part becomes the anchor.
  ViewerCommandLine help = ParseViewerCommandLine({"/p/HELP.TVX", "!1|2|3|20#laschefenster"});
  EXPECT_EQ(help.file, "/p/HELP.TVX");
  EXPECT_EQ(help.help_topic, 20);
  EXPECT_EQ(help.anchor, "#laschefenster");

  // File and help argument may also arrive as one string, with the file in double quotes; the
  // quotes are stripped.
  ViewerCommandLine joined = ParseViewerCommandLine({"\"/p/HILFE.TVX\" !1|2|3|4"});
  EXPECT_EQ(joined.file, "/p/HILFE.TVX");
  EXPECT_EQ(joined.help_topic, 4);

  ViewerCommandLine menu = ParseViewerCommandLine({"--screenshot", "s.png", "--context-menu", "pic", "a.tvx"});
  EXPECT_EQ(menu.context_menu, "pic");
  // --context-menu and --press are accepted when --screenshot is given, leaving the error empty.
  EXPECT_EQ(menu.error, "");

  ViewerCommandLine keys = ParseViewerCommandLine({"--screenshot", "s.png", "--press", "Return Ctrl+Q", "a.tvx"});
  EXPECT_EQ(keys.press, "Return Ctrl+Q");
  EXPECT_EQ(keys.error, "");

  // Each list must give an error: two files, a non-numeric help topic, entry 0 or no value for
  // --open, an unknown option, --context-menu or --press without --screenshot, or --click together
  // with --context-menu.
  for (auto bad : std::vector<std::vector<std::string>>{{"a.tvx", "b.tvx"},
                                                        {"a.tvx", "!1|2|3|x"},
                                                        {"--open", "?0"},
                                                        {"--open"},
                                                        {"--bogus"},
                                                        {"--context-menu", "pic", "a.tvx"},
                                                        {"--press", "Ctrl+Q", "a.tvx"},
                                                        {"--screenshot", "s.png", "--click", "a", "--context-menu", "b"}}) {
    // Only that some error text is set is checked, not its wording; bad[0] identifies the failing
    // case.
    EXPECT_FALSE(ParseViewerCommandLine(bad).error.empty()) << bad[0];
  }
}

}  // namespace
}  // namespace tavrin
