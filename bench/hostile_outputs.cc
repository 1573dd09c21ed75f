// Writes outputs made to blow up the memory and time of the programs that read them,
// put together by the tests' own encoder. bench/hostile_outputs.sh measures the
// readers on them.
//
//   tavrin_hostile_outputs KIND FILE [MIB]     (MIB: the file's size, default 30)
//
//   empty-rows:  a small document whose directory goes on with a run of empty rows
//                ("|||..."), up to the size
//   dense-rows:  a directory of rows one byte apart, far more than the archives can fill
//   markers:     the settings block's marker over and over, each with a plausible
//                directory offset and the file's true size
//   smallest:    a sound document of as many entries as fit, each the smallest sound
//                archive: the most entries a sound output of that size can have
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "support/output_encoder.h"

namespace {

using tavrin::test::Row;
using tavrin::test::TestOutput;

std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(10 - digits.size(), '0') + digits;
}

std::string EmptyRows(size_t size) {
  TestOutput output = tavrin::test::TypicalOutput();
  output.edit_directory_text = [size](std::string& text) { text.append(size - text.size() - 2000, '|'); };
  return output.Encode().bytes;
}

std::string DenseRows(size_t size) {
  TestOutput output = tavrin::test::TypicalOutput();
  output.edit_rows = [size](std::vector<Row>& rows) {
    rows.clear();
    size_t text = 0;
    for (int64_t at = 404; text < size - 2000; ++at) {
      rows.push_back({std::to_string(at), "", "00000000"});
      text += rows.back().offset.size() + 11;
    }
  };
  return output.Encode().bytes;
}

std::string Markers(size_t size) {
  const std::string marker = "*M2E*7A" + TenDigits(1000) + TenDigits(static_cast<int64_t>(size));
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() + marker.size() <= size) bytes += marker;
  bytes.resize(size, ' ');
  return bytes;
}

std::string Smallest(size_t size) {
  TestOutput output;
  const std::string archive = tavrin::test::MakeZip({tavrin::test::ZipMember{.deflate = false}});
  const size_t row = 8 + 2 + 8 + 1 + 1;  // "offset|A|CHECK|" with offsets of up to eight digits
  for (size_t used = 2000; used + archive.size() + row < size; used += archive.size() + row) {
    output.entries.push_back({"A", archive, ""});
  }
  return output.Encode().bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: tavrin_hostile_outputs empty-rows|dense-rows|markers|smallest FILE [MIB]\n";
    return 2;
  }
  const std::string kind = argv[1];
  const size_t size = (argc == 4 ? std::stoul(argv[3]) : 30) << 20;
  std::string bytes;
  if (kind == "empty-rows") {
    bytes = EmptyRows(size);
  } else if (kind == "dense-rows") {
    bytes = DenseRows(size);
  } else if (kind == "markers") {
    bytes = Markers(size);
  } else if (kind == "smallest") {
    bytes = Smallest(size);
  } else {
    std::cerr << "tavrin_hostile_outputs: unknown kind " << kind << "\n";
    return 2;
  }
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) {
    std::cerr << "tavrin_hostile_outputs: cannot write " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
