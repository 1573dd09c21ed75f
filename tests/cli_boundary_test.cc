// tvx build on a stranger's site: what it packs of the disk, what the link report and
// the summary say about the rest, and --site-root.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;
using test::Tvx;

constexpr char kSecret[] = "BEGIN PRIVATE KEY of the person who builds";

// A site in home/site/ beside a private key, with a page that reaches out of the site
// every way a stranger could: links that lead out (to the key, into /proc), a link that
// stays inside, "../" and absolute references, the kernel's folders spelled directly and
// by climbing, and hidden files that only a wildcard type admits. The page is large,
// so that a build with workers scans it ahead of its turn.
class HostileSiteTest : public ::testing::Test {
 protected:
  HostileSiteTest() {
    dir.Write("secret", kSecret);
    dir.Write("home/.ssh/id_rsa.yml", kSecret);
    dir.Write("home/outside.htm", "<p>beside the site</p>");
    hostname = dir.Write("abs/hostname.txt", "host");
    dir.Write("home/site/pages/real.htm", "<p>inside</p>");
    dir.Write("home/site/.git-credentials", kSecret);
    dir.Write("home/site/.git/config", kSecret);
    dir.Write("home/site/.config/gh/hosts.yml", kSecret);
    dir.Write("home/site/.notes.txt", "notes named by a type of their own");
    dir.Write("home/site/.hidden/page.htm", "<p>a page in a hidden folder</p>");
    Link("home/site/key.txt", "../../secret");
    Link("home/site/env.htm", "/proc/self/environ");
    Link("home/site/inside.htm", "pages/real.htm");
    Link("home/site/ssh.yml", "../.ssh/id_rsa.yml");
    std::string climb;
    for (size_t depth = std::count(dir.path().begin(), dir.path().end(), '/') + 2; depth > 0; --depth) climb += "../";
    const std::string references[] = {
        "key.txt",
        "env.htm",
        "ssh.yml",
        "inside.htm",
        "../outside.htm",
        hostname,
        "/proc/self/environ",
        "/proc/self/root" + hostname,
        climb + "proc/self/root" + hostname,
        ".git-credentials",
        ".git/config",
        ".config/gh/hosts.yml",
        ".notes.txt",
        ".hidden/page.htm",
    };
    std::string page = "<!-- " + std::string(10000, 'x') + " -->\n";
    for (const std::string& reference : references) page += "<a href=\"" + reference + "\">x</a>\n";
    big = dir.Write("home/site/big.htm", page);
    // Pages are scanned ahead while an earlier page of the work list is scanned: the
    // crawl takes a while over this one, so that a worker has begun the next.
    dir.Write("home/site/first.htm", "<p>" + std::string(2 << 20, 'w') + "</p>");
    start = dir.Write("home/site/index.htm", "<a href=first.htm>first</a><a href=big.htm>on</a>");
    EXPECT_EQ(Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", "out.tvx", "--type", "1",
                               "--set", "Dateitypen=1*/1TXT/1Y?L/0ZIP", "--set", "LeistenNav=0"})
                  .status,
              0);
  }

  void Link(const std::string& link, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (dir / link).c_str()), 0) << link;
  }

  // Builds with `options`; gives tvx's run, and the report's lines, sorted.
  test::TvxRun Build(std::vector<std::string> options) {
    std::vector<std::string> args = {"build", "--report", "r.tsv"};
    args.insert(args.end(), options.begin(), options.end());
    args.push_back("p.tvp");
    test::TvxRun run = Tvx(dir.path(), args);
    report.clear();
    std::istringstream lines(std::filesystem::exists(dir / "r.tsv") ? TempDir::Read(dir / "r.tsv") : "");
    for (std::string line; std::getline(lines, line);) report.insert(line);
    return run;
  }

  // The names of the site's entries (not the brand mark's and the expiry page's).
  std::set<std::string> EntryNames() {
    std::set<std::string> names;
    std::istringstream lines(Tvx(dir.path(), {"list", "out.tvx"}).out);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) names.insert(line.substr(line.rfind('\t') + 1));
    names.erase("QMARK.GIF");
    names.erase("EXPIRATIONMESSAGE.HTML");
    return names;
  }

  // Every entry's content, one after the other.
  std::string AllContent() {
    std::filesystem::remove_all(dir / "x");
    EXPECT_EQ(Tvx(dir.path(), {"extract", "out.tvx", "x"}).status, 0);
    std::string all;
    for (const auto& file : std::filesystem::directory_iterator(dir / "x")) all += TempDir::Read(file.path().string());
    return all;
  }

  std::string Row(const std::string& reference, const std::string& reason) {
    return big + "\t" + reference + "\t" + reason;
  }

  TempDir dir;
  std::string hostname, big, start;
  std::set<std::string> report;
};

