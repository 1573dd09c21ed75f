/*
 * Makes a fresh 0700 folder with mkdtemp and keeps a descriptor to it. Files are created only
 * through openat on that descriptor, with names limited to a plain character set. written_ records
 * each name created so the destructor can unlink them before removing the folder. Each file is
 * created exclusively, filled through the caller's Writer, and removed again if filling fails.
 */
#include "platform/private_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/posix_file.h"

namespace tavrin {

namespace {

bool IsPlainCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' || c == '.';
}

}  // namespace

bool IsPlainFileName(std::string_view name) {
  // The length limit is 200 characters and a leading dot is refused, so ".", ".." and hidden names
  // fail; '/' is not a plain character, so no name reaches another folder.
  return !name.empty() && name.size() <= 200 && name.front() != '.' &&
         std::all_of(name.begin(), name.end(), IsPlainCharacter);
}

std::unique_ptr<PrivateFolder> PrivateFolder::Create(const std::string& base, std::string_view prefix,
                                                     std::string& error) {
  std::string clean;
  for (char c : prefix) {
    // '.' and '_' are dropped from the prefix as well, so "my_app.v1" becomes "myappv1".
    if (IsPlainCharacter(c) && c != '.' && c != '_') clean += c;
  }
  std::string name = (base.empty() ? std::string("/tmp") : base);
  // `name` is either "/tmp" or a non-empty base, so back() always has a character to read.
  if (name.back() != '/') name += '/';
  name += clean + "XXXXXX";
  // mkdtemp makes the folder itself (never an existing one) with mode 0700.
  if (::mkdtemp(name.data()) == nullptr) {
    error = "cannot make a folder in " + base + ": " + std::strerror(errno);
    return nullptr;
  }
  // O_NOFOLLOW refuses a symbolic link standing where the new folder should be; if the open fails,
  // the empty folder is removed again.
  int fd = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    error = "cannot open " + name + ": " + std::strerror(errno);
    ::rmdir(name.c_str());
    return nullptr;
  }
  return std::unique_ptr<PrivateFolder>(new PrivateFolder(name, fd));
}

PrivateFolder::~PrivateFolder() {
  // Only names this object wrote are unlinked before the folder itself is removed.
  for (const std::string& name : written_) ::unlinkat(fd_, name.c_str(), 0);
  ::close(fd_);
  ::rmdir(path_.c_str());
}

std::optional<std::string> PrivateFolder::WriteFile(const std::string& name, const Writer& fill, std::string& error) {
  if (!IsPlainFileName(name)) {
    error = "not a plain file name: " + name;
    return std::nullopt;
  }
  // A name written before is unlinked first, because O_EXCL below would refuse an existing file.
  if (std::find(written_.begin(), written_.end(), name) != written_.end()) ::unlinkat(fd_, name.c_str(), 0);
  int fd = ::openat(fd_, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    error = "cannot create " + path_ + "/" + name + ": " + std::strerror(errno);
    return std::nullopt;
  }
  // Each name is recorded once, even when it is written again.
  if (std::find(written_.begin(), written_.end(), name) == written_.end()) written_.push_back(name);
  const std::string path = path_ + "/" + name;
  PosixFile file = PosixFile::FromDescriptor(fd, path);
  bool written = false;
  try {
    // Each piece is appended; a failing Append throws FileError, which the catch turns into
    // `error`.
    written = fill([&file](std::string_view piece) {
      file.Append(piece);
      return true;
    });
    // Close runs before `written` is checked, so an error while closing also counts as a failed
    // write.
    file.Close();
    if (!written) error = "cannot read what was to be written to " + path;
  } catch (const FileError& failure) {
    written = false;
    error = failure.what();
  }
  if (!written) {
    ::unlinkat(fd_, name.c_str(), 0);
    return std::nullopt;
  }
  return path_ + "/" + name;
}

}  // namespace tavrin
