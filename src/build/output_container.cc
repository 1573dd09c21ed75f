/*
 * Writes the output's container: a settings block, then one packed archive per entry, then a
 * directory of the entries. WriteSettingsBlock must run first, since it records SettingsBlockPos.
 * Each entry writer records its entry's offset and checksum in BuildState before appending the
 * archive. WriteDirectory runs last: it appends the directory and writes its offset and the final
 * size back into the settings block. Each append is checked against kMaxOutputSize, and each
 * public writer catches every exception and passes it to HandleBuildError under its own point.
 */
#include "build/output_container.h"

#include <sys/stat.h>

#include "build/build_driver.h"
#include "build/build_errors.h"
#include "build/entry_packer.h"
#include "platform/file_error.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/text_encoding.h"

namespace tavrin {

namespace {

constexpr size_t kUnscrambledPrefix = 20;  // D and T, stored plain

// Left-pads with zeros to ten characters, so 12345 gives "0000012345"; a value of ten or more
// digits comes back as it is.
std::string TenDigits(int64_t value) {
  std::string digits = std::to_string(value);
  return std::string(digits.size() < 10 ? 10 - digits.size() : 0, '0') + digits;
}

// Appends to the output, refusing to pass the size that offsets can express.
void AppendToOutput(BuildState& state, std::string_view data) {
  int64_t size = state.OutputStream.Size();
  // The check runs before the append, so on overflow the output keeps its previous size.
  if (size + static_cast<int64_t>(data.size()) > kMaxOutputSize) {
    throw FileError(FileError::Kind::kInOut, 1000,
                    "The output file would grow beyond 2147483647 bytes, the largest size its format can hold");
  }
  state.OutputStream.Append(data);
}

// The lambdas capture state by reference, so the control is only usable while state lives.
PackControl PackControlFor(BuildState& state) {
  // While compressing, the UI gets its turn; a cancel that arrives meanwhile stops
  // the compression.
  return {[&state] { state.host.ProcessEvents(); }, [&state] { return state.ShouldStop(); }};
}

void ShowCurrentEntry(BuildState& state, size_t entry) {
  // Entry numbers count from 1, so entry n's name is EntryNames[n - 1].
  ShowPanelPath(state, BuildHost::Panel::kCurrentFile, AsciiLower(state.EntryNames[entry - 1]));
}

// Must run before the archive is appended, because the offset taken is the output's current size,
// which is where the archive will start. Checksums are pushed back, so they line up with entries
// only when entries are recorded in entry order.
void RecordEntry(BuildState& state, size_t entry, const std::string& archive) {
  state.EntryChecksums.push_back(BufferChecksumHex(archive.data(), archive.size()));
  state.EntryOffsets[entry - 1] = state.OutputStream.Size();
}

}  // namespace

void ShowOutputSize(BuildState& state, int64_t size) {
  // Whole kilobytes, rounded down: 2047 bytes shows as "1 KB".
  state.host.ShowPanelText(BuildHost::Panel::kOutputSize, std::to_string(size / 1024) + " KB");
}

std::string SettingsBlock(const TAusgabeOptionen& options) {
  std::string text;
  // Each field is padded to its capacity, which gives every field a fixed width and position in
  // the block.
  for (const OutputField& field : OutputFields()) {
    const FixedText& value = options.*field.member;
    text += PadLeft(value.str(), value.capacity());
  }
  // Only the part after the plain prefix is scrambled and covered by the checksum. The block is
  // the marker, the plain prefix, the scrambled part and then its checksum.
  std::string body = ScrambleText(std::string_view(text).substr(kUnscrambledPrefix), kScrambleKey);
  return kSettingsMarker + text.substr(0, kUnscrambledPrefix) + body + ChecksumHex(body);
}

void WriteSettingsBlock(BuildState& state) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    std::string block = SettingsBlock(state.settings.Ausgabe);
    // The position is taken before the append and lies seven bytes past the block's start;
    // WriteDirectory later overwrites twenty characters there.
    state.SettingsBlockPos = state.OutputStream.Size() + 7;
    AppendToOutput(state, block);
    ShowOutputSize(state, state.OutputStream.Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteSettingsBlock, false});
  }
}

