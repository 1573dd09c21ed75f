// How a build talks to whoever runs it: the progress window, the `tvx` command or a
// test. The build calls CheckPoint() very often (per character of a page scan), so a
// host must keep ProcessEvents() cheap and let its UI run at most every few
// milliseconds.
#pragma once

#include <string>
#include <string_view>

namespace tavrin {

class BuildHost {
 public:
  virtual ~BuildHost() = default;

  // A pause where the UI may process pending events; a cancel can arrive here.
  virtual void ProcessEvents() {}
  // The application is shutting down (after a fatal error, or told to quit).
  virtual bool IsTerminating() const { return false; }
  // Asks the application to end once the handlers on the stack have returned.
  virtual void RequestTerminate() {}

  // The three progress panels.
  enum class Panel { kOutputFile, kCurrentFile, kOutputSize };
  virtual void ShowPanelText(Panel /*panel*/, const std::string& /*text*/) {}
  // Width in pixels of a panel (0 when there is none) and of a text in its font.
  virtual int PanelWidth(Panel /*panel*/) const { return 0; }
  virtual int TextWidth(std::string_view text) const { return static_cast<int>(text.size()); }

  // The question before an existing output is overwritten; true for Yes.
  virtual bool AskOverwrite(const std::string& /*message*/) { return true; }

  // An error box: caption and text, with the error icon.
  virtual void ShowError(const std::string& /*caption*/, const std::string& /*text*/) {}

  // The folder of the running program, with its trailing separator.
  virtual std::string ProgramFolder() const = 0;
};

}  // namespace tavrin
