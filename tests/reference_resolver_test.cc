/*
 * Tests how ResolveReference turns a link written in a page into a packed entry, a path rewritten
 * relative to the start folder, or text left unchanged. The fixture writes a small site, sets the
 * admitted types and puts the start and current folders at the uppercased site folder. Each test
 * resolves references and inspects the outcome and state.Entries, where packed files are numbered
 * from 1 and keyed by their uppercased full path, so later spellings of one file reuse its entry.
 * The WebLinks switch adds a web server's reading of queries, root paths and folder addresses,
 * which WebServerReading also shows on its own.
 */
#include "pack/reference_resolver.h"

#include <gtest/gtest.h>

#include "pack/admitted_types.h"
#include "platform/text.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace tavrin {
namespace {

using Kind = ResolvedReference::Kind;

class ResolveReferenceTest : public ::testing::Test {
 protected:
  // state is built from settings and host, which are declared before it and so already
  // constructed; dir, declared first, exists before the body writes the files.
  ResolveReferenceTest() : state(settings, host) {
    for (const char* file :
         {"site/index.htm", "site/my page.htm", "site/img/Logo.GIF", "site/Sub/page.htm", "site/song.mp3",
          "site/notes.txt", "site/caf\xC3\xA9.htm", "site/a(b).gif", "site/script.php", "site/folder.htm/keep"}) {
      dir.Write(file, "x");
    }
    state.AdmittedTypes = BuildAdmittedTypes("1MP?/0TXT");
    // The start folder is the site folder uppercased with a trailing separator; later tests move
    // the current folder to SUB/ below it.
    state.StartFolder = AsciiUpper(dir / "site/");
    state.CurrentFolder = state.StartFolder;
  }

  ResolvedReference Page(std::string_view reference) {
    return ResolveReference(state, reference, ReferenceForm::kPage);
  }

