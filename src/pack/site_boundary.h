// What a build may read of the disk. Sites come from strangers, so a file that a
// reference finds is packed only when where it really lies is fit to pack: a symbolic
// link is followed only to a place inside the site, the kernel's own folders (/proc,
// /sys, /dev) are never read, and a site root keeps everything outside it outside.
// Files reached outside the start page's folder by "../" or an absolute reference are
// packed (real sites use them), and the build counts them.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_lookup.h"

namespace tavrin {

struct SiteBoundary {
  // The start page's folder as it exists on disk, with a trailing '/'; "../" climbs
  // from here. Empty: no folder is known, and only the kernel's folders are refused.
  std::string start_folder;
  // The start folder with every symbolic link resolved, with a trailing '/'.
  std::string real_start_folder;
  // Where a symbolic link may lead: the site root with every link resolved, or the
  // real start folder when there is no site root; with a trailing '/'.
  std::string real_site;
  // A site root was given: nothing outside real_site is packed.
  bool confined = false;
};

// The boundary of a site whose start page lies in `start_folder` (as on disk), with
// `real_site` the real path of the folder that links may lead into (the start folder's
// when empty) and `confined` whether that folder is a site root.
SiteBoundary MakeSiteBoundary(FileLookup& files, const std::string& start_folder, const std::string& real_site = {},
                              bool confined = false);

// Where a file found on disk lies for the build.
enum class FilePlace {
  kInside,            // inside the site (also when a link inside it leads there)
  kOutside,           // outside the start folder, reached without a link: packed, and counted
  kOutsideSite,       // outside the site root: not packed
  kLinkLeadsOutside,  // a symbolic link on the way leads out of the site: not packed
  kKernelFolder,      // in /proc, /sys or /dev: never read
};

// Where `file` (an absolute path as FileLookup gives it) lies. A link counts where the
// file's path leaves the start folder's: a file reached by "../x/y" is outside without
// a link when neither x nor y is a link.
FilePlace PlaceOf(FileLookup& files, const SiteBoundary& site, const std::string& file);

// True for a path in /proc, /sys or /dev (or one of them itself), whatever spells the
// way there: give it normalized ("." and ".." resolved), as FileLookup's paths are.
bool IsInKernelFolder(std::string_view path);

// True when `file`, or where it really lies, is hidden from the site's point of view:
// a name that starts with "." among the path's parts below the start folder (for a file
// outside it, the parts it does not share with the start folder).
bool IsHiddenInSite(FileLookup& files, const SiteBoundary& site, const std::string& file);

// True when `path` lies below `folder` (which ends with '/').
inline bool LiesIn(std::string_view path, std::string_view folder) {
  return path.size() > folder.size() && path.substr(0, folder.size()) == folder;
}

}  // namespace tavrin
