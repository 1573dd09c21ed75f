// What a reference in a page or stylesheet becomes in the packed copy: a packed file
// ("?" + entry number), a path relative to the start file's folder for a file that
// stays outside, or the reference unchanged.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pack/build_state.h"
#include "pack/link_report.h"
#include "pack/site_boundary.h"

namespace tavrin {

enum class ReferenceForm {
  kPage,        // an attribute value of a page; the admitted test uses the reference's extension
  kStylesheet,  // a url(...) value; the admitted test uses the resolved path's extension
};

struct ResolvedReference {
  enum class Kind { kPacked, kRelative, kUnchanged };
  Kind kind = Kind::kUnchanged;
  std::string file;                 // kPacked: the file as it exists on disk
  size_t entry = 0;                 // kPacked: the entry number
  bool is_new = false;              // kPacked: the entry was created by this call
  bool read_as_web_server = false;  // kPacked: found only by the web server's reading
  std::string web_reference;        // ... and the reference as that reading wrote it
  std::string text;                 // kRelative: the path text that replaces the reference
  bool file_exists = false;         // a regular file exists at the resolved path (admitted or not)
  // kRelative, and a value too long to name a file: why the reference stays outside.
  std::optional<OutsideReason> outside;
  std::string extension;              // not packed: the extension the admitted test used
  bool web_links_would_find = false;  // kRelative without WebLinks: the web server's reading finds a file
};

// What a lookup reads: where references resolve, which files are admitted and where
// the site's boundary runs. The lookup itself changes nothing but the file cache, so
// pages can be looked up on other threads (each with its own cache).
struct ReferenceContext {
  FileLookup& files;
  const std::string& current_folder;
  const std::string& start_folder;
  const std::vector<std::string>& admitted_types;
  bool web_links;
  const SiteBoundary& site;
};
ReferenceContext ContextOf(BuildState& state);

// What a reference names, without touching the entry list: for a packed outcome the
// file, but not yet its entry number.
ResolvedReference LookUpReference(const ReferenceContext& context, std::string_view reference, ReferenceForm form);

// The lookups of one page or stylesheet, each made once. Within one text the context
// stays the same and the file cache answers a path alike for the whole build, so a
// reference met again resolves as it did the first time; pages repeat most of their
// references (an index names a few pages thousands of times). What is remembered is
// bounded: past kMaxBytes it is forgotten and built up anew.
class ReferenceLookups {
 public:
  static constexpr size_t kMaxBytes = 1 << 20;

  explicit ReferenceLookups(const ReferenceContext& context) : context_(context) {}

  // LookUpReference(context, reference, form), made once per reference and form.
  const ResolvedReference& LookUp(std::string_view reference, ReferenceForm form);

 private:
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
  };
  using Remembered = std::unordered_map<std::string, ResolvedReference, Hash, std::equal_to<>>;

  const ReferenceContext& context_;
  Remembered page_, stylesheet_;  // by form
  size_t bytes_ = 0;
};

// Gives a packed outcome its entry: the existing one of its file, or a new one.
void AssignEntry(BuildState& state, ResolvedReference& resolved);

// The entry of `file` (as on disk): the existing one, or a new one made by a reference
// of page `referrer`. `is_new` tells which.
size_t FindOrAddEntry(EntryList& entries, const std::string& file, size_t referrer, bool& is_new);

// Decodes `reference`, makes it absolute against state.CurrentFolder and looks the
// file up (case-insensitively; a name that is not valid UTF-8 is also tried as
// Latin-1). An existing admitted file within the site's boundary (state.Site: no link
// out of the site, nothing of /proc, /sys or /dev, no hidden file that only a wildcard
// type admits, nothing outside a site root) is found in, or appended to, the entry
// list; any other stays outside with its reason.
// With state.WebLinks, a reference that names no existing file is read once more as
// a web server would (WebServerReading, and a folder's index page, index.html or
// index.htm, for a folder) and packed when that finds an admitted file.
ResolvedReference ResolveReference(BuildState& state, std::string_view reference, ReferenceForm form);

// A reference as a web server reads it: without its query part (from the first
// "?"), and a path that starts with one separator (not two) taken from the site's
// root, the start page's folder. Nothing when it reads the same as written.
struct WebReading {
  std::string reference;
  bool from_site_root = false;
};
std::optional<WebReading> WebServerReading(std::string_view reference);

// What the absolute `path` names on disk, found as every reference of the build is
// (case-insensitively, either separator), trying a Latin-1 reading of a name that is
// not UTF-8 when it names no regular file; the path a file was found under goes to
// `path`.
FileLookup::Found FindReferencedFile(FileLookup& files, std::string& path);

// `path`'s folder relative to `start_folder` ("..\" per level up, folder names with
// "\"), followed by its file name; folder names compare without regard to case.
std::string RelativeToStartFolder(std::string_view path, std::string_view start_folder);

}  // namespace tavrin
