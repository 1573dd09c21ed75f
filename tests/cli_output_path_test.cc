// What `tvx build` and `Tavrin /c` may write over: an earlier output, a file that is
// not an output only with --force (never with /c), never one of the build's own files;
// and a killed build leaves the previous output as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>

#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::Shell;
using test::ShellQuoted;
using test::TempDir;
using test::Tvx;

const char kBashrc[] =
    "# ~/.bashrc: executed by bash(1) for non-login shells.\n"
    "export PATH=\"$HOME/bin:$PATH\"\n";

class CliOutputPathTest : public ::testing::Test {
 protected:
  CliOutputPathTest() {
    index = dir.Write("site/index.htm", "<img src=Pic.gif><a href=more.htm>more</a>");
    dir.Write("site/pic.gif", "GIF89a-picture");
    dir.Write("site/more.htm", "<p>more</p>");
  }

  void NewProject(const std::string& output, const std::string& set = "LeistenNav=0") {
    ASSERT_EQ(
        Tvx(dir.path(), {"project", "new", "p.tvp", "--start", index, "--output", output, "--type", "1", "--set", set})
            .status,
        0);
  }

  // Every file below the test's folder with its bytes.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (item.is_regular_file()) files[item.path()] = TempDir::Read(item.path());
    }
    return files;
  }

  // Tavrin /c in the test's folder, without a display.
  test::TvxRun SlashC() {
    const std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
    return Shell("cd " + ShellQuoted(dir.path()) + " && env -u DISPLAY -u WAYLAND_DISPLAY HOME=" +
                 ShellQuoted(dir.path()) + " XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu " + ShellQuoted(tavrin) + " /c p.tvp");
  }

  TempDir dir;
  std::string index;
};

TEST_F(CliOutputPathTest, AFileThatIsNotAnOutputIsReplacedOnlyWithForce) {
  const std::string output = dir.Write("out.tvx", kBashrc);
  NewProject("out.tvx");
  test::TvxRun kept = Tvx(dir.path(), {"build", "p.tvp"});
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("The file '" + output +
                          "' already exists and is not a Tavrin output file, so it has not been replaced."),
            std::string::npos)
      << kept.err;
  EXPECT_NE(kept.err.find("To replace " + output + " all the same, build with --force."), std::string::npos)
      << kept.err;
  EXPECT_EQ(TempDir::Read(output), kBashrc);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";

  test::TvxRun forced = Tvx(dir.path(), {"build", "--force", "p.tvp"});
  ASSERT_EQ(forced.status, 0) << forced.err;
  EXPECT_EQ(Tvx(dir.path(), {"verify", "out.tvx"}).status, 0);

  // An earlier output is replaced without --force and without a question.
  const std::string earlier = TempDir::Read(output);
  test::TvxRun again = Tvx(dir.path(), {"build", "p.tvp"});
  ASSERT_EQ(again.status, 0) << again.err;
  EXPECT_EQ(again.err.find("already exists"), std::string::npos) << again.err;
  EXPECT_NE(TempDir::Read(output), earlier) << "a new build code";
  EXPECT_EQ(Tvx(dir.path(), {"verify", "out.tvx"}).status, 0);

  EXPECT_NE(Tvx(dir.path(), {"build", "--help"}).out.find("--force"), std::string::npos);
}

// The start page, the brand mark, a picture the build packs (named in another letter
// case) or a page: each stops the build before anything is written, with --force too.
// The start page and the brand mark are known before the build starts; without --force
// a packed file stops it sooner still, as a file that is not an output.
TEST_F(CliOutputPathTest, TheOutputIsNeverOneOfTheBuildsOwnFiles) {
  const std::string mark = dir.Write("mark.gif", "GIF89a-mark");
  const std::string packed = "' is a file of the project: '" + index + "' refers to it.";
  const std::string foreign = "' already exists and is not a Tavrin output file, so it has not been replaced.";
  struct Case {
    std::string output;
    std::string set;
    std::string without_force;
    std::string with_force;
  };
  const Case cases[] = {
      {index, "LeistenNav=0", "' is the project's start page.", "' is the project's start page."},
      {mark, "LeistenBrandmarke=" + mark, "' is the project's brand mark.", "' is the project's brand mark."},
      {dir / "site/pic.gif", "LeistenNav=0", foreign, packed},
      {dir / "site/more.htm", "LeistenNav=0", foreign, packed},
  };
  for (const Case& c : cases) {
    for (bool force : {false, true}) {
      SCOPED_TRACE(c.output + (force ? " with --force" : ""));
      NewProject(c.output, c.set);
      const std::map<std::string, std::string> before = Files();
      test::TvxRun build = force ? Tvx(dir.path(), {"build", "--force", "p.tvp"}) : Tvx(dir.path(), {"build", "p.tvp"});
      EXPECT_EQ(build.status, 1);
      const std::string expected = force ? c.with_force : c.without_force;
      EXPECT_NE(build.err.find("'" + c.output + expected), std::string::npos) << build.err;
      EXPECT_EQ(Files(), before) << "every file as it was";
    }
  }
}

