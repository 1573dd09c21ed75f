#include "platform/file_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace tavrin {
namespace {

// The codes are what the user reads in a file-error report, so their numbers are
// checked as well as their names.
TEST(FileErrorTest, ErrnoMapsToTheCodeOfItsCause) {
  struct Case {
    int err;
    int code;
    int number;
  };
  const Case cases[] = {
      {EACCES, kFileErrorAccessDenied, 5}, {EPERM, kFileErrorAccessDenied, 5},    {ENODEV, kFileErrorInvalidDrive, 15},
      {ENXIO, kFileErrorInvalidDrive, 15}, {EROFS, kFileErrorWriteProtected, 19}, {EBUSY, kFileErrorInUse, 32},
      {ETXTBSY, kFileErrorInUse, 32},      {ENOSPC, kFileErrorDiskFull, 101},     {EDQUOT, kFileErrorDiskFull, 101},
      {EFBIG, kFileErrorDiskFull, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::strerror(c.err));
    EXPECT_EQ(FileErrorCode(c.err), c.code);
    EXPECT_EQ(FileErrorCode(c.err), c.number);
  }
  // Any other errno keeps a code of its own, one no cause is shown for.
  EXPECT_EQ(FileErrorCode(EIO), 1000 + EIO);
  EXPECT_EQ(FileErrorCode(EISDIR), 1000 + EISDIR);
}

TEST(FileErrorTest, OnlyReadAndWriteErrorsCarryTheMappedCode) {
  FileError inout = FileError::FromErrno(FileError::Kind::kInOut, ENOSPC, "Cannot write /a/out.tvx");
  EXPECT_EQ(inout.code(), kFileErrorDiskFull);
  EXPECT_EQ(std::string(inout.what()), std::string("Cannot write /a/out.tvx: ") + std::strerror(ENOSPC));
  for (FileError::Kind kind : {FileError::Kind::kCreate, FileError::Kind::kStream}) {
    FileError other = FileError::FromErrno(kind, ENOSPC, "Cannot create file /a/out.tvx");
    EXPECT_EQ(other.code(), kFileErrorStream);
    EXPECT_EQ(other.kind(), kind);
  }
}

}  // namespace
}  // namespace tavrin
