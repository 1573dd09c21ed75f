// The fields a project file stores, in the order of its settings text, with the
// form each takes there and the oldest format version that holds it. The loader,
// the writer and `tvx project show` all walk this one table.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "project/settings.h"

namespace tavrin {

// Where a stored field lives in the settings record.
using ProjectFieldRef =
    std::variant<std::string TProjektOptionen::*, FixedText TProjektOptionen::*, FixedText TAusgabeOptionen::*>;

struct ProjectFileField {
  std::string_view name;
  // Characters of a fixed field (written left-padded with spaces); 0 for a delimited
  // field (its text followed by '|').
  size_t width;
  // The oldest format version that stores the field; older files leave it out.
  int first_version;
  ProjectFieldRef ref;
  // A fixed field that is trimmed when read (only Ausgabedateityp).
  bool trim_on_load = false;
  // The value a file too old to store the field gives it; nullptr keeps the value the
  // record had before loading (its default after a reset).
  const char* value_when_absent = nullptr;

  bool IsDelimited() const { return width == 0; }
  bool StoredIn(int version) const { return version >= first_version; }
};

constexpr size_t kProjectFileFieldCount = 34;

// Every stored field, in file order.
const std::array<ProjectFileField, kProjectFileFieldCount>& ProjectFileFields();

// The field's value as the record holds it.
const std::string& FieldValue(const ProjectSettings& settings, const ProjectFileField& field);

// Stores `value` in the field (a fixed text keeps at most its capacity).
void StoreFieldValue(ProjectSettings& settings, const ProjectFileField& field, std::string_view value);

}  // namespace tavrin
