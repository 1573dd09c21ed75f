/*
 * Turns errno values into the error codes the user sees, and builds FileError messages that end
 * with the system's text for the error.
 */
#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

namespace tavrin {

int FileErrorCode(int err) {
  switch (err) {
    case EACCES:
    case EPERM: return kFileErrorAccessDenied;
    case ENODEV:
    case ENXIO: return kFileErrorInvalidDrive;
    case EROFS: return kFileErrorWriteProtected;
    case EBUSY:
    case ETXTBSY: return kFileErrorInUse;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return kFileErrorDiskFull;
    // An errno with no case above keeps its value in the code: errno 2 gives 1002.
    default: return kFileErrorWithoutText + err;
  }
}

FileError FileError::FromErrno(Kind kind, int err, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += std::strerror(err);
  // Only kInOut errors get an errno-derived code; kCreate and kStream errors get kFileErrorStream
  // whatever `err` is.
  return FileError(kind, kind == Kind::kInOut ? FileErrorCode(err) : kFileErrorStream, message);
}

}  // namespace tavrin
