// Which file a path names, so that two spellings of one file compare equal: another
// letter case that a case-insensitive lookup resolved, a symbolic link, a hard link,
// ".." segments.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <utility>

namespace tavrin {

struct FileIdentity {
  // The device and inode of an existing file, symbolic links followed.
  std::optional<std::pair<dev_t, ino_t>> node;
  // For a path that names no file: the path with its folder resolved (symbolic links
  // and ".." followed, as far as the folder exists); empty when `node` is set.
  std::string resolved_path;

  bool exists() const { return node.has_value(); }
  bool operator==(const FileIdentity&) const = default;
};

// The identity of the file `path` names (a local path, '/' separated).
FileIdentity IdentityOf(const std::string& path);

}  // namespace tavrin
