// One virtual X display (Xvfb) per test process, for the tests that show windows: started
// on first use and stopped when the process ends. (Starting one per test races with the
// clean-up of the one before.)
#pragma once

#include <string>

#include "support/temp_dir.h"

namespace tavrin::test {

class VirtualDisplay {
 public:
  // The display's name for DISPLAY, such as ":3"; starts the display on the first call.
  static const std::string& Name();

  VirtualDisplay(const VirtualDisplay&) = delete;
  VirtualDisplay& operator=(const VirtualDisplay&) = delete;

 private:
  VirtualDisplay();
  ~VirtualDisplay();

  TempDir folder_;  // where Xvfb leaves its display number
  std::string pid_;
  std::string name_;
};

}  // namespace tavrin::test
