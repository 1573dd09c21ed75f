// The link report file: every reference a build leaves outside the output, and every
// file it packed from outside the start page's folder, one line each, written as the
// build meets them:
//   PAGE TAB REFERENCE TAB REASON LF
// PAGE is the file the reference stands in, REFERENCE the reference as written and
// REASON the report's words for why it stays outside (ReasonText). A tab, carriage
// return or line feed inside a field is written as a blank, so every reference keeps
// to its own line. `tvx build --report` and the application's progress window both
// write it through this class.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pack/link_report.h"
#include "platform/posix_file.h"

namespace tavrin {

class LinkReportFile : public LinkReport {
 public:
  // Writes at the position of `file` (a pipe will do), which stays the caller's and
  // open until Finish.
  explicit LinkReportFile(PosixFile& file) : file_(file) {}

  // Buffers the reference's line; a full buffer is written out. A failed write is
  // kept for Finish, and nothing more is written after it.
  void Add(const OutsideReference& outside) override;
  // Writes what is still buffered. Gives nothing when every line reached the file,
  // otherwise what failed and where (the first failure).
  std::optional<std::string> Finish();
  // The lines added so far.
  size_t lines() const { return lines_; }

 private:
  static constexpr size_t kBufferSize = 64 * 1024;
  void Flush();

  PosixFile& file_;
  std::string buffer_;
  size_t lines_ = 0;
  std::optional<std::string> error_;
};

// Copies the whole of the open `report` (read from its start, whatever its position)
// to `target`, which is replaced only once the copy is complete: a failure leaves a
// file already at `target` as it was. A new file gets the usual permissions (0666 less
// the umask). Gives nothing on success, otherwise what failed and where.
std::optional<std::string> CopyReportTo(PosixFile& report, const std::string& target);

}  // namespace tavrin
