/*
 * Reads the /proc/self/exe link into a 4096-byte buffer, keeps its folder part, and falls back to
 * "./".
 */
#include "platform/program_folder.h"

#include <unistd.h>

#include <vector>

#include "platform/paths.h"

namespace tavrin {

std::string ProgramFolder() {
  std::vector<char> buffer(4096);
  ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
  if (length <= 0) return "./";
  std::string folder = FolderOf(std::string_view(buffer.data(), static_cast<size_t>(length)));
  return folder.empty() ? "./" : folder;
}

}  // namespace tavrin
