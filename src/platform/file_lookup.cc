#include "platform/file_lookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

FileLookup::Kind KindAt(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return FileLookup::Kind::kMissing;
  if (S_ISDIR(info.st_mode)) return FileLookup::Kind::kFolder;
  if (S_ISREG(info.st_mode)) return FileLookup::Kind::kFile;
  return FileLookup::Kind::kMissing;  // devices, sockets and pipes are not files to pack
}

}  // namespace

const std::vector<std::string>& FileLookup::ListFolder(const std::string& folder) {
  auto it = listings_.find(folder);
  if (it != listings_.end()) return it->second;
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.empty() ? "/" : folder.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") names.emplace_back(name);
    }
    ::closedir(dir);
  }
  return listings_.emplace(folder, std::move(names)).first->second;
}

FileLookup::Found FileLookup::Resolve(std::string_view path) {
  if (path.empty() || !IsPathSeparator(path.front())) return {};
  std::string key(path);
  auto cached = answers_.find(key);
  if (cached != answers_.end()) return cached->second;

  std::string normalized = MakeAbsolute("/", path);
  std::string resolved;  // on-disk path of the components resolved so far
  Found result{Kind::kFolder, "/"};
  size_t start = 1;
  while (start <= normalized.size() && normalized != "/") {
    size_t end = normalized.find('/', start);
    if (end == std::string::npos) end = normalized.size();
    std::string component = normalized.substr(start, end - start);
    start = end + 1;

    std::string candidate = resolved + "/" + component;
    Kind kind = KindAt(candidate);
    if (kind == Kind::kMissing) {
      for (const std::string& name : ListFolder(resolved.empty() ? "/" : resolved)) {
        if (EqualsIgnoringCase(name, component)) {
          std::string other = resolved + "/" + name;
          kind = KindAt(other);
          if (kind != Kind::kMissing) {
            candidate = std::move(other);
            break;
          }
        }
      }
    }
    bool last = start > normalized.size();
    if (kind == Kind::kMissing || (!last && kind != Kind::kFolder)) {
      result = {};
      break;
    }
    resolved = std::move(candidate);
    result = {kind, resolved};
  }
  answers_.emplace(std::move(key), result);
  return result;
}

std::optional<std::string> FileLookup::FindFile(std::string_view path) {
  Found found = Resolve(path);
  if (found.kind != Kind::kFile) return std::nullopt;
  return found.path;
}

void FileLookup::Clear() {
  listings_.clear();
  answers_.clear();
}

}  // namespace tavrin
