/*
 * Tests registering the program as the handler of *.tvp project files. RegisterFileAssociation
 * writes a shared-mime-info package and a desktop entry under a given data folder, runs the cache
 * tools found on PATH, and returns a list of problems that is empty on success. The fixture points
 * PATH at a folder of its own, where InstallTool places shell scripts that log their arguments, so
 * tests see exactly which tools ran and with what. SystemAssociationInstalled and
 * SystemDataFolders are checked against folders and environment values the tests build. Everything
 * here compiles only when TAVRIN_HAS_APP is defined.
 */
#ifdef TAVRIN_HAS_APP

#include "app/file_association.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>

#include "i18n/ui_language.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::ScopedEnv;
using test::TempDir;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// Each test runs with a PATH of its own folder, so that only the cache tools a test
// puts there can run.
class FileAssociationTest : public ::testing::Test {
 protected:
  std::string MimePackage() const { return TempDir::Read(data_ / "mime/packages/tavrin.xml"); }
  std::string DesktopEntry() const { return TempDir::Read(data_ / "applications/tavrin.desktop"); }

  // A cache tool that notes its arguments in "<tool>.log" and ends with `status`.
  void InstallTool(const std::string& tool, int status) {
    // The script appends its arguments, one call per line, to <tool>.log beside it. chmod gives it
    // the execute bits, without which it could not be run from PATH.
    std::string script = tools_.Write(
        tool, "#!/bin/sh\necho \"$@\" >> \"" + (tools_ / tool) + ".log\"\nexit " + std::to_string(status) + "\n");
    ::chmod(script.c_str(), 0755);
  }
  std::string ToolLog(const std::string& tool) const {
    // A missing log means the tool never ran, and is returned as an empty string.
    return std::filesystem::exists(tools_ / (tool + ".log")) ? TempDir::Read(tools_ / (tool + ".log")) : "";
  }

  // The names in a folder.
  static std::set<std::string> Listing(const std::string& folder) {
    std::set<std::string> names;
    // A set, so the comparison does not depend on the order in which the directory iterator yields
    // entries.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
  }

  TempDir data_;
  TempDir tools_;
  // Members are built in declaration order, so tools_ exists before path_ reads its path.
  ScopedEnv path_{"PATH", tools_.path()};
};

TEST_F(FileAssociationTest, WritesTheMimePackageAndTheDesktopEntry) {
  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish), IsEmpty());

  // The unlabelled comment is in the UI language passed in; the en and de comments follow it in
  // every case.
  EXPECT_EQ(MimePackage(),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "  <mime-type type=\"application/x-tavrin-project\">\n"
            "    <comment>Tavrin-Project</comment>\n"
            "    <comment xml:lang=\"en\">Tavrin-Project</comment>\n"
            "    <comment xml:lang=\"de\">Tavrin-Projekt</comment>\n"
            "    <icon name=\"tavrin\"/>\n"
            "    <glob pattern=\"*.tvp\"/>\n"
            "  </mime-type>\n"
            "</mime-info>\n");
  EXPECT_EQ(DesktopEntry(),
            "[Desktop Entry]\n"
            "Type=Application\n"
            "Version=1.5\n"
            "Name=Tavrin\n"
            "Exec=\"/opt/tavrin/Tavrin\" %f\n"
            "Icon=tavrin\n"
            "MimeType=application/x-tavrin-project;\n"
            "Terminal=false\n"
            "Categories=Development;WebDevelopment;\n");
}

TEST_F(FileAssociationTest, TypeIsNamedInTheUiLanguage) {
  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kGerman), IsEmpty());
  EXPECT_THAT(MimePackage(), HasSubstr("    <comment>Tavrin-Projekt</comment>\n"));
}

