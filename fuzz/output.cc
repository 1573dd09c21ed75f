// The output reader behind `tvx verify`, `tvx list` and `tvx extract`, on any bytes: a
// damaged output gives problems, never a crash; extracting it writes regular files
// into the target folder and nothing anywhere else, and an output that verifies as
// sound extracts whole, one file per entry.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/output_commands.h"
#include "format/output_reader.h"
#include "fuzz_support.h"

namespace {

namespace fs = std::filesystem;

// The commands' reports would only slow the run down.
void SilenceStandardStreams() {
  static std::ostringstream sink;
  static const bool silenced = [] {
    std::cout.rdbuf(sink.rdbuf());
    std::cerr.rdbuf(sink.rdbuf());
    return true;
  }();
  (void)silenced;
  sink.str({});
}

// Everything the extraction left: only regular files directly in `target`, nothing
// else in `parent`. Gives how many and removes them for the next input.
size_t CheckAndClear(const fs::path& parent, const fs::path& target) {
  for (const fs::directory_entry& entry : fs::directory_iterator(parent)) {
    if (entry.path() != target) tavrin::fuzz::Fail("extract wrote beside its folder", entry.path().string());
  }
  if (!fs::exists(target)) return 0;
  size_t files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(target)) {
    if (!entry.is_regular_file() || entry.is_symlink()) {
      tavrin::fuzz::Fail("extract made something other than a file", entry.path().string());
    }
    ++files;
  }
  fs::remove_all(target);
  return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  SilenceStandardStreams();
  const std::string path = fuzz::Scratch().Write("input.tvx", std::string(reinterpret_cast<const char*>(data), size));
  const fs::path parent = fuzz::Scratch() / "extract";
  const fs::path target = parent / "out";
  fs::create_directories(parent);

  OutputReader reader;
  const bool opened = reader.Open(path);
  const VerifyReport report = reader.Verify();
  if (opened != reader.isOpen()) fuzz::Fail("Open and isOpen disagree");
  if (!opened && report.ok()) fuzz::Fail("a failed Open verifies as sound");

  cli::RunList({path});
  const int extracted = cli::RunExtract({path, target.string()});
  const size_t files = CheckAndClear(parent, target);
  if (opened && report.ok() && (extracted != cli::kSuccess || files != reader.Entries().size())) {
    fuzz::Fail("an output that verifies does not extract whole");
  }
  return 0;
}
