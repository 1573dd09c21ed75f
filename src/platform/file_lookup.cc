/*
 * Resolves absolute paths against a cached tree with one node per folder or name met, node 0 being
 * the root. Each folder remembers every component asked of it, misses included as kNone, and the
 * names found on disk, so a repeated lookup makes no system call. A component whose exact spelling
 * is no file or folder is matched case-insensitively against the folder's listing. Real paths are
 * worked out per node on first request, calling realpath only for links. The last folder text and
 * last found node short-cut the next call, and Clear drops every cached answer.
 */
#include "platform/file_lookup.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

// A path text longer than this is not even normalized: no file can have it.
constexpr size_t kLongestPathText = 16 * PATH_MAX;

bool IsFileOrFolder(FileLookup::Kind kind) {
  return kind == FileLookup::Kind::kFile || kind == FileLookup::Kind::kFolder;
}

}  // namespace

// lstat first: a name that is no link (nearly every one) costs one call, as before.
FileLookup::Seen FileLookup::Look(const std::string& path) {
  struct stat info;
  // A failed lstat gives the default Seen; a link whose target cannot be stat'ed gives kMissing
  // with `link` set.
  if (::lstat(path.c_str(), &info) != 0) return {};
  Seen seen;
  if (S_ISLNK(info.st_mode)) {
    seen.link = true;
    if (::stat(path.c_str(), &info) != 0) return {Kind::kMissing, true};
  }
  if (S_ISDIR(info.st_mode)) {
    seen.kind = Kind::kFolder;
  } else if (S_ISREG(info.st_mode)) {
    seen.kind = Kind::kFile;
  } else {
    seen.kind = Kind::kOther;
  }
  return seen;
}

FileLookup::FileLookup() { Clear(); }

void FileLookup::Clear() {
  nodes_.clear();
  // Node 0 must stay the root, with path and real path "/": PathOf and RealPathOf end their
  // recursion there.
  nodes_.emplace_back();
  nodes_[0].kind = Kind::kFolder;
  nodes_[0].path = "/";
  nodes_[0].real = "/";
  last_folder_text_.clear();
  last_folder_ = kNone;
  last_found_ = kNone;
}

