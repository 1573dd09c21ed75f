// How many worker threads background work takes on this machine.
#pragma once

namespace tavrin {

// One per core, at most four: the build's packing and the reader's search index.
unsigned DefaultThreads();

}  // namespace tavrin