TEST_F(FileAssociationTest, ProgramPathIsQuotedForTheDesktop) {
  struct Case {
    std::string program;
    std::string exec;
  };
  // Inside the quoted Exec argument, the double quote, dollar, backquote and backslash each get a
  // backslash. The key file format then doubles every backslash, so a quote becomes \\" and a
  // single backslash becomes four. A % is doubled to %%, a newline is written as \n, and ', & and
  // ; stay as they are.
  const Case cases[] = {
      {"/home/u/My Programs/Tavrin", "Exec=\"/home/u/My Programs/Tavrin\" %f"},
      {"/home/u/say \"hi\"/Tavrin", "Exec=\"/home/u/say \\\\\"hi\\\\\"/Tavrin\" %f"},
      {"/home/u/$HOME/`x`/Tavrin", "Exec=\"/home/u/\\\\$HOME/\\\\`x\\\\`/Tavrin\" %f"},
      {"/home/u/back\\slash/Tavrin", "Exec=\"/home/u/back\\\\\\\\slash/Tavrin\" %f"},
      {"/home/u/100%/Tavrin", "Exec=\"/home/u/100%%/Tavrin\" %f"},
      {"/home/u/Jörg's & co;/Tavrin", "Exec=\"/home/u/Jörg's & co;/Tavrin\" %f"},
      {"/home/u/two\nlines/Tavrin", "Exec=\"/home/u/two\\nlines/Tavrin\" %f"},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(RegisterFileAssociation(c.program, data_.path(), kEnglish), IsEmpty()) << c.program;
    EXPECT_THAT(DesktopEntry(), HasSubstr("\n" + c.exec + "\n")) << c.program;
  }
}

TEST_F(FileAssociationTest, RepeatingTheRegistrationChangesNothing) {
  ASSERT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish), IsEmpty());
  const std::string package = MimePackage();
  const std::string entry = DesktopEntry();

  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish), IsEmpty());
  EXPECT_EQ(MimePackage(), package);
  EXPECT_EQ(DesktopEntry(), entry);
  // No backup or temporary files are left beside the two files after they are rewritten.
  EXPECT_EQ(Listing(data_ / "mime/packages"), std::set<std::string>{"tavrin.xml"});
  EXPECT_EQ(Listing(data_ / "applications"), std::set<std::string>{"tavrin.desktop"});
}

TEST_F(FileAssociationTest, RepairsDamagedFilesAndLeavesOthersAlone) {
  data_.Write("applications/tavrin.desktop", "[Desktop Entry]\nExec=/old/place/Tavrin %f\n");
  data_.Write("mime/packages/tavrin.xml", "<mime-info");
  data_.Write("applications/other.desktop", "[Desktop Entry]\nName=Other\n");

  // Both of the program's own files are replaced whole, whatever they held, while other.desktop in
  // the same folder keeps its text.
  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish), IsEmpty());
  EXPECT_THAT(DesktopEntry(), HasSubstr("\nExec=\"/opt/tavrin/Tavrin\" %f\n"));
  EXPECT_THAT(DesktopEntry(), ::testing::Not(HasSubstr("/old/place")));
  EXPECT_THAT(MimePackage(), HasSubstr("<glob pattern=\"*.tvp\"/>"));
  EXPECT_EQ(TempDir::Read(data_ / "applications/other.desktop"), "[Desktop Entry]\nName=Other\n");
}

TEST_F(FileAssociationTest, OneFailedStepDoesNotStopTheOther) {
  // A plain file named mime makes mime/packages impossible to create, so only the MIME step fails.
  data_.Write("mime", "a file where the folder belongs");
  InstallTool("update-mime-database", 0);
  InstallTool("update-desktop-database", 0);

  std::vector<std::string> problems = RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr(data_ / "mime/packages"));
  EXPECT_THAT(DesktopEntry(), HasSubstr("MimeType=application/x-tavrin-project;\n"));
  EXPECT_EQ(ToolLog("update-mime-database"), "") << "no cache to rebuild without the package";
  // echo ends each logged call with a newline, hence the trailing \n in the expected log.
  EXPECT_EQ(ToolLog("update-desktop-database"), data_ / "applications\n");
}

TEST_F(FileAssociationTest, RebuildsBothCachesWhenTheToolsAreInstalled) {
  InstallTool("update-mime-database", 0);
  InstallTool("update-desktop-database", 0);
  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish), IsEmpty());
  EXPECT_EQ(ToolLog("update-mime-database"), data_ / "mime\n");
  EXPECT_EQ(ToolLog("update-desktop-database"), data_ / "applications\n");
}

TEST_F(FileAssociationTest, FailingToolIsReportedAndTheFilesStay) {
  // A non-zero exit is reported with the command line and its status, and the files already
  // written are not removed.
  InstallTool("update-mime-database", 3);
  std::vector<std::string> problems = RegisterFileAssociation("/opt/tavrin/Tavrin", data_.path(), kEnglish);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_THAT(problems[0], HasSubstr("update-mime-database " + (data_ / "mime")));
  EXPECT_THAT(problems[0], HasSubstr("status 3"));
  EXPECT_THAT(MimePackage(), HasSubstr("*.tvp"));
  EXPECT_THAT(DesktopEntry(), HasSubstr("Tavrin"));
}

