// cmake --install lays out one program folder that works from where it was installed.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

TEST(InstallTest, TheInstalledProgramsFindWhatTheyNeed) {
  test::TempDir prefix;
  std::string build = std::filesystem::path(TVX_BINARY).parent_path().parent_path().string();
  test::TvxRun installed =
      test::Shell("cmake --install " + test::ShellQuoted(build) + " --prefix " + test::ShellQuoted(prefix.path()));
  ASSERT_EQ(installed.status, 0) << installed.err;
  for (const char* file : {"lib/tavrin/tvx", "lib/tavrin/Branding/qmark.gif", "lib/tavrin/expirationmessage.html"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  }
#ifdef TAVRIN_HAS_APP
  // The application's part, installed where the application is built.
  for (const char* file : {"lib/tavrin/HELP.TVX", "lib/tavrin/HILFE.TVX", "share/applications/tavrin.desktop",
                           "share/mime/packages/tavrin.xml", "share/icons/hicolor/64x64/apps/tavrin.png"}) {
    EXPECT_TRUE(std::filesystem::exists(prefix / file)) << file;
  }
#endif
  // The link in bin runs the program of the program folder, which finds its brand mark.
  std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  test::TvxRun made = test::Shell("cd " + test::ShellQuoted(prefix.path()) + " && bin/tvx project new p.tvp --start " +
                                  test::ShellQuoted(sample) + " --output out.tvx --type 1 && bin/tvx build p.tvp" +
                                  " && bin/tvx list out.tvx");
  ASSERT_EQ(made.status, 0) << made.err;
  EXPECT_NE(made.out.find("QMARK.GIF"), std::string::npos) << made.out;
  EXPECT_NE(made.out.find("EXPIRATIONMESSAGE.HTML"), std::string::npos) << made.out;
}

}  // namespace
}  // namespace tavrin
