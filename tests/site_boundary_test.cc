// Where a file found for a reference lies for the build: inside the site, outside the
// start page's folder, behind a link that leads out, or in the kernel's folders.
#include "pack/site_boundary.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "pack/admitted_types.h"
#include "platform/file_lookup.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

class SiteBoundaryTest : public ::testing::Test {
 protected:
  SiteBoundaryTest() {
    for (const char* file :
         {"base/site/index.htm", "base/site/sub/page.htm", "base/outside.htm", "base/other/page.htm", "secret",
          "base/site/.git/config.txt", "base/.private/notes.txt", "base/site/.well-known/a.txt"}) {
      dir.Write(file, "x");
    }
    Link("base/site/key.txt", "../../secret");            // leads out of the site
    Link("base/site/inside.htm", "sub/page.htm");         // stays inside
    Link("base/site/env.htm", "/proc/self/environ");      // into the kernel's folders
    Link("base/site/out", "../other");                    // a folder link that leads out
    Link("base/site/sub/up", "..");                       // a folder link that stays inside
    Link("base/other/back.htm", "../site/sub/page.htm");  // outside, leading in
    Link("base/other/away.htm", "../../secret");          // outside, leading further out
    Link("base/site/notes.htm", ".git/config.txt");       // a plain name for a hidden file
    Link("alias", "base");                                // the site seen through a link
    site = MakeSiteBoundary(files, dir / "base/site");
  }

  void Link(const std::string& link, const std::string& target) {
    ASSERT_EQ(::symlink(target.c_str(), (dir / link).c_str()), 0) << link;
  }

  // The file as the build finds it: resolved, case-insensitively, to its on-disk path.
  std::string Found(const std::string& path) {
    FileLookup::Found found = files.Resolve(path);
    EXPECT_EQ(found.kind, FileLookup::Kind::kFile) << path;
    return found.path;
  }

  test::TempDir dir;
  FileLookup files;
  SiteBoundary site;
};

TEST_F(SiteBoundaryTest, LinksAreFollowedOnlyIntoTheSite) {
  struct Case {
    std::string path;
    FilePlace place;
  };
  const std::string base = dir / "base/";
  const Case cases[] = {
      {base + "site/index.htm", FilePlace::kInside},
      {base + "site/inside.htm", FilePlace::kInside},
      {base + "site/sub/up/sub/page.htm", FilePlace::kInside},
      {base + "site/key.txt", FilePlace::kLinkLeadsOutside},
      {base + "site/out/page.htm", FilePlace::kLinkLeadsOutside},
      {base + "site/env.htm", FilePlace::kLinkLeadsOutside},
      {base + "outside.htm", FilePlace::kOutside},  // "../outside.htm"
      {base + "other/page.htm", FilePlace::kOutside},
      {dir / "secret", FilePlace::kOutside},  // an absolute reference
      {base + "other/back.htm", FilePlace::kInside},
      {base + "other/away.htm", FilePlace::kLinkLeadsOutside},
      {"/proc/self/environ", FilePlace::kKernelFolder},
      {"/etc/hostname", FilePlace::kOutside},
  };
  for (const Case& c : cases) {
    if (c.path == "/etc/hostname" && !std::filesystem::is_regular_file(c.path)) continue;
    EXPECT_EQ(PlaceOf(files, site, Found(c.path)), c.place) << c.path;
  }
}

TEST_F(SiteBoundaryTest, ASiteRootKeepsEverythingOutsideItOut) {
  SiteBoundary root = MakeSiteBoundary(files, dir / "base/site/sub", files.RealPath(dir / "base/site"), true);
  EXPECT_EQ(PlaceOf(files, root, Found(dir / "base/site/index.htm")), FilePlace::kInside) << "above the start folder";
  EXPECT_EQ(PlaceOf(files, root, Found(dir / "base/site/inside.htm")), FilePlace::kInside);
  EXPECT_EQ(PlaceOf(files, root, Found(dir / "base/outside.htm")), FilePlace::kOutsideSite);
  EXPECT_EQ(PlaceOf(files, root, Found(dir / "base/site/key.txt")), FilePlace::kLinkLeadsOutside);
  EXPECT_EQ(PlaceOf(files, root, Found("/proc/self/environ")), FilePlace::kKernelFolder);
}

