#include "reader/entry_saving.h"

#include <mutex>
#include <string_view>

#include "platform/file_error.h"
#include "platform/temporary_file.h"

namespace tavrin {

std::optional<std::string> SaveEntryAs(ViewerDocument& document, size_t entry, const std::string& path) {
  try {
    TemporaryFile file = TemporaryFile::CreateFor(path, 0666);
    bool streamed = false;
    std::string stream_error;
    {
      std::lock_guard<std::mutex> lock(document.reader_mutex());
      streamed = document.reader().StreamEntry(entry, [&](std::string_view piece) {
        file.file().Append(piece);
        return true;
      });
      if (!streamed) stream_error = document.reader().errorString();
    }
    if (!streamed) return "Cannot read entry " + std::to_string(entry) + ": " + stream_error;
    file.ReplaceTarget();
    return std::nullopt;
  } catch (const FileError& error) {
    return std::string(error.what());
  }
}

}  // namespace tavrin
