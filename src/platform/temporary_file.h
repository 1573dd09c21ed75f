// A file written beside its target and put in the target's place only once complete,
// so that a failed or killed writer leaves nothing behind. Where the file system
// allows, the file has no name at all until it is complete (O_TMPFILE). Elsewhere it
// is named ".NAME.part-XXXXXX" and held under an exclusive lock (flock) for as long as
// it is open, so that a later writer can tell the file of a writer that was killed from
// one still being written, and remove it (RemoveAbandonedTemporaries).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

#include "platform/posix_file.h"

namespace tavrin {

class TemporaryFile {
 public:
  enum class Kind { kUnnamed, kNamed };

  TemporaryFile() = default;
  ~TemporaryFile() { Discard(); }
  TemporaryFile(TemporaryFile&& other) noexcept;
  TemporaryFile& operator=(TemporaryFile&& other) noexcept;
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Creates the temporary file of `target` in the target's folder, with the permission
  // bits `mode` less the umask. An unnamed one is tried first unless `kind` is kNamed.
  // Raises FileError (kCreate).
  static TemporaryFile CreateFor(const std::string& target, mode_t mode, Kind kind = Kind::kUnnamed);

  bool is_open() const { return file_.is_open(); }
  PosixFile& file() { return file_; }
  // The temporary file's name, empty while it has none.
  const std::string& name() const { return name_; }

  // Gives an unnamed file its name beside the target, so that it can be read back
  // before it takes the target's place; a named one keeps its own. Raises FileError.
  // REQUIRES: is_open().
  const std::string& GiveName();
  // Renames the file over the target, then closes it. Raises FileError; the file is
  // then still there, for Discard. REQUIRES: is_open().
  void ReplaceTarget();
  // Closes the file and removes its name, if it has one. Safe to call at any time.
  void Discard();

 private:
  std::string target_;
  std::string name_;
  PosixFile file_;
};

// The prefix of every temporary file of `target`: ".NAME.part-" in its folder.
std::string TemporaryPrefixFor(const std::string& target);

// Removes the temporary files that earlier writers of `target` left in its folder and
// no longer hold under their lock; a file still locked (its writer runs) is kept.
// Gives how many were removed.
size_t RemoveAbandonedTemporaries(const std::string& target);

}  // namespace tavrin
