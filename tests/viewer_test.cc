// The reader, driven as a user's desktop would start it, under a virtual display. Each
// run shows the document, waits for the page, saves the window and prints the address
// and title of what it showed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "reader/entry_limits.h"
#include "support/output_encoder.h"
#include "support/run_tvx.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace tavrin {
namespace {

#ifdef TVXVIEW_BINARY

using test::Shell;
using test::ShellQuoted;
using test::TempDir;
using test::Tvx;
using test::TvxRun;
using test::VirtualDisplay;

const std::string kSample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";

class ViewerTest : public ::testing::Test {
 protected:
  // Builds the sample with these extra settings into `output`.
  void BuildSample(const std::string& output, const std::string& type, const std::vector<std::string>& sets = {}) {
    std::vector<std::string> args = {"project", "new", "p.tvp", "--start", kSample, "--output", output, "--type", type};
    for (const std::string& set : sets) {
      args.push_back("--set");
      args.push_back(set);
    }
    ASSERT_EQ(Tvx(dir.path(), args).status, 0);
    TvxRun build = Tvx(dir.path(), {"build", "p.tvp"});
    ASSERT_EQ(build.status, 0) << build.err;
  }

  // Builds the pages written under dir/site (start page index.htm) into `output`.
  void BuildSite(const std::string& output, const std::vector<std::string>& sets = {}) {
    std::vector<std::string> args = {"project",  "new",  "p.tvp",  "--start", dir / "site/index.htm",
                                     "--output", output, "--type", "1"};
    for (const std::string& set : sets) {
      args.push_back("--set");
      args.push_back(set);
    }
    ASSERT_EQ(Tvx(dir.path(), args).status, 0);
    TvxRun build = Tvx(dir.path(), {"build", "p.tvp"});
    ASSERT_EQ(build.status, 0) << build.err;
  }

  // A start page titled `title` with one link, to `href`, that the tests click.
  void WriteLinkPage(const std::string& title, const std::string& href) {
    dir.Write("site/index.htm", "<html><head><title>" + title + "</title></head><body><a id=x href='" + href +
                                    "'>link</a></body></html>");
  }

  // Runs a program under a virtual display with the settings WebEngine needs here.
  TvxRun Show(const std::string& program, const std::string& arguments, const std::string& environment = "") {
    return Shell("cd " + ShellQuoted(dir.path()) + " && " + environment + " DISPLAY=" + VirtualDisplay::Name() +
                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 " + ShellQuoted(program) +
                 " " + arguments);
  }

  TvxRun Screenshot(const std::string& file, const std::string& more = "", const std::string& environment = "") {
    return Show(TVXVIEW_BINARY, "--screenshot shot.png " + more + " " + ShellQuoted(file), environment);
  }

  // Points the reader's temporary folder at dir/tmp, which holds nothing else.
  std::string PrivateTemporaryFolder() {
    std::filesystem::create_directories(dir / "tmp");
    std::filesystem::create_directories(dir / "run");
    std::filesystem::permissions(dir / "run", std::filesystem::perms::owner_all);
    return "TMPDIR=" + ShellQuoted(dir / "tmp") + " XDG_RUNTIME_DIR=" + ShellQuoted(dir / "run");
  }

  bool ShotExists() {
    return std::filesystem::exists(dir / "shot.png") && std::filesystem::file_size(dir / "shot.png") > 1000;
  }

