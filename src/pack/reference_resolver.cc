/*
 * Resolves one reference of a page or stylesheet to a packed file, a relative path or an unchanged
 * text. LookUp makes the reference absolute against a folder and finds it through the FileLookup,
 * retrying it as Latin-1 converted to UTF-8 when needed. WhyOutside then runs its checks in a
 * fixed order. A reference that finds no file may still be packed through the web server's reading
 * when web links are on. ReferenceLookups caches results per form within a byte budget, and
 * AssignEntry gives a packed file its entry, found or added under its upper-cased name.
 */
#include "pack/reference_resolver.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "format/output_writer.h"
#include "pack/admitted_types.h"
#include "pack/link_decoding.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "platform/text_decoding.h"

namespace tavrin {

namespace {

// Empty names are dropped, so leading, doubled and trailing separators add nothing: "\a\\b\" gives
// "a" and "b".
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

}  // namespace

// The path is tried as given, and is retried as Latin-1 only when it found no regular file and is
// not valid UTF-8. A folder or other thing found by the first try is kept over a converted try
// that finds no regular file. `path` takes the converted form only when that form finds something.
FileLookup::Found FindReferencedFile(FileLookup& files, std::string& path) {
  FileLookup::Found found = files.Resolve(path);
  if (found.kind == FileLookup::Kind::kFile || IsValidUtf8(path)) return found;
  std::string converted = Latin1ToUtf8(path);
  FileLookup::Found other = files.Resolve(converted);
  if (other.kind != FileLookup::Kind::kFile && found.kind != FileLookup::Kind::kMissing) return found;
  if (other.kind != FileLookup::Kind::kMissing) path = std::move(converted);
  return other;
}

// Folder names are matched without letter case. A file in folders C:, site, img against a start
// folder of C:, site, pages shares two names and gives "..\img\" plus the file's name. The result
// always uses backslashes.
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
  // Set only for a regular file; a folder sets `folder` instead and leaves this empty.
  std::optional<std::string> file;  // a regular file
  bool folder = false;              // a folder
  bool not_regular = false;         // something else that is not a folder (a pipe, a device, a socket)
  // The absolute, trimmed path, replaced by its converted form when FindReferencedFile found
  // something through that form.
  std::string path;
  std::string extension;
};

Lookup LookUp(const ReferenceContext& context, std::string_view reference, ReferenceForm form,
              const std::string& folder) {
  Lookup lookup;
  // The reference is decoded before it is made absolute and trimmed.
  lookup.path = Trim(MakeAbsolute(folder, DecodeLink(reference)));
  FileLookup::Found found = FindReferencedFile(context.files, lookup.path);
  if (found.kind == FileLookup::Kind::kFile) lookup.file = std::move(found.path);
  lookup.folder = found.kind == FileLookup::Kind::kFolder;
  lookup.not_regular = found.kind == FileLookup::Kind::kOther;
  // A page reference takes its extension from the reference as written; a stylesheet reference
  // takes it from the resolved path.
  lookup.extension = form == ReferenceForm::kPage ? ExtensionOf(Trim(reference)) : ExtensionOf(lookup.path);
  return lookup;
}

// Why a file that would be packed for its type stays outside: where it lies, or, when
// only a wildcard type admits it, that it is hidden.
std::optional<OutsideReason> BeyondBoundary(const Lookup& lookup, Admission admission,
                                            const ReferenceContext& context) {
  // kInside and kOutside both let the file be packed; only the site, link and kernel-folder places
  // refuse it.
  switch (PlaceOf(context.files, context.site, *lookup.file)) {
    case FilePlace::kInside:
    case FilePlace::kOutside: break;
    case FilePlace::kOutsideSite: return OutsideReason::kOutsideSite;
    case FilePlace::kLinkLeadsOutside: return OutsideReason::kLinkLeadsOutside;
    case FilePlace::kKernelFolder: return OutsideReason::kKernelFolder;
  }
  // A hidden file is refused only when a wildcard type admits it and no named type does.
  if (admission == Admission::kWildcardOnly && IsHiddenInSite(context.files, context.site, *lookup.file)) {
    return OutsideReason::kHiddenFile;
  }
  return std::nullopt;
}

// Why what a lookup found is not packed; nothing when it is packed.
std::optional<OutsideReason> WhyOutside(const Lookup& lookup, const ReferenceContext& context) {
  // The checks run in this order, so a missing file is never tested for its name or type; a folder
  // the lookup found counts as missing.
  if (lookup.not_regular) return OutsideReason::kNotRegularFile;
  if (!lookup.file) return OutsideReason::kMissing;
  if (!IsStorableEntryName(*lookup.file)) return OutsideReason::kNameHoldsSeparator;
  Admission admission = AdmissionOf(lookup.extension, context.admitted_types);
  if (admission == Admission::kNone) return OutsideReason::kNotAdmitted;
  return BeyondBoundary(lookup, admission, context);
}

bool IsPackable(const Lookup& lookup, const ReferenceContext& context) {
  return lookup.file && !WhyOutside(lookup, context);
}

