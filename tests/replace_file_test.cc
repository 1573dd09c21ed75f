/*
 * Tests ReplaceFile, which returns nullopt on success or an error message. A new file's
 * permissions follow the umask, while a replaced file keeps its own mode. Writing through a
 * symbolic link leaves the link in place. A failed rename leaves the old content and no stray
 * file.
 */
#include "platform/replace_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;

mode_t PermissionsOf(const std::string& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  // Keeps only the permission bits and drops the file type bits, so the result compares directly
  // with 0644.
  return status.st_mode & 07777;
}

TEST(ReplaceFileTest, NewFileGetsTheUsualPermissionsAndAReplacedOneKeepsItsOwn) {
  TempDir dir;
  // The umask is fixed so that the expected 0644 does not depend on the mask of the process
  // running the test. The old mask is restored right after the call.
  mode_t mask = ::umask(022);
  EXPECT_EQ(ReplaceFile(dir / "new.bin", std::string("a\0b", 3)), std::nullopt);
  ::umask(mask);
  EXPECT_EQ(TempDir::Read(dir / "new.bin"), std::string("a\0b", 3));
  EXPECT_EQ(PermissionsOf(dir / "new.bin"), 0644u);

  std::string kept = dir.Write("kept.bin", "old");
  ASSERT_EQ(::chmod(kept.c_str(), 0640), 0);
  EXPECT_EQ(ReplaceFile(kept, "new content"), std::nullopt);
  EXPECT_EQ(TempDir::Read(kept), "new content");
  EXPECT_EQ(PermissionsOf(kept), 0640u);
}

TEST(ReplaceFileTest, FollowsASymbolicLink) {
  TempDir dir;
  std::string target = dir.Write("real/file.tvp", "old");
  std::filesystem::create_symlink(target, dir / "link.tvp");
  EXPECT_EQ(ReplaceFile(dir / "link.tvp", "new"), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(dir / "link.tvp"));
  EXPECT_EQ(TempDir::Read(target), "new");
}

TEST(ReplaceFileTest, AFailedRenameKeepsWhatWasThereAndCleansUp) {
  TempDir dir;
  dir.Write("taken/inside.txt", "x");
  std::optional<std::string> error = ReplaceFile(dir / "taken", "content");
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find(dir / "taken"), std::string::npos) << *error;
  EXPECT_EQ(TempDir::Read(dir / "taken/inside.txt"), "x");
  size_t entries = 0;
  // The directory holds only "taken", so any file left over from the failed write would raise the
  // count above one.
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir.path())) ++entries;
  EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace tavrin
