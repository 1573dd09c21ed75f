#include "pack/site_boundary.h"

#include "platform/paths.h"

namespace tavrin {

namespace {

// Where `path` stops sharing folders with `folder` (which ends with '/'): the length
// of their longest common run of whole folders, the '/' after the last one included.
size_t SharedFolders(std::string_view path, std::string_view folder) {
  size_t shared = 0;
  for (size_t i = 0; i < path.size() && i < folder.size() && path[i] == folder[i]; ++i) {
    if (folder[i] == '/') shared = i + 1;
  }
  return shared;
}

// True when a name in `path` from position `from` on starts with '.'.
bool HasHiddenName(std::string_view path, size_t from) {
  for (size_t i = from; i < path.size(); ++i) {
    if (path[i] == '.' && (i == from || path[i - 1] == '/')) return true;
  }
  return false;
}

}  // namespace

SiteBoundary MakeSiteBoundary(FileLookup& files, const std::string& start_folder, const std::string& real_site,
                              bool confined) {
  SiteBoundary site;
  site.start_folder = WithTrailingSeparator(start_folder);
  // The start page was just found there, so the folder has a real path; should it have
  // vanished since, its path as found stands in, which no link can widen.
  std::string real_start = files.RealPath(start_folder);
  site.real_start_folder = real_start.empty() ? site.start_folder : WithTrailingSeparator(real_start);
  site.real_site = real_site.empty() ? site.real_start_folder : WithTrailingSeparator(real_site);
  site.confined = confined;
  return site;
}

bool IsInKernelFolder(std::string_view path) {
  for (std::string_view folder : {"/proc", "/sys", "/dev"}) {
    if (path.substr(0, folder.size()) == folder && (path.size() == folder.size() || path[folder.size()] == '/')) {
      return true;
    }
  }
  return false;
}

FilePlace PlaceOf(FileLookup& files, const SiteBoundary& site, const std::string& file) {
  if (IsInKernelFolder(file)) return FilePlace::kKernelFolder;
  const std::string real = files.RealPath(file);
  if (real.empty() || IsInKernelFolder(real)) return FilePlace::kLinkLeadsOutside;
  if (site.real_site.empty() || LiesIn(real, site.real_site)) return FilePlace::kInside;
  // Outside the site. Without a link below the folders it shares with the start folder,
  // the file lies where its path says.
  size_t shared = SharedFolders(file, site.start_folder);
  const std::string shared_real = shared == 0 ? std::string() : files.RealPath(file.substr(0, shared));
  if (shared_real.empty() || real != WithTrailingSeparator(shared_real) + file.substr(shared)) {
    return FilePlace::kLinkLeadsOutside;
  }
  return site.confined ? FilePlace::kOutsideSite : FilePlace::kOutside;
}

bool IsHiddenInSite(FileLookup& files, const SiteBoundary& site, const std::string& file) {
  if (HasHiddenName(file, SharedFolders(file, site.start_folder))) return true;
  const std::string real = files.RealPath(file);
  return !real.empty() && HasHiddenName(real, SharedFolders(real, site.real_start_folder));
}

}  // namespace tavrin
