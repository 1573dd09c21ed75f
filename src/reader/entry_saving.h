// Writing an entry's content to a file a person chose, such as a picture saved from
// the reader's context menu.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "reader/viewer_document.h"

namespace tavrin {

// Writes entry `entry`'s content to `path` (native, as the file system takes it). The
// file takes the place of what was there only once the whole content is written and its
// check values are right, so a failure leaves the old file as it was and no part of the
// new one. Gives nothing on success, otherwise what went wrong and where.
std::optional<std::string> SaveEntryAs(ViewerDocument& document, size_t entry, const std::string& path);

}  // namespace tavrin
