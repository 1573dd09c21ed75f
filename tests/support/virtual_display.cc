#include "support/virtual_display.h"

#include "support/run_tvx.h"

namespace tavrin::test {

const std::string& VirtualDisplay::Name() {
  static VirtualDisplay display;
  return display.name_;
}

VirtualDisplay::VirtualDisplay() {
  // Xvfb picks a free display number itself and writes it to the descriptor it is given.
  TvxRun started = Shell("cd " + ShellQuoted(folder_.path()) +
                         " && (Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>display.txt >/dev/null 2>&1 & "
                         "echo $!) && for i in $(seq 100); do [ -s display.txt ] && break; sleep 0.1; done");
  pid_ = started.out.substr(0, started.out.find('\n'));
  std::string number = TempDir::Read(folder_ / "display.txt");
  name_ = ":" + number.substr(0, number.find('\n'));
}

VirtualDisplay::~VirtualDisplay() {
  if (!pid_.empty()) Shell("kill " + pid_);
}

}  // namespace tavrin::test
