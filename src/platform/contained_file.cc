/*
 * Opens a file named by a relative path below a folder only when three checks pass: the path text
 * is plain '/'-separated names, the folder resolves to a real path, and the opened descriptor,
 * read back through /proc/self/fd, lies under that real path. The name is found through
 * FileLookup, so its letter case need not match the disk.
 */
#include "platform/contained_file.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>

#include "platform/file_lookup.h"
#include "platform/paths.h"

namespace tavrin {

namespace {

// Rejects empty text and any segment that is empty, "." or "..", or that holds a backslash or NUL;
// "a//b" and "a/" both fail on an empty segment.
bool IsPlainRelativePath(std::string_view relative) {
  if (relative.empty()) return false;
  size_t start = 0;
  while (start <= relative.size()) {
    size_t end = relative.find('/', start);
    if (end == std::string_view::npos) end = relative.size();
    std::string_view segment = relative.substr(start, end - start);
    if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string_view::npos ||
        segment.find('\0') != std::string_view::npos) {
      return false;
    }
    start = end + 1;
  }
  return true;
}

std::string RealPath(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(path.c_str(), nullptr), &std::free);
  return real ? std::string(real.get()) : std::string();
}

// Where the open descriptor really leads, whatever links the name went through.
std::string PathOfDescriptor(int fd) {
  char buffer[PATH_MAX + 1];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  // readlink writes no terminating NUL, so the text is built from the returned length; a failure
  // gives an empty path, which then fails the containment check.
  ssize_t length = ::readlink(link.c_str(), buffer, PATH_MAX);
  return length > 0 ? std::string(buffer, static_cast<size_t>(length)) : std::string();
}

}  // namespace

PosixFile OpenFileInside(const std::string& folder, std::string_view relative) {
  if (!IsPlainRelativePath(relative)) return {};
  const std::string real_folder = RealPath(folder);
  if (real_folder.empty()) return {};
  FileLookup files;
  std::optional<std::string> found = files.FindFile(MakeAbsolute(folder, relative));
  if (!found) return {};
  PosixFile file;
  try {
    file = PosixFile::OpenForReading(*found);
  } catch (const FileError&) {
    return {};  // gone, unreadable, or no longer a regular file: not found, as far as a page can tell
  }
  // The check runs on what the descriptor actually reached, not on the name, so links anywhere on
  // the way count only where they end; the trailing separator keeps "/a/bc" from passing for the
  // folder "/a/b".
  if (PathOfDescriptor(file.fd()).rfind(WithTrailingSeparator(real_folder), 0) != 0) return {};
  return file;
}

}  // namespace tavrin
