#include "platform/file_identity.h"

#include <sys/stat.h>

#include <cstdlib>
#include <memory>

#include "platform/paths.h"

namespace tavrin {

namespace {

// The folder part of `path` resolved by the system, with a trailing '/'; the folder as
// written when it cannot be resolved.
std::string ResolvedFolderOf(const std::string& path) {
  std::string folder = FolderOf(path);
  if (folder.empty()) folder = "./";
  std::unique_ptr<char, decltype(&std::free)> real(::realpath(folder.c_str(), nullptr), &std::free);
  return real ? WithTrailingSeparator(real.get()) : folder;
}

}  // namespace

FileIdentity IdentityOf(const std::string& path) {
  FileIdentity identity;
  struct stat info {};
  if (!path.empty() && ::stat(path.c_str(), &info) == 0) {
    identity.node = std::make_pair(info.st_dev, info.st_ino);
  } else {
    identity.resolved_path = ResolvedFolderOf(path) + FileNameOf(path);
  }
  return identity;
}

}  // namespace tavrin
