// The name under which the reader writes a file of an extra type before the desktop's
// program opens it. The directory's name for the entry is a label from a stranger, never
// a path: the file gets a name of our own, made of the entry's number and a cleaned
// stem, and keeps a cleaned extension so the desktop still picks the right program.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tavrin {

// "7-song.wav" for entry 7 named "SUB\song.WAV": letters, digits, '-' and '_' only, at
// most 40 characters of stem and 10 of extension, never starting with '.'.
std::string ExtraFileName(size_t entry, std::string_view entry_name);

// The name a save dialog offers for entry `entry`: cleaned the same way, without the
// number ("SONG.wav"), or "image-7.wav" when nothing of the stem is left.
std::string OfferedFileName(size_t entry, std::string_view entry_name);

}  // namespace tavrin
