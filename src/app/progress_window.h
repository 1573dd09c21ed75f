// TfrmErstellen: the build's progress window. It runs one build (RunBuild) on a worker
// thread of its own (BuildThread, the build's host): it shows the output file, the file
// being packed and the output's size, lets the user cancel with the button, Escape or
// the close box, asks before an existing output is overwritten, and after a finished
// build offers Execute (run the result) and Finished, and Ctrl+L for the list of packed
// files. The finished window also sums up what stayed outside the output and offers to
// save the link report, which the build writes into a temporary file of this window's
// own (readable by nobody else, gone when the window closes).
#pragma once

#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <memory>
#include <optional>
#include <string>

#include "app/build_thread.h"
#include "pack/build_host.h"
#include "pack/build_result.h"
#include "pack/build_state.h"
#include "pack/link_report_file.h"
#include "platform/temporary_file.h"
#include "project/settings.h"

namespace tavrin {

class TfrmErstellen : public QDialog {
  Q_OBJECT
 public:
  // `program_folder`: where the viewer and the expiry page lie (the running program's
  // folder when empty).
  explicit TfrmErstellen(ProjectSettings& settings, QWidget* parent = nullptr, std::string program_folder = {});
  ~TfrmErstellen() override;

  // Whether the build reads references that name no file as a web server would.
  // REQUIRES: before RunBuildHere.
  void SetWebLinks(bool on) { web_links_ = on; }
  // Whether the build packs only files inside the start page's folder (its site root).
  // REQUIRES: before RunBuildHere.
  void SetStartFolderOnly(bool on) { start_folder_only_ = on; }

  // Shows the window and runs the build to its end on the worker thread, while the
  // window handles its events; gives true when the output is complete. With BatchMode
  // off a build that ended early closes the window.
  bool RunBuildHere();

  // The captions in the current UI language.
  void InitSprache();

  // What the last build of this window did (its entries stay for the file list).
  // REQUIRES: a build ran.
  const BuildResult& result() const { return result_; }

  // The handlers, callable from tests. A cancel while the build runs is carried out
  // by the build at its next check point.
  void sbAbbruchClick();
  void sbFertigClick();
  void sbAusfuehrenClick();
  void ShowFileList();
  // Asks for a file name and copies the link report there.
  void sbSaveLinkReportClick();
  // Closes the window; the link report goes with it.
  void done(int result) override;

  // The link report of the build while the window keeps it; nullptr before the build
  // and once the window has closed.
  PosixFile* link_report_file() { return report_file_.is_open() ? &report_file_.file() : nullptr; }

  QLabel* pnlAusgabedatei = nullptr;
  QLabel* pnlAktuelleDatei = nullptr;
  QLabel* pnlGroesse = nullptr;
  QPushButton* sbAbbruch = nullptr;
  QPushButton* sbFertig = nullptr;
  QPushButton* sbAusfuehren = nullptr;
  QLabel* lblSummary = nullptr;  // the finished build's summary
  QPushButton* sbSaveLinkReport = nullptr;

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

 private:
  QLabel* Panel(BuildHost::Panel panel) const;
  // Whether closing the window now cancels the build instead.
  bool CloseCancels() const;
  // Shows the texts the build sent since the last time, paths fitted to their panels.
  void ShowChangedPanels();
  // Opens the temporary file that the build's link report goes to.
  void KeepLinkReport();
  // The finished state: the summary above the buttons, the window grown to fit.
  void ShowFinishedState();

  ProjectSettings& settings_;
  std::string program_folder_;
  std::unique_ptr<BuildThread> build_;  // runs the build of state_ and is its host
  std::unique_ptr<BuildState> state_;
  BuildResult result_;
  QGroupBox* group_ = nullptr;
  QLabel* lblAusgabedatei_ = nullptr;
  QLabel* lblAktuelleDatei_ = nullptr;
  QLabel* lblGroesse_ = nullptr;
  bool running_ = false;  // the build's thread runs; state_ is its own until it ends
  bool web_links_ = false;
  bool start_folder_only_ = false;
  TemporaryFile report_file_;
  std::unique_ptr<LinkReportFile> report_;
  std::optional<std::string> report_error_;  // why the report could not be kept whole
};

}  // namespace tavrin
