// Finds files the way a case-insensitive file system would: an absolute path is
// resolved component by component, taking an exact match first and otherwise the
// first entry of that folder whose name equals the component without regard to ASCII
// letter case. Folder listings and answers are cached for the lifetime of the object
// (one build), so resolving many references into one tree stays cheap.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace tavrin {

class FileLookup {
 public:
  enum class Kind { kMissing, kFile, kFolder };

  struct Found {
    Kind kind = Kind::kMissing;
    std::string path;  // the path as it exists on disk; empty when missing
  };

  // Resolves an absolute path ('/' or '\' separated). A relative path is missing.
  Found Resolve(std::string_view path);

  // The on-disk path of an existing regular file (following symbolic links), if any.
  std::optional<std::string> FindFile(std::string_view path);

  // Forgets every cached listing and answer (after the build wrote files itself).
  void Clear();

 private:
  const std::vector<std::string>& ListFolder(const std::string& folder);

  std::unordered_map<std::string, std::vector<std::string>> listings_;
  std::unordered_map<std::string, Found> answers_;
};

}  // namespace tavrin
