// A file opened through POSIX calls that raises FileError on every failure.
// Owns its descriptor and closes it on destruction (errors there are ignored;
// call Close() to see them).
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/file_error.h"

namespace tavrin {

// Raised by PosixFile::OpenForReading (kStream) when a path names something other
// than a regular file.
class NotRegularFileError : public FileError {
 public:
  using FileError::FileError;
};

class PosixFile {
 public:
  PosixFile() = default;
  ~PosixFile();
  PosixFile(PosixFile&& other) noexcept;
  PosixFile& operator=(PosixFile&& other) noexcept;
  PosixFile(const PosixFile&) = delete;
  PosixFile& operator=(const PosixFile&) = delete;

  // Opens an existing regular file for reading (kStream error when it cannot be
  // opened; NotRegularFileError when `path` names a pipe, device, socket or folder).
  // The open never blocks: it is made without waiting for a pipe's writer, and what
  // was opened is checked by its descriptor, so a file swapped for a pipe after it was
  // looked at is refused rather than waited on.
  static PosixFile OpenForReading(const std::string& path);
  // Creates or truncates a file for reading and writing (kCreate error).
  static PosixFile Create(const std::string& path, mode_t mode = 0666);
  // Takes over the open descriptor `fd`; `path` names it in error messages.
  static PosixFile FromDescriptor(int fd, std::string path) { return PosixFile(fd, std::move(path)); }
  // Creates a new file with a unique name from `prefix` + 6 random characters
  // (kCreate error); the name goes to `path`. Error messages call the file `shown_as`,
  // the name its user knows it by.
  static PosixFile CreateUnique(const std::string& prefix, std::string& path, const std::string& shown_as);

  bool is_open() const { return fd_ >= 0; }
  const std::string& path() const { return path_; }
  int fd() const { return fd_; }
  // Gives up the descriptor to the caller, who closes it; the object is left closed.
  int Release() { return std::exchange(fd_, -1); }

  // Reads up to `size` bytes; 0 at the end of the file (kInOut error).
  size_t Read(void* buffer, size_t size);
  // Writes all bytes at the end of the file (kInOut error).
  void Append(std::string_view data);
  // Writes all bytes at `offset`, leaving the size alone where it fits (kInOut error).
  void WriteAt(int64_t offset, std::string_view data);
  // The current size, as the file system reports it (kInOut error).
  int64_t Size() const;
  // Cuts the file back to `size` bytes (kInOut error).
  void Truncate(int64_t size);
  // Closes the file (kInOut error); a closed file stays closed.
  void Close();

 private:
  PosixFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}

  int fd_ = -1;
  std::string path_;
};

// The whole content of a regular file (kStream error when it cannot be opened, and
// NotRegularFileError, as OpenForReading; kInOut when a read fails).
std::string ReadWholeFile(const std::string& path);

}  // namespace tavrin
