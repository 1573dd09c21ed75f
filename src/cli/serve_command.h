// tvx serve: shows an output in the desktop's own browser.
#pragma once

#include "cli/commands.h"

namespace tavrin::cli {

int RunServe(const Args& args);

}  // namespace tavrin::cli
