/*
 * ReplaceFile follows a symbolic link to its target and creates an exclusive temporary file in the
 * target's folder. It copies the old permission bits, writes and fsyncs the content, closes the
 * file, and renames it over the target. Each step runs only if the ones before it succeeded, and
 * the first failure is the message returned. On any failure the temporary file is unlinked.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tavrin {

namespace {

std::string Failure(std::string_view what, const std::string& where, int error) {
  return std::string(what) + " " + where + ": " + std::strerror(error);
}

// The file a write to `path` should replace: the target of a symbolic link, else
// `path` itself.
std::string WriteTarget(const std::string& path) {
  struct stat link_status {};
  // Only a link is resolved; a plain or missing path is used as given, and so is a link that
  // canonical cannot resolve.
  if (::lstat(path.c_str(), &link_status) != 0 || !S_ISLNK(link_status.st_mode)) return path;
  std::error_code error;
  std::filesystem::path resolved = std::filesystem::canonical(path, error);
  return error ? path : resolved.string();
}

// Creates a new, empty file next to `target` and gives its descriptor and name.
int CreateTemporaryBeside(const std::string& target, std::string& name, int& error) {
  // The counter is shared by all calls in the process, so two replacements of one target never
  // pick the same name; the pid separates processes.
  static std::atomic<unsigned> counter{0};
  std::filesystem::path target_path(target);
  std::filesystem::path folder = target_path.parent_path();
  // For "/d/page.htm" in process 42, the names tried are "/d/.page.htm.tmp-42-0", then "-1", and
  // so on.
  std::string base = "." + target_path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int attempt = 0; attempt < 100; ++attempt) {
    name = (folder / (base + std::to_string(counter++))).string();
    int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    error = errno;
    // Only a name already taken is worth another try; any other error ends the search at once,
    // after at most 100 attempts.
    if (error != EEXIST) return -1;
  }
  return -1;
}

std::optional<std::string> WriteAll(int fd, std::string_view content, const std::string& name) {
  while (!content.empty()) {
    ssize_t written = ::write(fd, content.data(), content.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return Failure("cannot write", name, errno);
    }
    content.remove_prefix(static_cast<size_t>(written));
  }
  // fsync runs before the rename, so the new content is on disk before it takes the old file's
  // name.
  if (::fsync(fd) != 0) return Failure("cannot flush", name, errno);
  return std::nullopt;
}

}  // namespace

std::optional<std::string> ReplaceFile(const std::string& path, std::string_view content) {
  const std::string target = WriteTarget(path);
  std::string temporary;
  int error = 0;
  int fd = CreateTemporaryBeside(target, temporary, error);
  if (fd < 0) return Failure("cannot create a temporary file beside", target, error);

  std::optional<std::string> failure;
  struct stat old_status {};
  // Permissions are copied only from an existing regular file; otherwise the temporary keeps 0666
  // less the umask.
  if (::stat(target.c_str(), &old_status) == 0 && S_ISREG(old_status.st_mode) &&
      ::fchmod(fd, old_status.st_mode & 07777) != 0) {
    failure = Failure("cannot set the permissions of", temporary, errno);
  }
  if (!failure) failure = WriteAll(fd, content, temporary);
  // The descriptor is closed in every case, and a close error is reported only when nothing failed
  // earlier.
  if (::close(fd) != 0 && !failure) failure = Failure("cannot close", temporary, errno);
  // rename within one folder replaces the target in one step, so readers see either the old file
  // or the new one.
  if (!failure && ::rename(temporary.c_str(), target.c_str()) != 0) {
    failure = Failure("cannot replace", target, errno);
  }
  if (failure) ::unlink(temporary.c_str());
  return failure;
}

}  // namespace tavrin
