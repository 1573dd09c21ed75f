/*
 * Wraps one POSIX descriptor together with its path. Factories open, create or take over a
 * descriptor, and members read, append, write at offsets, size, truncate and close. Every failure
 * becomes a FileError built from errno and the path. Moves hand the descriptor over and leave the
 * source at -1, which the destructor and Close treat as closed. ReadWholeFile chains
 * OpenForReading, Size and Read.
 */
#include "platform/posix_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <utility>

#include "platform/file_error.h"

namespace tavrin {

PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

// The moved-from object is left holding -1, so its destructor closes nothing.
PosixFile::PosixFile(PosixFile&& other) noexcept : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

PosixFile& PosixFile::operator=(PosixFile&& other) noexcept {
  if (this != &other) {
    // The descriptor held before is closed first; otherwise it would stay open with nothing owning
    // it.
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

PosixFile PosixFile::OpenForReading(const std::string& path) {
  // O_NONBLOCK keeps open from waiting for a writer on a FIFO. It is cleared below, once fstat
  // shows a regular file.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno(FileError::Kind::kStream, errno, "Cannot open file " + path);
  // Wrapping the descriptor at once means every throw below closes it through the destructor.
  PosixFile file(fd, path);
  struct stat info {};
  if (::fstat(fd, &info) != 0) throw FileError::FromErrno(FileError::Kind::kStream, errno, "Cannot open file " + path);
  if (!S_ISREG(info.st_mode)) {
    throw NotRegularFileError(FileError::Kind::kStream, kFileErrorStream,
                              "Cannot open file " + path + ": not a regular file");
  }
  int flags = ::fcntl(fd, F_GETFL);
  // Blocking mode is restored so that Read behaves as it does on an ordinary file.
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    throw FileError::FromErrno(FileError::Kind::kStream, errno, "Cannot open file " + path);
  }
  return file;
}

PosixFile PosixFile::Create(const std::string& path, mode_t mode) {
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot create file " + path);
  return PosixFile(fd, path);
}

PosixFile PosixFile::CreateUnique(const std::string& prefix, std::string& path, const std::string& shown_as) {
  std::string name = prefix + "XXXXXX";
  // mkostemp replaces the six X characters in place, so `name` holds the created path afterwards;
  // O_CLOEXEC keeps the descriptor from child processes.
  int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw FileError::FromErrno(FileError::Kind::kCreate, errno, "Cannot create file " + shown_as);
  path = name;
  // The object is named `shown_as`, not the temporary name, so later errors show the name the user
  // knows.
  return PosixFile(fd, shown_as);
}

size_t PosixFile::Read(void* buffer, size_t size) {
  while (true) {
    ssize_t n = ::read(fd_, buffer, size);
    // A short count is returned as it is; callers loop until they get 0.
    if (n >= 0) return static_cast<size_t>(n);
    if (errno != EINTR) throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot read " + path_);
  }
}

void PosixFile::Append(std::string_view data) {
  // Seeking to the end first makes each Append land after the current content, wherever Read left
  // the offset.
  if (::lseek(fd_, 0, SEEK_END) < 0)
    throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot seek in " + path_);
  while (!data.empty()) {
    ssize_t n = ::write(fd_, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot write " + path_);
    }
    // write may take fewer bytes than asked, so the rest goes out on the next turn.
    data.remove_prefix(static_cast<size_t>(n));
  }
}

void PosixFile::WriteAt(int64_t offset, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::pwrite(fd_, data.data(), data.size(), offset);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot write " + path_);
    }
    data.remove_prefix(static_cast<size_t>(n));
    // pwrite does not move the descriptor's offset, so the offset is advanced here by the bytes
    // written.
    offset += n;
  }
}

int64_t PosixFile::Size() const {
  struct stat info;
  if (::fstat(fd_, &info) != 0)
    throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot read the size of " + path_);
  return info.st_size;
}

void PosixFile::Truncate(int64_t size) {
  if (::ftruncate(fd_, size) != 0)
    throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot truncate " + path_);
}

void PosixFile::Close() {
  if (fd_ < 0) return;
  // fd_ is cleared before close, so a failing close is never repeated by the destructor or by a
  // second Close.
  int fd = std::exchange(fd_, -1);
  if (::close(fd) != 0) throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot close " + path_);
}

std::string ReadWholeFile(const std::string& path) {
  PosixFile file = PosixFile::OpenForReading(path);
  // Read straight into the string, sized from the file's size; a file that grows
  // meanwhile is still read to its end.
  std::string content(static_cast<size_t>(std::max<int64_t>(file.Size(), 0)) + 1, '\0');
  size_t length = 0;
  while (true) {
    // The buffer is one byte larger than the reported size, so a file that did not grow is read
    // without doubling. A 10-byte file gets 11 bytes, its read returns 10, and the next read
    // returns 0 into the spare room.
    if (length == content.size()) content.resize(content.size() * 2);
    size_t n = file.Read(content.data() + length, content.size() - length);
    if (n == 0) break;
    length += n;
  }
  // Trims the spare bytes so the string holds exactly what was read.
  content.resize(length);
  return content;
}

}  // namespace tavrin
