#include "serve/content_sources.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace tavrin {

namespace {

// The largest piece given at once.
constexpr uint64_t kPieceSize = 64 * 1024;
// The most of an entry inflated and thrown away in one step, so that a part far into
// a large entry does not hold a worker for long at a time.
constexpr uint64_t kSkipPerStep = 1024 * 1024;

}  // namespace

EntryContent::EntryContent(std::unique_ptr<EntryStream> stream, uint64_t first, uint64_t length, ProblemReporter report)
    : stream_(std::move(stream)), first_(first), end_(first + length), report_(std::move(report)) {}

ContentSource::Step EntryContent::Fail() {
  if (stream_->failed() && report_) report_(stream_->errorString());
  report_ = nullptr;
  return Step::kFailed;
}

bool EntryContent::EndChecks() {
  char beyond = 0;
  while (!stream_->done() && !stream_->failed()) {
    if (stream_->Read(&beyond, 1) > 0) return false;
  }
  return !stream_->failed();
}

ContentSource::Step EntryContent::Next(std::string& piece) {
  piece.resize(static_cast<size_t>(kPieceSize));
  if (position_ < first_) {
    for (uint64_t skipped = 0; position_ < first_ && skipped < kSkipPerStep;) {
      const size_t got = stream_->Read(piece.data(), static_cast<size_t>(std::min(kPieceSize, first_ - position_)));
      if (got == 0 && (stream_->failed() || stream_->done())) return Fail();
      position_ += got;
      skipped += got;
    }
    piece.clear();
    return Step::kMore;
  }
  if (position_ == end_) {
    piece.clear();
    // An empty entry has given no piece that would have checked it.
    if (end_ == stream_->recordedSize() && !stream_->done() && !EndChecks()) return Fail();
    return Step::kDone;
  }
  const size_t got = stream_->Read(piece.data(), static_cast<size_t>(std::min(kPieceSize, end_ - position_)));
  if (got == 0 && (stream_->failed() || stream_->done())) return Fail();
  piece.resize(got);
  position_ += got;
  if (position_ == stream_->recordedSize() && !EndChecks()) return Fail();
  return Step::kMore;
}

FileContent::FileContent(PosixFile file, uint64_t first, uint64_t length)
    : file_(std::move(file)), position_(first), end_(first + length) {}

ContentSource::Step FileContent::Next(std::string& piece) {
  if (position_ == end_) {
    piece.clear();
    return Step::kDone;
  }
  piece.resize(static_cast<size_t>(std::min(kPieceSize, end_ - position_)));
  ssize_t got;
  do {
    got = ::pread(file_.fd(), piece.data(), piece.size(), static_cast<off_t>(position_));
  } while (got < 0 && errno == EINTR);
  // A file that shrank since its size was taken ends the answer short.
  if (got <= 0) return Step::kFailed;
  piece.resize(static_cast<size_t>(got));
  position_ += static_cast<uint64_t>(got);
  return Step::kMore;
}

}  // namespace tavrin
