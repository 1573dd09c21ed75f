// What a build may write over. A build never writes over one of its own inputs (the
// start page, the brand mark, the expiry page, any file it packs), and replaces an
// existing file that is not an output of ours only when asked to. Files are compared
// by identity (device and inode), so another letter case found by the build's lookup,
// a symbolic link or a hard link does not hide an input.
#pragma once

#include <cstddef>
#include <string>

#include "pack/build_state.h"

namespace tavrin {

// What lies at an output path before a build.
enum class OutputPathHolds {
  kNothing,  // no file: the build makes one
  kOutput,   // an output of ours, or an empty file, which holds nothing to lose
  kForeign,  // a file of other content
  kNoFile,   // a folder, a device, a pipe or a socket, which no build replaces
};

// Looks at the file at `path`: its type and size, and for a regular file whether it
// carries an output's settings block where an output has one (OutputReader::
// HoldsSettingsBlock). Reads no more of it than that.
OutputPathHolds WhatOutputPathHolds(const std::string& path);

// Decides, before anything is written, whether the build may go on to write its
// output: refuses (reported, RefuseBuild) an output that is the start page, the brand
// mark or the expiry page, or something other than a file; then, for an existing file
// at the output path, asks the
// overwrite question (an output of ours) or the question for a file that is not one
// (No is its default; No cancels the build), or, in batch mode, replaces an output of
// ours without asking and any other file only with state.ReplaceForeignFile (else
// refused and reported). Records the output's identity for IsOutputFile. Gives true
// when the build may go on. Nothing is deleted here: the output is replaced only when
// the new one is complete.
bool ClaimOutputPath(BuildState& state);

// Whether `file`, a file the build is about to pack, is the output file itself; when it
// is, the build is refused (reported, naming `referrer`, the page that refers to it,
// as found on disk) before anything replaces the output.
// REQUIRES: ClaimOutputPath has run for this build.
bool RefuseIfOutputFile(BuildState& state, const std::string& file, const std::string& referrer);

}  // namespace tavrin
