// The tvx commands that inspect an output: list, verify, settings and extract. Each
// takes the arguments after its name and gives the exit status.
#pragma once

#include "cli/commands.h"

namespace tavrin::cli {

int RunList(const Args& args);
int RunVerify(const Args& args);
int RunSettings(const Args& args);
int RunExtract(const Args& args);

}  // namespace tavrin::cli
