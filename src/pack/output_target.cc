#include "pack/output_target.h"

#include <sys/stat.h>

#include <optional>
#include <vector>

#include "format/output_reader.h"
#include "i18n/message_catalog.h"
#include "i18n/version.h"
#include "pack/build_driver.h"
#include "pack/crawl.h"
#include "platform/file_identity.h"
#include "platform/text.h"

namespace tavrin {

namespace {

void Refuse(BuildState& state, Msg message, const std::vector<std::string>& values) {
  state.host.ShowError(std::string(kProgramName), FillPlaceholders(MessageText(message), values));
  RefuseBuild(state);
}

// Whether the file at `path` is the output, as written or as the build's lookup finds
// it (another letter case).
bool NamesOutput(BuildState& state, const std::string& path) {
  if (path.empty() || !state.OutputIdentity.exists()) return false;
  if (IdentityOf(path) == state.OutputIdentity) return true;
  const std::optional<std::string> found = state.Files.FindFile(path);
  return found && IdentityOf(*found) == state.OutputIdentity;
}

// Refuses the build when the output is one of the files every build packs first.
bool RefuseIfFixedInput(BuildState& state) {
  struct Input {
    std::string path;
    Msg message;
  };
  const TProjektOptionen& project = state.settings.Projekt;
  const Input inputs[] = {
      {project.Startdatei, Msg::kOutputIsStartPage},
      {project.LeistenBrandmarke, Msg::kOutputIsBrandMark},
      {state.host.ProgramFolder() + kExpiryPageName, Msg::kOutputIsExpiryPage},
  };
  for (const Input& input : inputs) {
    if (!NamesOutput(state, input.path)) continue;
    Refuse(state, input.message, {Trim(project.Ausgabedatei)});
    return true;
  }
  return false;
}

}  // namespace

OutputPathHolds WhatOutputPathHolds(const std::string& path) {
  struct stat info {};
  if (path.empty() || ::stat(path.c_str(), &info) != 0) return OutputPathHolds::kNothing;
  if (!S_ISREG(info.st_mode)) return OutputPathHolds::kNoFile;
  if (info.st_size == 0) return OutputPathHolds::kOutput;
  return OutputReader::HoldsSettingsBlock(path) ? OutputPathHolds::kOutput : OutputPathHolds::kForeign;
}

bool ClaimOutputPath(BuildState& state) {
  const TProjektOptionen& project = state.settings.Projekt;
  state.OutputIdentity = IdentityOf(project.Ausgabedatei);
  if (RefuseIfFixedInput(state)) return false;
  const std::string shown = Trim(project.Ausgabedatei);
  switch (WhatOutputPathHolds(project.Ausgabedatei)) {
    case OutputPathHolds::kNothing: return true;
    case OutputPathHolds::kNoFile:
      // Renaming over it would take a device's or a pipe's place; a folder cannot be.
      Refuse(state, Msg::kOutputIsNoFile, {shown});
      return false;
    case OutputPathHolds::kOutput:
      if (project.BatchMode || state.host.AskOverwrite(FillPlaceholders(MessageText(Msg::kOverwriteQuestion), {shown})))
        return true;
      break;
    case OutputPathHolds::kForeign:
      if (project.BatchMode) {
        if (state.ReplaceForeignFile) return true;
        state.KeptForeignFile = true;
        Refuse(state, Msg::kForeignFileKept, {shown});
        return false;
      }
      if (state.host.AskReplaceForeign(FillPlaceholders(MessageText(Msg::kReplaceForeignQuestion), {shown})))
        return true;
      break;
  }
  AbortBuild(state);
  return false;
}

bool RefuseIfOutputFile(BuildState& state, const std::string& file, const std::string& referrer) {
  // A file being packed exists, so a build whose output did not exist has nothing to compare.
  if (!state.OutputIdentity.exists() || IdentityOf(file) != state.OutputIdentity) return false;
  Refuse(state, Msg::kOutputIsPackedFile, {Trim(state.settings.Projekt.Ausgabedatei), referrer});
  return true;
}

}  // namespace tavrin
