#include "platform/file_error.h"

#include <cerrno>
#include <cstring>

namespace tavrin {

int FileErrorCode(int err) {
  switch (err) {
    case EACCES:
    case EPERM:
      return 5;
    case ENODEV:
    case ENXIO:
      return 15;
    case EROFS:
      return 19;
    case EBUSY:
    case ETXTBSY:
      return 32;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return 101;
    default:
      return 1000 + err;
  }
}

FileError FileError::FromErrno(Kind kind, int err, std::string_view what) {
  std::string message(what);
  message += ": ";
  message += std::strerror(err);
  return FileError(kind, kind == Kind::kInOut ? FileErrorCode(err) : 1, message);
}

}  // namespace tavrin
