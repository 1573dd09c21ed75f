// The output reader behind `tvx verify`, `tvx list` and `tvx extract`, on any bytes: a
// damaged output gives problems, never a crash; extracting it writes regular files
// into the target folder and nothing anywhere else, and an output that verifies as
// sound extracts whole, one file per entry. Whatever the bytes, the entries kept never
// outnumber what the archives before the directory could fill, and the problems listed
// stay capped.
//
// An input is a whole output file, or, when it starts with "ROWS\n", the plain text of
// a directory: the tests' encoder puts it into a small sound output of five entries,
// scrambled and with a check value that holds, so that every mutation reaches the
// reading of the rows instead of stopping at the directory's check value.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>

#include "cli/output_commands.h"
#include "format/entry_archive_reader.h"
#include "format/output_reader.h"
#include "fuzz_support.h"
#include "support/output_encoder.h"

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

constexpr std::string_view kRowsMode = "ROWS\n";

// The output file the input stands for.
std::string OutputBytes(std::string_view input) {
  if (!input.starts_with(kRowsMode)) return std::string(input);
  static const tavrin::test::TestOutput sound = [] {
    tavrin::test::TestOutput typical = tavrin::test::TypicalOutput();
    // Made by our own ZIP code, not libzip's, so that its bytes (and the seeds' check
    // values) do not change with the time.
    typical.entries[3] = tavrin::test::ZippedEntry(typical.entries[3].name, typical.entries[3].content);
    return typical;
  }();
  tavrin::test::TestOutput output = sound;
  const std::string rows(input.substr(kRowsMode.size()));
  output.edit_directory_text = [&rows](std::string& text) { text = rows; };
  return output.Encode().bytes;
}

// The most entries a directory at `directory` may describe: archives of the smallest
// sound size from the settings block on, and twenty shorter ones.
size_t MostEntries(const tavrin::OutputReader& reader) {
  const int64_t archives =
      reader.directoryOffset() - reader.viewerSize() - static_cast<int64_t>(tavrin::kSettingsBlockSize);
  return archives < 0 ? 0 : static_cast<size_t>(archives) / tavrin::kSmallestEntryArchive + 20;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace tavrin;
  SilenceStandardStreams();
  const std::string bytes = OutputBytes(std::string_view(reinterpret_cast<const char*>(data), size));
  const std::string path = fuzz::Scratch().Write("input.tvx", bytes);
  const fs::path parent = fuzz::Scratch() / "extract";
  const fs::path target = parent / "out";
  fs::create_directories(parent);

  OutputReader reader;
  const bool opened = reader.Open(path);
  const VerifyReport report = reader.Verify();
  if (opened != reader.isOpen()) fuzz::Fail("Open and isOpen disagree");
  if (!opened && report.ok()) fuzz::Fail("a failed Open verifies as sound");
  if (report.problems.size() > kMaxListedProblems + 1) fuzz::Fail("verify listed more than twenty problems");
  if (opened && reader.Entries().size() > MostEntries(reader)) {
    fuzz::Fail("more entries than the archives could fill", std::to_string(reader.Entries().size()));
  }

  cli::RunList({path});
  const int extracted = cli::RunExtract({path, target.string()});
  const size_t files = CheckAndClear(parent, target);
  if (opened && report.ok() && (extracted != cli::kSuccess || files != reader.Entries().size())) {
    fuzz::Fail("an output that verifies does not extract whole");
  }
  return 0;
}
