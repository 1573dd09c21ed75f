#include "platform/file_lookup.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

// A path text longer than this is not even normalized: no file can have it.
constexpr size_t kLongestPathText = 16 * PATH_MAX;

FileLookup::Kind KindAt(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return FileLookup::Kind::kMissing;
  if (S_ISDIR(info.st_mode)) return FileLookup::Kind::kFolder;
  if (S_ISREG(info.st_mode)) return FileLookup::Kind::kFile;
  return FileLookup::Kind::kOther;
}

bool IsFileOrFolder(FileLookup::Kind kind) {
  return kind == FileLookup::Kind::kFile || kind == FileLookup::Kind::kFolder;
}

}  // namespace

FileLookup::FileLookup() { Clear(); }

void FileLookup::Clear() {
  nodes_.clear();
  nodes_.emplace_back();
  nodes_[0].kind = Kind::kFolder;
  nodes_[0].path = "/";
  last_folder_text_.clear();
  last_folder_ = kNone;
}

const std::string& FileLookup::PathOf(size_t folder) {
  Node& node = nodes_[folder];
  if (node.path.empty()) {
    const std::string& parent = PathOf(node.parent);
    node.path = (parent == "/" ? "" : parent) + "/" + node.name;
  }
  return node.path;
}

std::string FileLookup::PathOfFile(size_t node) {
  if (nodes_[node].kind == Kind::kFolder) return PathOf(node);
  const std::string& folder = PathOf(nodes_[node].parent);
  return (folder == "/" ? "" : folder) + "/" + nodes_[node].name;
}

const std::vector<std::string>& FileLookup::ListFolder(size_t folder) {
  Node& node = nodes_[folder];
  if (node.listed) return node.listing;
  node.listed = true;
  if (DIR* dir = ::opendir(PathOf(folder).c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      std::string_view name = entry->d_name;
      if (name != "." && name != "..") node.listing.emplace_back(name);
    }
    ::closedir(dir);
  }
  return node.listing;
}

size_t FileLookup::AddChild(size_t folder, const std::string& name, Kind kind) {
  auto known = nodes_[folder].on_disk.find(name);
  if (known != nodes_[folder].on_disk.end()) return known->second;
  Node& child = nodes_.emplace_back();
  child.parent = folder;
  child.name = name;
  child.kind = kind;
  size_t index = nodes_.size() - 1;
  nodes_[folder].on_disk.emplace(name, index);
  return index;
}

size_t FileLookup::Child(size_t folder, const std::string& component) {
  auto cached = nodes_[folder].asked.find(component);
  if (cached != nodes_[folder].asked.end()) return cached->second;
  size_t child = kNone;
  if (component.size() <= NAME_MAX && component.find('\0') == std::string::npos) {
    std::string prefix = PathOf(folder) == "/" ? "/" : PathOf(folder) + "/";
    Kind kind = KindAt(prefix + component);
    if (IsFileOrFolder(kind)) {
      child = AddChild(folder, component, kind);
    } else {
      // A file or folder in another letter case wins over a pipe, device or socket.
      std::string other_name = kind == Kind::kOther ? component : "";
      for (const std::string& name : ListFolder(folder)) {
        if (name == component || !EqualsIgnoringCase(name, component)) continue;
        Kind other = KindAt(prefix + name);
        if (IsFileOrFolder(other)) {
          child = AddChild(folder, name, other);
          break;
        }
        if (other == Kind::kOther && other_name.empty()) other_name = name;
      }
      if (child == kNone && !other_name.empty()) child = AddChild(folder, other_name, Kind::kOther);
    }
  }
  nodes_[folder].asked.emplace(component, child);
  return child;
}

size_t FileLookup::ResolveFolder(std::string_view normalized_folder) {
  if (last_folder_ != kNone && normalized_folder == last_folder_text_) return last_folder_;
  size_t node = 0;
  size_t start = 1;
  while (node != kNone && start <= normalized_folder.size()) {
    size_t end = std::min(normalized_folder.find('/', start), normalized_folder.size());
    node = Child(node, std::string(normalized_folder.substr(start, end - start)));
    if (node != kNone && nodes_[node].kind != Kind::kFolder) node = kNone;
    start = end + 1;
  }
  last_folder_text_.assign(normalized_folder);
  last_folder_ = node;
  return node;
}

FileLookup::Found FileLookup::Resolve(std::string_view path) {
  if (path.empty() || !IsPathSeparator(path.front()) || path.size() > kLongestPathText) return {};
  std::string normalized = MakeAbsolute("/", path);
  if (normalized == "/") return {Kind::kFolder, "/"};
  if (normalized.size() >= PATH_MAX) return {};
  size_t last_slash = normalized.rfind('/');
  size_t folder = ResolveFolder(std::string_view(normalized).substr(0, last_slash));
  if (folder == kNone) return {};
  size_t node = Child(folder, normalized.substr(last_slash + 1));
  if (node == kNone) return {};
  return {nodes_[node].kind, PathOfFile(node)};
}

std::optional<std::string> FileLookup::FindFile(std::string_view path) {
  Found found = Resolve(path);
  if (found.kind != Kind::kFile) return std::nullopt;
  return found.path;
}

}  // namespace tavrin
