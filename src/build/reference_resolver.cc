/*
 * Decides what a reference in a page becomes: packed into the output, rewritten relative to the
 * start folder, or left as written. LookUpReference first tries the reference against the current
 * folder, then, with web links on, the web server's reading of it. ResolveReference gives packed
 * files an entry number through AssignEntry, which reuses the entry of a file already packed under
 * the same key.
 */
#include "build/reference_resolver.h"

#include <utility>
#include <vector>

#include "build/admitted_types.h"
#include "build/link_decoding.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace tavrin {

namespace {

// Splits a folder at separators and drops empty names, so "a\\\\b\\" gives "a" and "b". The views
// point into folder, which must outlive them.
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
  // A name that is valid UTF-8 gets no second try. Otherwise path is changed only when the Latin-1
  // reading is found.
  if (IsValidUtf8(path)) return std::nullopt;
  std::string converted = Latin1ToUtf8(path);
  auto found = files.FindFile(converted);
  if (found) path = std::move(converted);
  return found;
}

}  // namespace

// Folder names are compared ignoring case, and each start folder past the common part adds "..\\".
// With target folder site\\img and start folder site\\pages, the common part is site and the
// result is "..\\img\\" followed by the file name. The result always uses backslashes.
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

Lookup LookUp(const ReferenceContext& context, std::string_view reference, ReferenceForm form,
              const std::string& folder) {
  Lookup lookup;
  // The reference is decoded before it is made absolute against folder, and the result is trimmed.
  lookup.path = Trim(MakeAbsolute(folder, DecodeLink(reference)));
  lookup.file = FindReferencedFile(context.files, lookup.path);
  // For a page reference the extension comes from the reference as written, not from the resolved
  // path.
  lookup.extension = form == ReferenceForm::kPage ? ExtensionOf(Trim(reference)) : ExtensionOf(lookup.path);
  return lookup;
}

// The web server's reading of a reference that names no file, when it finds an
// admitted file.
std::optional<std::pair<WebReading, std::string>> FindByWebReading(const ReferenceContext& context,
                                                                   std::string_view reference, ReferenceForm form) {
  std::optional<WebReading> web = WebServerReading(reference);
  if (!web) return std::nullopt;
  Lookup lookup =
      LookUp(context, web->reference, form, web->from_site_root ? context.start_folder : context.current_folder);
  // A file that is found but not admitted counts as not found.
  if (!lookup.file || !IsAdmittedExtension(lookup.extension, context.admitted_types)) return std::nullopt;
  return std::make_pair(std::move(*web), std::move(*lookup.file));
}

}  // namespace

std::optional<WebReading> WebServerReading(std::string_view reference) {
  // Everything from the first '?' is dropped, so "style.css?v=2" reads as "style.css".
  WebReading web{std::string(reference.substr(0, reference.find('?'))), false};
  bool leading = !web.reference.empty() && IsPathSeparator(web.reference[0]);
  bool double_leading = leading && web.reference.size() > 1 && IsPathSeparator(web.reference[1]);
  // A single leading separator is removed and marks the reading as from the site root. Two, as in
  // "//host/x", are kept, so "/page.htm" reads as "page.htm" from the root.
  if (leading && !double_leading) {
    web.reference.erase(0, 1);
    web.from_site_root = true;
  }
  // Only a shortened reference counts as a different reading, so "page.htm" gives none.
  if (web.reference.size() == reference.size()) return std::nullopt;  // reads the same
  return web;
}

ResolvedReference LookUpReference(const ReferenceContext& context, std::string_view reference, ReferenceForm form) {
  ResolvedReference result;
  Lookup lookup = LookUp(context, reference, form, context.current_folder);
  if (lookup.file && IsAdmittedExtension(lookup.extension, context.admitted_types)) {
    result.kind = ResolvedReference::Kind::kPacked;
    result.file_exists = true;
    result.file = std::move(*lookup.file);
    return result;
  }
  // The web reading is tried only when no file was found at all. A found file whose type is not
  // admitted is not retried this way.
  if (!lookup.file && context.web_links) {
    if (auto found = FindByWebReading(context, reference, form)) {
      result.kind = ResolvedReference::Kind::kPacked;
      result.file_exists = true;
      result.file = std::move(found->second);
      result.read_as_web_server = true;
      result.web_reference = std::move(found->first.reference);
      return result;
    }
  }
  result.file_exists = lookup.file.has_value();
  result.extension = lookup.extension;
  // A colon counts only after the first character. In this case the kind stays as
  // ResolvedReference starts it and no text is set.
  if (reference.find(':', 1) != std::string_view::npos || (!reference.empty() && reference.front() == '*')) {
    return result;  // unchanged: a drive, a scheme such as "http:", or a wildcard
  }
  result.kind = ResolvedReference::Kind::kRelative;
  result.text = Trim(RelativeToStartFolder(lookup.path, context.start_folder));
  // For a missing file, records whether the web reading would have found an admitted file.
  if (!result.file_exists && !context.web_links) {
    result.web_links_would_find = FindByWebReading(context, reference, form).has_value();
  }
  return result;
}

void AssignEntry(BuildState& state, ResolvedReference& resolved) {
  // The key is the ASCII upper case of the path, so one file reached with different letter case
  // shares a single entry.
  std::string key = AsciiUpper(resolved.file);
  if (auto existing = state.FindEntry(key)) {
    resolved.entry = *existing;
    resolved.is_new = false;
  } else {
    resolved.entry = state.AddEntry(std::move(key), resolved.file);
    resolved.is_new = true;
  }
}

ReferenceContext ContextOf(BuildState& state) {
  return {state.Files, state.CurrentFolder, state.StartFolder, state.AdmittedTypes, state.WebLinks};
}

ResolvedReference ResolveReference(BuildState& state, std::string_view reference, ReferenceForm form) {
  ResolvedReference resolved = LookUpReference(ContextOf(state), reference, form);
  if (resolved.kind == ResolvedReference::Kind::kPacked) AssignEntry(state, resolved);
  return resolved;
}

}  // namespace tavrin
