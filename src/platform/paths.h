// Splitting and joining path texts. Both '/' and '\' separate path components, so
// references written for Windows ("sub\page.htm") and for the web ("sub/page.htm")
// split the same way. Nothing here touches the file system.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

inline bool IsPathSeparator(char c) { return c == '/' || c == '\\'; }

// The part from the last '.' that stands after the last separator or ':', dot
// included; empty when there is no such dot.
std::string ExtensionOf(std::string_view name);

// The path up to and including its last separator; empty when there is none.
std::string FolderOf(std::string_view path);

// The part after the last separator.
std::string FileNameOf(std::string_view path);

// The part after the last separator or ':' (how entry names are written into an
// output's directory).
std::string BareNameOf(std::string_view path);

// Makes `reference` absolute against `folder` (an absolute folder path): a reference
// that starts with a separator starts at the root; "." and ".." segments are resolved
// (".." at the root stays at the root). The result uses '/' and has no trailing
// separator unless it is the root itself.
std::string MakeAbsolute(std::string_view folder, std::string_view reference);

// `folder` with exactly one trailing '/'.
std::string WithTrailingSeparator(std::string_view folder);

}  // namespace tavrin