TEST_F(HostileSiteTest, NothingPrivateIsPackedAndEveryFileFromOutsideIsCounted) {
  for (const char* threads : {"0", "2"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    test::TvxRun build = Build({"--threads", threads});
    ASSERT_EQ(build.status, 0) << build.err;
    EXPECT_EQ(EntryNames(), (std::set<std::string>{"INDEX.HTM", "FIRST.HTM", "BIG.HTM", "INSIDE.HTM", "OUTSIDE.HTM",
                                                   "HOSTNAME.TXT", ".NOTES.TXT", "PAGE.HTM"}));
    std::string content = AllContent();
    EXPECT_EQ(content.find("PRIVATE KEY"), std::string::npos);
    EXPECT_EQ(content.find("PATH="), std::string::npos) << "the build's environment";
    EXPECT_NE(content.find("<p>inside</p>"), std::string::npos) << "a link inside the site is followed";

    const std::string climbed = "/proc/self/root" + hostname;
    std::set<std::string> expected = {
        Row("key.txt", "link leads outside the site"),
        Row("env.htm", "link leads outside the site"),
        Row("ssh.yml", "link leads outside the site"),
        Row("/proc/self/environ", "type not admitted ()"),
        Row(climbed, "in /proc, /sys or /dev, never read"),
        Row(".git-credentials", "hidden file"),
        Row(".git/config", "type not admitted ()"),
        Row(".config/gh/hosts.yml", "hidden file"),
        Row("..\\outside.htm", "packed from outside the start page's folder"),
        Row("..\\..\\abs\\hostname.txt", "packed from outside the start page's folder"),
    };
    // The climbing spelling of /proc/self/root stands in the report as written.
    auto climbing = std::find_if(report.begin(), report.end(), [](const std::string& line) {
      return line.find("../proc/self/root") != std::string::npos;
    });
    ASSERT_NE(climbing, report.end());
    EXPECT_TRUE(climbing->ends_with("\tin /proc, /sys or /dev, never read")) << *climbing;
    report.erase(climbing);
    EXPECT_EQ(report, expected);

    EXPECT_NE(build.err.find("references outside: 0 to missing files, 2 to types not admitted, 0 to other hosts, "
                             "3 to links that lead outside the site, 2 to /proc, /sys or /dev, 2 to hidden files.\n"
                             "  2 files packed from outside the start page's folder.\n"),
              std::string::npos)
        << build.err;
  }
}

TEST_F(HostileSiteTest, ASiteRootLeavesEverythingOutsideItOutside) {
  test::TvxRun build = Build({"--site-root", "home/site"});
  ASSERT_EQ(build.status, 0) << build.err;
  std::set<std::string> names = EntryNames();
  EXPECT_EQ(names.count("OUTSIDE.HTM") + names.count("HOSTNAME.TXT"), 0u);
  EXPECT_EQ(names.count("INSIDE.HTM"), 1u);
  EXPECT_EQ(report.count(Row("../outside.htm", "outside the site")), 1u);
  EXPECT_EQ(report.count(Row(hostname, "outside the site")), 1u);
  EXPECT_NE(build.err.find(", 2 to files outside the site.\n"), std::string::npos) << build.err;
  EXPECT_EQ(build.err.find("packed from outside"), std::string::npos) << build.err;

  // A wider root takes in what lies within it, still counted as from outside the start
  // page's folder; links keep to the root.
  build = Build({"--site-root", dir / "home"});
  ASSERT_EQ(build.status, 0) << build.err;
  names = EntryNames();
  EXPECT_EQ(names.count("OUTSIDE.HTM"), 1u);
  EXPECT_EQ(names.count("HOSTNAME.TXT"), 0u);
  EXPECT_EQ(names.count("SSH.YML"), 0u) << "a link into a hidden folder of the root";
  EXPECT_EQ(report.count(Row("..\\outside.htm", "packed from outside the start page's folder")), 1u);
  EXPECT_EQ(report.count(Row("ssh.yml", "hidden file")), 1u);
  EXPECT_EQ(report.count(Row(hostname, "outside the site")), 1u);
  EXPECT_NE(build.err.find("  1 file packed from outside the start page's folder.\n"), std::string::npos) << build.err;
}

TEST_F(HostileSiteTest, AStartPageOutsideTheSiteRootOrALinkOutOfItIsRefused) {
  struct Case {
    std::vector<std::string> options;
    std::string start_link;  // the start page made a link to this, when not empty
    std::string message;
  };
  const Case cases[] = {
      {{"--site-root", "home/site/pages"}, "", "lies outside the site root " + dir / "home/site/pages"},
      {{"--site-root", "home/nothing"}, "", "The site root " + dir / "home/nothing" + " is not a folder"},
      {{}, "../../secret", "is a symbolic link that leads outside the site"},
      {{}, "/proc/self/environ", "is a symbolic link that leads outside the site"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    if (!c.start_link.empty()) {
      std::filesystem::remove(start);
      Link("home/site/index.htm", c.start_link);
    }
    test::TvxRun build = Build(c.options);
    EXPECT_EQ(build.status, 1);
    EXPECT_NE(build.err.find(c.message), std::string::npos) << build.err;
    EXPECT_FALSE(std::filesystem::exists(dir / "out.tvx"));
  }
}

// A brand mark is the project's, not the site's, and may lie anywhere but in the
// kernel's folders.
TEST_F(HostileSiteTest, ABrandMarkInTheKernelsFoldersIsRefused) {
  ASSERT_EQ(Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", "out.tvx", "--type", "1", "--set",
                             "LeistenBrandmarke=/proc/self/environ"})
                .status,
            0);
  test::TvxRun build = Build({});
  EXPECT_EQ(build.status, 1);
  EXPECT_NE(build.err.find("/proc/self/environ lies in /proc, /sys or /dev, which a build never reads"),
            std::string::npos)
      << build.err;
  EXPECT_FALSE(std::filesystem::exists(dir / "out.tvx"));
}

}  // namespace
}  // namespace tavrin
