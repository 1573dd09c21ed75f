// Opening a file that must lie inside a given folder, for readers that serve files named
// by an untrusted document: a name never reaches above the folder, a symbolic link counts
// only where it ends, and a named pipe or device put in a file's place cannot hang or
// feed the caller.
#pragma once

#include <string>
#include <string_view>

#include "platform/posix_file.h"

namespace tavrin {

// Opens the regular file `relative` ('/'-separated, found without regard to ASCII letter
// case, no empty, "." or ".." segment) below the absolute folder `folder`, for reading,
// without blocking. Gives the open file only when what was opened (after every symbolic
// link on the way) is a regular file inside `folder`; a closed one otherwise.
PosixFile OpenFileInside(const std::string& folder, std::string_view relative);

}  // namespace tavrin