// A site reached through a link of its own (a home folder that is a link, a path given
// through one) is no link out of the site, and "../" from it is no link either.
TEST_F(SiteBoundaryTest, ASiteSeenThroughALinkKeepsItsPlaces) {
  SiteBoundary through = MakeSiteBoundary(files, dir / "alias/site");
  EXPECT_EQ(PlaceOf(files, through, Found(dir / "alias/site/sub/page.htm")), FilePlace::kInside);
  EXPECT_EQ(PlaceOf(files, through, Found(dir / "alias/site/inside.htm")), FilePlace::kInside);
  EXPECT_EQ(PlaceOf(files, through, Found(dir / "alias/outside.htm")), FilePlace::kOutside);
  EXPECT_EQ(PlaceOf(files, through, Found(dir / "alias/site/key.txt")), FilePlace::kLinkLeadsOutside);
}

TEST_F(SiteBoundaryTest, HiddenNamesCountBelowTheStartFolderAndWhereALinkLeads) {
  EXPECT_TRUE(IsHiddenInSite(files, site, Found(dir / "base/site/.git/config.txt")));
  EXPECT_TRUE(IsHiddenInSite(files, site, Found(dir / "base/site/.well-known/a.txt")));
  EXPECT_TRUE(IsHiddenInSite(files, site, Found(dir / "base/site/notes.htm"))) << "a plain name for .git/config.txt";
  EXPECT_TRUE(IsHiddenInSite(files, site, Found(dir / "base/.private/notes.txt"))) << "../.private/notes.txt";
  EXPECT_FALSE(IsHiddenInSite(files, site, Found(dir / "base/site/sub/page.htm")));
  EXPECT_FALSE(IsHiddenInSite(files, site, Found(dir / "base/outside.htm")));

  // Hidden folders above the start folder are the person's own place, not the site's.
  dir.Write(".config/site/index.htm", "x");
  dir.Write(".config/site/page.htm", "x");
  SiteBoundary in_hidden = MakeSiteBoundary(files, dir / ".config/site");
  EXPECT_FALSE(IsHiddenInSite(files, in_hidden, Found(dir / ".config/site/page.htm")));
}

TEST(KernelFolderTest, ProcSysAndDevWhateverFollows) {
  for (const char* path : {"/proc", "/proc/self/environ", "/sys/kernel/x", "/dev/stdin", "/dev"}) {
    EXPECT_TRUE(IsInKernelFolder(path)) << path;
  }
  for (const char* path : {"/procedure.htm", "/devices/a", "/home/proc/x", "/", "/system"}) {
    EXPECT_FALSE(IsInKernelFolder(path)) << path;
  }
}

TEST(FileLookupRealPathTest, ResolvesLinksOnTheWayAndOnlyThose) {
  test::TempDir dir;
  dir.Write("a/b/File.txt", "x");
  ASSERT_EQ(::symlink("a/b", (dir / "ab").c_str()), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  FileLookup files;
  const std::string real_dir = std::filesystem::canonical(dir.path()).string();
  EXPECT_EQ(files.RealPath(dir / "ab/file.txt"), real_dir + "/a/b/File.txt") << "found without regard to case";
  EXPECT_EQ(files.RealPath(dir / "a/b/File.txt"), real_dir + "/a/b/File.txt");
  EXPECT_EQ(files.RealPath(dir / "a/x/../b/File.txt"), real_dir + "/a/b/File.txt");
  EXPECT_EQ(files.RealPath(dir / "dangling"), "");
  EXPECT_EQ(files.RealPath(dir / "missing.txt"), "");
  EXPECT_EQ(files.RealPath("/"), "/");
}

TEST(AdmissionTest, NamedPatternsAgainstWildcards) {
  const std::vector<std::string> types = BuildAdmittedTypes("1*/1TXT/1Y?L");
  EXPECT_EQ(AdmissionOf(".htm", types), Admission::kNamed);
  EXPECT_EQ(AdmissionOf(".Txt", types), Admission::kNamed) << "named, though \".*\" matches it first";
  EXPECT_EQ(AdmissionOf(".yml", types), Admission::kWildcardOnly);
  EXPECT_EQ(AdmissionOf(".git-credentials", types), Admission::kWildcardOnly);
  EXPECT_EQ(AdmissionOf("", types), Admission::kNone) << "a name without extension is never admitted";
  EXPECT_EQ(AdmissionOf(".yml", BuildAdmittedTypes("1TXT")), Admission::kNone);
}

}  // namespace
}  // namespace tavrin
