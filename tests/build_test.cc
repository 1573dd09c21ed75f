/*
 * Builds small sites in a temporary folder through RunBuild and checks the packed output byte by
 * byte: entry order and names, how references become "?n" entry numbers, the link report of
 * references left outside, and how a build ends on missing viewers, file errors, full disks,
 * cancels and damaged outputs. The BuildTest fixture keeps one project's settings, a TestHost that
 * records errors, questions, shown files and check points, and the rows the link report collected.
 * Each Build() makes a fresh BuildState and keeps its result. Tests that change files mid-build
 * hook the host's check points and pack on the build's own thread, so the change lands at a known
 * moment.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>

#include "i18n/message_catalog.h"
#include "pack/attribute_scanner.h"
#include "pack/build_driver.h"
#include "pack/build_result.h"
#include "pack/crawl.h"
#include "pack/link_report.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/settings.h"
#include "project/text_encoding.h"
#include "support/collected_report.h"
#include "support/output_parse.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace tavrin {
namespace {

// Each test gets its own temporary folder. The project's program folder is dir/prog/, where tests
// place the viewer (TvxView.exe) and the expiry page.
class BuildTest : public ::testing::Test {
 protected:
  // The host is built from the path before the body runs, so the folder it names exists only from
  // the next line on. ResetProject then resets settings for that program folder, and the lines
  // below override a few of them.
  BuildTest() : host(dir / "prog/") {
    std::filesystem::create_directories(dir / "prog");
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    // With no brand mark, and no expiry page in prog/, entries one and two stay empty
    // placeholders, so the start page is entry 3 ("?3") in most tests.
    settings.Projekt.LeistenBrandmarke = "";
    // "1" gives a data output with no viewer ahead of it. Tests that want an executable output set
    // "0" and an .exe name.
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }

  // Builds with `index` as the start page's text; gives whether the output is complete.
  bool Build(std::string_view index = {}) {
    // An empty `index` leaves the start page from the previous call untouched, so a rebuild packs
    // the same page with the same time stamp and the two outputs can be compared byte for byte.
    if (!index.empty()) dir.Write("site/index.htm", index);
    settings.Projekt.Startdatei = dir / "site/index.htm";
    BuildState state(settings, host);
    // The link report's rows go to this collector. They are moved into `outside` once the build
    // returns, for Rows() and the tests to read.
    test::CollectedReport report;
    state.Outside = &report;
    // Only a set value overrides the build's own worker count; 0 scans and packs everything on the
    // build's thread.
    if (threads) state.Threads = *threads;
    state.WebLinks = web_links;
    result = RunBuild(state);
    outside = std::move(report.rows);
    return result.complete();
  }

  // `viewer_size` is the number of leading bytes that belong to the copied viewer in an executable
  // output. The parser skips them before reading the data; 0 suits plain data outputs.
  test::ParsedOutput Output(int64_t viewer_size = 0) {
    return test::ParseOutput(test::TempDir::Read(settings.Projekt.Ausgabedatei), viewer_size);
  }

  // `entry` counts from 1, as the "?n" references do, while the parsed list counts from 0. So
  // Content(3) is the start page after the two reserved entries.
  std::string Content(size_t entry) { return Output().entries.at(entry - 1).content; }

  bool OutputExists() { return std::filesystem::exists(settings.Projekt.Ausgabedatei); }

  // Removes `file` once the start page has been scanned and is being written, that is
  // after its references were resolved and before the entries after it are written.
  // The build packs on its own thread then, so that no worker packs the file earlier.
  void RemoveWhileWritingStartPage(const std::string& file) {
    WhileWritingStartPage([this, file] { std::filesystem::remove(dir / file); });
  }
  // Puts a pipe in the place of `file` at the same moment.
  void SwapForPipeWhileWritingStartPage(const std::string& file) {
    WhileWritingStartPage([this, file] { MakePipe(file); });
  }
  // Forcing threads to 0 keeps workers from packing the file ahead of the start page. The hook
  // runs at every check point and fires once the host has shown index.htm twice, which the tests
  // take as the start page being written after its scan. From then on `change` runs at each later
  // check point, so it must be harmless to repeat: removing a file that is already gone does
  // nothing, and MakePipe returns early on a pipe.
  void WhileWritingStartPage(std::function<void()> change) {
    threads = 0;
    host.on_check_point = [this, change](long) {
      // host.current_files keeps every file the progress showed, including those of earlier
      // builds. Tests that build twice therefore clear it first, or the count would reach 2 at
      // once.
      long shown = std::count_if(host.current_files.begin(), host.current_files.end(),
                                 [](const std::string& text) { return text.find("index.htm") != std::string::npos; });
      if (shown >= 2) change();
    };
  }

  // Makes `file` a pipe, in place of whatever was there.
  void MakePipe(const std::string& file) {
    // Returning early keeps the call repeatable, since WhileWritingStartPage calls it at every
    // check point after the first.
    if (std::filesystem::is_fifo(dir / file)) return;
    std::filesystem::remove(dir / file);
    // mkfifo gives 0 on success; 0600 lets only the owner read and write. The ASSERT returns only
    // from this helper, so the test goes on after a failure.
    ASSERT_EQ(::mkfifo((dir / file).c_str(), 0600), 0) << file;
  }

  std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : Output().entries) names.push_back(e.name);
    return names;
  }

  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    // One "page|reference|reason text" line per reported reference, in report order. ReasonText
    // renders the reason as the report shows it, for example "file missing".
    for (const auto& o : outside)
      rows.push_back(o.page + "|" + o.reference + "|" + ReasonText({o.page, o.reference, o.reason, o.extension}));
    return rows;
  }

  // Counts only the temporary folder's top level. Tests use the count to see that no temporary
  // output was left beside out.tvx.
  size_t FilesInDir() { return std::distance(std::filesystem::directory_iterator(dir.path()), {}); }

  test::TempDir dir;
  ProjectSettings settings;
  test::TestHost host;
  std::vector<test::ReportedReference> outside;
  // Filled by every Build(), so a test can check how the last build ended and what it listed.
  BuildResult result;               // of the last Build()
  std::optional<unsigned> threads;  // the build's default unless set
  bool web_links = false;
};

// Each placeholder gets its own directory row, hence distinct offsets. Names are upper-cased bare
// file names. The size text is whole kilobytes rounded down: a 5000-byte output shows "4 KB".
TEST_F(BuildTest, StartPageAloneGivesThreeEntriesAndFourRows) {
  ASSERT_TRUE(Build("<html><body>Hello</body></html>"));
  test::ParsedOutput out = Output();
  ASSERT_EQ(out.entries.size(), 3u);
  EXPECT_EQ(out.entries[0].name, "");
  EXPECT_EQ(out.entries[0].content, "");
  EXPECT_EQ(out.entries[1].name, "");
  EXPECT_NE(out.entries[0].offset, out.entries[1].offset) << "each placeholder has its own row";
  EXPECT_EQ(out.entries[2].name, "INDEX.HTM");
  EXPECT_EQ(out.entries[2].content, "<html><body>Hello</body></html>");
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(host.current_files.back(), "FINISHED!");
  EXPECT_EQ(host.last_size_text,
            std::to_string(std::filesystem::file_size(settings.Projekt.Ausgabedatei) / 1024) + " KB");
}

TEST_F(BuildTest, SettingsBlockCarriesTheSettings) {
  settings.Ausgabe.FensterBreite = "1024";
  settings.Ausgabe.VolltextsucheErgebnisframe = "main";
  ASSERT_TRUE(Build("x"));
  test::ParsedOutput out = Output();
  std::string expected;
  // Each output field is written padded on the left to its fixed capacity, and the fields are
  // written in OutputFields() order.
  for (const OutputField& field : OutputFields()) {
    const FixedText& value = settings.Ausgabe.*field.member;
    expected += PadLeft(value.str(), value.capacity());
  }
  // The first 20 characters are two 10-character numbers that only the build knows once the data
  // is written: the directory offset and the total size. They are checked on their own below.
  EXPECT_EQ(out.settings_text.substr(20), expected.substr(20));
  EXPECT_EQ(std::stoll(out.settings_text.substr(0, 10)), out.directory_offset);
  EXPECT_EQ(std::stoll(out.settings_text.substr(10, 10)), out.total_size);
  // The build fills Zufallskennung with a 4-character code, which also serves as the loop
  // condition in TwoBuildsDifferOnlyInTheSettingsBlock.
  EXPECT_EQ(settings.Ausgabe.Zufallskennung.str().size(), 4u);
}

TEST_F(BuildTest, BrandMarkAndExpiryPageTakeEntriesOneAndTwo) {
  // The brand mark lies outside the site and in mixed case. The page reaches it as
  // ../brand/mark.GIF, yet it is matched to entry 1 and not packed a second time.
  settings.Projekt.LeistenBrandmarke = dir.Write("brand/Mark.gif", "GIF89a-mark");
  dir.Write("prog/expirationmessage.html", "<p>expired</p>");
  ASSERT_TRUE(Build("<a href='../brand/mark.GIF'>"));
  test::ParsedOutput out = Output();
  ASSERT_EQ(out.entries.size(), 3u);
  EXPECT_EQ(out.entries[0].name, "MARK.GIF");
  EXPECT_EQ(out.entries[0].content, "GIF89a-mark");
  EXPECT_EQ(out.entries[1].name, "EXPIRATIONMESSAGE.HTML");
  EXPECT_EQ(out.entries[2].content, "<a href='?1'>") << "a page that names the brand mark finds entry 1";
}

TEST_F(BuildTest, ReferencesBecomeEntryNumbers) {
  dir.Write("site/img/A.gif", "gif-a");
  dir.Write("site/page.htm", "<a href=index.htm>back</a>");
  dir.Write("site/b.htm", "b");
  dir.Write("site/sound.wav", "wav");
  dir.Write("site/next.htm", "next");
  dir.Write("site/script.php", "php");
  dir.Write("site/done.htm", "done");
  // The start page packs each file once however it is written: img/A.gif, IMG\a.GIF and
  // ./img/a.gif all become ?6. Only the right tags count, so CONTENT in a plain META and ACTION on
  // a DIV stay as written. Other hosts, mail links and anchors within the page also stay as they
  // are.
  ASSERT_TRUE(
      Build("<img src=\"img/A.gif\"><a href='page.htm#part'>p</a>"
            "<IMG SRC=IMG\\a.GIF><img src=./img/a.gif><a href=b.htm><img src=x>"
            "<embed src=sound.wav><meta http-equiv=refresh content=\"5; URL=next.htm\">"
            "<meta name=x content=\"b.htm\"><a href=script.php>s</a>"
            "<form action=done.htm><div action=b.htm></div>"
            "<a href=\"http://example.com/\"><a href=mailto:x@example.com><a href=#top>"
            "<p style=\" background: url( img/a.gif ) \"><a href=missing.htm>"));
  test::ParsedOutput out = Output();
  std::vector<std::string> names;
  for (const auto& e : out.entries) names.push_back(e.name);
  // HREF targets first (page.htm, b.htm), then SRC (img/A.gif), CONTENT (next.htm), ACTION (done.htm).
  EXPECT_EQ(names,
            (std::vector<std::string>{"", "", "INDEX.HTM", "PAGE.HTM", "B.HTM", "A.GIF", "NEXT.HTM", "DONE.HTM"}));
  // page.htm keeps its "#part" after the number. The style's url( img/a.gif ) loses its inner
  // blanks, and the blank after the opening quote goes too, as the value is written back trimmed.
  EXPECT_EQ(out.entries[2].content,
            "<img src=\"?6\"><a href='?4#part'>p</a>"
            "<IMG SRC=?6><img src=?6><a href=?5><img src=x>"
            "<embed src=sound.wav><meta http-equiv=refresh content=\"5; URL=?7\">"
            "<meta name=x content=\"b.htm\"><a href=script.php>s</a>"
            "<form action=?8><div action=b.htm></div>"
            "<a href=\"http://example.com/\"><a href=mailto:x@example.com><a href=#top>"
            "<p style=\"background: url(?6)\"><a href=missing.htm>");
  EXPECT_EQ(out.entries[3].content, "<a href=?3>back</a>") << "queued pages are scanned too";
  ASSERT_EQ(outside.size(), 4u);  // in pass order
  EXPECT_EQ(outside[0].reference, "script.php");
  EXPECT_EQ(outside[0].reason, OutsideReason::kNotAdmitted);
  EXPECT_EQ(outside[0].extension, ".php");
  EXPECT_EQ(outside[1].reference, "http://example.com/");
  EXPECT_EQ(outside[1].reason, OutsideReason::kOtherHost);
  EXPECT_EQ(outside[2].reference, "missing.htm");
  EXPECT_EQ(outside[2].reason, OutsideReason::kMissing);
  EXPECT_EQ(outside[3].reference, "x");
}

TEST_F(BuildTest, RelativeOutcomesFromSubFolders) {
  dir.Write("site/sub/page.htm", "<a href=other.htm><a href=../missing.htm><a href=../Index.HTM>");
  ASSERT_TRUE(Build("<a href=sub/page.htm>"));
  // References that stay unresolved are rewritten relative to the start page's folder with
  // backslashes. The missing other.htm in sub/ becomes SUB\other.htm and ../missing.htm becomes
  // missing.htm, while ../Index.HTM finds entry 3 whatever its case.
  EXPECT_EQ(Content(4), "<a href=SUB\\other.htm><a href=missing.htm><a href=?3>");
}

TEST_F(BuildTest, StylesheetsThroughLinkAreScannedButNotThroughAnchors) {
  dir.Write("site/s.css", "body { background: url('bg.gif') }");
  dir.Write("site/t.css", "p { background: url(t.gif) }");
  dir.Write("site/bg.gif", "bg");
  dir.Write("site/t.gif", "t");
  // t.css is named by the anchor first, so it is packed without a scan even though a LINK names it
  // later, and t.gif never becomes an entry. s.css arrives only through LINK and is scanned, which
  // brings in bg.gif as entry 6.
  ASSERT_TRUE(Build("<a href=t.css><link rel=stylesheet href=s.css><link href=t.css>"));
  test::ParsedOutput out = Output();
  ASSERT_EQ(out.entries.size(), 6u);
  EXPECT_EQ(out.entries[3].name, "T.CSS");
  EXPECT_EQ(out.entries[3].content, "p { background: url(t.gif) }") << "packed unchanged, never scanned";
  EXPECT_EQ(out.entries[4].name, "S.CSS");
  EXPECT_EQ(out.entries[4].content, "body { background: url(?6) }");
  EXPECT_EQ(out.entries[5].name, "BG.GIF");
}

TEST_F(BuildTest, MendedReferenceForms) {
  dir.Write("site/caf\xC3\xA9.htm", "cafe");
  dir.Write("site/next.htm", "next");
  // The character reference &#233; decodes to the UTF-8 é of the file's name. The blank after
  // "URL=" is skipped, and "#x" is kept after the number.
  ASSERT_TRUE(Build("<a href=\"caf&#233;.htm#x\"><meta http-equiv=refresh content=\"5; URL= next.htm\">"));
  EXPECT_EQ(Content(3), "<a href=\"?4#x\"><meta http-equiv=refresh content=\"5; URL=?5\">");
}

TEST_F(BuildTest, SameNameInTwoFoldersGivesTwoRows) {
  dir.Write("site/a/pic.gif", "1");
  dir.Write("site/b/pic.gif", "2");
  // Packing goes by the file's path, not by its bare name, so the two PIC.GIF entries hold
  // different contents.
  ASSERT_TRUE(Build("<img src=a/pic.gif><img src=b/pic.gif>"));
  test::ParsedOutput out = Output();
  EXPECT_EQ(out.entries[3].name, "PIC.GIF");
  EXPECT_EQ(out.entries[4].name, "PIC.GIF");
  EXPECT_EQ(out.entries[4].content, "2");
}

// A reference met again resolves as it did, but only within its page and its form: a
// style's url(...) takes the admitted type from the decoded path, an attribute from the
// reference as written, and another folder reads the same text anew.
TEST_F(BuildTest, RepeatedReferencesResolveByPageAndForm) {
  dir.Write("site/a.gif", "a");
  dir.Write("site/sub/p.htm", "<img src=a.gif><img src=a.gif>");
  // Within the start page, a.gi%66 in an attribute stays outside on its written type, while the
  // style's url(...) decodes it to a.gif and finds ?5. The same text in sub/p.htm looks for
  // sub/a.gif, is missing there, and is reported once for each time it occurs.
  ASSERT_TRUE(Build("<img src=a.gi%66><p style='background: url(a.gi%66)'><img src=a.gi%66>"
                    "<img src=a.gif><a href=sub/p.htm><img src=a.gif>"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "", "INDEX.HTM", "P.HTM", "A.GIF"}));
  EXPECT_EQ(Content(3),
            "<img src=a.gif><p style='background: url(?5)'><img src=a.gif><img src=?5><a href=?4><img src=?5>");
  EXPECT_EQ(Content(4), "<img src=SUB\\a.gif><img src=SUB\\a.gif>");
  std::vector<std::string> rows;
  // Rows hold absolute page paths, so only the part after "site/" is compared.
  for (const std::string& row : Rows()) rows.push_back(row.substr(row.find("site/") + 5));
  EXPECT_EQ(rows, (std::vector<std::string>{"index.htm|a.gi%66|type not admitted (.gi%66)",
                                            "index.htm|a.gi%66|type not admitted (.gi%66)",
                                            "sub/p.htm|a.gif|file missing", "sub/p.htm|a.gif|file missing"}));
}

TEST_F(BuildTest, TwoBuildsDifferOnlyInTheSettingsBlock) {
  dir.Write("site/a.gif", std::string(100000, 'a'));
  ASSERT_TRUE(Build("<img src=a.gif>"));
  std::string first = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  std::string first_code = settings.Ausgabe.Zufallskennung.str();
  // The random code can come out the same twice, so the build repeats until it differs. Only then
  // does the stretch of the output that holds it have to change.
  do {
    ASSERT_TRUE(Build());
  } while (settings.Ausgabe.Zufallskennung.str() == first_code);
  std::string second = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  // Equal sizes and equal bytes outside the compared middle stretch show that nothing but that
  // stretch depends on the build.
  ASSERT_EQ(first.size(), second.size());
  EXPECT_EQ(first.substr(0, 27), second.substr(0, 27));
  EXPECT_NE(first.substr(27, 377), second.substr(27, 377));
  EXPECT_EQ(first.substr(404), second.substr(404));
}

TEST_F(BuildTest, VanishedPageIsWrittenEmpty) {
  dir.Write("site/gone.htm", "soon gone");
  dir.Write("site/last.htm", "last");
  // gone.htm is removed after the start page resolved it to an entry, so its entry still exists
  // but has nothing to read. The build still completes, and last.htm is unaffected.
  RemoveWhileWritingStartPage("site/gone.htm");
  ASSERT_TRUE(Build("<a href=gone.htm><a href=last.htm>"));
  test::ParsedOutput out = Output();
  ASSERT_EQ(out.entries.size(), 5u);
  EXPECT_EQ(out.entries[3].content, "");
  EXPECT_EQ(out.entries[4].content, "last");
}

TEST_F(BuildTest, ExecutableOutputFollowsTheViewer) {
  // A shell script stands in for the viewer so the copied head stays runnable. The marker text in
  // it is copied as it is and is not compared anywhere here.
  std::string viewer = dir.Write("prog/TvxView.exe", "#!/bin/sh\necho viewer *M2E*7A\n");
  ::chmod(viewer.c_str(), 0755);
  settings.Projekt.Ausgabedateityp = "0";
  settings.Projekt.Ausgabedatei = dir / "out.exe";
  ASSERT_TRUE(Build("page"));
  std::string bytes = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  // The parse skips exactly the viewer's byte count. With that offset the start page is again the
  // third entry.
  int64_t v = static_cast<int64_t>(std::filesystem::file_size(viewer));
  EXPECT_EQ(bytes.substr(0, static_cast<size_t>(v)), test::TempDir::Read(viewer));
  EXPECT_EQ(test::ParseOutput(bytes, v).entries[2].content, "page");
  // access with X_OK returns 0 only when the output may be executed.
  EXPECT_EQ(::access(settings.Projekt.Ausgabedatei.c_str(), X_OK), 0) << "keeps the execute permission";
}

// The stripped twin heads executable outputs while it is at least as new as the viewer;
// an older twin (left from an earlier build of the viewer) is passed over.
TEST_F(BuildTest, ExecutableOutputsTakeTheStrippedViewerWhenItIsCurrent) {
  std::string viewer = dir.Write("prog/TvxView.exe", "#!/bin/sh\necho full viewer *M2E*7A\n");
  std::string twin = dir.Write("prog/TvxView.stripped", "#!/bin/sh\necho twin\n");
  ::chmod(viewer.c_str(), 0755);
  ::chmod(twin.c_str(), 0755);
  settings.Projekt.Ausgabedateityp = "0";
  settings.Projekt.Ausgabedatei = dir / "out.exe";
  // The same build runs twice, once with the twin one hour newer than the viewer and once one hour
  // older. Each run checks that ViewerForOutputs and the output's head agree on which file leads.
  for (bool twin_is_older : {false, true}) {
    const auto now = std::filesystem::file_time_type::clock::now();
    std::filesystem::last_write_time(viewer, now - std::chrono::hours(1));
    std::filesystem::last_write_time(twin, twin_is_older ? now - std::chrono::hours(2) : now);
    const std::string& head = twin_is_older ? viewer : twin;
    EXPECT_EQ(ViewerForOutputs(viewer), head);
    ASSERT_TRUE(Build("page"));
    std::string bytes = test::TempDir::Read(settings.Projekt.Ausgabedatei);
    int64_t v = static_cast<int64_t>(std::filesystem::file_size(head));
    EXPECT_EQ(bytes.substr(0, static_cast<size_t>(v)), test::TempDir::Read(head)) << twin_is_older;
    EXPECT_EQ(test::ParseOutput(bytes, v).entries[2].content, "page");
  }
}

TEST_F(BuildTest, MissingViewerIsReportedAndLeavesNoOutput) {
  settings.Projekt.Ausgabedateityp = "0";
  settings.Projekt.Ausgabedatei = dir / "out.exe";
  EXPECT_FALSE(Build("page"));
  ASSERT_EQ(host.errors.size(), 1u);
  // The first line names the missing program and the second repeats its name in the file-not-found
  // message.
  EXPECT_EQ(host.errors[0], "TvxView.exe not found\nFile 'TvxView.exe' could not be found.");
  EXPECT_FALSE(OutputExists());
}

// A file error while the reader program is copied into an executable output names its
// own cause instead of always reading as "access denied".
TEST_F(BuildTest, ViewerCopyErrorsShowTheirOwnText) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    const char* shown;  // the quoted error text starts so
    std::string named;  // the file the error names
  };
  // Two causes make the copy fail in different places: a missing folder stops the output's
  // creation, while a folder in place of the viewer stops its opening. Each message has to name
  // the file that failed.
  const Case cases[] = {
      {"output folder missing",
       [this] {
         ::chmod(dir.Write("prog/TvxView.exe", "viewer").c_str(), 0755);
         settings.Projekt.Ausgabedatei = dir / "no/such/folder/out.exe";
       },
       "\"Cannot create file ", dir / "no/such/folder/out.exe"},
      {"viewer is a folder",
       [this] {
         std::filesystem::create_directories(dir / "prog/TvxView.exe");
         settings.Projekt.Ausgabedatei = dir / "out.exe";
       },
       "\"Cannot open file ", dir / "prog/TvxView.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // remove_all because the second case leaves a folder at the viewer's path, which plain remove
    // would not delete when it holds files.
    std::filesystem::remove_all(dir / "prog/TvxView.exe");
    host.errors.clear();
    settings.Projekt.Ausgabedateityp = "0";
    c.arrange();
    EXPECT_FALSE(Build("page"));
    ASSERT_EQ(host.errors.size(), 1u);
    // rfind(..., 0) == 0 checks that the error starts with this header: the program's name line,
    // the creation message and a blank line, with CRLF line ends.
    EXPECT_EQ(host.errors[0].rfind("Tavrin 1.56\nThe output file could not be created.\r\n\r\n", 0), 0u)
        << host.errors[0];
    EXPECT_NE(host.errors[0].find(c.shown), std::string::npos) << host.errors[0];
    EXPECT_NE(host.errors[0].find(c.named), std::string::npos) << host.errors[0];
    // The copy is written to a temporary file beside the output, and the message must name the
    // output or the viewer, never that temporary name.
    EXPECT_EQ(host.errors[0].find(".part-"), std::string::npos) << "the temporary file stays hidden";
    EXPECT_EQ(host.errors[0].find("denied"), std::string::npos) << host.errors[0];
    EXPECT_FALSE(OutputExists());
  }
}

// A small file system of its own, mounted for the length of a test (root only).
class TinyFileSystem {
 public:
  // mount needs privilege and fails for an ordinary user. mounted_ then stays false, the test
  // skips, and the destructor unmounts nothing.
  explicit TinyFileSystem(const std::string& folder) : folder_(folder) {
    std::filesystem::create_directories(folder);
    mounted_ = ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~TinyFileSystem() {
    // MNT_DETACH unmounts even while a file in it is still open.
    if (mounted_) ::umount2(folder_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }

 private:
  std::string folder_;
  bool mounted_ = false;
};

TEST_F(BuildTest, AFullDiskWhileCopyingTheViewerIsReportedAsAFullDisk) {
  TinyFileSystem full(dir / "tiny");
  if (!full.mounted()) GTEST_SKIP() << "mounting a tmpfs is not permitted here";
  // A 1 MiB viewer cannot fit in the 64 KiB tmpfs, so the copy fails with no space left. That
  // failure has to produce the disk-full text, not a generic one.
  std::string viewer = dir.Write("prog/TvxView.exe", std::string(1 << 20, 'v'));
  ::chmod(viewer.c_str(), 0755);
  settings.Projekt.Ausgabedateityp = "0";
  settings.Projekt.Ausgabedatei = dir / "tiny/out.exe";
  EXPECT_FALSE(Build("page"));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_EQ(host.errors[0],
            "Tavrin 1.56\nThe output file could not be created.\r\n\r\nThere is not enough space on the disk.");
  EXPECT_FALSE(OutputExists());
}

TEST_F(BuildTest, MissingOutputFolderIsACreationError) {
  settings.Projekt.Ausgabedatei = dir / "no/such/folder/out.tvx";
  EXPECT_FALSE(Build("page"));
  ASSERT_EQ(host.errors.size(), 1u);
  // The quote opens the file error's own text, which names the missing folder.
  EXPECT_EQ(host.errors[0].rfind("Tavrin 1.56\nThe output file could not be created.\r\n\r\n\"", 0), 0u)
      << host.errors[0];
  EXPECT_FALSE(OutputExists());
}

TEST_F(BuildTest, UnreadableFileCancelsWithAFileError) {
  dir.Write("site/pic.gif", "pic");
  // Unlike a page, which is written empty when it vanishes, a picture removed after it was
  // resolved ends the build with a file error.
  RemoveWhileWritingStartPage("site/pic.gif");
  EXPECT_FALSE(Build("<img src=pic.gif>"));
  ASSERT_EQ(host.errors.size(), 1u);
  EXPECT_NE(host.errors[0].find("The output file could not be created.\r\n\r\n\"Cannot open file "), std::string::npos)
      << host.errors[0];
  EXPECT_FALSE(OutputExists()) << "the partial output is removed";
}

TEST_F(BuildTest, OverwriteQuestion) {
  ASSERT_TRUE(Build("old page"));
  const std::string old_output = settings.Projekt.Ausgabedatei;
  const std::string previous = test::TempDir::Read(old_output);
  // "No" leaves the old output byte for byte, reports no error and makes the build incomplete. The
  // second build below answers "Yes" and reuses the new start page, since Build() is called with
  // no text.
  host.answer_overwrite = false;
  EXPECT_FALSE(Build("page"));
  ASSERT_EQ(host.questions.size(), 1u);
  EXPECT_EQ(host.questions[0],
            "File '" + old_output + "' already exists.\nDo you want to overwrite the existing file?");
  EXPECT_EQ(test::TempDir::Read(old_output), previous);
  EXPECT_TRUE(host.errors.empty());

  host.answer_overwrite = true;
  EXPECT_TRUE(Build());
  EXPECT_EQ(Content(3), "page");
}

TEST_F(BuildTest, BatchModeAsksNothingAndKeepsTheOldOutputOnFailure) {
  settings.Projekt.BatchMode = true;
  ASSERT_TRUE(Build("old page"));
  const std::string old_output = settings.Projekt.Ausgabedatei;
  const std::string previous = test::TempDir::Read(old_output);
  // The first build already showed index.htm, so clearing is needed for the hook to count only
  // this build's lines.
  host.current_files.clear();
  dir.Write("site/pic.gif", "pic");
  RemoveWhileWritingStartPage("site/pic.gif");
  EXPECT_FALSE(Build("<img src=pic.gif>"));
  EXPECT_TRUE(host.questions.empty());
  EXPECT_EQ(test::TempDir::Read(old_output), previous);
  // Three entries remain: prog, site and out.tvx. Any fourth would be a leftover temporary output.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";

  // Without clearing the hook, the rebuild would remove pic.gif again once the start page is being
  // written.
  host.on_check_point = nullptr;
  dir.Write("site/pic.gif", "pic");
  EXPECT_TRUE(Build());
  EXPECT_EQ(Content(4), "pic");
}

// The result says how a build ended: complete, cancelled before it began, refused
// because the project cannot be built as it stands, or failed on an error.
TEST_F(BuildTest, TheResultSaysHowTheBuildEnded) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    BuildOutcome expected;
  };
  // Each case changes one thing from a project that builds. The lines at the end of the loop undo
  // every change, so the cases do not depend on their order.
  const Case cases[] = {
      {"a sound project", [] {}, BuildOutcome::kComplete},
      {"the overwrite question answered No",
       [&] {
         dir.Write("out.tvx", "");
         host.answer_overwrite = false;
       },
       BuildOutcome::kCancelled},
      {"the application ending", [&] { host.terminating = true; }, BuildOutcome::kCancelled},
      {"no start page", [&] { std::filesystem::remove(dir / "site/index.htm"); }, BuildOutcome::kRefused},
      {"no viewer for an executable output", [&] { settings.Projekt.Ausgabedateityp = "0"; }, BuildOutcome::kRefused},
      {"a brand mark whose name holds |", [&] { settings.Projekt.LeistenBrandmarke = dir.Write("m|ark.gif", "mark"); },
       BuildOutcome::kRefused},
      {"no folder for the output", [&] { settings.Projekt.Ausgabedatei = dir / "none/out.tvx"; },
       BuildOutcome::kFailed},
  };
  for (const Case& c : cases) {
    // Each case starts with no output, so only the case that writes an empty out.tvx meets the
    // overwrite question.
    std::filesystem::remove(dir / "out.tvx");
    dir.Write("site/index.htm", "<img src=a.gif>");
    c.prepare();
    settings.Projekt.Startdatei = dir / "site/index.htm";
    BuildState state(settings, host);
    BuildResult ended = RunBuild(state);
    EXPECT_EQ(ended.outcome, c.expected) << c.what;
    EXPECT_EQ(ended.complete(), c.expected == BuildOutcome::kComplete) << c.what;
    // Refusals and failures each report an error, while cancels, whether by the user or by the
    // application ending, report none.
    EXPECT_EQ(host.errors.empty(), c.expected != BuildOutcome::kRefused && c.expected != BuildOutcome::kFailed)
        << c.what;
    host.errors.clear();
    host.answer_overwrite = true;
    host.terminating = false;
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }
}

// The result lists every entry as the directory holds it, the closing row aside, and
// counts the references left outside by reason, as the link report got them.
TEST_F(BuildTest, TheResultListsTheEntriesAndCountsWhatStaysOutside) {
  dir.Write("site/a.gif", "a");
  dir.Write("site/notes.xyz", "n");
  dir.Write("site/b.htm", "<img src=a.gif><img src=lost.gif>");
  // Each worker count is checked, since workers pack ahead and the result's rows must still come
  // out in directory order.
  for (unsigned workers : {0u, 2u}) {
    threads = workers;
    ASSERT_TRUE(Build("<a href=b.htm><img src=a.gif><img src=gone.gif><a href=notes.xyz><a href=http://example.com/>"));
    test::ParsedOutput out = Output();
    ASSERT_EQ(result.entries.size(), out.entries.size());
    for (size_t i = 0; i < out.entries.size(); ++i) {
      // The result keeps full names, while the directory stores bare upper-cased ones, so
      // BareNameOf makes them comparable.
      EXPECT_EQ(BareNameOf(result.entries[i].name), out.entries[i].name) << i;
      EXPECT_EQ(result.entries[i].offset, out.entries[i].offset) << i;
      EXPECT_EQ(result.entries[i].checksum, out.entries[i].check) << i;
    }
    EXPECT_EQ(result.entries[2].file, dir / "site/index.htm");
    // referrer is the entry number of the page where the file was first found, here the start page
    // at 3.
    EXPECT_EQ(result.entries.at(3).referrer, 3u) << "b.htm, found on the start page";
    // gone.gif, notes.xyz (a type not admitted), the outside host and lost.gif in b.htm give four
    // references, and every one must be counted under its own reason.
    ASSERT_EQ(outside.size(), 4u);
    EXPECT_EQ(result.outside.Total(), outside.size());
    for (OutsideReason reason : {OutsideReason::kMissing, OutsideReason::kNotAdmitted, OutsideReason::kOtherHost}) {
      size_t reported = std::count_if(outside.begin(), outside.end(),
                                      [reason](const test::ReportedReference& r) { return r.reason == reason; });
      EXPECT_EQ(result.outside.Count(reason), reported) << static_cast<int>(reason);
    }
  }
}

// A cancel at every check point in turn, packing on the build's thread and on workers,
// carried out there (AbortBuild, as an error handler does) or asked for by the host (as
// the progress window's Cancel does): the build reports nothing, writes no directory
// and leaves no partial output (in batch mode the old output stays as it was).
TEST_F(BuildTest, CancelAtAnyCheckPoint) {
  dir.Write("site/a.gif", std::string(300000, 'a'));
  // b.htm is large enough to be scanned ahead when there are workers.
  dir.Write("site/b.htm", "<img src=a.gif>" + std::string(9000, 'x'));
  dir.Write("site/s.css", "x { background: url(a.gif) }");
  dir.Write("site/index.htm",
            "<a href=b.htm><link href=s.css><p style='background:url(a.gif)'>" + std::string(3000, 'y'));
  // A cancel leaves no output where there was none, and keeps a previous output byte
  // for byte: in batch mode and in the application after Yes to the overwrite question.
  struct Mode {
    const char* name;
    bool batch;
    bool previous_output;
  };
  const Mode modes[] = {{"the application, no previous output", false, false},
                        {"the application after Yes, over a previous output", false, true},
                        {"batch mode, over a previous output", true, true}};
  for (unsigned workers : {0u, 2u}) {
    threads = workers;
    // A full build at this worker count gives the output that batch mode must keep, and
    // host.check_points counts how many check points a whole build passes.
    ASSERT_TRUE(Build());
    const std::string previous = test::TempDir::Read(settings.Projekt.Ausgabedatei);
    long total = host.check_points;
    ASSERT_GT(total, 30);
    // Steps by about a fortieth of the total, at least 1. With 200 check points the cancel lands
    // at 1, 6, 11 and so on, which bounds the test's run time.
    for (long cancel_at = 1; cancel_at <= total; cancel_at += std::max(1L, total / 40)) {
      for (const Mode& mode : modes) {
        for (bool asked_by_host : {false, true}) {
          std::filesystem::remove(settings.Projekt.Ausgabedatei);
          if (mode.previous_output) dir.Write("out.tvx", previous);
          settings.Projekt.BatchMode = mode.batch;
          host.check_points = 0;
          host.cancel_requested = false;
          // A fresh state for each try. AbortBuild needs this very state, which the hook captures
          // by reference.
          BuildState state(settings, host);
          state.Threads = workers;
          bool cancelled = false;
          host.on_check_point = [&](long n) {
            // The host numbers check points from 1 in each build, so the cancel lands once, at
            // cancel_at.
            if (n != cancel_at) return;
            if (asked_by_host) {
              host.cancel_requested = true;
            } else {
              AbortBuild(state);
            }
            cancelled = true;
          };
          BuildResult ended = RunBuild(state);
          // The cancel may come from AbortBuild inside the build or from the host, which the build
          // polls. Either way it must end the build the same way, as a silent cancel.
          if (!cancelled) continue;  // with workers a build may need fewer check points
          std::string where = std::string(mode.name) + ", " + std::to_string(workers) + " workers, check point " +
                              std::to_string(cancel_at) + (asked_by_host ? ", asked by the host" : "");
          EXPECT_EQ(ended.outcome, BuildOutcome::kCancelled) << where;
          EXPECT_TRUE(host.errors.empty()) << where;
          if (mode.previous_output) {
            EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), previous) << where;
          } else {
            EXPECT_FALSE(OutputExists()) << where;
          }
          // prog and site always remain, plus out.tvx when a previous output was put back. Any
          // further entry is a temporary output that a cancel left behind.
          EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), mode.previous_output ? 3 : 2)
              << where;
        }
      }
    }
    host.on_check_point = nullptr;
    host.cancel_requested = false;
    settings.Projekt.BatchMode = false;
  }
}

// Scanning pages and packing entries on worker threads ahead of the crawl gives the
// very bytes and link report of doing it all in turn: large streamed files, stylesheets,
// STYLE values with url(...) and values that hold other attributes' values included.
TEST_F(BuildTest, WorkersWriteTheSameBytesAsOneThread) {
  std::string noise;
  // 5 << 20 is 5 MiB of varied bytes. That is above the size that is streamed, so one entry is
  // copied in pieces while workers run.
  for (int i = 0; i < (5 << 20); ++i) noise += static_cast<char>((i * 2654435761u) >> 13);
  dir.Write("site/big.png", noise);  // above the size that is streamed
  dir.Write("site/s.css", "p { background: url(p1.gif) } q { background: url('missing.gif') }");
  std::string index;
  for (int i = 0; i < 40; ++i) {
    std::string name = "p" + std::to_string(i);
    // Each page links one other page by (i * 7 + 3) % 40: p0 links p3, p1 links p10 and p5 links
    // p38. The start page links only the even pages, so the odd ones are found only through these
    // links and the crawl order depends on the scan.
    std::string next = "p" + std::to_string((i * 7 + 3) % 40);
    dir.Write("site/" + name + ".gif", std::string(1000 + i * 997, static_cast<char>('a' + i % 26)));
    std::string page = "<link rel=stylesheet href=s.css><img src=" + name + ".gif><a href=" + next +
                       ".htm#x>n</a><a href=index.htm>" + std::string(i * 50, 'z') + "<a href=gone" + name + ".htm>";
    // Every fifth page adds a style url, and every seventh a STYLE value that contains "href=" and
    // a refresh META. The scanner must keep these apart whichever thread scans the page.
    if (i % 5 == 0) page += "<p style='background: url(" + next + ".gif)'>";
    if (i % 7 == 0)
      page += "<x style=\"a href=" + next + ".htm\"><meta http-equiv=refresh content='1; URL=" + next + ".htm'>";
    if (i % 11 == 0) page += "<img src=big.png><a href=\"http://example.com/" + name + "\">";
    if (i % 2 == 0) page += std::string(9000, 'w');  // large enough to be scanned ahead
    dir.Write("site/" + name + ".htm", page);
    if (i % 2 == 0) index += "<a href=" + name + ".htm>";
  }
  threads = 0;
  ASSERT_TRUE(Build(index));
  std::string single = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  std::vector<std::string> single_report;
  for (const auto& o : outside) single_report.push_back(o.page + "|" + o.reference);
  // At least 80 entries means the 40 pages and 40 pictures were all reached.
  ASSERT_GT(Output().entries.size(), 80u);
  for (unsigned workers : {1u, 2u, 4u}) {
    threads = workers;
    ASSERT_TRUE(Build());
    std::string parallel = test::TempDir::Read(settings.Projekt.Ausgabedatei);
    ASSERT_EQ(single.size(), parallel.size()) << workers;
    // The bytes before offset 404 differ from build to build, as
    // TwoBuildsDifferOnlyInTheSettingsBlock shows, so only the rest is compared.
    EXPECT_TRUE(single.compare(404, std::string::npos, parallel, 404, std::string::npos) == 0) << workers;
    std::vector<std::string> report;
    for (const auto& o : outside) report.push_back(o.page + "|" + o.reference);
    EXPECT_EQ(report, single_report) << workers;
  }
}

// References to what cannot be packed stay outside, each with its own reason, and the
// output stays complete: a file whose name holds the directory's separator, and pipes
// (which the build neither opens nor waits for).
TEST_F(BuildTest, WhatCannotBePackedStaysOutsideWithItsReason) {
  // The name holds "|", which the test's reasons call the directory's separator. The file exists,
  // but it can never become an entry.
  dir.Write("site/a|b.gif", "a name the directory cannot hold");
  dir.Write("site/ok.gif", "ok");
  // Pipes under both kinds of reference, an image and a page. The build must report them without
  // opening them, or it would wait for a writer forever.
  MakePipe("site/pipe.gif");
  MakePipe("site/pipe.htm");
  std::string index = dir / "site/index.htm";
  for (unsigned workers : {0u, 2u}) {
    threads = workers;
    ASSERT_TRUE(Build("<img src='a|b.gif'><img src=PIPE.gif><a href=pipe.htm><img src=ok.gif>")) << host.errors.at(0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"", "", "INDEX.HTM", "OK.GIF"}));
    EXPECT_EQ(Content(3), "<img src='a|b.gif'><img src=PIPE.gif><a href=pipe.htm><img src=?4>");
    // Rows follow pass order: the HREF pass reports pipe.htm first, then the SRC pass reports
    // a|b.gif and PIPE.gif in page order.
    EXPECT_EQ(Rows(),
              (std::vector<std::string>{index + "|pipe.htm|not a regular file", index + "|a|b.gif|name holds \"|\"",
                                        index + "|PIPE.gif|not a regular file"}))
        << workers;
  }
}

// A file or page swapped for a pipe after the build found it: the build does not wait
// for the pipe, writes the entry empty and reports it on the page that named it.
TEST_F(BuildTest, AFileSwappedForAPipeIsWrittenEmptyAndReported) {
  for (const std::string name : {"pic.gif", "next.htm"}) {
    dir.Write("site/" + name, "soon a pipe");
    dir.Write("site/last.gif", "last");
    // Cleared so that the hook counts only this build's index.htm lines, as the previous iteration
    // showed some too.
    host.current_files.clear();
    SwapForPipeWhileWritingStartPage("site/" + name);
    ASSERT_TRUE(Build("<img src=" + name + "><a href=" + name + "><img src=last.gif>")) << name;
    test::ParsedOutput out = Output();
    ASSERT_EQ(out.entries.size(), 5u) << name;
    EXPECT_EQ(out.entries[3].content, "") << name;
    EXPECT_EQ(out.entries[4].content, "last") << name;
    EXPECT_EQ(Rows(), std::vector<std::string>{dir / "site/index.htm" + "|" + name + "|not a regular file"});
    host.on_check_point = nullptr;
    // The pipe is removed and the hook cleared, so the next name starts from regular files with no
    // change pending.
    std::filesystem::remove(dir / ("site/" + name));
  }
}

TEST_F(BuildTest, AStartPageOrBrandMarkThatCannotBePackedStopsTheBuild) {
  struct Case {
    const char* what;
    std::function<void()> prepare;
    std::string expected;
  };
  // Each case breaks the start page or the brand mark in its own way. Unlike other files these
  // cannot be left outside, so the build must stop with one error and no output.
  const Case cases[] = {
      {"start page is a pipe", [&] { MakePipe("site/index.htm"); }, "is not a regular file"},
      {"start page is a folder", [&] { std::filesystem::create_directories(dir / "site/index.htm"); },
       "is not a regular file"},
      {"start page turns into a pipe",
       [&] {
         dir.Write("site/index.htm", "page");
         // The start page is a regular file when the build begins and turns into a pipe at the
         // first check point, since the hook fires at every one.
         host.on_check_point = [&](long) { MakePipe("site/index.htm"); };
       },
       "is not a regular file"},
      {"start page name holds |",
       [&] {
         std::filesystem::create_directories(dir / "site/index.htm");
         dir.Write("site/index.htm/in|dex.htm", "page");
         settings.Projekt.Startdatei = dir / "site/index.htm/in|dex.htm";
       },
       "holds \"|\""},
      {"brand mark name holds |",
       [&] {
         dir.Write("site/index.htm", "page");
         settings.Projekt.LeistenBrandmarke = dir.Write("m|ark.gif", "mark");
       },
       "holds \"|\""},
  };
  for (const Case& c : cases) {
    std::filesystem::remove_all(dir / "site");
    std::filesystem::create_directories(dir / "site");
    c.prepare();
    host.errors.clear();
    // Batch mode asks no overwrite question, so each case fails only for its own cause.
    settings.Projekt.BatchMode = true;
    BuildState state(settings, host);
    // Falls back to the usual start page when the case did not name its own.
    if (settings.Projekt.Startdatei.empty()) settings.Projekt.Startdatei = dir / "site/index.htm";
    EXPECT_FALSE(RunBuild(state).complete()) << c.what;
    ASSERT_EQ(host.errors.size(), 1u) << c.what;
    EXPECT_NE(host.errors[0].find(c.expected), std::string::npos) << c.what << ": " << host.errors[0];
    EXPECT_FALSE(OutputExists()) << c.what;
    settings.Projekt.Startdatei.clear();
    settings.Projekt.LeistenBrandmarke.clear();
    host.on_check_point = nullptr;
  }
}

// Values too long to name any file stay as written and are reported as missing, under
// their first characters, however many workers scan.
TEST_F(BuildTest, AValueTooLongToNameAFileStaysAsWritten) {
  // Ten characters longer than the longest value the scanner takes as a link, and left unclosed at
  // the end of the page, so it runs to the end of the text.
  std::string value = std::string(kLongestLinkValue + 10, 'x');
  dir.Write("site/ok.gif", "ok");
  for (unsigned workers : {0u, 2u}) {
    threads = workers;
    ASSERT_TRUE(Build("<img src=ok.gif><a href=\"" + value));
    EXPECT_EQ(Content(3), "<img src=?4><a href=\"" + value);
    ASSERT_EQ(outside.size(), 1u);
    // The report keeps only the first 256 characters, followed by "...".
    EXPECT_EQ(outside[0].reference, std::string(256, 'x') + "...");
    EXPECT_EQ(outside[0].reason, OutsideReason::kMissing);
  }
}

// A killed build leaves its named temporary file; the next build of the same output
// removes it, but keeps one whose build still runs (it holds the lock). The named way
// works as the unnamed one does.
TEST_F(BuildTest, TemporaryFilesOfKilledBuildsAreRemoved) {
  for (bool batch : {true, false}) {
    for (TemporaryFile::Kind kind : {TemporaryFile::Kind::kUnnamed, TemporaryFile::Kind::kNamed}) {
      // The .part- name follows the output's name, so the build recognises it as its own leftover.
      dir.Write(".out.tvx.part-Abc123", "left by a killed build");
      std::string held = dir.Write(".out.tvx.part-HELD00", "being written");
      // An exclusive flock stands for a build still writing this file. The build must leave a
      // locked file alone and remove only unlocked ones.
      int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
      ASSERT_EQ(::flock(holder, LOCK_EX), 0);
      settings.Projekt.BatchMode = batch;
      settings.Projekt.Startdatei = dir.Write("site/index.htm", "page");
      BuildState state(settings, host);
      state.TemporaryKind = kind;
      EXPECT_TRUE(RunBuild(state).complete());
      EXPECT_EQ(Content(3), "page");
      EXPECT_FALSE(std::filesystem::exists(dir / ".out.tvx.part-Abc123"));
      EXPECT_TRUE(std::filesystem::exists(held));
      // The count must not include a temporary output of this build, of either kind, once it
      // completes.
      EXPECT_EQ(FilesInDir(), 4u) << "site, out.tvx, the held file and the project's program folder";
      ::close(holder);
      std::filesystem::remove(held);
    }
  }
}

// The path of the open temporary output, through the process's descriptors.
std::string OpenTemporaryOutput(const std::string& folder) {
  // Every open descriptor is a symbolic link to its target. An unnamed temporary file shows under
  // its folder with a name starting with "#", a named one under ".out.tvx.part-".
  for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind(folder + "/#", 0) == 0 || target.rfind(folder + "/.out.tvx.part-", 0) == 0) {
      // The /proc/self/fd path is returned because an unnamed file has no other path to open it
      // by.
      return fd.path().string();
    }
  }
  return "";
}

// An output damaged after its directory was written does not read back as written:
// the build fails and the previous output stays.
TEST_F(BuildTest, AnOutputThatDoesNotReadBackAsWrittenFails) {
  threads = 0;
  settings.Projekt.BatchMode = true;
  ASSERT_TRUE(Build("<img src=a.gif>"));
  long last_check_point = host.check_points;
  std::string previous = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  for (TemporaryFile::Kind kind : {TemporaryFile::Kind::kUnnamed, TemporaryFile::Kind::kNamed}) {
    host.check_points = 0;
    bool damaged = false;
    host.on_check_point = [&](long n) {
      // last_check_point comes from the full build before, so the damage lands after the data and
      // directory are written and before the build reads them back.
      if (n != last_check_point) return;
      std::string output = OpenTemporaryOutput(dir.path());
      ASSERT_FALSE(output.empty());
      int fd = ::open(output.c_str(), O_WRONLY | O_CLOEXEC);
      struct stat info {};
      ASSERT_EQ(::fstat(fd, &info), 0);
      // Overwrites the last four bytes in place, so the file keeps its size and only reading the
      // contents back can find the change.
      ASSERT_EQ(::pwrite(fd, "XXXX", 4, info.st_size - 4), 4);
      ::close(fd);
      damaged = true;
    };
    BuildState state(settings, host);
    state.Threads = 0;
    state.TemporaryKind = kind;
    EXPECT_FALSE(RunBuild(state).complete());
    EXPECT_TRUE(damaged);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_NE(host.errors[0].find("does not read back as written"), std::string::npos) << host.errors[0];
    EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), previous);
    // Beside prog, site and the kept out.tvx there must be nothing, so a failed check must also
    // remove its temporary output of either kind.
    EXPECT_EQ(FilesInDir(), 3u) << "no temporary file left";
    host.errors.clear();
    host.terminating = false;
  }
}

}  // namespace
}  // namespace tavrin

namespace tavrin {
namespace {

// A site whose pages and stylesheets use what browsers load but the plain reading does
// not know: a chain of imports that loops, STYLE elements, picture candidates, a video
// poster, an embedded object, a script and a font.
class BrowserReadingTest : public BuildTest {
 protected:
  void WriteSite() {
    // a.css imports b.css, b.css imports sub/c.css, and c.css imports ../a.css again. That closes
    // a loop the build must end, and c.css's own references must resolve in sub/.
    dir.Write("site/a.css", "@import url(b.css); body { background: url(img/a.png) }");
    dir.Write("site/b.css", "@import \"sub/c.css\" screen;");
    dir.Write("site/sub/c.css",
              "@import url(../a.css); @import 'gone.css'; p { background: url(c.png) }"
              "@font-face { src: url(f.woff2) }");
    dir.Write("site/sub/c.png", "c");
    dir.Write("site/sub/f.woff2", "font");
    dir.Write("site/img/a.png", "a");
    dir.Write("site/bg.png", "bg");
    dir.Write("site/s.css", "i { background: url(s.png) }");
    dir.Write("site/s.png", "s");
    // The comma in "a,1.png" must not be taken as the end of a picture candidate in the srcset
    // below.
    dir.Write("site/a,1.png", "a1");
    dir.Write("site/b.png", "b");
    dir.Write("site/p.png", "p");
    dir.Write("site/o.htm", "<img src=b.png>");
    dir.Write("site/app.js", "js");
  }
  // Mixes the browser-only forms with plain ones. The STYLE element's @import, the srcset
  // candidates across a line break, poster, object data and script src change only with web links,
  // and a DATA attribute on a P tag must stay as written.
  static constexpr std::string_view kIndex =
      "<link rel=stylesheet href=a.css><style media=screen>\n@import \"s.css\";\n"
      "h1 { background: url(bg.png) }</style><STYLE>q { background: url(missing.png) }</STYLE>"
      "<img src=b.png srcset=\"a,1.png 1x, b.png 2x,\n p.png 3x\"><video poster=p.png></video>"
      "<object data=o.htm></object><script src=app.js></script><p data=b.png>";

  std::map<std::string, std::string> ContentsByName() {
    std::map<std::string, std::string> contents;
    for (const auto& e : Output().entries) contents[e.name] = e.content;
    return contents;
  }
};

TEST_F(BrowserReadingTest, PacksWhatABrowserLoadsAndEndsLoopsOfImports) {
  WriteSite();
  // Turns on the browser-style reading through BuildState's WebLinks.
  web_links = true;
  ASSERT_TRUE(Build(kIndex));
  std::vector<std::string> names = Names();
  // The attribute passes first, then the browser's passes, then the STYLE elements.
  EXPECT_EQ(names,
            (std::vector<std::string>{"", "", "INDEX.HTM", "A.CSS", "B.PNG", "APP.JS", "A,1.PNG", "P.PNG", "O.HTM",
                                      "S.CSS", "BG.PNG", "B.CSS", "A.PNG", "S.PNG", "C.CSS", "C.PNG", "F.WOFF2"}));
  // Gives the "?n" reference of a packed name from its place in the directory, because the
  // stylesheets' entry numbers depend on crawl order.
  auto number = [&](const std::string& name) {
    return "?" + std::to_string(std::find(names.begin(), names.end(), name) - names.begin() + 1);
  };
  std::map<std::string, std::string> contents = ContentsByName();
  EXPECT_EQ(contents["INDEX.HTM"],
            "<link rel=stylesheet href=?4><style media=screen>\n@import \"?10\";\n"
            "h1 { background: url(?11) }</style><STYLE>q { background: url(missing.png) }</STYLE>"
            "<img src=?5 srcset=\"?7 1x, ?5 2x,\n ?8 3x\"><video poster=?8></video>"
            "<object data=?9></object><script src=?6></script><p data=b.png>");
  EXPECT_EQ(contents["A.CSS"],
            "@import url(" + number("B.CSS") + "); body { background: url(" + number("A.PNG") + ") }");
  EXPECT_EQ(contents["B.CSS"], "@import \"" + number("C.CSS") + "\" screen;");
  EXPECT_EQ(contents["C.CSS"], "@import url(?4); @import 'gone.css'; p { background: url(" + number("C.PNG") +
                                   ") }@font-face { src: url(" + number("F.WOFF2") + ") }")
      << "the loop back to a.css ends at its entry; c.css's own references resolve in its folder";
  EXPECT_EQ(contents["O.HTM"], "<img src=?5>") << "an embedded page is scanned";
  // Files packed only because the browser-style reading found them are counted by upper-cased
  // extension: one script and one font.
  EXPECT_EQ(result.packed_for_browser, (std::map<std::string, size_t>{{".JS", 1}, {".WOFF2", 1}}));
  std::vector<std::string> rows = Rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(), dir / "site/index.htm" + "|missing.png|file missing"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), dir / "site/sub/c.css" + "|gone.css|file missing"), rows.end());
}

// Without web links the same site builds as it always has: imports by url(...) are
// packed but not scanned, and nothing else of the browser's reading applies.
TEST_F(BrowserReadingTest, ThePlainReadingStaysAsItWas) {
  WriteSite();
  ASSERT_TRUE(Build(kIndex));
  // Only LINK and the plain attributes apply. a.css is scanned, bringing in b.css and a.png, while
  // b.css's quoted @import is never read, so the loop is never entered.
  EXPECT_EQ(Names(), (std::vector<std::string>{"", "", "INDEX.HTM", "A.CSS", "B.PNG", "B.CSS", "A.PNG"}));
  std::map<std::string, std::string> contents = ContentsByName();
  EXPECT_EQ(contents["INDEX.HTM"],
            "<link rel=stylesheet href=?4><style media=screen>\n@import \"s.css\";\n"
            "h1 { background: url(bg.png) }</style><STYLE>q { background: url(missing.png) }</STYLE>"
            "<img src=?5 srcset=\"a,1.png 1x, b.png 2x,\n p.png 3x\"><video poster=p.png></video>"
            "<object data=o.htm></object><script src=app.js></script><p data=b.png>");
  EXPECT_EQ(contents["A.CSS"], "@import url(?6); body { background: url(?7) }");
  EXPECT_EQ(contents["B.CSS"], "@import \"sub/c.css\" screen;") << "packed, never scanned";
  EXPECT_TRUE(result.packed_for_browser.empty());
}

// Pages scanned ahead on workers give the same bytes as pages scanned in turn, where a
// candidate list or a STYLE element holds a packed reference anywhere in it.
TEST_F(BrowserReadingTest, WorkersWriteTheSameBytesAsOneThread) {
  WriteSite();
  std::string index;
  for (int i = 0; i < 40; ++i) {
    std::string name = "w" + std::to_string(i) + ".htm";
    // 9000 characters ahead of the references make each page large enough to be scanned ahead on
    // workers. Every page names none.png, which stays missing, next to b.png in the same candidate
    // list.
    std::string page = std::string(9000, 'z') + "<img srcset=\"none.png 1x, b.png 2x\"><a href=o.htm>";
    if (i % 2 == 0) page += "<style>x { background: url(p.png) }</style><img src=s.png>";
    if (i % 3 == 0) page += "<img srcset='p.png, a,1.png 2x' src=b.png><video poster=bg.png>";
    dir.Write("site/" + name, page);
    index += "<a href=" + name + ">";
  }
  web_links = true;
  threads = 0;
  ASSERT_TRUE(Build(index));
  std::string single = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  for (unsigned workers : {1u, 2u}) {
    threads = workers;
    // Build() with no text leaves the start page as written, so its time stamp stays the same as
    // in the single-thread output compared below.
    ASSERT_TRUE(Build());  // the start page as written, so its time stamp stays
    std::string parallel = test::TempDir::Read(settings.Projekt.Ausgabedatei);
    EXPECT_TRUE(single.compare(404, std::string::npos, parallel, 404, std::string::npos) == 0) << workers;
  }
}

}  // namespace
}  // namespace tavrin