// The web server's reading of a reference that names no file, when it finds an
// admitted file: the reference without its query part, from the site's root when it
// starts with one separator, and for a folder the folder's index page, as a web server
// answers a folder's address. `as_written` is the lookup of the reference itself.
std::optional<std::pair<WebReading, std::string>> FindByWebReading(const ReferenceContext& context,
                                                                   std::string_view reference, ReferenceForm form,
                                                                   const Lookup& as_written) {
  // A reading that began with a single separator resolves against the start folder, and any other
  // against the current folder; the index pages are looked up in that same folder.
  std::optional<WebReading> web = WebServerReading(reference);
  const std::string& folder = web && web->from_site_root ? context.start_folder : context.current_folder;
  std::optional<Lookup> read;
  if (web) {
    read = LookUp(context, web->reference, form, folder);
    if (IsPackable(*read, context)) return std::make_pair(std::move(*web), std::move(*read->file));
  } else {
    // With no web reading, the reference itself is used as the reading, so only the folder case
    // below can succeed.
    web = WebReading{std::string(reference), false};
  }
  // An index page is tried only when the reading, or else the reference as written, found a
  // folder.
  if (!(read ? read->folder : as_written.folder)) return std::nullopt;
  std::string folder_reference = web->reference;
  // A separator is added when missing: "docs" is tried as "docs/index.html", then
  // "docs/index.htm", and the first packable one wins.
  if (!folder_reference.empty() && !IsPathSeparator(folder_reference.back())) folder_reference += '/';
  for (const char* index : {"index.html", "index.htm"}) {
    WebReading index_reading{folder_reference + index, web->from_site_root};
    Lookup index_lookup = LookUp(context, index_reading.reference, form, folder);
    if (IsPackable(index_lookup, context))
      return std::make_pair(std::move(index_reading), std::move(*index_lookup.file));
  }
  return std::nullopt;
}

}  // namespace

// "/img/a.png?v=2" reads as "img/a.png" from the site root; "//host/a" keeps both separators and,
// with no query, gives nothing, as does "a.png".
std::optional<WebReading> WebServerReading(std::string_view reference) {
  size_t end = std::min(reference.find('?'), reference.size());
  bool leading = end > 0 && IsPathSeparator(reference[0]);
  bool double_leading = leading && end > 1 && IsPathSeparator(reference[1]);
  size_t begin = leading && !double_leading ? 1 : 0;
  if (begin == 0 && end == reference.size()) return std::nullopt;  // reads the same
  return WebReading{std::string(reference.substr(begin, end - begin)), begin == 1};
}

// A reference first packs as found. The web server's reading is tried only when no regular file
// was found and web links are on, so a file refused for its type or place is never swapped for
// another reading.
ResolvedReference LookUpReference(const ReferenceContext& context, std::string_view reference, ReferenceForm form) {
  ResolvedReference result;
  Lookup lookup = LookUp(context, reference, form, context.current_folder);
  std::optional<OutsideReason> outside = WhyOutside(lookup, context);
  if (!outside) {
    result.kind = ResolvedReference::Kind::kPacked;
    result.file_exists = true;
    result.file = std::move(*lookup.file);
    return result;
  }
  if (!lookup.file && context.web_links) {
    if (auto found = FindByWebReading(context, reference, form, lookup)) {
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
  // A ':' at the first character does not count.
  if (reference.find(':', 1) != std::string_view::npos || (!reference.empty() && reference.front() == '*')) {
    return result;  // unchanged: a drive, a scheme such as "http:", or a wildcard
  }
  result.kind = ResolvedReference::Kind::kRelative;
  // The relative path starts from the start folder, whichever folder the page lies in.
  result.text = Trim(RelativeToStartFolder(lookup.path, context.start_folder));
  result.outside = outside;
  // With web links off, a missing reference is still tried by the web reading, but only so the
  // report can say it would be found.
  if (result.outside == OutsideReason::kMissing && !context.web_links) {
    result.web_links_would_find = FindByWebReading(context, reference, form, lookup).has_value();
  }
  return result;
}

// Results are kept apart per form because the form decides which extension the admitted test
// reads.
const ResolvedReference& ReferenceLookups::LookUp(std::string_view reference, ReferenceForm form) {
  Remembered& remembered = form == ReferenceForm::kPage ? page_ : stylesheet_;
  if (auto known = remembered.find(reference); known != remembered.end()) return known->second;
  ResolvedReference resolved = LookUpReference(context_, reference, form);
  // The estimate counts the reference twice, plus the map entry's own size and each stored string.
  size_t bytes = sizeof(Remembered::value_type) + 2 * reference.size() + resolved.file.size() +
                 resolved.web_reference.size() + resolved.text.size() + resolved.extension.size();
  // When one more entry would pass kMaxBytes, both maps are emptied and counting restarts; a
  // reference given by an earlier call does not survive that.
  if (bytes_ + bytes > kMaxBytes) {
    page_.clear();
    stylesheet_.clear();
    bytes_ = 0;
  }
  bytes_ += bytes;
  return remembered.emplace(std::string(reference), std::move(resolved)).first->second;
}

// Entries are keyed by the ASCII upper-cased file name, so names that differ only in case share
// one entry; `referrer` is used only for a new entry.
size_t FindOrAddEntry(EntryList& entries, const std::string& file, size_t referrer, bool& is_new) {
  std::string key = AsciiUpper(file);
  std::optional<size_t> existing = entries.Find(key);
  is_new = !existing;
  return existing ? *existing : entries.Add(std::move(key), file, referrer);
}

void AssignEntry(BuildState& state, ResolvedReference& resolved) {
  resolved.entry = FindOrAddEntry(state.Entries, resolved.file, 0, resolved.is_new);
}

ReferenceContext ContextOf(BuildState& state) {
  return {state.Files, state.CurrentFolder, state.StartFolder, state.AdmittedTypes, state.WebLinks, state.Site};
}

ResolvedReference ResolveReference(BuildState& state, std::string_view reference, ReferenceForm form) {
  // Goes around the ReferenceLookups cache, and a packed result gets its entry at once, with
  // referrer 0.
  ResolvedReference resolved = LookUpReference(ContextOf(state), reference, form);
  if (resolved.kind == ResolvedReference::Kind::kPacked) AssignEntry(state, resolved);
  return resolved;
}

}  // namespace tavrin
