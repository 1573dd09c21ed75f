/*
 * Runs the tvx binary in a temporary folder, both on the sample site in the source tree and on
 * small sites written on the spot. Each test first writes p.tvp through NewProject, then runs
 * "build" on it. It then checks the exit status, the summary on stderr, the link report, and the
 * output, through "list", reading files, or the Python checker. Shell is used where a pipe or a
 * copied tvx in another folder is needed. Failed builds are expected to exit with 1 and bad
 * command lines with 2.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

#include "i18n/message_catalog.h"
#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::Shell;
using test::ShellQuoted;
using test::TempDir;
using test::Tvx;

// Both paths rest on the TAVRIN_SOURCE_DIR macro, so the sample and the checker are read from the
// source tree wherever the tests run.
const std::string kSample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
const std::string kChecker = std::string(TAVRIN_SOURCE_DIR) + "/tests/tools/check_output.py";

class CliBuildTest : public ::testing::Test {
 protected:
  // Every call writes the same p.tvp, so the latest call decides what the next build does; the
  // web-links test and the case loop below rely on this. In the default set, entries with 1 are
  // admitted and entries with 0 are left out.
  void NewProject(const std::string& start, const std::string& output, const std::string& type = "1",
                  const std::string& set = "Dateitypen=1WAV/1MID/1TXT/0ZIP/0MP3/0RTF/0EXE") {
    // An ASSERT in a void helper returns only from the helper, so a failed project creation is
    // reported, but the calling test goes on.
    ASSERT_EQ(
        Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", output, "--type", type, "--set", set})
            .status,
        0);
  }

  // Tvx is handed dir.path(), so relative names such as p.tvp and sample.tvx resolve inside this
  // test's own folder.
  TempDir dir;
};

TEST_F(CliBuildTest, BuildsTheSampleIntoAValidOutput) {
  NewProject(kSample, "sample.tvx");
  test::TvxRun build = Tvx(dir.path(), {"build", "--report", "links.tsv", "p.tvp"});
  ASSERT_EQ(build.status, 0) << build.err;
  // The counts are fixed by the sample's content, so editing the sample means updating this line
  // and the listing below.
  EXPECT_NE(
      build.err.find("19 entries; references outside: 3 to missing files, 1 to types not admitted, 1 to other hosts."),
      std::string::npos)
      << build.err;

  // The output is read by an independent Python script rather than by tvx. Each line it prints
  // holds an index, a name and a size in bytes.
  test::TvxRun check = Shell("python3 " + ShellQuoted(kChecker) + " " + ShellQuoted(dir / "sample.tvx"));
  ASSERT_EQ(check.status, 0) << check.out;
  // QMARK.GIF and EXPIRATIONMESSAGE.HTML come before the site's files. The sizes pin the exact
  // bytes packed for every entry.
  EXPECT_EQ(check.out,
            "1\tQMARK.GIF\t518\n2\tEXPIRATIONMESSAGE.HTML\t1291\n3\tINDEX.HTM\t2184\n4\tSITE.CSS\t1607\n"
            "5\tRIDGEWAY.HTM\t1550\n6\tSUMMIT.HTM\t1514\n7\tTRIP REPORTS.HTM\t1431\n8\tJOIN.HTM\t1622\n"
            "9\tFRAMESET.HTM\t509\n10\tPACKING-LIST.TXT\t692\n11\tBIRDSONG.WAV\t8400\n12\tLOGO.GIF\t2137\n"
            "13\tPEAK.GIF\t118\n14\tPRINT.CSS\t341\n15\tPAPER.PNG\t1506\n16\tRIDGE.PNG\t5134\n"
            "17\tTHANKS.HTM\t575\n18\tNAV.HTM\t624\n19\tCALENDAR.HTM\t1037\n");

  std::string report = TempDir::Read(dir / "links.tsv");
  // A report row is tab-separated: the referring page relative to the sample's folder, the
  // reference as written, and the reason.
  EXPECT_NE(report.find("/trails/Ridgeway.htm\t../files/ridgeway.gpx\ttype not admitted (.gpx)\n"), std::string::npos)
      << report;
  EXPECT_NE(report.find("/index.htm\thistory.htm\tfile missing\n"), std::string::npos) << report;
}

// A report that cannot be written fails the command and says why; a pipe takes it as a
// file does.
TEST_F(CliBuildTest, TheReportGoesToAFileOrAPipeAndAFailureToWriteItCounts) {
  NewProject(kSample, "sample.tvx");
  test::TvxRun no_folder = Tvx(dir.path(), {"build", "--report", "no/such/r.tsv", "p.tvp"});
  EXPECT_EQ(no_folder.status, 1);
  EXPECT_NE(no_folder.err.find("no/such/r.tsv"), std::string::npos) << no_folder.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "sample.tvx")) << "nothing is built without its report";

  // The output of a build whose report fails stands, and the message says so.
  test::TvxRun full = Tvx(dir.path(), {"build", "--report", "/dev/full", "p.tvp"});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("(the report)"), std::string::npos) << full.err;
  EXPECT_NE(full.err.find("the output was built, but the link report /dev/full is incomplete"), std::string::npos)
      << full.err;
  EXPECT_EQ(full.err.find("was not built"), std::string::npos) << full.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "sample.tvx"));

  // Run through a shell so that /dev/stdout is the pipe into cat and the report lines end up in
  // piped.out.
  test::TvxRun piped = Shell("cd " + ShellQuoted(dir.path()) + " && " + ShellQuoted(TVX_BINARY) +
                             " build --report /dev/stdout p.tvp | cat");
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_NE(piped.out.find("/index.htm\thistory.htm\tfile missing\n"), std::string::npos) << piped.out;
}

// The sample names no file in web forms; what --web-links adds there is the picture of
// the stylesheet that site.css imports, which a browser loads and a plain build leaves out.
TEST_F(CliBuildTest, WebLinksAddWhatTheSampleImportsAndKeepEveryOtherEntry) {
  // Keeps the last tab-separated field of each line. The heading line goes in too, but it lands in
  // both sets alike, so the comparison is unaffected.
  auto entry_names = [this](const std::string& output) {
    test::TvxRun list = Tvx(dir.path(), {"list", output});
    std::set<std::string> names;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) names.insert(line.substr(line.rfind('\t') + 1));
    return names;
  };
  NewProject(kSample, "plain.tvx");
  ASSERT_EQ(Tvx(dir.path(), {"build", "p.tvp"}).status, 0);
  NewProject(kSample, "web.tvx");
  ASSERT_EQ(Tvx(dir.path(), {"build", "--web-links", "p.tvp"}).status, 0);
  std::set<std::string> plain = entry_names("plain.tvx");
  std::set<std::string> web = entry_names("web.tvx");
  // Shows that the plain build truly lacks the file, so the equality below proves --web-links adds
  // exactly PRINT-LOGO.GIF and nothing else.
  ASSERT_EQ(plain.count("PRINT-LOGO.GIF"), 0u);
  plain.insert("PRINT-LOGO.GIF");
  EXPECT_EQ(web, plain);
}

TEST_F(CliBuildTest, SummaryNamesTypesLeftOutAndWhatWebLinksWouldAdd) {
  // Eight references split 3 + 4 + 1. Types not admitted are feed.xml, a.xml, doc.pdf and README,
  // which has no extension. The other host is the https address. Missing are s.css?v=2, /index.htm
  // and gone.htm. Since gone.htm is absent on disk, the two that --web-links would find are the
  // first two.
  dir.Write("site/index.htm",
            "<link href=\"s.css?v=2\"><a href=\"/index.htm\"><a href=feed.xml><a href=a.xml><a href=doc.pdf>"
            "<a href=\"https://example.com/\"><a href=gone.htm><a href=README>");
  dir.Write("site/s.css", "x");
  dir.Write("site/README", "a file without an extension, which no file type admits");
  dir.Write("site/feed.xml", "x");
  dir.Write("site/a.xml", "x");
  dir.Write("site/doc.pdf", "x");
  NewProject(dir / "site/index.htm", "out.tvx", "1", "Dateitypen=1WAV/0PDF");
  test::TvxRun build = Tvx(dir.path(), {"build", "--report", "r.tsv", "p.tvp"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_NE(build.err.find("references outside: 3 to missing files, 4 to types not admitted, 1 to other hosts."),
            std::string::npos)
      << build.err;
  // .XML counts feed.xml and a.xml. README has no extension, so it names no type here.
  EXPECT_NE(build.err.find("Types left out most often: .XML (2) .PDF (1)."), std::string::npos) << build.err;
  // The suggestion keeps 1WAV, turns 0PDF into 1PDF and adds XML.
  EXPECT_NE(build.err.find("--set Dateitypen=1WAV/1PDF/1XML\n"), std::string::npos) << build.err;
  EXPECT_NE(build.err.find("2 references to missing files would be found with --web-links"), std::string::npos)
      << build.err;
  EXPECT_NE(TempDir::Read(dir / "r.tsv").find("\tdoc.pdf\ttype not admitted (.pdf)\n"), std::string::npos);
  EXPECT_NE(TempDir::Read(dir / "r.tsv").find("\thttps://example.com/\taddress on another host\n"), std::string::npos);
}

TEST_F(CliBuildTest, ProjectsThatCannotBeBuiltExitNonZeroWithTheReason) {
  struct Case {
    const char* what;
    std::string start;
    std::string output;
    std::string set;
    std::string expected;
  };
  const Case cases[] = {
      {"start file gone", dir / "gone.htm", "out.tvx", "LeistenNav=0", "The chosen start file doesn't exist."},
      {"no brand mark for the navigation bar", kSample, "out.tvx", "LeistenBrandmarke=", "names no brand mark"},
      {"output folder missing", kSample, "no/such/folder/out.tvx", "LeistenNav=0", MessageText(Msg::kOutputNotCreated)},
      {"start page is a pipe", dir / "pipe.htm", "out.tvx", "LeistenNav=0", "pipe.htm is not a regular file"},
  };
  // Made before the loop so that the pipe case's start page exists as a named pipe, which is not a
  // regular file.
  ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0);
  for (const Case& c : cases) {
    NewProject(c.start, c.output, "1", c.set);
    test::TvxRun build = Tvx(dir.path(), {"build", "p.tvp"});
    EXPECT_EQ(build.status, 1) << c.what;
    EXPECT_NE(build.err.find(c.expected), std::string::npos) << c.what << ": " << build.err;
  }
  test::TvxRun missing = Tvx(dir.path(), {"build", "nothing.tvp"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.err.find(MessageText(Msg::kProjectNotFound)), std::string::npos) << missing.err;
  // Usage errors, a missing project argument or an unknown option, give 2 rather than the 1 of a
  // build that fails.
  EXPECT_EQ(Tvx(dir.path(), {"build"}).status, 2);
  EXPECT_EQ(Tvx(dir.path(), {"build", "--bogus", "p.tvp"}).status, 2);
}

// A tvx installed without the reader (the tools package alone) still builds data-only
// outputs, and says what an executable output needs.
TEST_F(CliBuildTest, WithoutTheReaderOnlyDataOnlyOutputsAreBuilt) {
  // Mimics a tools-only install: tvx with Branding/qmark.gif beside it, and nothing else.
  std::filesystem::create_directories(dir / "tools/Branding");
  std::filesystem::copy_file(TVX_BINARY, dir / "tools/tvx");
  std::filesystem::copy_file(std::filesystem::path(TVX_BINARY).parent_path() / "Branding/qmark.gif",
                             dir / "tools/Branding/qmark.gif");
  std::string tvx = ShellQuoted(dir / "tools/tvx");
  // Type "0" is the executable output, refused here; type "1" below is data-only and builds.
  NewProject(kSample, "exe.tvx", "0");
  test::TvxRun executable = test::Shell("cd " + ShellQuoted(dir.path()) + " && " + tvx + " build p.tvp");
  EXPECT_EQ(executable.status, 1);
  EXPECT_NE(executable.err.find("comes with the 'tavrin' package"), std::string::npos) << executable.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "exe.tvx"));
  NewProject(kSample, "data.tvx", "1");
  test::TvxRun data = test::Shell("cd " + ShellQuoted(dir.path()) + " && " + tvx + " build p.tvp");
  EXPECT_EQ(data.status, 0) << data.err;
  test::TvxRun version = test::Shell(tvx + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "tvx (Tavrin) 1.56\n");
}

// The report and the summary name what stays outside for its own reasons; the
// output stays sound for the independent checker.
TEST_F(CliBuildTest, ReportAndSummaryNameWhatCannotBePacked) {
  // Three references each fall into their own category: a|b.gif holds "|", pipe.gif is a named
  // pipe, and gone.htm is missing.
  std::string index = dir.Write("site/index.htm", "<img src='a|b.gif'><img src=pipe.gif><a href=gone.htm>");
  dir.Write("site/a|b.gif", "x");
  ASSERT_EQ(::mkfifo((dir / "site/pipe.gif").c_str(), 0600), 0);
  NewProject(index, "out.tvx", "1", "LeistenNav=0");
  test::TvxRun build = Tvx(dir.path(), {"build", "--report", "r.tsv", "p.tvp"});
  ASSERT_EQ(build.status, 0) << build.err;
  EXPECT_NE(build.err.find("references outside: 1 to missing files, 0 to types not admitted, 0 to other hosts, "
                           "1 to files whose names hold \"|\", 1 to what is not a regular file.\n"),
            std::string::npos)
      << build.err;
  // The whole file is compared, so the row order gone, a|b, pipe is fixed as well. It differs from
  // the order of the references on the page.
  EXPECT_EQ(TempDir::Read(dir / "r.tsv"), index + "\tgone.htm\tfile missing\n" + index +
                                              "\ta|b.gif\tname holds \"|\"\n" + index +
                                              "\tpipe.gif\tnot a regular file\n");
  test::TvxRun check = Shell("python3 " + ShellQuoted(kChecker) + " " + ShellQuoted(dir / "out.tvx"));
  EXPECT_EQ(check.status, 0) << check.out;
}

TEST_F(CliBuildTest, AFailedBuildKeepsThePreviousOutput) {
  // A first, successful build leaves an out.exe whose bytes must survive the failed build below.
  NewProject(kSample, "out.exe", "1");
  ASSERT_EQ(Tvx(dir.path(), {"build", "p.tvp"}).status, 0);
  const std::string previous = TempDir::Read(dir / "out.exe");
  // A tvx in a folder of its own, where no viewer lies: an executable output cannot be made.
  std::string lone = dir / "lone";
  std::filesystem::create_directories(lone);
  std::filesystem::copy_file(TVX_BINARY, lone + "/tvx");
  NewProject(kSample, "out.exe", "0");
  // The copied tvx has no TvxView.exe beside it, so a type "0" build fails.
  test::TvxRun build = Shell("cd " + ShellQuoted(dir.path()) + " && " + ShellQuoted(lone + "/tvx") + " build p.tvp");
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find("File 'TvxView.exe' could not be found."), std::string::npos) << build.err;
  EXPECT_EQ(TempDir::Read(dir / "out.exe"), previous);
  // Exactly p.tvp, out.exe and the lone folder remain. Any temporary file left by the failed build
  // would raise the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";
}

}  // namespace
}  // namespace tavrin
