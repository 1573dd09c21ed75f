// Writing a whole file so that a failure never leaves a half-written file behind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tavrin {

// Replaces the file at `path` with `content`: writes a temporary file in the same
// folder, flushes it to disk and renames it over `path`. Readers therefore see either
// the old file or the complete new one, and a failed write leaves the old file as it
// was and no temporary file behind. A new file gets the usual permissions (0666 less
// the umask), a replaced one keeps its permission bits; a symbolic link at `path` is
// followed, so the file it points to is replaced.
// Gives nothing on success, otherwise what failed, where and the system's reason.
std::optional<std::string> ReplaceFile(const std::string& path, std::string_view content);

}  // namespace tavrin