  test::TempDir dir;
  ProjectSettings settings;
  test::TestHost host;
  BuildState state;
};

TEST_F(ResolveReferenceTest, AllSpellingsOfOneFileShareOneEntry) {
  ResolvedReference first = Page("img/Logo.gif");
  ASSERT_EQ(first.kind, Kind::kPacked);
  EXPECT_TRUE(first.is_new);
  EXPECT_EQ(first.entry, 1u);
  // The name is the uppercased full path that spellings are matched on, while file keeps the
  // casing found on disk.
  EXPECT_EQ(state.Entries.Numbered(1).name, AsciiUpper(dir / "site/img/Logo.GIF"));
  EXPECT_EQ(state.Entries.Numbered(1).file, dir / "site/img/Logo.GIF");

  // Backslashes, a ./ step, a percent-escaped letter, a step into Sub and back, and other casing
  // all reach entry 1 without adding an entry.
  for (const char* spelling : {"IMG\\logo.GIF", "./img/logo.gif", "img/%4Cogo.gif", "sub/../Img/LOGO.gif"}) {
    ResolvedReference again = Page(spelling);
    EXPECT_EQ(again.kind, Kind::kPacked) << spelling;
    EXPECT_EQ(again.entry, 1u) << spelling;
    EXPECT_FALSE(again.is_new) << spelling;
  }
  EXPECT_EQ(state.Entries.size(), 1u);
}

TEST_F(ResolveReferenceTest, EscapedAndLatin1NamesFindUtf8Files) {
  ResolvedReference escaped = Page("caf%C3%A9.htm");
  ASSERT_EQ(escaped.kind, Kind::kPacked);
  // An HTML entity, a numeric character reference and a single-byte percent escape all reach the
  // entry made from the UTF-8 escape.
  for (const char* spelling : {"caf&eacute;.htm", "caf%E9.htm", "CAF&eacute;.HTM", "caf&#233;.htm"}) {
    ResolvedReference other = Page(spelling);
    EXPECT_EQ(other.kind, Kind::kPacked) << spelling;
    EXPECT_EQ(other.entry, escaped.entry) << spelling;
  }
  EXPECT_EQ(state.Entries.Numbered(escaped.entry).name, AsciiUpper(dir / "site/caf\xC3\xA9.htm"));
  EXPECT_EQ(Page("my%20page.htm").kind, Kind::kPacked);
}

TEST_F(ResolveReferenceTest, AdmissionByExtension) {
  EXPECT_EQ(Page("song.mp3").kind, Kind::kPacked);
  // An existing file of a type not admitted stays outside the package: it is relative, file_exists
  // is set and text is its path from the start folder.
  ResolvedReference notes = Page("notes.txt");
  EXPECT_EQ(notes.kind, Kind::kRelative);
  EXPECT_TRUE(notes.file_exists);
  EXPECT_EQ(notes.text, "notes.txt");
  EXPECT_EQ(Page("script.php").kind, Kind::kRelative) << "a page of a type not admitted stays outside";
  EXPECT_EQ(Page("folder.htm").kind, Kind::kRelative) << "a folder is not a file";
}

TEST_F(ResolveReferenceTest, OutsideReferencesRelativeToTheStartFolder) {
  state.CurrentFolder = state.StartFolder + "SUB/";
  struct Case {
    const char* reference;
    Kind kind;
    const char* text;
  };
  const Case cases[] = {
      {"../missing.htm", Kind::kRelative, "missing.htm"},
      {"other.htm", Kind::kRelative, "SUB\\other.htm"},
      {"deeper/x.htm", Kind::kRelative, "SUB\\deeper\\x.htm"},
      {"../../up.htm", Kind::kRelative, "..\\up.htm"},
      {"page.htm?x=1", Kind::kRelative, "SUB\\page.htm?x=1"},
      {"D:\\x\\y.htm", Kind::kUnchanged, ""},
      {"http://example.com/a.gif", Kind::kUnchanged, ""},
      {"mailto:someone@example.com", Kind::kUnchanged, ""},
      {"*.htm", Kind::kUnchanged, ""},
  };
  for (const Case& c : cases) {
    ResolvedReference r = Page(c.reference);
    EXPECT_EQ(r.kind, c.kind) << c.reference;
    EXPECT_EQ(r.text, c.text) << c.reference;
  }
  state.CurrentFolder = state.StartFolder;
  // From the start folder itself the same reference gets no folder in front.
  EXPECT_EQ(Page("page.htm?x=1").text, "page.htm?x=1");
}

TEST_F(ResolveReferenceTest, StylesheetFormTestsTheResolvedPath) {
  // The page form takes the extension of the written reference, which here has none.
  EXPECT_EQ(Page("a%28b%29.gif").kind, Kind::kPacked);
  // An escaped null after the name keeps the reference from being packed, though the name before
  // it exists.
  EXPECT_EQ(Page("img/Logo.gif%00").kind, Kind::kRelative);
  // The stylesheet form packs a(b).gif written plainly, parentheses and all.
  ResolvedReference css = ResolveReference(state, "a(b).gif", ReferenceForm::kStylesheet);
  EXPECT_EQ(css.kind, Kind::kPacked);
}

TEST(RelativeToStartFolderTest, CommonFoldersIgnoreCase) {
  EXPECT_EQ(RelativeToStartFolder("/Site/sub/a.htm", "/SITE/"), "sub\\a.htm");
  EXPECT_EQ(RelativeToStartFolder("/site/a.htm", "/SITE/SUB/"), "..\\a.htm");
  EXPECT_EQ(RelativeToStartFolder("/other/a.htm", "/SITE/SUB/"), "..\\..\\other\\a.htm");
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

class WebLinksTest : public ResolveReferenceTest {
 protected:
  // The added files include one whose name really holds "?x", and the current folder moves to SUB/
  // so that ../ and root references differ.
  WebLinksTest() {
    dir.Write("site/theme.css", "x");
    dir.Write("site/license.html", "x");
    dir.Write("site/odd.htm?x", "a file whose name holds a question mark");
    dir.Write("site/Sub/here.htm", "x");
    dir.Write("site/docs/index.html", "x");
    state.CurrentFolder = state.StartFolder + "SUB/";
  }
};

TEST_F(WebLinksTest, WithoutTheOptionQueriesAndRootPathsNameNoFile) {
  EXPECT_EQ(Page("../theme.css?2022.1").kind, Kind::kRelative);
  ResolvedReference root = Page("/license.html");
  EXPECT_EQ(root.kind, Kind::kRelative);
  // With the option off, web_links_would_find still records that the web reading would find a
  // file, while no entry is made.
  EXPECT_TRUE(root.web_links_would_find) << "the summary counts what the option would add";
  EXPECT_TRUE(Page("../docs/").web_links_would_find);
  EXPECT_EQ(state.Entries.size(), 0u);
}

TEST_F(WebLinksTest, ReadsReferencesAsAWebServerWould) {
  state.WebLinks = true;
  struct Case {
    const char* reference;
    const char* packed_file;  // nullptr: not packed
  };
  // With WebLinks on, the query is dropped and a leading slash or backslash starts at the site
  // root. A doubled separator is left alone, a file whose exact name holds the query keeps its
  // default outcome, and a folder address packs its index.htm or index.html, or nothing when there
  // is none.
  const Case cases[] = {
      {"../theme.css?2022.1", "site/theme.css"},
      {"/license.html", "site/license.html"},
      {"\\license.html?x=1", "site/license.html"},
      {"here.htm?q", "site/Sub/here.htm"},
      {"//license.html", nullptr},  // two separators: another host, not the site's root
      {"/nothing.html", nullptr},
      {"../odd.htm?x", nullptr},  // the file of that very name exists: it keeps its default outcome
      // A folder's address gives its index page, as a web server answers it.
      {"/", "site/index.htm"},
      {"..", "site/index.htm"},
      {"../docs/", "site/docs/index.html"},
      {"/docs?page=2", "site/docs/index.html"},
      {"/Sub/", nullptr},  // a folder without an index page
  };
  for (const Case& c : cases) {
    ResolvedReference r = Page(c.reference);
    if (c.packed_file) {
      ASSERT_EQ(r.kind, Kind::kPacked) << c.reference;
      EXPECT_EQ(state.Entries.Numbered(r.entry).file, dir / c.packed_file) << c.reference;
    } else {
      EXPECT_NE(r.kind, Kind::kPacked) << c.reference;
    }
  }
  ResolvedReference odd = Page("../odd.htm?x");
  EXPECT_EQ(odd.kind, Kind::kRelative);
  // The file named odd.htm?x is reached from SUB/ and written from the start folder, query and
  // all.
  EXPECT_EQ(odd.text, "odd.htm?x");
  // An absolute path that exists keeps its default reading.
  std::string absolute = dir / "site/Sub/here.htm";
  ResolvedReference exact = Page(absolute);
  ASSERT_EQ(exact.kind, Kind::kPacked);
  // An absolute path naming an existing file is packed without the web reading.
  EXPECT_FALSE(exact.read_as_web_server);
}

TEST(WebServerReadingTest, DropsTheQueryAndReadsRootPaths) {
  // WebServerReading gives no value when there is nothing to change or the path starts with two
  // separators; otherwise it gives the reference without its query or leading separator, and
  // whether it started at the site root.
  EXPECT_FALSE(WebServerReading("page.htm"));
  EXPECT_EQ(WebServerReading("a.css?v=1")->reference, "a.css");
  EXPECT_FALSE(WebServerReading("a.css?v=1")->from_site_root);
  EXPECT_EQ(WebServerReading("/a/b.htm")->reference, "a/b.htm");
  EXPECT_TRUE(WebServerReading("/a/b.htm")->from_site_root);
  EXPECT_FALSE(WebServerReading("//host/b.htm"));
}

}  // namespace
}  // namespace tavrin
