// How a build talks to whoever runs it: the progress window, the `tvx` command or a
// test. The host may run the build on a thread of its own; then every call below comes
// from that thread.
#pragma once

#include <string>

namespace tavrin {

class BuildHost {
 public:
  virtual ~BuildHost() = default;

  // A check point, where a cancel is noticed: gives true once whoever runs the build
  // has asked it to stop, and from then on. The build calls it very often (per
  // character of a page scan), so it must cost next to nothing: no event loop, no lock.
  virtual bool CheckPoint() { return false; }
  // The application is shutting down (after a fatal error, or told to quit).
  virtual bool IsTerminating() const { return false; }
  // Asks the application to end once the build has returned.
  virtual void RequestTerminate() {}

  // The three progress panels. The output file and current file panels get full
  // paths; fitting them into the panel is the host's business.
  enum class Panel { kOutputFile, kCurrentFile, kOutputSize };
  virtual void ShowPanelText(Panel /*panel*/, const std::string& /*text*/) {}

  // The question before an existing output is overwritten; true for Yes. The build
  // waits for the answer.
  virtual bool AskOverwrite(const std::string& /*message*/) { return true; }
  // The question before an existing file that is not an output of ours is replaced;
  // true for Yes. Asked with No as the default answer; the build waits for it.
  virtual bool AskReplaceForeign(const std::string& /*message*/) { return false; }

  // An error box: caption and text, with the error icon. The build waits until it
  // has been seen.
  virtual void ShowError(const std::string& /*caption*/, const std::string& /*text*/) {}

  // The folder of the running program, with its trailing separator.
  virtual std::string ProgramFolder() const = 0;
};

}  // namespace tavrin
