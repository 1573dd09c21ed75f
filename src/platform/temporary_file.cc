/*
 * Writes a new file beside a target and, once it is complete, renames it over the target.
 * CreateFor makes the file unnamed with O_TMPFILE when it can, and otherwise named with the
 * target's prefix and a random suffix; either way it holds an exclusive flock on it while it is
 * open. GiveName links an unnamed file into the folder, and ReplaceTarget renames the file over
 * the target. Discard unlinks the name before it closes the file, so the lock still covers the
 * name while it exists. RemoveAbandonedTemporaries deletes the prefixed files whose lock it can
 * take without waiting, because an open writer still holds its own.
 */
#include "platform/temporary_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <utility>

#include "platform/file_error.h"
#include "platform/paths.h"

namespace tavrin {

namespace {

// Tries allowed for a fresh random name, both in CreateNamed and in GiveName; each further try
// follows a name that was taken or a file lost to a cleanup.
constexpr int kAttempts = 100;

// The process umask cannot be read without setting it, so it is set to 0 and the old value is put
// back at once.
mode_t CurrentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Six characters drawn from 62 letters and digits; sizeof - 2 leaves out the terminating NUL, so
// indexes run from 0 to 61. Each thread seeds its own engine once.
std::string RandomSuffix() {
  static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<size_t> pick(0, sizeof(kLetters) - 2);
  std::string suffix;
  for (int i = 0; i < 6; ++i) suffix += kLetters[pick(random)];
  return suffix;
}

// Whether `path` names the very file open at `fd`.
bool NamesFile(const std::string& path, int fd) {
  // lstat does not follow the path, so a symlink placed at the name never matches; device and
  // inode together pick out one file.
  struct stat named {
  }, open{};
  return ::lstat(path.c_str(), &named) == 0 && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev &&
         named.st_ino == open.st_ino;
}

void Lock(PosixFile& file) {
  // Blocks until the lock is held exclusively; a wait cut short by a signal (EINTR) is retried,
  // and any other error is raised.
  while (::flock(file.fd(), LOCK_EX) != 0) {
    if (errno != EINTR) throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot lock " + file.path());
  }
}

std::string FolderToOpen(const std::string& target) {
  std::string folder = FolderOf(target);
  // An empty folder means the target lies in the working directory, which opendir and open must be
  // given as ".".
  return folder.empty() ? "." : folder;
}

// A new named temporary file of `target`, locked. A cleanup of another writer may take
// it for abandoned between its creation and the lock; then another name is tried. Its
// errors name `target`: the user knows nothing of the hidden temporary name.
PosixFile CreateNamed(const std::string& target, std::string& name) {
  // CreateUnique fills `name`. Once this writer holds the lock, no cleanup can take the file, so a
  // name that still matches is kept for good; a name already removed sends the loop on to a new
  // one.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    PosixFile file = PosixFile::CreateUnique(TemporaryPrefixFor(target), name, target);
    Lock(file);
    if (NamesFile(name, file.fd())) return file;
  }
  // Reached only after every try lost its file; the message names the target, not the temporary.
  throw FileError(FileError::Kind::kCreate, kFileErrorStream, "Cannot create a temporary file beside " + target);
}

}  // namespace

std::string TemporaryPrefixFor(const std::string& target) {
  return FolderOf(target) + "." + FileNameOf(target) + ".part-";
}

TemporaryFile::TemporaryFile(TemporaryFile&& other) noexcept
    : target_(std::move(other.target_)), name_(std::exchange(other.name_, {})), file_(std::move(other.file_)) {}

TemporaryFile& TemporaryFile::operator=(TemporaryFile&& other) noexcept {
  if (this != &other) {
    // The file and name held so far are thrown away first, so they are not left behind.
    Discard();
    target_ = std::move(other.target_);
    name_ = std::exchange(other.name_, {});
    file_ = std::move(other.file_);
  }
  return *this;
}

