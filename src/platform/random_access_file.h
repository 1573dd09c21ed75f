// A file opened for reading at arbitrary offsets, for formats that are read piece by
// piece instead of being loaded whole. Reads never go past the size the file had
// when it was opened; a read that the file cannot satisfy fails with a text that
// names the file and the range.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {

class RandomAccessFile {
 public:
  // Opens `path` for reading. Gives nullptr and sets `*error` when it cannot be
  // opened, is not a regular file, or its size cannot be read.
  static std::unique_ptr<RandomAccessFile> Open(const std::string& path, std::string* error);

  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  const std::string& path() const { return path_; }
  // The size at the time of opening.
  int64_t size() const { return size_; }

  // Reads exactly `length` bytes from `offset` into `out` (which must hold `length`
  // bytes). Fails, setting `*error`, when the range does not lie inside the file or
  // the system gives fewer bytes.
  bool ReadAt(int64_t offset, size_t length, char* out, std::string* error) const;
  // The same into a string; gives false and leaves `*out` unspecified on failure.
  bool ReadAt(int64_t offset, size_t length, std::string* out, std::string* error) const;

 private:
  RandomAccessFile(std::string path, int fd, int64_t size) : path_(std::move(path)), fd_(fd), size_(size) {}
  bool InRange(int64_t offset, size_t length, std::string* error) const;

  std::string path_;
  int fd_;
  int64_t size_;
};

}  // namespace tavrin
