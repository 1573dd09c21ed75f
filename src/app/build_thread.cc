#include "app/build_thread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QEventLoop>

#include <cerrno>

#include "app/message_service.h"
#include "pack/build_driver.h"

namespace tavrin {

namespace {

std::atomic<bool> g_terminating{false};

// The build's thread, and the packing threads it starts (they inherit it), give way to
// the window's: the window gets the processor as soon as it has something to do, and
// so does the display server that draws it. The build still gets whatever the rest
// leaves. Failing that, the build runs as it would.
void GiveWayToTheWindow() {
  constexpr int kLowerBy = 10;
  pid_t thread = ::gettid();
  errno = 0;
  int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(thread));
  if (errno == 0) ::setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice + kLowerBy);
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

}  // namespace

bool ApplicationTerminating() { return g_terminating.load(); }

BuildThread::BuildThread(QWidget* dialog_parent, std::string program_folder)
    : dialog_parent_(dialog_parent), program_folder_(std::move(program_folder)) {}

BuildThread::~BuildThread() { StopAndJoin(); }

BuildResult BuildThread::Run(BuildState& state) {
  QEventLoop loop;
  connect(this, &BuildThread::Ended, &loop, &QEventLoop::quit, Qt::QueuedConnection);
  worker_ = std::thread([this, &state] {
    GiveWayToTheWindow();
    result_ = RunBuild(state);
    emit Ended();
  });
  // Returns at once when the application is quitting; the build is cancelled then.
  loop.exec();
  StopAndJoin();
  return result_;
}

void BuildThread::StopAndJoin() {
  if (!worker_.joinable()) return;
  RequestCancel();
  {
    std::lock_guard<std::mutex> lock(mutex_);
    gave_up_ = true;
  }
  gui_job_done_.notify_all();
  worker_.join();
}

bool BuildThread::IsTerminating() const { return g_terminating.load(std::memory_order_relaxed); }

void BuildThread::RequestTerminate() {
  g_terminating = true;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [] { QCoreApplication::quit(); }, Qt::QueuedConnection);
}

void BuildThread::ShowPanelText(Panel panel, const std::string& text) {
  bool signal = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    changed_texts_[static_cast<size_t>(panel)] = text;
    signal = !panels_signalled_;
    panels_signalled_ = true;
  }
  // A window that is behind gets one signal for all the texts that came meanwhile.
  if (signal) emit PanelsChanged();
}

std::vector<std::pair<BuildHost::Panel, QString>> BuildThread::TakeChangedPanels() {
  std::vector<std::pair<Panel, QString>> changed;
  std::lock_guard<std::mutex> lock(mutex_);
  for (size_t i = 0; i < changed_texts_.size(); ++i) {
    if (!changed_texts_[i]) continue;
    changed.emplace_back(static_cast<Panel>(i), FromUtf8(*changed_texts_[i]));
    changed_texts_[i].reset();
  }
  panels_signalled_ = false;
  return changed;
}

bool BuildThread::AskOverwrite(const std::string& message) {
  return AskYesNo(message, MessageService::Buttons::kYesNo);
}

bool BuildThread::AskReplaceForeign(const std::string& message) {
  return AskYesNo(message, MessageService::Buttons::kYesNoDefaultNo);
}

bool BuildThread::AskYesNo(const std::string& message, MessageService::Buttons buttons) {
  bool yes = false;
  RunOnGuiThread([this, &yes, buttons, text = FromUtf8(message)] {
    yes = MessageService::Current().Show(dialog_parent_, QStringLiteral("Tavrin"), text,
                                         MessageService::Icon::kQuestion, buttons) == MessageService::Answer::kYes;
  });
  return yes;  // No when the application is closing
}

void BuildThread::ShowError(const std::string& caption, const std::string& text) {
  RunOnGuiThread([this, caption = FromUtf8(caption), text = FromUtf8(text)] {
    MessageService::Current().Show(dialog_parent_, caption, text, MessageService::Icon::kError,
                                   MessageService::Buttons::kOk);
  });
}

bool BuildThread::RunOnGuiThread(std::function<void()> job) {
  std::unique_lock<std::mutex> lock(mutex_);
  if (gave_up_) return false;
  job_done_ = false;
  QMetaObject::invokeMethod(
      this,
      [this, job = std::move(job)] {
        {
          std::lock_guard<std::mutex> guard(mutex_);
          if (gave_up_) return;  // the worker no longer waits; what the job refers to is gone
        }
        job();
        {
          std::lock_guard<std::mutex> guard(mutex_);
          job_done_ = true;
        }
        gui_job_done_.notify_all();
      },
      Qt::QueuedConnection);
  gui_job_done_.wait(lock, [this] { return job_done_ || gave_up_; });
  return job_done_;
}

}  // namespace tavrin
