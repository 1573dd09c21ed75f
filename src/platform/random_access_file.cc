/*
 * Open checks through the descriptor that it is a regular file and records the size once. Every
 * ReadAt is checked against that size by InRange before a pread loop fills the whole range. The
 * string overload runs the same check before it resizes.
 */
#include "platform/random_access_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tavrin {

std::unique_ptr<RandomAccessFile> RandomAccessFile::Open(const std::string& path, std::string* error) {
  // Without blocking, so that a pipe named as an output cannot hang the reader.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    *error = "cannot read the size of " + path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  // The test is made on the opened descriptor, so what is tested is what will be read.
  if (!S_ISREG(info.st_mode)) {
    *error = path + " is not a regular file";
    ::close(fd);
    return nullptr;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return std::unique_ptr<RandomAccessFile>(new RandomAccessFile(path, fd, static_cast<int64_t>(info.st_size)));
}

RandomAccessFile::~RandomAccessFile() { ::close(fd_); }

bool RandomAccessFile::InRange(int64_t offset, size_t length, std::string* error) const {
  // Once offset <= size_, the difference size_ - offset is never negative, and comparing it as
  // uint64_t keeps any length from wrapping. With size 100, offset 90 and length 20, the read
  // fails because 20 > 10.
  if (offset >= 0 && offset <= size_ && length <= static_cast<uint64_t>(size_ - offset)) return true;
  *error = "cannot read " + std::to_string(length) + " bytes at offset " + std::to_string(offset) + " of " + path_ +
           ": the file has only " + std::to_string(size_) + " bytes";
  return false;
}

bool RandomAccessFile::ReadAt(int64_t offset, size_t length, char* out, std::string* error) const {
  if (!InRange(offset, length, error)) return false;
  size_t done = 0;
  while (done < length) {
    // pread leaves the descriptor's offset alone, so these const reads need no seek.
    ssize_t n = ::pread(fd_, out + done, length - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (n < 0 && errno == EINTR) continue;
    // Getting 0 bytes before `length` means the file shrank after Open; this is treated as a
    // failure, not as the end of the file.
    if (n <= 0) {
      *error = "cannot read " + path_ + " at offset " + std::to_string(offset + static_cast<int64_t>(done)) + ": " +
               (n < 0 ? std::strerror(errno) : "the file is shorter than it was");
      return false;
    }
    done += static_cast<size_t>(n);
  }
  return true;
}

bool RandomAccessFile::ReadAt(int64_t offset, size_t length, std::string* out, std::string* error) const {
  // Check the range before resizing, so that a wild length never allocates.
  if (!InRange(offset, length, error)) return false;
  out->resize(length);
  return ReadAt(offset, length, out->data(), error);
}

}  // namespace tavrin
