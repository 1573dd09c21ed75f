/*
 * Tests PosixFile's refusal of anything but regular files, and the TemporaryFile life cycle:
 * unnamed and named temporaries, their lock and mode, replacing the target, and discarding.
 * RemoveAbandonedTemporaries is checked against the leftovers of a killed writer, where only
 * unlocked regular files of the same target's prefix may go. NamesIn compares folder listings as
 * sets, so order does not matter, and IsLocked probes flock from a fresh descriptor.
 */
#include "platform/temporary_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <set>

#include "platform/posix_file.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::TempDir;

std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Whether some descriptor other than the caller's could take the lock of `path` now.
bool IsLocked(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // LOCK_NB makes a held lock fail at once instead of waiting. The fresh open gives a separate
  // open file description, so a lock held through the tested object's descriptor counts as taken.
  bool locked = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
  ::close(fd);
  return locked;
}

TEST(PosixFileTest, OpensOnlyRegularFilesAndNeverWaitsForAPipe) {
  TempDir dir;
  std::string file = dir.Write("file.htm", "content");
  // Opening a FIFO for reading without a writer would normally block, which the test below relies
  // on being avoided.
  ASSERT_EQ(::mkfifo((dir / "pipe.htm").c_str(), 0600), 0);
  std::filesystem::create_directory(dir / "folder.htm");
  EXPECT_EQ(ReadWholeFile(file), "content");
  for (const std::string& other : {dir / "pipe.htm", dir / "folder.htm", std::string("/dev/null")}) {
    EXPECT_THROW(PosixFile::OpenForReading(other), NotRegularFileError) << other;
  }
  EXPECT_THROW(ReadWholeFile(dir / "pipe.htm"), NotRegularFileError) << "a pipe without a writer is refused at once";
  PosixFile opened = PosixFile::OpenForReading(file);
  // Refusing pipes must not leave O_NONBLOCK on the descriptors of regular files.
  EXPECT_EQ(::fcntl(opened.fd(), F_GETFL) & O_NONBLOCK, 0) << "reads of the file block as usual";
}

TEST(TemporaryFileTest, AnUnnamedFileShowsNothingUntilItReplacesTheTarget) {
  TempDir dir;
  std::string target = dir.Write("out.tvx", "old");
  TemporaryFile temporary = TemporaryFile::CreateFor(target, 0666);
  temporary.file().Append("new");
  // A non-empty name means the file system fell back to a named file.
  if (!temporary.name().empty()) GTEST_SKIP() << "this file system has no unnamed files";
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"out.tvx"});
  temporary.ReplaceTarget();
  EXPECT_EQ(TempDir::Read(target), "new");
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"out.tvx"});
}

TEST(TemporaryFileTest, ANamedFileIsLockedWhileOpenAndGoesWhenDiscarded) {
  TempDir dir;
  std::string target = dir / "out.tvx";
  // umask 022 leaves 0755 whole, so the check below sees the requested mode; the old mask is
  // restored right after.
  mode_t mask = ::umask(022);
  TemporaryFile temporary = TemporaryFile::CreateFor(target, 0755, TemporaryFile::Kind::kNamed);
  ::umask(mask);
  // rfind with position 0 tests for a prefix: "." + target name + ".part-" + suffix.
  ASSERT_EQ(temporary.name().rfind(dir / ".out.tvx.part-", 0), 0u) << temporary.name();
  EXPECT_TRUE(IsLocked(temporary.name()));
  EXPECT_EQ(std::filesystem::status(temporary.name()).permissions(), std::filesystem::perms(0755));
  temporary.Discard();
  EXPECT_TRUE(NamesIn(dir.path()).empty());

  TemporaryFile second = TemporaryFile::CreateFor(target, 0666, TemporaryFile::Kind::kNamed);
  second.file().Append("done");
  second.ReplaceTarget();
  EXPECT_EQ(TempDir::Read(target), "done");
  EXPECT_EQ(NamesIn(dir.path()), std::set<std::string>{"out.tvx"});
}

// A writer killed while it writes leaves its named file; the next writer of the same
// target removes it, and only it.
TEST(TemporaryFileTest, LeftoversOfKilledWritersAreRemovedAndLiveOnesKept) {
  TempDir dir;
  std::string target = dir / "out.tvx";
  // The child is killed with SIGKILL, so no destructor runs and its named file stays behind
  // unlocked.
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TemporaryFile killed = TemporaryFile::CreateFor(target, 0666, TemporaryFile::Kind::kNamed);
    killed.file().Append("partial");
    ::raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  ASSERT_EQ(NamesIn(dir.path()).size(), 1u) << "the killed writer's file is left";

  // Of these, only this file and the killed child's are unlocked regular files with a suffix for
  // out.tvx. The held, other-target, empty-suffix and symlink ones are expected to stay, which
  // gives the 2 below.
  dir.Write(".out.tvx.part-Abc123", "left by an older build");
  std::string held = dir.Write(".out.tvx.part-HELD00", "still being written");
  int holder = ::open(held.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_EQ(::flock(holder, LOCK_EX), 0);
  dir.Write(".other.tvx.part-Abc123", "another output's");
  dir.Write(".out.tvx.part-", "no suffix");
  std::string kept_target = dir.Write("kept.txt", "kept");
  std::filesystem::create_symlink(kept_target, dir / ".out.tvx.part-LINK00");

  EXPECT_EQ(RemoveAbandonedTemporaries(target), 2u);
  EXPECT_EQ(NamesIn(dir.path()), (std::set<std::string>{".out.tvx.part-HELD00", ".other.tvx.part-Abc123",
                                                        ".out.tvx.part-", ".out.tvx.part-LINK00", "kept.txt"}));
  ::close(holder);
  // Closing `holder` releases its lock, so HELD00 now counts as abandoned.
  EXPECT_EQ(RemoveAbandonedTemporaries(target), 1u) << "once its writer is gone";
  // The symlink's target is left untouched.
  EXPECT_EQ(TempDir::Read(kept_target), "kept");
}

}  // namespace
}  // namespace tavrin