std::optional<std::string> PackStream(BuildState& state, std::string_view text, std::time_t mtime) {
  try {
    // Unlike the other writers, this stops on any checkpoint that returns true, not only on one
    // during termination. A cancel during compression also yields no archive.
    if (state.CheckPoint()) return std::nullopt;
    std::string archive = PackBytes(text, mtime, PackControlFor(state));
    if (state.BuildCancelled) return std::nullopt;
    return archive;
  } catch (...) {
    HandleBuildError(state, {kPointPackStream, true, true});
    return std::nullopt;
  }
}

std::optional<std::string> PackFile(BuildState& state, PosixFile& file, std::time_t mtime) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return std::nullopt;
    return PackFileDescriptor(file.fd(), file.path(), mtime, PackControlFor(state));
  } catch (...) {
    HandleBuildError(state, {kPointPackFile, true, true});
    return std::nullopt;
  }
}

void WriteTextEntry(BuildState& state, size_t entry, std::string_view text, std::time_t mtime) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    ShowCurrentEntry(state, entry);
    std::optional<std::string> archive = PackStream(state, text, mtime);
    // No archive means packing failed or was cancelled, and nothing is recorded or written for the
    // entry.
    if (!archive || state.BuildCancelled) return;
    RecordEntry(state, entry, *archive);
    AppendToOutput(state, *archive);
    ShowOutputSize(state, state.OutputStream.Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteTextEntry, false});
  }
}

void WriteFileEntry(BuildState& state, size_t entry) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    ShowCurrentEntry(state, entry);
    PosixFile file = PosixFile::OpenForReading(state.EntryFiles[entry - 1]);
    struct stat info {};
    // When fstat fails, the entry is packed with kPlaceholderTime rather than failing.
    std::time_t mtime = ::fstat(file.fd(), &info) == 0 ? info.st_mtime : kPlaceholderTime;
    std::optional<std::string> archive = PackFile(state, file, mtime);
    // The file is closed before the result is checked, so its descriptor is released after a
    // failed or cancelled pack too.
    file.Close();
    if (state.CheckPoint() || !archive) return;
    RecordEntry(state, entry, *archive);
    AppendToOutput(state, *archive);
    ShowOutputSize(state, state.OutputStream.Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteFileEntry, true});
  }
}

void WriteDirectory(BuildState& state) {
  try {
    if (state.CheckPoint() && state.host.IsTerminating()) return;
    // The STOP row ends the directory, and its checksum field is eight zeros. The loop below reads
    // an EntryOffsets slot for this row as well.
    state.EntryNames.push_back("STOP");
    state.EntryChecksums.push_back("00000000");
    std::string rows;
    for (size_t i = 0; i < state.EntryNames.size(); ++i) {
      rows += std::to_string(state.EntryOffsets[i]) + "|" + BareNameOf(state.EntryNames[i]) + "|" +
              state.EntryChecksums[i] + "|";
    }
    std::string text = ScrambleText(rows, kScrambleKey);
    text += ChecksumHex(text);
    int64_t directory_offset = state.OutputStream.Size();
    int64_t total = directory_offset + static_cast<int64_t>(text.size());
    // The total is checked before the settings block is patched, so a directory that would
    // overflow leaves that block untouched.
    if (total > kMaxOutputSize) {
      throw FileError(FileError::Kind::kInOut, 1000,
                      "The output file would grow beyond 2147483647 bytes, the largest size its format can hold");
    }
    // A directory starting at 5000 with 300 bytes of text writes "0000005000" followed by
    // "0000005300". The total matches the file only if nothing is appended after this.
    state.OutputStream.WriteAt(state.SettingsBlockPos, TenDigits(directory_offset) + TenDigits(total));
    AppendToOutput(state, text);
    ShowOutputSize(state, state.OutputStream.Size());
  } catch (...) {
    HandleBuildError(state, {kPointWriteDirectory, false});
  }
}

}  // namespace tavrin