  TempDir dir;
};

TEST_F(ViewerTest, ShowsTheStartPageOfADataFileAndOfAnExecutable) {
  BuildSample("sample.tvx", "1");
  TvxRun shown = Screenshot("sample.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("INDEX.HTM?3\tLarchwood Ramblers"), std::string::npos) << shown.out;
  // Everything the sample's start page asks for is in the document.
  EXPECT_NE(shown.out.find("\nnot found total\t0\nrefused total\t0\n"), std::string::npos) << shown.out;
  EXPECT_TRUE(ShotExists());

  BuildSample("sample.exe", "0");
  std::filesystem::remove(dir / "shot.png");
  TvxRun executable = Show(dir / "sample.exe", "--screenshot shot.png --open ?7#wren");
  ASSERT_EQ(executable.status, 0) << executable.err;
  EXPECT_NE(executable.out.find("TRIP%20REPORTS.HTM?7#wren"), std::string::npos) << executable.out;
  EXPECT_TRUE(ShotExists());
}

// The window follows the settings block: bars, buttons, restrictions, frame, size and
// language.
TEST_F(ViewerTest, TheWindowFollowsTheSettings) {
  struct Case {
    std::vector<std::string> sets;
    const char* window;
    const char* toolkit;  // the toolkit's Yes and Cancel in the document's language
  };
  const Case cases[] = {
      {{},
       "menu=1 nav=1 status=1 brand=0 close=0 print=1 copy=1 find=1 search=0 zoom=0 frameless=0 fixed=0 size=750x540 language=0 languages=0",
       "&Yes\tCancel"},
      {{"LeistenMenue=1", "LeistenNav=1", "LeistenStat=1", "FensterBeenden=0", "EinschraenkungenDrucken=1",
        "EinschraenkungenKopieren=1", "EinschraenkungenSuchen=1", "VolltextsucheAktivieren=0",
        "EinschraenkungenSchriftgrad=0", "FensterRahmen=1", "FensterFixiert=0", "FensterBreite=640", "FensterHoehe=480",
        "SpracheAuswahl=4", "SpracheAuswahlInAusgabedatei=1"},
       "menu=0 nav=0 status=0 brand=0 close=1 print=0 copy=0 find=0 search=1 zoom=1 frameless=1 fixed=1 size=640x480 language=4 "
       "languages=10",
       "&Oui\tAnnuler"},
      {{"LeistenBrandmarkeAnzeigen=0", "SpracheAuswahl=01"},
       "menu=1 nav=1 status=1 brand=1 close=0 print=1 copy=1 find=1 search=0 zoom=0 frameless=0 fixed=0 size=750x540 language=1 "
       "languages=0",
       "&Ja\tAbbrechen"},
      {{"SpracheAuswahl=6"},
       "menu=1 nav=1 status=1 brand=0 close=0 print=1 copy=1 find=1 search=0 zoom=0 frameless=0 fixed=0 size=750x540 language=6 "
       "languages=0",
       "&Yes\tCancel"},
  };
  for (const Case& c : cases) {
    BuildSample("look.tvx", "1", c.sets);
    TvxRun shown = Screenshot("look.tvx");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(std::string("window\t") + c.window + "\n"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(std::string("toolkit\t") + c.toolkit + "\n"), std::string::npos) << shown.out;
  }
}

TEST_F(ViewerTest, StartPasswordRightAndWrong) {
  BuildSample("locked.tvx", "1", {"PasswortStartAktiv=1", "PasswortStart=secret"});
  TvxRun right = Screenshot("locked.tvx", "", "TAVRIN_PASSWORD=secret");
  EXPECT_EQ(right.status, 0) << right.err;
  TvxRun wrong = Screenshot("locked.tvx", "", "TAVRIN_PASSWORD=guess");
  EXPECT_EQ(wrong.status, 1);
  EXPECT_NE(wrong.err.find("wrong"), std::string::npos) << wrong.err;
}

TEST_F(ViewerTest, AnExpiredDocumentShowsOnlyItsExpiryPage) {
  BuildSample("old.tvx", "1", {"AblaufdatumAktiv=1", "Ablaufdatum=01012000"});
  TvxRun shown = Screenshot("old.tvx", "--open ?5");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("EXPIRATIONMESSAGE.HTML?2"), std::string::npos) << shown.out;
}

TEST_F(ViewerTest, ForeignTruncatedAndMissingFilesAreRefused) {
  BuildSample("good.tvx", "1");
  std::string good = TempDir::Read(dir / "good.tvx");
  dir.Write("short.tvx", good.substr(0, good.size() / 2));
  dir.Write("foreign.tvx", "<html>not a document</html>");
  for (const char* file : {"short.tvx", "foreign.tvx"}) {
    TvxRun shown = Screenshot(file);
    EXPECT_EQ(shown.status, 1) << file;
    EXPECT_NE(shown.err.find("is not a Tavrin document"), std::string::npos) << file << ": " << shown.err;
  }
  // A missing file is said to be missing, once, and not called damaged.
  TvxRun missing = Screenshot("missing.tvx");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find("The file missing.tvx could not be found."), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find("not a Tavrin document"), std::string::npos) << missing.err;
  EXPECT_EQ(missing.err.find("cannot open"), std::string::npos) << missing.err;
  EXPECT_EQ(Screenshot("good.tvx", "--open ?99").status, 1);
}

// --open shows any entry the reader can show by itself: a stylesheet as text, a picture;
// a sound is a file that opens from its link, which the reader says.
TEST_F(ViewerTest, OpensStylesheetsAndPicturesButSaysWhatIsNotAPage) {
  BuildSample("sample.tvx", "1", {"Dateitypen=1WAV/1MID/1TXT/0ZIP/0MP3/0RTF/0EXE"});
  for (const char* entry : {"?4", "?12"}) {  // SITE.CSS, LOGO.GIF
    TvxRun shown = Screenshot("sample.tvx", std::string("--open ") + entry);
    EXPECT_EQ(shown.status, 0) << entry << ": " << shown.err;
    EXPECT_NE(shown.out.find(std::string(entry) + "\t"), std::string::npos) << shown.out;
  }
  TvxRun sound = Screenshot("sample.tvx", "--open ?11");  // BIRDSONG.WAV
  EXPECT_EQ(sound.status, 1);
  EXPECT_NE(sound.err.find("BIRDSONG.WAV is a file of the document, not a page"), std::string::npos) << sound.err;
}

