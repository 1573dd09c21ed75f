/*
 * Picks the worker count from the reported core count.
 */
#include "platform/thread_count.h"

#include <algorithm>
#include <thread>

namespace tavrin {

unsigned DefaultThreads() {
  unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency gives 0 when the count is unknown, which yields 1; 8 cores give 4.
  return cores == 0 ? 1 : std::min(cores, 4u);
}

}  // namespace tavrin
