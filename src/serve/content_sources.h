// The content of the document server's answers that is too large to hold whole: a part
// of an entry, inflated as it is sent, and a part of a file beside the output.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "format/output_reader.h"
#include "platform/posix_file.h"
#include "serve/http_message.h"

namespace tavrin {

// Bytes [first, first + length) of an entry, read in one pass from its start: what
// lies before `first` is inflated and thrown away, a bounded amount per step. When the
// part reaches the entry's end, the last piece is given only after the stream has
// checked the whole content, so a damaged entry never arrives as a complete answer.
class EntryContent : public ContentSource {
 public:
  using ProblemReporter = std::function<void(const std::string& problem)>;
  // REQUIRES: `stream` is open; first + length <= stream->recordedSize().
  EntryContent(std::unique_ptr<EntryStream> stream, uint64_t first, uint64_t length, ProblemReporter report);
  Step Next(std::string& piece) override;

 private:
  Step Fail();
  // Reads on past the content's end: true when the stream finds it whole and sound.
  bool EndChecks();

  std::unique_ptr<EntryStream> stream_;
  uint64_t position_ = 0;  // of the next byte the stream gives
  const uint64_t first_;
  const uint64_t end_;
  ProblemReporter report_;
};

// Bytes [first, first + length) of an open file.
class FileContent : public ContentSource {
 public:
  FileContent(PosixFile file, uint64_t first, uint64_t length);
  Step Next(std::string& piece) override;

 private:
  PosixFile file_;
  uint64_t position_;
  const uint64_t end_;
};

}  // namespace tavrin
