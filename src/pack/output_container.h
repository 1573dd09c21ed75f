// Writes the payload of an output file: the 404-byte settings block, one complete
// ZIP archive per entry in entry-number order, and the scrambled directory, whose
// offset (D) and the file's total size (T) are then patched into the settings block.
// Each writer reports and handles its own errors; once the build is cancelled none
// of them appends anything.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <string_view>

#include "pack/build_state.h"
#include "project/settings.h"

namespace tavrin {

inline constexpr char kSettingsMarker[] = "*M2E*7A";
inline constexpr size_t kSettingsBlockSize = 404;
inline constexpr int64_t kMaxOutputSize = 2147483647;  // offsets are signed 32-bit decimal texts

// Whether the directory can store the entry name of the file at `path`: the name the
// directory stores (its bare name) must not hold "|", which separates the fields.
bool IsStorableEntryName(std::string_view path);

// The settings block for `options`, with ten spaces in place of D and T.
std::string SettingsBlock(const TAusgabeOptionen& options);

// Appends the settings block and records SettingsBlockPos.
void WriteSettingsBlock(BuildState& state);

// Entry writers. Entries are packed (on worker threads when the build has them) and
// appended strictly in entry-number order: a call queues its entry and appends every
// entry whose turn has come and whose archive is ready.

// Queues `text` as entry `entry` (a placeholder when the text and the entry's name are
// empty). `mtime` is the member's time stamp.
void WriteTextEntry(BuildState& state, size_t entry, std::string text, std::time_t mtime);

// Queues the file of entry `entry`, packed unchanged from disk.
void WriteFileEntry(BuildState& state, size_t entry);

// Appends the queued entries that are ready; with `wait_for_all`, waits for every one.
void AppendFinishedEntries(BuildState& state, bool wait_for_all);

// Starts packing the file of a new entry before its turn, when a worker has room.
void PackFileAhead(BuildState& state, size_t entry);

// Appends the directory (after the closing offset has been recorded) and patches D
// and T into the settings block.
void WriteDirectory(BuildState& state);

// Reads back the settings block and the directory just written (under the temporary
// output's name, which it gives the file when it has none) and raises an error unless
// they hold exactly the entries written: a written output is never called complete
// before it reads back as written.
void CheckWrittenOutput(BuildState& state);

// The time stamp text entries without a file of their own get.
inline constexpr std::time_t kPlaceholderTime = 946684800;  // 2000-01-01

// Shows the output's size in the size panel, in whole kilobytes.
void ShowOutputSize(BuildState& state, int64_t size);

}  // namespace tavrin
