// The failures of file operations, sorted the way the build reports them:
//  - kInOut: a read or write on an open file failed; `code` is the error code the
//    user sees (one of the kFileError codes below, or 1000 + errno for an error
//    without a cause of its own, which shows the message itself).
//  - kCreate: a file could not be created.
//  - kStream: a file could not be opened or read as a whole.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tavrin {

// The error codes the user sees. The report of a file error names the cause of the
// codes from kFileErrorAccessDenied on; any other code shows the error's own text.
// kFileErrorStream is the code of a file that cannot be created, opened, read or
// written as a stream.
constexpr int kFileErrorStream = 1;
constexpr int kFileErrorAccessDenied = 5;
constexpr int kFileErrorInvalidDrive = 15;
constexpr int kFileErrorWriteProtected = 19;
constexpr int kFileErrorInUse = 32;
constexpr int kFileErrorDiskFull = 101;
// Codes from here on have no text of their own: the error's own text says what failed.
constexpr int kFileErrorWithoutText = 1000;

class FileError : public std::runtime_error {
 public:
  enum class Kind { kInOut, kCreate, kStream };

  FileError(Kind kind, int code, const std::string& message) : std::runtime_error(message), kind_(kind), code_(code) {}

  Kind kind() const { return kind_; }
  int code() const { return code_; }

  // An error of `kind` for errno `err` while doing `what` (e.g. "Cannot write
  // /a/out.tvx"); the message ends with the system's text for `err`.
  static FileError FromErrno(Kind kind, int err, std::string_view what);

 private:
  Kind kind_;
  int code_;
};

// The error code shown for errno `err`: EACCES, EPERM -> kFileErrorAccessDenied (5);
// ENODEV, ENXIO -> kFileErrorInvalidDrive (15); EROFS -> kFileErrorWriteProtected (19);
// EBUSY, ETXTBSY -> kFileErrorInUse (32); ENOSPC, EDQUOT, EFBIG -> kFileErrorDiskFull
// (101); any other errno gives kFileErrorWithoutText + errno.
int FileErrorCode(int err);

}  // namespace tavrin