const std::string& FileLookup::PathOf(size_t folder) {
  Node& node = nodes_[folder];
  if (node.path.empty()) {
    const std::string& parent = PathOf(node.parent);
    // Built from the parent on first request and kept; a root parent is dropped so its children
    // read "/name", not "//name".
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
  // A folder is listed at most once; one that cannot be opened keeps an empty listing.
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

size_t FileLookup::AddChild(size_t folder, const std::string& name, Seen seen) {
  auto known = nodes_[folder].on_disk.find(name);
  // Keyed by the name on disk, so two spellings that match the same case-folded name share one
  // node.
  if (known != nodes_[folder].on_disk.end()) return known->second;
  Node& child = nodes_.emplace_back();
  child.parent = folder;
  child.name = name;
  child.kind = seen.kind;
  child.link = seen.link;
  size_t index = nodes_.size() - 1;
  nodes_[folder].on_disk.emplace(name, index);
  return index;
}

size_t FileLookup::Child(size_t folder, const std::string& component) {
  auto cached = nodes_[folder].asked.find(component);
  if (cached != nodes_[folder].asked.end()) return cached->second;
  size_t child = kNone;
  // A name longer than NAME_MAX or holding NUL cannot exist, so it is recorded as a miss without a
  // system call.
  if (component.size() <= NAME_MAX && component.find('\0') == std::string::npos) {
    std::string prefix = PathOf(folder) == "/" ? "/" : PathOf(folder) + "/";
    Seen seen = Look(prefix + component);
    if (IsFileOrFolder(seen.kind)) {
      child = AddChild(folder, component, seen);
    } else {
      // A file or folder in another letter case wins over a pipe, device or socket.
      std::string other_name = seen.kind == Kind::kOther ? component : "";
      Seen other_seen = seen;
      for (const std::string& name : ListFolder(folder)) {
        if (name == component || !EqualsIgnoringCase(name, component)) continue;
        Seen other = Look(prefix + name);
        if (IsFileOrFolder(other.kind)) {
          child = AddChild(folder, name, other);
          break;
        }
        if (other.kind == Kind::kOther && other_name.empty()) {
          other_name = name;
          other_seen = other;
        }
      }
      if (child == kNone && !other_name.empty()) child = AddChild(folder, other_name, other_seen);
    }
  }
  // Misses are stored as well, so a name asked again costs nothing.
  nodes_[folder].asked.emplace(component, child);
  return child;
}

size_t FileLookup::ResolveFolder(std::string_view normalized_folder) {
  // One remembered folder text: consecutive files of one folder skip the walk.
  if (last_folder_ != kNone && normalized_folder == last_folder_text_) return last_folder_;
  size_t node = 0;
  size_t start = 1;
  while (node != kNone && start <= normalized_folder.size()) {
    size_t end = std::min(normalized_folder.find('/', start), normalized_folder.size());
    node = Child(node, std::string(normalized_folder.substr(start, end - start)));
    // A component that is not a folder ends the walk with kNone.
    if (node != kNone && nodes_[node].kind != Kind::kFolder) node = kNone;
    start = end + 1;
  }
  last_folder_text_.assign(normalized_folder);
  last_folder_ = node;
  return node;
}

size_t FileLookup::ResolveNode(std::string_view path) {
  // Only absolute paths; an overlong text is refused before any normalizing work.
  if (path.empty() || !IsPathSeparator(path.front()) || path.size() > kLongestPathText) return kNone;
  std::string normalized = MakeAbsolute("/", path);
  if (normalized == "/") return 0;
  if (normalized.size() >= PATH_MAX) return kNone;
  size_t last_slash = normalized.rfind('/');
  // "/a/b/c.html" splits into folder "/a/b" and name "c.html"; for "/x" the folder text is empty,
  // which resolves to node 0.
  size_t folder = ResolveFolder(std::string_view(normalized).substr(0, last_slash));
  if (folder == kNone) return kNone;
  return Child(folder, normalized.substr(last_slash + 1));
}

FileLookup::Found FileLookup::Resolve(std::string_view path) {
  size_t node = ResolveNode(path);
  last_found_ = node;
  if (node == kNone) return {};
  if (node == 0) return {Kind::kFolder, "/"};
  return {nodes_[node].kind, PathOfFile(node)};
}

const std::string& FileLookup::RealPathOf(size_t node) {
  Node& found = nodes_[node];
  // Cached per node, and empty when it cannot be resolved.
  if (found.real) return *found.real;
  std::string real;
  if (found.link) {
    std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(PathOfFile(node).c_str(), nullptr), &std::free);
    if (resolved) real = resolved.get();
  } else {
    // Below a folder that is no link, a name lies where that folder really lies.
    const std::string& folder = RealPathOf(found.parent);
    // An empty real path for the parent leaves this one empty too.
    if (!folder.empty()) real = (folder == "/" ? "" : folder) + "/" + found.name;
  }
  found.real = std::move(real);
  return *found.real;
}

bool FileLookup::IsPathOf(size_t node, std::string_view path) {
  if (node == 0) return path == "/";
  const std::string& folder = PathOf(nodes_[node].parent);
  const size_t folder_size = folder == "/" ? 0 : folder.size();
  const std::string& name = nodes_[node].name;
  return path.size() == folder_size + 1 + name.size() && path.compare(0, folder_size, folder, 0, folder_size) == 0 &&
         path[folder_size] == '/' && path.compare(folder_size + 1, name.size(), name) == 0;
}

std::string FileLookup::RealPath(std::string_view path) {
  // When `path` spells exactly the node of the last Resolve, that node is reused without
  // normalizing again.
  size_t node = last_found_ != kNone && IsPathOf(last_found_, path) ? last_found_ : ResolveNode(path);
  // A dangling link or an unresolved path gives an empty real path.
  if (node == kNone || nodes_[node].kind == Kind::kMissing) return {};
  return RealPathOf(node);
}

std::optional<std::string> FileLookup::FindFile(std::string_view path) {
  Found found = Resolve(path);
  if (found.kind != Kind::kFile) return std::nullopt;
  return found.path;
}

}  // namespace tavrin