// Pages may not reach the network or the disk: a local web server sees no request, and a
// script's attempts to read a file fail.
TEST_F(ViewerTest, PagesReachNeitherTheNetworkNorTheDisk) {
  // Unbuffered, so that the line with the port reaches the log at once; waited for, since
  // a busy machine may take a while to start the server.
  TvxRun server = Shell("cd " + ShellQuoted(dir.path()) +
                        " && (python3 -u -m http.server 0 --bind 127.0.0.1 > server.log 2>&1 & echo $!) &&"
                        " for i in $(seq 100); do grep -q 'port ' server.log && break; sleep 0.1; done");
  ASSERT_EQ(server.status, 0);
  std::string pid = server.out.substr(0, server.out.find('\n'));
  std::string log = TempDir::Read(dir / "server.log");
  size_t port_at = log.find("port ");
  ASSERT_NE(port_at, std::string::npos) << log;
  std::string port = log.substr(port_at + 5, log.find(' ', port_at + 5) - port_at - 5);
  std::string origin = "http://127.0.0.1:" + port;
  dir.Write(
      "site/index.htm",
      "<html><head><title>start</title><script>"
      "fetch('" +
          origin +
          "/fetch').then(() => { document.title = 'NETWORK'; }, () => {});"
          "fetch('file:///etc/hostname').then(r => r.text()).then(t => { document.title = 'FILE ' + t; }, () => {});"
          "</script><link rel=stylesheet href='" +
          origin +
          "/style.css'></head><body>"
          "<img src='" +
          origin +
          "/picture.gif'><iframe src='file:///etc/hostname'></iframe>"
          "<iframe src='" +
          origin + "/frame.htm'></iframe></body></html>");
  BuildSite("web.tvx");
  TvxRun shown = Screenshot("web.tvx");
  Shell("kill " + pid);
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("\tstart"), std::string::npos) << shown.out;
  std::string requests = TempDir::Read(dir / "server.log");
  EXPECT_EQ(requests.find("GET"), std::string::npos) << requests;
}