// The real shared-mime-info tool accepts the package and maps "*.tvp" to the type.
// An installed copy finds the system's association and leaves the user's folders alone;
// a copy elsewhere, or an association of another program, does not count.
TEST_F(FileAssociationTest, OnlyTheSystemsOwnAssociationOfThisProgramCounts) {
  TempDir system;
  std::string program = system.Write("lib/tavrin/Tavrin", "#!/bin/sh\n");
  ::chmod(program.c_str(), 0755);
  std::filesystem::create_symlink(program, tools_ / "Tavrin");  // on the PATH, as /usr/bin/Tavrin
  std::string copy = system.Write("build/bin/Tavrin", "#!/bin/sh\n");
  std::string share = system / "share";
  struct Case {
    const char* what;
    const char* exec;  // the desktop entry's Exec line, or null for no entry
    bool mime_type;
    const std::string& program;
    bool installed;
  };
  const std::string absolute = "Exec=" + program + " %f";
  // An association counts only when both a MIME package and a desktop entry exist, and the entry's
  // Exec names this program by its full path or by a name that PATH resolves to it. For the copy,
  // Exec=Tavrin resolves to the installed program instead, so that case fails.
  const Case cases[] = {
      {"found on the PATH", "Exec=Tavrin %f", true, program, true},
      {"a full path", absolute.c_str(), true, program, true},
      {"another copy of the program", "Exec=Tavrin %f", true, copy, false},
      {"without the MIME type", "Exec=Tavrin %f", false, program, false},
      {"without a desktop entry", nullptr, true, program, false},
      {"a program that is not on the PATH", "Exec=Tavrin-other %f", true, program, false},
  };
  for (const Case& c : cases) {
    // The share folder is removed each round so that no file from an earlier case remains.
    std::filesystem::remove_all(share);
    if (c.exec) system.Write("share/applications/tavrin.desktop", std::string("[Desktop Entry]\n") + c.exec + "\n");
    if (c.mime_type) system.Write("share/mime/packages/tavrin.xml", "<mime-info/>");
    // The first folder does not exist and has to be passed over without ending the search.
    EXPECT_EQ(SystemAssociationInstalled(c.program, {"/nonexistent", share}), c.installed) << c.what;
  }
}

TEST_F(FileAssociationTest, TheSystemsDataFoldersComeFromTheEnvironment) {
  {
    // The empty entry between the two colons is dropped.
    ScopedEnv dirs("XDG_DATA_DIRS", "/a/share::/b/share");
    EXPECT_EQ(SystemDataFolders(), (std::vector<std::string>{"/a/share", "/b/share"}));
  }
  // An empty value falls back to /usr/local/share and /usr/share, the default given by the XDG
  // Base Directory specification.
  ScopedEnv unset("XDG_DATA_DIRS", "");
  EXPECT_EQ(SystemDataFolders(), (std::vector<std::string>{"/usr/local/share", "/usr/share"}));
}

TEST(FileAssociationMimeDatabaseTest, SharedMimeInfoReadsThePackage) {
  // Runs the real update-mime-database and is skipped where it is not installed.
  if (!std::filesystem::exists("/usr/bin/update-mime-database")) GTEST_SKIP() << "shared-mime-info is not installed";
  TempDir data;
  // PATH is set to /usr/bin so the system's own cache tools are the ones found.
  ScopedEnv path("PATH", "/usr/bin");
  EXPECT_THAT(RegisterFileAssociation("/opt/tavrin/Tavrin", data.path(), kEnglish), IsEmpty());
  // globs2 and icons are generated by the tool from the package, so these lines show it read both
  // the glob and the icon.
  EXPECT_THAT(TempDir::Read(data / "mime/globs2"), HasSubstr(":application/x-tavrin-project:*.tvp"));
  EXPECT_THAT(TempDir::Read(data / "mime/icons"), HasSubstr("application/x-tavrin-project:tavrin"));
}

}  // namespace
}  // namespace tavrin

#endif  // TAVRIN_HAS_APP
