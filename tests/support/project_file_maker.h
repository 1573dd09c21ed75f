// Builds project files by hand, straight from the file format's field table, without
// the program's writer: the tests compare the writer and the reader against it.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "project/settings.h"

namespace tavrin::test {

// One field of the settings text: its name, its width when fixed (0 when the text is
// followed by '|') and the oldest format version that stores it.
struct FormatField {
  std::string name;
  size_t width;
  int since;
};

// The 34 fields of a version-07 settings text, in file order.
const std::vector<FormatField>& ProjectFormatFields();

using FieldValues = std::map<std::string, std::string>;

// The settings text of `version` from raw field values (fixed ones are padded here;
// a field missing from `values` is written empty).
std::string SettingsTextFor(int version, const FieldValues& values);

// A whole project file: header with the two-character `version`, the body length and
// the check value, then `settings_text` scrambled.
std::string ProjectFileFor(std::string_view settings_text, std::string_view version = "07");

// The 34 stored fields of a settings record, by name.
FieldValues StoredFieldsOf(const ProjectSettings& settings);

}  // namespace tavrin::test
