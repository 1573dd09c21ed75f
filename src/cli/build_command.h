// tvx build PROJECT.tvp: the unattended build of a project file.
#pragma once

#include "cli/commands.h"

namespace tavrin::cli {

int RunBuildCommand(const Args& args);

}  // namespace tavrin::cli
