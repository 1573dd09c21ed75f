#include "pack/link_report_file.h"

#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "platform/file_error.h"
#include "platform/temporary_file.h"

namespace tavrin {

namespace {

// `field` with the characters that would split the line into others made blanks.
void AppendField(std::string& line, std::string_view field) {
  for (char c : field) line += (c == '\t' || c == '\n' || c == '\r') ? ' ' : c;
}

}  // namespace

void LinkReportFile::Add(const OutsideReference& outside) {
  ++lines_;
  if (error_) return;
  AppendField(buffer_, outside.page);
  buffer_ += '\t';
  AppendField(buffer_, outside.reference);
  buffer_ += '\t';
  AppendField(buffer_, ReasonText(outside));
  buffer_ += '\n';
  if (buffer_.size() >= kBufferSize) Flush();
}

void LinkReportFile::Flush() {
  if (error_ || buffer_.empty()) return;
  // Written at the file's position rather than at its end, so that a pipe
  // ("--report /dev/stdout") takes the report as well as a file does.
  std::string_view rest = buffer_;
  while (!rest.empty()) {
    ssize_t written = ::write(file_.fd(), rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) {
      error_ = FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot write " + file_.path()).what();
      break;
    }
    rest.remove_prefix(static_cast<size_t>(written));
  }
  buffer_.clear();
}

std::optional<std::string> LinkReportFile::Finish() {
  Flush();
  return error_;
}

std::optional<std::string> CopyReportTo(PosixFile& report, const std::string& target) {
  try {
    if (::lseek(report.fd(), 0, SEEK_SET) < 0) {
      throw FileError::FromErrno(FileError::Kind::kInOut, errno, "Cannot read " + report.path());
    }
    TemporaryFile copy = TemporaryFile::CreateFor(target, 0666);
    char buffer[65536];
    while (size_t got = report.Read(buffer, sizeof buffer)) copy.file().Append(std::string_view(buffer, got));
    copy.ReplaceTarget();
  } catch (const FileError& error) {
    return error.what();
  }
  return std::nullopt;
}

}  // namespace tavrin
