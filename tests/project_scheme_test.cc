// How the preview finds the files its pages name, with and without the web server's
// reading of links.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_PREVIEW

#include <optional>
#include <string>

#include "preview/project_scheme.h"
#include "project/settings.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;

TEST(ProjectFileFinderTest, APathFromTheSiteRootFindsItsFileOnlyWithWebLinks) {
  TempDir dir;
  const std::string picture = dir.Write("site/img/a.png", "png");
  const std::string page = dir.Write("site/sub/p.htm", "<img src=\"/img/a.png?x=1\">");
  dir.Write("img/other.png", "not in the site");
  const std::string root = dir / "site";
  struct Case {
    std::string path;  // as the view asks for it: the page's reference resolved against the scheme's root
    std::optional<std::string> without_root;
    std::optional<std::string> with_root;
  };
  const Case cases[] = {
      {"/img/a.png", std::nullopt, picture},                  // "/img/a.png" of a page
      {"/IMG/A.PNG", std::nullopt, picture},                  // found as the build finds it
      {picture, picture, picture},                            // a path that finds its file stays as it is
      {page, page, page},                                     //
      {root + "/sub/img/a.png", std::nullopt, std::nullopt},  // inside the site: nothing to read again
      {"/img/missing.png", std::nullopt, std::nullopt},       //
      {dir / "img/other.png", dir / "img/other.png", dir / "img/other.png"},  // outside, but there
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(FindProjectFile(c.path), c.without_root);
    EXPECT_EQ(FindProjectFile(c.path, root), c.with_root);
  }
}

TEST(ProjectFileFinderTest, TheSwitchAndTheStartPageDecide) {
  TempDir dir;
  const std::string picture = dir.Write("site/img/a.png", "png");
  ProjectSettings settings;
  settings.Projekt.Startdatei = dir.Write("site/index.htm", "<img src=\"/img/a.png\">");
  ProjectFileFinder finder(settings);
  EXPECT_EQ(finder.Find("/img/a.png"), std::nullopt);
  finder.SetWebLinks(true);
  EXPECT_EQ(finder.Find("/img/a.png"), picture);
  settings.Projekt.Startdatei.clear();
  EXPECT_EQ(finder.Find("/img/a.png"), std::nullopt) << "no start page, no site root";
}

}  // namespace
}  // namespace tavrin

#endif
