// `tvx project`: inspect, create and convert project files.
#pragma once

#include "cli/commands.h"

namespace tavrin::cli {

// Runs `tvx project SUBCOMMAND ...` with the arguments after "project".
int RunProjectCommand(const Args& args);

}  // namespace tavrin::cli
