// TfrmErstellen: the build's progress window. It runs one build (RunBuild) and is the
// build's host: it shows the output file, the file being packed and the output's size,
// lets the user cancel with the button, Escape or the close box, asks before an
// existing output is overwritten, and after a finished build offers Execute (run the
// result) and Finished, and Ctrl+L for the list of packed files.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>

#include <memory>

#include "pack/build_host.h"
#include "pack/build_result.h"
#include "pack/build_state.h"
#include "project/settings.h"

namespace tavrin {

class TfrmErstellen : public QDialog, public BuildHost {
  Q_OBJECT
 public:
  // `program_folder`: where the viewer and the expiry page lie (the running program's
  // folder when empty).
  explicit TfrmErstellen(ProjectSettings& settings, QWidget* parent = nullptr, std::string program_folder = {});
  ~TfrmErstellen() override;

  // Shows the window and runs the build to its end; gives true when the output is
  // complete. With BatchMode off a build that ended early closes the window.
  bool RunBuildHere();

  // The captions in the current UI language.
  void InitSprache();

  // What the last build of this window did (its entries stay for the file list).
  // REQUIRES: a build ran.
  const BuildResult& result() const { return result_; }

  // BuildHost
  void ProcessEvents() override;
  bool IsTerminating() const override;
  void RequestTerminate() override;
  void ShowPanelText(Panel panel, const std::string& text) override;
  int PanelWidth(Panel panel) const override;
  int TextWidth(std::string_view text) const override;
  bool AskOverwrite(const std::string& message) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  std::string ProgramFolder() const override;

  // The handlers, callable from tests.
  void sbAbbruchClick();
  void sbFertigClick();
  void sbAusfuehrenClick();
  void ShowFileList();

  QLabel* pnlAusgabedatei = nullptr;
  QLabel* pnlAktuelleDatei = nullptr;
  QLabel* pnlGroesse = nullptr;
  QPushButton* sbAbbruch = nullptr;
  QPushButton* sbFertig = nullptr;
  QPushButton* sbAusfuehren = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QLabel* Panel(BuildHost::Panel panel) const;

  ProjectSettings& settings_;
  std::string program_folder_;
  std::unique_ptr<BuildState> state_;
  BuildResult result_;
  QLabel* lblAusgabedatei_ = nullptr;
  QLabel* lblAktuelleDatei_ = nullptr;
  QLabel* lblGroesse_ = nullptr;
  QElapsedTimer since_events_;
  bool running_ = false;
};

// Whether the application has been asked to end (after a fatal error).
bool ApplicationTerminating();

}  // namespace tavrin
