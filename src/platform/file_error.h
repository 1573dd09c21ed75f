// The failures of file operations, sorted the way the build reports them:
//  - kInOut: a read or write on an open file failed; `code` is the error code the
//    user sees (access denied 5, invalid drive 15, write-protected 19, in use 32,
//    disk full 101; anything else shows the message itself).
//  - kCreate: a file could not be created.
//  - kStream: a file could not be opened or read as a whole.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

class FileError : public std::runtime_error {
 public:
  enum class Kind { kInOut, kCreate, kStream };

  FileError(Kind kind, int code, const std::string& message)
      : std::runtime_error(message), kind_(kind), code_(code) {}

  Kind kind() const { return kind_; }
  int code() const { return code_; }

  // An error of `kind` for errno `err` while doing `what` (e.g. "Cannot write
  // /a/out.tvx"); the message ends with the system's text for `err`.
  static FileError FromErrno(Kind kind, int err, std::string_view what);

 private:
  Kind kind_;
  int code_;
};

// The error code shown for errno `err`: EACCES, EPERM -> 5; ENODEV, ENXIO -> 15;
// EROFS -> 19; EBUSY, ETXTBSY -> 32; ENOSPC, EDQUOT, EFBIG -> 101; any other errno
// gives 1000 + errno, a code without a text of its own.
int FileErrorCode(int err);

}  // namespace tavrin
