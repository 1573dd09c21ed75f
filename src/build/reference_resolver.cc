#include "build/reference_resolver.h"

#include <utility>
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

namespace {

// Where `reference` leads when read against `folder`: the file found (if any), the
// resolved path and the extension the admitted test uses.
struct Lookup {
  std::optional<std::string> file;
  std::string path;
  std::string extension;
};

Lookup LookUp(BuildState& state, std::string_view reference, ReferenceForm form, const std::string& folder) {
  Lookup lookup;
  lookup.path = Trim(MakeAbsolute(folder, DecodeLink(reference)));
  lookup.file = FindReferencedFile(state.Files, lookup.path);
  lookup.extension = form == ReferenceForm::kPage ? ExtensionOf(Trim(reference)) : ExtensionOf(lookup.path);
  return lookup;
}

ResolvedReference Packed(BuildState& state, std::string file) {
  ResolvedReference result;
  result.kind = ResolvedReference::Kind::kPacked;
  result.file_exists = true;
  std::string key = AsciiUpper(file);
  if (auto existing = state.FindEntry(key)) {
    result.entry = *existing;
  } else {
    result.entry = state.AddEntry(std::move(key), std::move(file));
    result.is_new = true;
  }
  return result;
}

// The web server's reading of a reference that names no file, when it finds an
// admitted file.
std::optional<std::pair<WebReading, std::string>> FindByWebReading(BuildState& state, std::string_view reference,
                                                                   ReferenceForm form) {
  std::optional<WebReading> web = WebServerReading(reference);
  if (!web) return std::nullopt;
  Lookup lookup = LookUp(state, web->reference, form, web->from_site_root ? state.StartFolder : state.CurrentFolder);
  if (!lookup.file || !IsAdmittedExtension(lookup.extension, state.AdmittedTypes)) return std::nullopt;
  return std::make_pair(std::move(*web), std::move(*lookup.file));
}

}  // namespace

std::optional<WebReading> WebServerReading(std::string_view reference) {
  WebReading web{std::string(reference.substr(0, reference.find('?'))), false};
  bool leading = !web.reference.empty() && IsPathSeparator(web.reference[0]);
  bool double_leading = leading && web.reference.size() > 1 && IsPathSeparator(web.reference[1]);
  if (leading && !double_leading) {
    web.reference.erase(0, 1);
    web.from_site_root = true;
  }
  if (web.reference.size() == reference.size()) return std::nullopt;  // reads the same
  return web;
}

ResolvedReference ResolveReference(BuildState& state, std::string_view reference, ReferenceForm form) {
  Lookup lookup = LookUp(state, reference, form, state.CurrentFolder);
  if (lookup.file && IsAdmittedExtension(lookup.extension, state.AdmittedTypes)) {
    return Packed(state, std::move(*lookup.file));
  }
  if (!lookup.file && state.WebLinks) {
    if (auto found = FindByWebReading(state, reference, form)) {
      ResolvedReference result = Packed(state, std::move(found->second));
      result.read_as_web_server = true;
      result.web_reference = std::move(found->first.reference);
      return result;
    }
  }

  ResolvedReference result;
  result.file_exists = lookup.file.has_value();
  result.extension = lookup.extension;
  if (reference.find(':', 1) != std::string_view::npos || (!reference.empty() && reference.front() == '*')) {
    return result;  // unchanged: a drive, a scheme such as "http:", or a wildcard
  }
  result.kind = ResolvedReference::Kind::kRelative;
  result.text = Trim(RelativeToStartFolder(lookup.path, state.StartFolder));
  if (!result.file_exists && !state.WebLinks) result.web_links_would_find = FindByWebReading(state, reference, form).has_value();
  return result;
}

}  // namespace tavrin
