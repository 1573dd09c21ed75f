// Finds files the way a case-insensitive file system would: an absolute path is
// resolved component by component, taking an exact match first and otherwise the
// first entry of that folder whose name equals the component without regard to ASCII
// letter case. Folder listings and answers are cached for the lifetime of the object
// (one build), so resolving many references into one tree stays cheap.
//
// The cache is a tree of the folders and names asked for, each node holding one
// component, so its memory grows with the names asked for, never with the depth of
// the folders they stand in: a deep folder is stored once, whatever number of paths
// lead into it.
#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin {

class FileLookup {
 public:
  // kOther: something that is neither a regular file nor a folder (a pipe, a device,
  // a socket).
  enum class Kind { kMissing, kFile, kFolder, kOther };

  struct Found {
    Kind kind = Kind::kMissing;
    std::string path;  // the path as it exists on disk; empty when missing
  };

  FileLookup();

  // Resolves an absolute path ('/' or '\' separated). A relative path is missing, and
  // so is a path or component longer than the system allows.
  Found Resolve(std::string_view path);

  // The on-disk path of an existing regular file (following symbolic links), if any.
  std::optional<std::string> FindFile(std::string_view path);

  // Where the absolute `path` (found as Resolve finds it) really lies: the path with
  // every symbolic link on the way resolved, as realpath() gives it. Empty when the
  // path names nothing or a link on it leads nowhere. Only links cost a call of their
  // own; the answer for every folder on the way is kept.
  std::string RealPath(std::string_view path);

  // Forgets every cached listing and answer (after the build wrote files itself).
  void Clear();

 private:
  static constexpr size_t kNone = static_cast<size_t>(-1);

  struct Node {
    size_t parent = kNone;
    std::string name;  // as on disk
    Kind kind = Kind::kMissing;
    bool link = false;  // a symbolic link (its kind is what it leads to)
    bool listed = false;
    std::string path;                                 // folders: the on-disk path, once needed
    std::vector<std::string> listing;                 // folders: the names in it, once read
    std::unordered_map<std::string, size_t> asked;    // component as asked for -> node, or kNone
    std::unordered_map<std::string, size_t> on_disk;  // name as on disk -> node
    std::optional<std::string> real;                  // RealPath, once asked; empty when it has none
  };

  // What a name on disk is, and whether it is a symbolic link.
  struct Seen {
    Kind kind = Kind::kMissing;
    bool link = false;
  };
  static Seen Look(const std::string& path);

  size_t Child(size_t folder, const std::string& component);
  size_t AddChild(size_t folder, const std::string& name, Seen seen);
  const std::vector<std::string>& ListFolder(size_t folder);
  const std::string& PathOf(size_t folder);
  std::string PathOfFile(size_t node);
  size_t ResolveFolder(std::string_view normalized_folder);
  // The node `path` names; kNone when it names nothing.
  size_t ResolveNode(std::string_view path);
  const std::string& RealPathOf(size_t node);

  std::deque<Node> nodes_;  // nodes_[0] is the root; a deque, so nodes never move
  // Whether `path` is the on-disk path of `node`.
  bool IsPathOf(size_t node, std::string_view path);

  // The folder resolved last, by its normalized text: the references of one page all
  // resolve in the same few folders.
  std::string last_folder_text_;
  size_t last_folder_ = kNone;
  // What Resolve found last: RealPath is mostly asked about the file just found.
  size_t last_found_ = kNone;
};

}  // namespace tavrin
