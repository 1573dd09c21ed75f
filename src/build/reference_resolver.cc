#include "build/reference_resolver.h"

#include <vector>

#include "build/admitted_types.h"
#include "build/link_decoding.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

std::vector<std::string_view> FolderNames(std::string_view folder) {
  std::vector<std::string_view> names;
  size_t start = 0;
  for (size_t i = 0; i <= folder.size(); ++i) {
    if (i < folder.size() && !IsPathSeparator(folder[i])) continue;
    if (i > start) names.push_back(folder.substr(start, i - start));
    start = i + 1;
  }
  return names;
}

// The on-disk path of the file that `path` names, trying a Latin-1 reading of a name
// that is not UTF-8; the path it was found under goes to `path`.
std::optional<std::string> FindReferencedFile(FileLookup& files, std::string& path) {
  if (auto found = files.FindFile(path)) return found;
  if (IsValidUtf8(path)) return std::nullopt;
  std::string converted = Latin1ToUtf8(path);
  auto found = files.FindFile(converted);
  if (found) path = std::move(converted);
  return found;
}

}  // namespace

std::string RelativeToStartFolder(std::string_view path, std::string_view start_folder) {
  std::string target_folder = FolderOf(path);
  std::vector<std::string_view> target = FolderNames(target_folder);
  std::vector<std::string_view> start = FolderNames(start_folder);
  size_t common = 0;
  while (common < target.size() && common < start.size() && EqualsIgnoringCase(target[common], start[common])) {
    ++common;
  }
  std::string result;
  for (size_t i = common; i < start.size(); ++i) result += "..\\";
  for (size_t i = common; i < target.size(); ++i) {
    result.append(target[i]);
    result += '\\';
  }
  result += FileNameOf(path);
  return result;
}

ResolvedReference ResolveReference(BuildState& state, std::string_view reference, ReferenceForm form) {
  std::string path = Trim(MakeAbsolute(state.CurrentFolder, DecodeLink(reference)));
  std::optional<std::string> file = FindReferencedFile(state.Files, path);
  std::string extension = form == ReferenceForm::kPage ? ExtensionOf(Trim(reference)) : ExtensionOf(path);

  ResolvedReference result;
  result.file_exists = file.has_value();
  if (file && IsAdmittedExtension(extension, state.AdmittedTypes)) {
    std::string key = AsciiUpper(*file);
    result.kind = ResolvedReference::Kind::kPacked;
    if (auto existing = state.FindEntry(key)) {
      result.entry = *existing;
    } else {
      result.entry = state.AddEntry(std::move(key), std::move(*file));
      result.is_new = true;
    }
    return result;
  }
  if (reference.find(':', 1) != std::string_view::npos || (!reference.empty() && reference.front() == '*')) {
    return result;  // unchanged: a drive, a scheme such as "http:", or a wildcard
  }
  result.kind = ResolvedReference::Kind::kRelative;
  result.text = Trim(RelativeToStartFolder(path, state.StartFolder));
  return result;
}

}  // namespace tavrin
