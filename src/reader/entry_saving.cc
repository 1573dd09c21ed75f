#include "reader/entry_saving.h"

#include <memory>
#include <string_view>
#include <vector>

#include "platform/file_error.h"
#include "platform/temporary_file.h"

namespace tavrin {

std::optional<std::string> SaveEntryAs(ViewerDocument& document, size_t entry, const std::string& path) {
  std::string error;
  // A stream of its own, so the view goes on reading the document while the file is written.
  std::unique_ptr<EntryStream> stream = document.OpenEntry(entry, &error);
  if (!stream) return error;
  try {
    TemporaryFile file = TemporaryFile::CreateFor(path, 0666);
    std::vector<char> piece(256 * 1024);
    while (!stream->done()) {
      const size_t made = stream->Read(piece.data(), piece.size());
      if (stream->failed()) return stream->errorString();
      file.file().Append(std::string_view(piece.data(), made));
    }
    file.ReplaceTarget();
    return std::nullopt;
  } catch (const FileError& failure) {
    return std::string(failure.what());
  }
}

}  // namespace tavrin