TemporaryFile TemporaryFile::CreateFor(const std::string& target, mode_t mode, Kind kind) {
  TemporaryFile temporary;
  temporary.target_ = target;
  // The unnamed file is opened in the target's folder so that a later link or rename stays on the
  // same file system. When `kind` is kNamed, or O_TMPFILE fails, fd stays -1 and a named file is
  // made instead.
  int fd = kind == Kind::kUnnamed ? ::open(FolderToOpen(target).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600) : -1;
  if (fd >= 0) {
    temporary.file_ = PosixFile::FromDescriptor(fd, "the temporary file of " + target);
    // It is locked even without a name, so that the name GiveName may give it later is covered by
    // the lock from the start.
    Lock(temporary.file_);
  } else {
    temporary.file_ = CreateNamed(target, temporary.name_);
  }
  // fchmod does not apply the umask, so it is masked here by hand: mode 0666 with umask 022 gives
  // 0644.
  if (::fchmod(temporary.file_.fd(), mode & ~CurrentUmask()) != 0) {
    throw FileError::FromErrno(FileError::Kind::kCreate, errno,
                               "Cannot set the permissions of " + temporary.file_.path());
  }
  return temporary;
}

const std::string& TemporaryFile::GiveName() {
  // A named file, or one already named, keeps the name it has.
  if (!name_.empty()) return name_;
  // Linking /proc/self/fd/N with AT_SYMLINK_FOLLOW links the open file itself; when that fails for
  // a reason other than EEXIST, linkat on the descriptor with AT_EMPTY_PATH is tried.
  std::string descriptor = "/proc/self/fd/" + std::to_string(file_.fd());
  int error = 0;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string name = TemporaryPrefixFor(target_) + RandomSuffix();
    if (::linkat(AT_FDCWD, descriptor.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0 ||
        (errno != EEXIST && ::linkat(file_.fd(), "", AT_FDCWD, name.c_str(), AT_EMPTY_PATH) == 0)) {
      name_ = std::move(name);
      return name_;
    }
    error = errno;
    // EEXIST only means the suffix is taken, so another is drawn; any other error ends the tries
    // and is the one reported.
    if (error != EEXIST) break;
  }
  throw FileError::FromErrno(FileError::Kind::kCreate, error, "Cannot name the temporary file of " + target_);
}

void TemporaryFile::ReplaceTarget() {
  // rename needs a path, so an unnamed file gets its name here first.
  GiveName();
  if (::rename(name_.c_str(), target_.c_str()) != 0) {
    throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot replace " + target_);
  }
  // Cleared before the close, so a later Discard or the destructor does not unlink the old name,
  // which another writer may have taken by then.
  name_.clear();
  file_.Close();
}

void TemporaryFile::Discard() {
  // The name goes first, while the lock still tells others the file is in use.
  if (!name_.empty()) ::unlink(name_.c_str());
  name_.clear();
  // After a move or ReplaceTarget nothing is left open.
  if (!file_.is_open()) return;
  try {
    file_.Close();
  } catch (const FileError&) {
    // The file is being thrown away; a failed close changes nothing.
  }
}

size_t RemoveAbandonedTemporaries(const std::string& target) {
  // Directory entries carry bare names, so only the file-name part of the prefix is compared.
  std::string prefix = FileNameOf(TemporaryPrefixFor(target));
  std::string folder = FolderOf(target);
  DIR* dir = ::opendir(FolderToOpen(target).c_str());
  if (!dir) return 0;
  size_t removed = 0;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name = entry->d_name;
    // The name must be longer than the prefix and start with it, so the bare prefix itself is not
    // taken.
    if (name.size() <= prefix.size() || name.substr(0, prefix.size()) != prefix) continue;
    std::string path = folder + std::string(name);
    // O_NOFOLLOW skips symlinks, and O_NONBLOCK keeps the open from waiting on a FIFO; read access
    // is enough for flock.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    PosixFile file = PosixFile::FromDescriptor(fd, path);
    struct stat info {};
    // Only regular files are candidates.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) continue;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) continue;  // its writer still runs
    // Checked again under the lock: between readdir and the lock the name may have come to name
    // another file, and only the file this call has locked is unlinked.
    if (NamesFile(path, fd) && ::unlink(path.c_str()) == 0) ++removed;
  }
  ::closedir(dir);
  return removed;
}

}  // namespace tavrin