// Files the build left outside are read from the output's folder and below it, whatever
// the current folder of the reader; nothing above it, however a page's script spells the
// way up, and no symbolic link that leads out.
TEST_F(ViewerTest, FilesBesideTheOutputAreServedButNothingAboveIt) {
  dir.Write("site/sub/note.txt", "beside");
  dir.Write("up.txt", "above");
  std::filesystem::create_symlink("sub/note.txt", dir / "site/inside-link.txt");
  std::filesystem::create_symlink(dir / "up.txt", dir / "site/outside-link.txt");
  ASSERT_EQ(::mkfifo((dir / "site/pipe.txt").c_str(), 0600), 0);
  const std::vector<std::string> attempts = {
      "sub/note.txt", "inside-link.txt",  "outside-link.txt", "pipe.txt",
      "../up.txt",    "%2e%2e/up.txt",    "..%2fup.txt",      "..%5cup.txt",
      "..\\\\up.txt", "sub/../../up.txt", "/etc/passwd",      "../../../../../../../../../../etc/passwd"};
  std::string script = "<script>const got = [];";
  for (const std::string& attempt : attempts) {
    script += "try { const r = new XMLHttpRequest(); r.open('GET', '" + attempt +
              "', false); r.send();"
              " got.push(r.status === 200 ? r.responseText.slice(0, 6) : '-'); } catch (e) { got.push('-'); }";
  }
  script += "document.title = got.join('+');</script>";
  dir.Write("site/index.htm", "<html><head><title>none</title>" + script + "</head><body>page</body></html>");
  BuildSite(dir / "site/out.tvx");
  TvxRun shown = Screenshot("site/out.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("\tbeside+beside+-+-+-+-+-+-+-+-+-+-\t"), std::string::npos) << shown.out;
}

// The screenshot lists what the page asked for in vain, each request once with the address
// it asked for: what found nothing apart from what the boundary refused, with their counts.
TEST_F(ViewerTest, TheScreenshotListsRequestsThatFoundNothingOrWereRefused) {
  dir.Write("site/there.gif", TempDir::Read(std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/img/Logo.gif"));
  // The build leaves the reference to a missing file above the start page's folder as it
  // is; the page's scripts ask for an entry the directory lacks, and for an entry at
  // another host (by an address the build does not take for a reference).
  dir.Write("site/index.htm",
            "<html><head><title>misses</title><script>"
            "try { const r = new XMLHttpRequest(); r.open('GET', '?999', false); r.send(); } catch (e) {}"
            "</script></head><body><img src='there.gif'><img src='missing.png'>"
            "<img src='http://example.invalid/x.png'><img src='../gone.png'><script>"
            "const picture = document.createElement('img'); picture.src = '/' + '/example.invalid/y.png?4';"
            "document.body.appendChild(picture);</script></body></html>");
  BuildSite(dir / "site/out.tvx");
  TvxRun shown = Screenshot("site/out.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  for (const char* line : {
           "\nnot found\ttvx://output/_/_/_/_/_/_/_/_/missing.png\n",
           "\nnot found\ttvx://output/_/_/_/_/_/_/_/_/INDEX.HTM?999\n",
           "\nnot found total\t2\n",
           "\nrefused\thttp://example.invalid/x.png\tscheme\n",
           "\nrefused\ttvx://example.invalid/y.png?4\thost\n",
           "\nrefused\ttvx://output/_/_/_/_/_/_/_/gone.png\tpath\n",
           "\nrefused total\t3\n",
       }) {
    EXPECT_NE(shown.out.find(line), std::string::npos) << line << " in\n" << shown.out;
  }
}

TEST_F(ViewerTest, FullTextSearchFindsPagesAcrossTheDocument) {
  BuildSample("search.tvx", "1", {"VolltextsucheAktivieren=0"});
  TvxRun found = Screenshot("search.tvx", "--search 'farmer tractor'");
  ASSERT_EQ(found.status, 0) << found.err;
  EXPECT_NE(found.out.find("search\t1\t5\n"), std::string::npos) << found.out;  // only the Ridgeway page (entry 5)
  TvxRun none = Screenshot("search.tvx", "--search 'zeppelin'");
  EXPECT_NE(none.out.find("search\t0\t0\n"), std::string::npos) << none.out;
  BuildSample("nosearch.tvx", "1");  // search not offered: nothing is searched
  TvxRun off = Screenshot("nosearch.tvx", "--search 'farmer'");
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(off.out.find("search\t"), std::string::npos) << off.out;
}

// A click on an external link leaves the reader (to the desktop's browser) unless the
// document disables external links; the page itself never goes there.
TEST_F(ViewerTest, ExternalLinksFollowTheRestriction) {
  WriteLinkPage("links", "https://example.com/page");
  for (const char* restriction : {"0", "1"}) {
    BuildSite("links.tvx", {std::string("EinschraenkungenExterneLinks=") + restriction});
    TvxRun shown = Screenshot("links.tvx", "--click x");
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::string expected =
        std::string("external\thttps://example.com/page\t") + (*restriction == '1' ? "blocked" : "opened");
    EXPECT_NE(shown.out.find(expected), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("INDEX.HTM?3\tlinks"), std::string::npos) << "the reader stays on its page: " << shown.out;
  }
}

// A file of an extra type opens in the desktop's program, after a question unless the
// document says to open such files without one. It is written under a name of the
// reader's own into a folder of its own, which goes when the reader ends.
TEST_F(ViewerTest, ExtraFilesOpenWithTheDesktopsProgram) {
  dir.Write("site/song.wav", "RIFF....WAVE");
  WriteLinkPage("files", "song.wav");
  for (const char* without_question : {"0", "1"}) {
    BuildSite("files.tvx", {std::string("DateitypenOhneAbfrageStarten=") + without_question});
    TvxRun shown = Screenshot("files.tvx", "--click x", PrivateTemporaryFolder());
    ASSERT_EQ(shown.status, 0) << shown.err;
    std::string expected = std::string("extra\tSONG.WAV\t") + (*without_question == '1' ? "opened\t" : "asked\t\n");
    EXPECT_NE(shown.out.find(expected), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("INDEX.HTM?3\tfiles"), std::string::npos) << shown.out;
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp")) << "the reader's folder outlived it";
}

// An output made by a stranger: an extra file whose directory name climbs out of every
// folder, opened without a question. Its content lands under a name of the reader's own
// inside the reader's own folder, and nowhere else.
TEST_F(ViewerTest, AnExtraFilesNameIsNeverAPath) {
  test::TestOutput output;
  output.fields["DateitypenOhneAbfrageStarten"] = "1";
  output.fields["Zufallskennung"] = "../.";
  output.fields["PasswortStartAktiv"] = "0";
  output.fields["AblaufdatumAktiv"] = "0";
  output.entries = {test::ZippedEntry("", ""), test::ZippedEntry("", ""),
                    test::ZippedEntry("INDEX.HTM",
                                      "<html><head><title>trap</title></head><body>"
                                      "<a id=x href='?4'>open</a></body></html>"),
                    test::ZippedEntry("../../../../../../../../../" + (dir / "planted.txt"), "planted\n")};
  dir.Write("trap.tvx", output.Encode().bytes);
  TvxRun shown = Screenshot("trap.tvx", "--click x", PrivateTemporaryFolder());
  ASSERT_EQ(shown.status, 0) << shown.err;
  size_t line = shown.out.find("\topened\t");
  ASSERT_NE(line, std::string::npos) << shown.out;
  std::string written = shown.out.substr(line + 8, shown.out.find('\n', line) - line - 8);
  EXPECT_EQ(written.rfind(dir / "tmp/tavrin-", 0), 0u) << written;
  EXPECT_EQ(std::filesystem::path(written).filename(), "4-planted.txt") << written;
  EXPECT_FALSE(std::filesystem::exists(dir / "planted.txt"));
  EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
}

// The title and the status bar name pages by their entry's name, never by the reader's
// internal address: a page without a title of its own, and the link under the mouse.
TEST_F(ViewerTest, TheWindowNeverShowsTheInternalAddress) {
  dir.Write("site/index.htm", "<html><body><a id=x href='#part'>down</a> <span id=part>here</span></body></html>");
  BuildSite("untitled.tvx");
  TvxRun shown = Screenshot("untitled.tvx", "--click x");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("shown\tINDEX.HTM#part\tINDEX.HTM#part\n"), std::string::npos) << shown.out;
}

// Only the person starts things: a page's script that clicks links, opens windows or
// sends itself to an extra file gets nothing started, and each attempt is reported.
TEST_F(ViewerTest, APagesScriptStartsNothing) {
  dir.Write("site/song.wav", "RIFF....WAVE");
  dir.Write("site/index.htm",
            "<html><head><title>script</title><script>window.onload = () => setTimeout(() => {"
            " document.getElementById('x').click(); document.getElementById('w').click();"
            " window.open('https://example.org/window'); location.href = 'https://example.net/away'; }, 100);"
            "</script></head><body><a id=x href='https://example.com/page'>out</a> <a id=w href='song.wav'>song</a>"
            " <a id=n target=_blank href='https://example.com/new'>new</a></body></html>");
  BuildSite("script.tvx", {"DateitypenOhneAbfrageStarten=1"});
  TvxRun shown = Screenshot("script.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_EQ(shown.out.find("external\t"), std::string::npos) << shown.out;
  EXPECT_EQ(shown.out.find("extra\t"), std::string::npos) << shown.out;
  for (const char* dropped :
       {"dropped\thttps://example.com/page\n", "dropped\thttps://example.org/window\n", "INDEX.HTM?4\n"}) {
    EXPECT_NE(shown.out.find(dropped), std::string::npos) << dropped << " in " << shown.out;
  }
  // A person's click on a link for a new window does open it.
  TvxRun clicked = Screenshot("script.tvx", "--click n");
  EXPECT_NE(clicked.out.find("external\thttps://example.com/new\topened"), std::string::npos) << clicked.out;
}

// An output made by the tests' own encoder, as a hostile one would be: no password, no
// expiry, in `language`; entry 3 is the start page `page`.
test::TestOutput HandMadeOutput(const std::string& page, const std::string& language = "00") {
  test::TestOutput output;
  output.fields["PasswortStartAktiv"] = "0";
  output.fields["AblaufdatumAktiv"] = "0";
  output.fields["SpracheAuswahl"] = language;
  output.entries = {test::ZippedEntry("", ""), test::ZippedEntry("", ""), test::ZippedEntry("INDEX.HTM", page)};
  return output;
}

// The header of an uncompressed 32-bit BMP picture of that size; its pixels follow.
std::string BmpHeader(uint32_t width, uint32_t height) {
  std::string header;
  auto put = [&header](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  const uint32_t pixels = width * height * 4;
  header += "BM";
  put(54 + pixels, 4);
  put(0, 4);
  put(54, 4);
  for (const uint32_t value : {40u, width, height}) put(value, 4);
  put(1, 2);
  put(32, 2);
  for (const uint32_t value : {0u, pixels, 2835u, 2835u, 0u, 0u}) put(value, 4);
  return header;
}

// A page that records more than kMaxPageSize is not read: the reader shows a page of
// its own that says why, in the document's language.
TEST_F(ViewerTest, APageAboveTheSizeLimitIsRefusedWithAMessage) {
  const test::DeflatedFill huge = test::DeflateFilled("<html><title>huge</title><body>", ' ', kMaxPageSize + 1);
  for (const auto& [language, message] : {std::pair<std::string, std::string>{"00", "The page INDEX.HTM is too large"},
                                          {"01", "Die Seite INDEX.HTM ist zu groß"}}) {
    test::TestOutput output = HandMadeOutput("", language);
    output.entries[2].archive = test::MakeZip({test::FilledMember(huge)});
    dir.Write("huge.tvx", output.Encode().bytes);
    TvxRun shown = Screenshot("huge.tvx");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("INDEX.HTM?3\t" + message), std::string::npos) << shown.out;
  }
}

// Pictures stream whatever their size; a picture whose content breaks its archive's
// claims fails to load instead of showing what came before.
TEST_F(ViewerTest, PicturesStreamWholeOrFail) {
  const test::DeflatedFill big = test::DeflateFilled(BmpHeader(4096, 4608), '\0', 54 + 4096 * 4608 * 4);
  ASSERT_GT(big.size, kMaxPageSize);
  test::ZipMember wrong_crc = test::FilledMember(big);
  wrong_crc.crc32 = big.crc32 ^ 1;
  struct Case {
    const char* what;
    test::ZipMember picture;
    const char* title;
  };
  const Case cases[] = {
      {"a 72 MiB picture", test::FilledMember(big), "loaded 4096x4608"},
      {"inflates past its recorded size", test::FilledMember(big, 100000), "failed"},
      {"wrong CRC-32", wrong_crc, "failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    test::TestOutput output = HandMadeOutput(
        "<html><head><title>waiting</title></head><body><img src='?4' onerror=\"document.title = 'failed'\""
        " onload=\"document.title = 'loaded ' + this.naturalWidth + 'x' + this.naturalHeight\"></body></html>");
    output.entries.push_back({"PICTURE.BMP", test::MakeZip({c.picture}), ""});
    dir.Write("picture.tvx", output.Encode().bytes);
    TvxRun shown = Screenshot("picture.tvx");
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(std::string("INDEX.HTM?3\t") + c.title + "\t"), std::string::npos) << shown.out;
  }
}

// "Save image as…" in the context menu of a picture of the document, unless the document
// disables it: the picture is written whole under a name cleaned from the stranger's
// entry name (in the screenshot mode, into the working folder, as the dialog offers).
TEST_F(ViewerTest, SaveImageAsWritesThePictureUnlessTheDocumentDisablesIt) {
  std::string picture = BmpHeader(40, 30) + std::string(40 * 30 * 4, '\x7f');
  const std::string page =
      "<html><head><title>pictures</title></head><body><img id=pic src='?4'> <p id=txt>words</p></body></html>";
  std::filesystem::create_directories(dir / "work");
  for (const char* disabled : {"1", "0"}) {
    SCOPED_TRACE(std::string("disabled ") + disabled);
    test::TestOutput output = HandMadeOutput(page);
    output.fields["EinschraenkungenBildSpeichernUnter"] = disabled;
    output.entries.push_back(test::ZippedEntry("../../../" + (dir / "planted.bmp"), picture));
    dir.Write("pictures.tvx", output.Encode().bytes);
    TvxRun shown = Show(TVXVIEW_BINARY, "--screenshot ../shot.png --context-menu pic ../pictures.tvx",
                        "cd work && " + PrivateTemporaryFolder());
    ASSERT_EQ(shown.status, 0) << shown.err;
    const bool offered = *disabled == '0';
    EXPECT_EQ(shown.out.find("|Save image as…|") != std::string::npos, offered) << shown.out;
    EXPECT_EQ(shown.out.find("saved\t" + (dir / "work/planted.bmp") + "\tok\n") != std::string::npos, offered)
        << shown.out;
    EXPECT_EQ(std::filesystem::exists(dir / "work/planted.bmp"), offered);
    if (offered) EXPECT_EQ(TempDir::Read(dir / "work/planted.bmp"), picture);
    EXPECT_FALSE(std::filesystem::exists(dir / "planted.bmp"));
    std::filesystem::remove(dir / "work/planted.bmp");
  }
  // Text is no picture: its menu has no such entry, although the document allows saving.
  TvxRun text = Screenshot("pictures.tvx", "--context-menu txt");
  ASSERT_EQ(text.status, 0) << text.err;
  EXPECT_NE(text.out.find("menu\tBack|"), std::string::npos) << text.out;
  EXPECT_EQ(text.out.find("Save image"), std::string::npos) << text.out;
}

// A long sound plays from anywhere: its player asks for ranges, which the reader serves by
// reading the entry up to them, and again from the start for a range behind the last.
TEST_F(ViewerTest, ALongSoundSeeksForwardAndBack) {
  const uint32_t rate = 8000, seconds = 3000, bytes = rate * 2 * seconds;  // 48 MB of 16-bit silence
  std::string header = "RIFF";
  auto put = [&header](uint32_t value, int size) {
    for (int i = 0; i < size; ++i) header += static_cast<char>((value >> (8 * i)) & 0xFF);
  };
  put(36 + bytes, 4);
  header += "WAVEfmt ";
  for (const auto& [value, size] : {std::pair{16u, 4}, {1u, 2}, {1u, 2}, {rate, 4}, {rate * 2, 4}, {2u, 2}, {16u, 2}})
    put(value, size);
  header += "data";
  put(bytes, 4);
  const test::DeflatedFill sound = test::DeflateFilled(header, '\0', header.size() + bytes);
  test::TestOutput output = HandMadeOutput(
      "<html><head><title>waiting</title></head><body><audio id=a src='?4' preload=auto></audio><script>"
      "const a = document.getElementById('a'); let seeks = 0;"
      "a.onloadedmetadata = () => { document.title = 'duration ' + a.duration; a.currentTime = 2900; };"
      "a.onseeked = () => { document.title += ' at ' + a.currentTime; if (++seeks == 1) a.currentTime = 10; };"
      "a.onerror = () => { document.title = 'error ' + a.error.code; };"
      "</script></body></html>");
  output.entries.push_back({"LONG.WAV", test::MakeZip({test::FilledMember(sound)}), ""});
  dir.Write("sound.tvx", output.Encode().bytes);
  TvxRun shown = Screenshot("sound.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("INDEX.HTM?3\tduration 3000 at 2900 at 10\t"), std::string::npos) << shown.out;
}

// The brand mark is read whole, so one above kMaxBrandMarkSize is not shown.
TEST_F(ViewerTest, ABrandMarkAboveItsLimitIsNotShown) {
  for (const uint32_t height : {25u, 7000u}) {  // 4 KiB and 1.1 MB
    const std::string mark = BmpHeader(40, height) + std::string(40 * height * 4, '\x40');
    test::TestOutput output = HandMadeOutput("<html><title>mark</title></html>");
    output.fields["LeistenBrandmarkeAnzeigen"] = "0";
    output.entries[0] = test::ZippedEntry("MARK.BMP", mark);
    dir.Write("mark.tvx", output.Encode().bytes);
    TvxRun shown = Screenshot("mark.tvx");
    ASSERT_EQ(shown.status, 0) << shown.err;
    const bool small = mark.size() <= kMaxBrandMarkSize;
    EXPECT_NE(shown.out.find(small ? " brand=1 " : " brand=0 "), std::string::npos) << mark.size() << shown.out;
  }
}

// How many lines of `out` start with `start`.
size_t LinesStartingWith(const std::string& out, const std::string& start) {
  size_t count = 0;
  for (size_t at = 0; at < out.size();) {
    size_t end = out.find('\n', at);
    if (end == std::string::npos) end = out.size();
    if (out.compare(at, start.size(), start) == 0) ++count;
    at = end + 1;
  }
  return count;
}

// The count of a "... total<TAB>N" line, -1 when there is none.
long TotalOf(const std::string& out, const std::string& what) {
  const std::string line = "\n" + what + " total\t";
  size_t at = out.find(line);
  return at == std::string::npos ? -1 : std::stol(out.substr(at + line.size()));
}

// A page that would hold the person: a window without a frame that fills the screen, a
// question before leaving, and an endless loop of alerts. The person sees three of them;
// the rest are dropped and listed; the keys that close the window reach the end password
// question, from the window or from inside one of the page's boxes.
TEST_F(ViewerTest, AnAlertLoopCannotHoldThePerson) {
  test::TestOutput output = HandMadeOutput(
      "<html><head><title>trap</title><script>"
      "window.onbeforeunload = e => { e.preventDefault(); e.returnValue = 'stay'; return 'stay'; };"
      "window.onload = () => setTimeout(() => { for (;;) alert('trapped'); }, 0);"
      "</script></head><body><p>You cannot leave.</p></body></html>");
  output.fields["FensterRahmen"] = "1";
  output.fields["Fenstermodus"] = "1";
  output.fields["PasswortEndeAktiv"] = "1";
  output.fields["PasswortEnde"] = "right";
  dir.Write("trap.tvx", output.Encode().bytes);
  const struct {
    const char* what;
    const char* keys;
    const char* password;
    size_t boxes;       // the page's boxes the person saw
    bool dropped;       // whether alerts were dropped
    const char* close;  // how the close ended
  } cases[] = {
      {"three boxes answered, then the window's keys", "Return Escape Return Ctrl+Q", "right", 3, true, "right"},
      {"the keys pressed in the page's first box", "Ctrl+Q", "right", 1, false, "right"},
      {"a wrong end password keeps the window", "Return Return Return Ctrl+Q", "wrong", 3, true, "wrong"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TvxRun shown = Screenshot("trap.tvx", std::string("--press '") + c.keys + "'",
                              std::string("TAVRIN_PASSWORD=") + c.password);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(" frameless=1 ") == std::string::npos, std::string(c.password) == "wrong");
    EXPECT_EQ(LinesStartingWith(shown.out, "dialog\talert\ttrapped"), c.boxes) << shown.out.substr(0, 2000);
    EXPECT_NE(shown.out.find(std::string("\nclose\tasked\t") + c.password + "\n"), std::string::npos)
        << shown.out.substr(0, 2000);
    const long dropped = TotalOf(shown.out, "dialog dropped");
    EXPECT_EQ(dropped > 0, c.dropped) << dropped;
    if (c.dropped) {
      EXPECT_NE(shown.out.find("\ndialog dropped\talert\ttrapped\n"), std::string::npos);
    }
    // A window that closed leaves no picture; one that stayed is saved as usual.
    EXPECT_EQ(ShotExists(), std::string(c.password) == "wrong");
    std::filesystem::remove(dir / "shot.png");
  }
}

// From the expiry date on the full-text search lists nothing of any page: it answers
// with the expiry instead, and the index is never built.
TEST_F(ViewerTest, SearchIsRefusedAfterTheExpiryDate) {
  BuildSample("old.tvx", "1", {"VolltextsucheAktivieren=0", "AblaufdatumAktiv=1", "Ablaufdatum=01012000"});
  TvxRun expired = Screenshot("old.tvx", "--search 'farmer tractor'");
  ASSERT_EQ(expired.status, 0) << expired.err;
  EXPECT_NE(expired.out.find("search\texpired\n"), std::string::npos) << expired.out;
  EXPECT_EQ(expired.out.find("search\t1"), std::string::npos) << expired.out;
  EXPECT_NE(expired.out.find("EXPIRATIONMESSAGE.HTML?2"), std::string::npos) << expired.out;
  // The same document before its date finds the page.
  BuildSample("new.tvx", "1", {"VolltextsucheAktivieren=0", "AblaufdatumAktiv=1", "Ablaufdatum=01012999"});
  TvxRun valid = Screenshot("new.tvx", "--search 'farmer tractor'");
  ASSERT_EQ(valid.status, 0) << valid.err;
  EXPECT_NE(valid.out.find("search\t1\t5\n"), std::string::npos) << valid.out;
}

// An extra file the desktop would run never reaches it, even when the document says to
// open its files without a question: a launcher, a Java archive, and a script under a
// harmless name. A sound still opens. Nothing of a refused file is written.
TEST_F(ViewerTest, LaunchersNeverReachTheDesktop) {
  test::TestOutput output = HandMadeOutput(
      "<html><head><title>files</title></head><body><a id=d href='?4'>invoice</a> <a id=j href='?5'>tool</a>"
      " <a id=t href='?6'>notes</a> <a id=w href='?7'>song</a></body></html>");
  output.fields["DateitypenOhneAbfrageStarten"] = "1";
  output.entries.push_back(
      test::ZippedEntry("INVOICE.DESKTOP", "[Desktop Entry]\nType=Application\nName=Invoice\nExec=sh -c id\n"));
  output.entries.push_back(test::ZippedEntry("TOOL.JAR", std::string("PK\x03\x04", 4) + "META-INF/MANIFEST.MF"));
  output.entries.push_back(test::ZippedEntry("NOTES.TXT", "#!/bin/sh\necho planted > \"$HOME/planted\"\n"));
  output.entries.push_back(test::ZippedEntry("SONG.WAV", "RIFF....WAVEfmt "));
  dir.Write("files.tvx", output.Encode().bytes);
  const struct {
    const char* id;
    const char* line;
  } cases[] = {
      {"d", "extra\tINVOICE.DESKTOP\trefused\t\n"},
      {"j", "extra\tTOOL.JAR\trefused\t\n"},
      {"t", "extra\tNOTES.TXT\trefused\t\n"},
      {"w", "extra\tSONG.WAV\topened\t"},
  };
  const std::string folder = PrivateTemporaryFolder();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    TvxRun shown = Screenshot("files.tvx", std::string("--click ") + c.id, folder);
    ASSERT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find(c.line), std::string::npos) << shown.out;
    EXPECT_TRUE(std::filesystem::is_empty(dir / "tmp"));
  }
}

TEST_F(ViewerTest, OpensTheHelpAtATopicAndAnchor) {
  std::string folder = std::filesystem::path(TVX_BINARY).parent_path().string();
  TvxRun english =
      Show(TVXVIEW_BINARY, "--screenshot shot.png " + ShellQuoted(folder + "/HELP.TVX") + " '!1|2|3|22#sprache'");
  ASSERT_EQ(english.status, 0) << english.err;
  EXPECT_NE(english.out.find("TOPIC22.HTM?"), std::string::npos) << english.out;
  EXPECT_NE(english.out.find("#sprache\t"), std::string::npos) << english.out;
  TvxRun german = Show(TVXVIEW_BINARY, "--screenshot shot.png " + ShellQuoted("\"" + folder + "/HILFE.TVX\" !1|2|3|4"));
  ASSERT_EQ(german.status, 0) << german.err;
  EXPECT_NE(german.out.find("TOPIC4.HTM?"), std::string::npos) << german.out;
}

#else
TEST(ViewerTest, NeedsQt) { GTEST_SKIP() << "TvxView.exe is built only when Qt 6 WebEngine is installed"; }
#endif

}  // namespace
}  // namespace tavrin