#ifdef TAVRIN_HAS_APP
// Tavrin /c replaces an earlier output, and refuses a file that is not one and an output
// that is the start page.
TEST_F(CliOutputPathTest, SlashCReplacesOnlyAnEarlierOutput) {
  const std::string output = dir.Write("out.tvx", kBashrc);
  NewProject("out.tvx");
  test::TvxRun kept = SlashC();
  EXPECT_EQ(kept.status, 1);
  EXPECT_NE(kept.err.find("' already exists and is not a Tavrin output file, so it has not been replaced."),
            std::string::npos)
      << kept.err;
  EXPECT_EQ(TempDir::Read(output), kBashrc);

  std::filesystem::remove(output);
  ASSERT_EQ(SlashC().status, 0);
  const std::string earlier = TempDir::Read(output);
  test::TvxRun again = SlashC();
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(TempDir::Read(output), earlier);

  NewProject(index);
  const std::string start_page = TempDir::Read(index);
  test::TvxRun own = SlashC();
  EXPECT_EQ(own.status, 1);
  EXPECT_NE(own.err.find("' is the project's start page."), std::string::npos) << own.err;
  EXPECT_EQ(TempDir::Read(index), start_page);
}
#endif

// Bytes that deflate cannot shrink, so that packing them takes a while.
std::string Incompressible(size_t size, uint64_t seed) {
  std::string bytes(size, '\0');
  uint64_t x = seed * 0x9E3779B97F4A7C15ull + 1;
  for (char& c : bytes) {
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    c = static_cast<char>(x >> 24);
  }
  return bytes;
}

// The size of the build's temporary output once it is open in process `pid`, else -1.
int64_t TemporaryOutputSize(pid_t pid, const std::string& folder) {
  std::error_code error;
  for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
    const std::string target = std::filesystem::read_symlink(fd.path(), error).string();
    if (target.rfind(folder + "/#", 0) != 0 && target.rfind(folder + "/.out.tvx.part-", 0) != 0) continue;
    struct stat info {};
    if (::stat(fd.path().c_str(), &info) == 0) return info.st_size;
  }
  return -1;
}

// A build killed while it writes (SIGKILL: nothing of it runs after) leaves the previous
// output byte for byte and no temporary file.
TEST_F(CliOutputPathTest, AKilledBuildLeavesThePreviousOutputAsItWas) {
  NewProject("out.tvx");
  ASSERT_EQ(Tvx(dir.path(), {"build", "p.tvp"}).status, 0);
  const std::string previous = TempDir::Read(dir / "out.tvx");

  std::string page;
  for (int i = 0; i < 40; ++i) {
    dir.Write("site/p" + std::to_string(i) + ".gif", Incompressible(size_t{2} << 20, i));
    page += "<img src=p" + std::to_string(i) + ".gif>";
  }
  dir.Write("site/index.htm", page);
  const std::set<std::string> names_before = [&] {
    std::set<std::string> names;
    for (const auto& item : std::filesystem::directory_iterator(dir.path())) names.insert(item.path());
    return names;
  }();

  const pid_t build = ::fork();
  ASSERT_GE(build, 0);
  if (build == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(dir.path().c_str()) == 0) ::execl(TVX_BINARY, "tvx", "build", "--threads", "0", "p.tvp", nullptr);
    ::_exit(127);
  }
  // Killed once a megabyte of the new output has been written.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (TemporaryOutputSize(build, dir.path()) < (1 << 20) && std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ::kill(build, SIGKILL);
  int status = 0;
  ASSERT_EQ(::waitpid(build, &status, 0), build);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the build ended before it was killed";

  EXPECT_EQ(TempDir::Read(dir / "out.tvx"), previous);
  std::set<std::string> names_after;
  for (const auto& item : std::filesystem::directory_iterator(dir.path())) names_after.insert(item.path());
  EXPECT_EQ(names_after, names_before) << "no temporary file left";
}

}  // namespace
}  // namespace tavrin
