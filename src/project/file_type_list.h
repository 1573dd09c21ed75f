// The project's list of extra file types, as the options dialog edits it. The stored
// form (`Dateitypen`) joins entries with "/"; each entry is a flag ("1" packed, "0"
// listed only) followed by an extension without its dot, e.g. "1WAV/0TXT". Rows keep
// the stored order and then the order of adding; the list is never sorted.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavrin {

// Characters an extension may not hold: \ / : " < > | . and space. "*" and "?" are
// allowed: the build reads them as wildcards.
bool IsForbiddenExtensionCharacter(char c);

// `text` without its forbidden characters.
std::string WithoutForbiddenExtensionCharacters(std::string_view text);

class FileTypeList {
 public:
  // Add refuses nothing, but the dialog offers no Add beyond this many rows.
  static constexpr size_t kMaxRows = 40;

  struct Row {
    std::string extension;  // upper case, trimmed
    bool packed = false;
  };

  // LoadFileTypes: the rows of a stored text. An extension named twice gives one row,
  // whose flag is the later one. Empty entries (two "/" in a row, a lone flag) give no
  // row.
  static FileTypeList FromStored(std::string_view text);

  // AddFileType: the index of `extension` (trimmed, any letter case). An extension not
  // yet listed is appended upper-cased and unpacked. `added` tells which happened.
  // REQUIRES: the trimmed extension is not empty.
  size_t Add(std::string_view extension, bool* added = nullptr);

  // StoreFileTypes: the stored text of the rows in order; empty for no rows.
  std::string ToStored() const;

  // REQUIRES: index < size().
  void Remove(size_t index);
  void SetPacked(size_t index, bool packed) { rows_.at(index).packed = packed; }

  const std::vector<Row>& rows() const { return rows_; }
  size_t size() const { return rows_.size(); }
  bool Full() const { return rows_.size() >= kMaxRows; }

 private:
  std::vector<Row> rows_;
};

}  // namespace tavrin
