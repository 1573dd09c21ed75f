// The folder of the running executable, where the programs find the files that
// travel with them (the viewer, the default brand mark, the expiry page, help).
#pragma once

#include <string>

namespace tavrin {

// The folder of /proc/self/exe with a trailing '/'; the current folder ("./") when
// the link cannot be read.
std::string ProgramFolder();

}  // namespace tavrin
