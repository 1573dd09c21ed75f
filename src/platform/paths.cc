/*
 * Pure string helpers over path texts. Two backward scans find the last separator, or the last
 * separator or ':', and the splitting functions cut at that position. MakeAbsolute collects
 * segments on a stack and rejoins them with '/'. No state is shared, and the file system is never
 * read.
 */
#include "platform/paths.h"

#include <vector>

namespace tavrin {

namespace {

// Scans from the end, so the first hit is the last separator: for "a/b\c" it gives 3, the position
// of '\'. Gives npos when there is none.
size_t LastSeparator(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1])) return i - 1;
  }
  return std::string_view::npos;
}

// The same scan, but ':' also ends a name, so "C:x.htm" gives 1.
size_t LastSeparatorOrColon(std::string_view path) {
  for (size_t i = path.size(); i > 0; --i) {
    if (IsPathSeparator(path[i - 1]) || path[i - 1] == ':') return i - 1;
  }
  return std::string_view::npos;
}

}  // namespace

std::string ExtensionOf(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  size_t boundary = LastSeparatorOrColon(name);
  // A dot that stands before the last boundary belongs to a folder name: "dir.v2/readme" has its
  // dot at 3 and its boundary at 6, so the extension is empty.
  if (boundary != std::string_view::npos && boundary > dot) return {};
  return std::string(name.substr(dot));
}

std::string FolderOf(std::string_view path) {
  size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? std::string() : std::string(path.substr(0, sep + 1));
}

std::string FileNameOf(std::string_view path) {
  size_t sep = LastSeparator(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string BareNameOf(std::string_view path) {
  size_t sep = LastSeparatorOrColon(path);
  return std::string(sep == std::string_view::npos ? path : path.substr(sep + 1));
}

std::string MakeAbsolute(std::string_view folder, std::string_view reference) {
  std::vector<std::string_view> segments;
  auto add_segments = [&segments](std::string_view text) {
    size_t start = 0;
    // Letting i run one past the end closes the final segment even when no separator follows it.
    for (size_t i = 0; i <= text.size(); ++i) {
      if (i < text.size() && !IsPathSeparator(text[i])) continue;
      std::string_view segment = text.substr(start, i - start);
      start = i + 1;
      if (segment.empty() || segment == ".") continue;
      if (segment == "..") {
        // ".." drops one segment; at the root the stack is empty and the ".." is simply dropped,
        // so "/../a" gives "/a".
        if (!segments.empty()) segments.pop_back();
        continue;
      }
      segments.push_back(segment);
    }
  };
  // A reference that starts with a separator skips the folder. For folder "/x/y" and reference
  // "../z", the segments x and y are pushed, y is popped and z is pushed, giving "/x/z".
  if (reference.empty() || !IsPathSeparator(reference.front())) add_segments(folder);
  add_segments(reference);

  std::string result;
  for (std::string_view segment : segments) {
    result += '/';
    result += segment;
  }
  // When no segments are left, the path is the root.
  return result.empty() ? "/" : result;
}

std::string WithTrailingSeparator(std::string_view folder) {
  std::string result(folder);
  while (!result.empty() && IsPathSeparator(result.back())) result.pop_back();
  return result + '/';
}

}  // namespace tavrin
