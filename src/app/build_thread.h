// One build of the application, run on a worker thread, and the build's host there.
// What the build shows reaches the GUI thread as a queued signal; the overwrite
// question and the message boxes are asked on the GUI thread, through the
// MessageService, while the build waits; a cancel is an atomic flag that the build's
// check points read. No event loop runs on the worker.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <array>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "app/message_service.h"
#include "pack/build_host.h"
#include "pack/build_state.h"

namespace tavrin {

class BuildThread : public QObject, public BuildHost {
  Q_OBJECT
 public:
  // `dialog_parent`: the window the message boxes belong to. `program_folder`: where
  // the viewer and the expiry page lie.
  BuildThread(QWidget* dialog_parent, std::string program_folder);
  // Cancels a build that still runs and waits for its thread.
  ~BuildThread() override;

  // Runs RunBuild(state) on the worker and gives what it did once the build has
  // ended. Meanwhile the GUI thread handles its events here, as a modal dialog does.
  // When the application quits meanwhile, the build is cancelled and waited for.
  // REQUIRES: on the GUI thread; state.host is this object; called once.
  BuildResult Run(BuildState& state);

  // Asks the build to stop at its next check point (from any thread).
  void RequestCancel() { cancel_requested_.store(true, std::memory_order_relaxed); }

  // The panels whose text changed since the last call, with their latest texts
  // (paths in full). GUI thread.
  std::vector<std::pair<Panel, QString>> TakeChangedPanels();

  // BuildHost, called on the worker.
  bool CheckPoint() override { return cancel_requested_.load(std::memory_order_relaxed); }
  bool IsTerminating() const override;
  void RequestTerminate() override;
  void ShowPanelText(Panel panel, const std::string& text) override;
  bool AskOverwrite(const std::string& message) override;
  bool AskReplaceForeign(const std::string& message) override;
  void ShowError(const std::string& caption, const std::string& text) override;
  std::string ProgramFolder() const override { return program_folder_; }

 signals:
  // Some panel text changed; TakeChangedPanels gives them. Sent once until taken.
  void PanelsChanged();
  // The build has ended (sent from the worker).
  void Ended();

 private:
  // Asks `message` on the GUI thread with `buttons`; true for Yes.
  bool AskYesNo(const std::string& message, MessageService::Buttons buttons);
  // Runs `job` on the GUI thread and waits for it; false when the GUI thread gave up
  // waiting for the build first and the job did not run.
  bool RunOnGuiThread(std::function<void()> job);
  // Ends the build: cancels it, releases a wait for the GUI thread, joins the worker.
  void StopAndJoin();

  QPointer<QWidget> dialog_parent_;
  const std::string program_folder_;
  std::atomic<bool> cancel_requested_{false};
  std::thread worker_;
  BuildResult result_;

  std::mutex mutex_;  // guards what follows
  std::array<std::optional<std::string>, 3> changed_texts_;
  bool panels_signalled_ = false;
  std::condition_variable gui_job_done_;
  bool job_done_ = false;
  bool gave_up_ = false;
};

// Whether the application has been asked to end (after a fatal error).
bool ApplicationTerminating();

}  // namespace tavrin
