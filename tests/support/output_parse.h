// A small reader of outputs for the build's tests, written apart from the product's
// reader so that each checks the other. Throws std::runtime_error on any fault.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tavrin::test {

struct ParsedEntry {
  int64_t offset = 0;
  std::string name;
  std::string check;
  std::string archive;  // the entry's bytes as stored
  std::string content;  // the member's content
};

struct ParsedOutput {
  int64_t settings_offset = 0;       // V
  int64_t directory_offset = 0;      // D
  int64_t total_size = 0;            // T
  std::string settings_text;         // the 389 plain characters
  std::vector<ParsedEntry> entries;  // without the closing row
};

ParsedOutput ParseOutput(const std::string& bytes, int64_t settings_offset = 0);

// The content of the one member of an entry archive, read by libzip, which checks the
// archive's consistency and the member's CRC.
std::string MemberOf(const std::string& archive);

}  // namespace tavrin::test
