/*
 * Parses, edits and writes the project's extra file types, keeping one upper-case row per
 * extension together with its packed flag.
 */
#include "project/file_type_list.h"

#include <cassert>

#include "platform/text.h"

namespace tavrin {

bool IsForbiddenExtensionCharacter(char c) { return std::string_view("\\/:\"<>|. ").find(c) != std::string_view::npos; }

std::string WithoutForbiddenExtensionCharacters(std::string_view text) {
  std::string kept;
  for (char c : text) {
    if (!IsForbiddenExtensionCharacter(c)) kept.push_back(c);
  }
  return kept;
}

FileTypeList FileTypeList::FromStored(std::string_view text) {
  FileTypeList list;
  size_t begin = 0;
  // The "<=" lets the text after the last "/" count as an entry; an empty text gives one empty
  // entry and no row.
  while (begin <= text.size()) {
    size_t end = text.find('/', begin);
    if (end == std::string_view::npos) end = text.size();
    std::string_view entry = text.substr(begin, end - begin);
    // A non-blank extension is required, as Add demands. Add returns the existing row for a
    // duplicate, so SetPacked lets the later flag win. Any flag other than '1' means unpacked.
    if (entry.size() >= 2 && !Trim(entry.substr(1)).empty()) {
      list.SetPacked(list.Add(entry.substr(1)), entry[0] == '1');
    }
    begin = end + 1;
  }
  return list;
}

size_t FileTypeList::Add(std::string_view extension, bool* added) {
  // Trimmed before the search, so that " wav" finds WAV rather than adding it twice.
  std::string name = AsciiUpper(Trim(extension));
  assert(!name.empty());
  // Compared with names already upper-cased and trimmed, so "wav" finds "WAV".
  for (size_t i = 0; i < rows_.size(); ++i) {
    if (rows_[i].extension == name) {
      if (added) *added = false;
      return i;
    }
  }
  rows_.push_back({std::move(name), false});
  if (added) *added = true;
  return rows_.size() - 1;
}

std::string FileTypeList::ToStored() const {
  std::string text;
  for (const Row& row : rows_) {
    if (!text.empty()) text += '/';
    text += row.packed ? '1' : '0';
    text += row.extension;
  }
  return text;
}

// Later rows move up one index.
void FileTypeList::Remove(size_t index) { rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index)); }

}  // namespace tavrin
