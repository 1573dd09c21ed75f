// How quickly the progress window answers while it builds a project: it opens the
// window on a project, and while the build runs probes the GUI thread at random moments
// (a timer tick, a queued call, a repaint request) and records how late each is
// handled. Every run after the first posts a Cancel at a random moment of the build and
// records how late the click is handled and how long the build takes to end after it.
// Optionally grabs the window while it runs and when it has finished.
//
//   tavrin_progress_latency PROJECT.tvp [--runs N] [--language en|de] [--screenshots DIR]
//
// Run it under a display (xvfb-run -a). Figures are in milliseconds.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPixmap>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/message_service.h"
#include "app/progress_window.h"
#include "i18n/ui_language.h"
#include "project/project_file.h"
#include "project/settings.h"

namespace tavrin {
namespace {

struct Options {
  std::string project;
  int runs = 20;
  int language = kEnglish;
  std::string screenshots;  // folder, or empty for none
};

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool has_value = i + 1 < argc;
    if (arg == "--runs" && has_value) {
      options.runs = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--language" && has_value) {
      options.language = std::string(argv[++i]) == "de" ? kGerman : kEnglish;
    } else if (arg == "--screenshots" && has_value) {
      options.screenshots = argv[++i];
    } else if (!arg.empty() && arg[0] != '-' && options.project.empty()) {
      options.project = arg;
    } else {
      return std::nullopt;
    }
  }
  if (options.project.empty()) return std::nullopt;
  return options;
}

// Answers the overwrite question with Yes and prints every other message.
class YesMessages : public MessageService {
 public:
  Answer Show(QWidget*, const QString& caption, const QString& text, Icon icon, Buttons) override {
    if (icon != Icon::kQuestion) std::fprintf(stderr, "message: %s: %s\n", qPrintable(caption), qPrintable(text));
    return Answer::kYes;
  }
};

// The delays of one kind, in milliseconds.
struct Worst {
  double ms = 0;
  double at_ms = 0;  // when the worst came, from the start of its build
  long samples = 0;
  std::vector<double> all;
  void Add(double delay, double at = 0) {
    if (delay > ms) at_ms = at;
    ms = std::max(ms, delay);
    ++samples;
    all.push_back(delay);
  }
  void Add(const Worst& other) {
    for (double delay : other.all) Add(delay);
  }
  // The delay that `share` of the samples do not pass.
  double Percentile(double share) const {
    if (all.empty()) return 0;
    std::vector<double> sorted = all;
    std::sort(sorted.begin(), sorted.end());
    return sorted[std::min(sorted.size() - 1, static_cast<size_t>(share * static_cast<double>(sorted.size())))];
  }
};

void PrintSummary(const char* what, const Worst& delays) {
  std::printf("  %-28s worst %7.2f ms   99%% %7.2f ms   median %6.2f ms   (%ld samples)\n", what, delays.ms,
              delays.Percentile(0.99), delays.Percentile(0.5), delays.samples);
}

// Probes the GUI thread while the window builds: at random intervals of 2 to 40 ms a
// precise timer fires (its lateness is one delay), posts a queued call and asks the
// window to repaint (the time until each is handled are two more).
class GuiProbe : public QObject {
 public:
  GuiProbe(QWidget& window, std::mt19937& random) : window_(window), random_(random) {
    window_.installEventFilter(this);
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });
    clock_.start();
    Arm();
  }

  void Stop() { timer_.stop(); }

  Worst tick, queued, paint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &window_ && event->type() == QEvent::Paint && paint_asked_ns_ >= 0) {
      paint.Add((clock_.nsecsElapsed() - paint_asked_ns_) / 1e6, paint_asked_ns_ / 1e6);
      paint_asked_ns_ = -1;
    }
    return false;
  }

 private:
  void Arm() {
    interval_ms_ = std::uniform_int_distribution<int>(2, 40)(random_);
    armed_ns_ = clock_.nsecsElapsed();
    timer_.start(interval_ms_);
  }

  void Tick() {
    qint64 now = clock_.nsecsElapsed();
    tick.Add(std::max<qint64>(0, now - armed_ns_ - interval_ms_ * 1000000LL) / 1e6, now / 1e6);
    QMetaObject::invokeMethod(
        this, [this, now] { queued.Add((clock_.nsecsElapsed() - now) / 1e6, now / 1e6); }, Qt::QueuedConnection);
    if (paint_asked_ns_ < 0) {
      paint_asked_ns_ = clock_.nsecsElapsed();
      window_.update();
    }
    Arm();
  }

  QWidget& window_;
  std::mt19937& random_;
  QTimer timer_;
  QElapsedTimer clock_;
  qint64 armed_ns_ = 0;
  int interval_ms_ = 0;
  qint64 paint_asked_ns_ = -1;
};

struct RunResult {
  bool completed = false;
  double build_ms = 0;
  Worst tick, queued, paint;
  std::optional<double> cancel_handled_ms;  // from posting the click to its handling
  std::optional<double> cancel_ended_ms;    // from posting the click to the build's end
};

// Builds once in a new progress window. With `cancel_after_ms` a click on Cancel is
// posted that long after the start. With `grab_running` the window is grabbed once
// the current-file panel shows a file for the first time after 300 ms.
RunResult BuildOnce(ProjectSettings& settings, std::mt19937& random, std::optional<int> cancel_after_ms,
                    const QString& grab_running) {
  RunResult result;
  QPointer<TfrmErstellen> window = new TfrmErstellen(settings);
  window->setAttribute(Qt::WA_DeleteOnClose);
  GuiProbe probe(*window, random);
  QElapsedTimer clock;
  clock.start();
  qint64 cancel_posted_ns = -1;
  // What is still pending when this run ends goes with this object.
  QObject run_scope;
  if (cancel_after_ms) {
    QTimer::singleShot(*cancel_after_ms, Qt::PreciseTimer, &run_scope, [&] {
      cancel_posted_ns = clock.nsecsElapsed();
      QMetaObject::invokeMethod(
          &run_scope,
          [&] {
            result.cancel_handled_ms = (clock.nsecsElapsed() - cancel_posted_ns) / 1e6;
            window->sbAbbruch->click();
          },
          Qt::QueuedConnection);
    });
  }
  QTimer grabber;
  if (!grab_running.isEmpty()) {
    QObject::connect(&grabber, &QTimer::timeout, &run_scope, [&] {
      if (clock.elapsed() < 300 || window->pnlAktuelleDatei->text().isEmpty()) return;
      window->grab().save(grab_running);
      grabber.stop();
    });
    grabber.start(10);
  }
  result.completed = window->RunBuildHere();
  qint64 ended_ns = clock.nsecsElapsed();
  result.build_ms = ended_ns / 1e6;
  if (cancel_posted_ns >= 0) result.cancel_ended_ms = (ended_ns - cancel_posted_ns) / 1e6;
  probe.Stop();
  grabber.stop();
  result.tick = probe.tick;
  result.queued = probe.queued;
  result.paint = probe.paint;
  return result;
}

void PrintRun(int run, const RunResult& r) {
  std::printf(
      "run %2d  %-8s build %7.1f  worst (at): tick %6.2f (%6.0f)  queued call %6.2f (%6.0f)  paint %6.2f (%6.0f)", run,
      r.completed ? "finished" : "ended", r.build_ms, r.tick.ms, r.tick.at_ms, r.queued.ms, r.queued.at_ms, r.paint.ms,
      r.paint.at_ms);
  if (r.cancel_handled_ms) std::printf("  cancel handled %6.2f", *r.cancel_handled_ms);
  if (r.cancel_ended_ms) std::printf("  build ended %6.2f after cancel", *r.cancel_ended_ms);
  std::printf("\n");
}

int Main(int argc, char** argv) {
  std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "Usage: tavrin_progress_latency PROJECT.tvp [--runs N] [--language en|de] [--screenshots DIR]\n");
    return 2;
  }
  QApplication application(argc, argv);
  SetUiLanguage(options->language);
  YesMessages messages;
  MessageService::Install(&messages);
  ProjectSettings settings;
  if (!ResetAndLoadProject(settings, options->project, ResetContext::Current())) {
    std::fprintf(stderr, "cannot load %s\n", options->project.c_str());
    return 1;
  }

  std::mt19937 random(std::random_device{}());
  QString suffix = options->language == kGerman ? QStringLiteral("_de.png") : QStringLiteral("_en.png");
  QString folder = QString::fromStdString(options->screenshots) + QStringLiteral("/");
  bool shots = !options->screenshots.empty();

  // The first run builds to the end; its length bounds the moments of the cancels.
  RunResult full =
      BuildOnce(settings, random, std::nullopt, shots ? folder + QStringLiteral("running") + suffix : QString());
  PrintRun(0, full);
  if (shots) {
    // The finished window stays open until Finished is pressed; grab it then close it.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<TfrmErstellen*>(widget); window && window->isVisible()) {
        window->grab().save(folder + QStringLiteral("finished") + suffix);
        window->sbFertig->click();
      }
    }
  }
  Worst tick = full.tick, queued = full.queued, paint = full.paint, cancel_handled, cancel_ended;
  for (int run = 1; run < options->runs; ++run) {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* window = qobject_cast<TfrmErstellen*>(widget); window && window->isVisible()) window->sbFertig->click();
    }
    int moment = std::uniform_int_distribution<int>(0, static_cast<int>(full.build_ms))(random);
    RunResult r = BuildOnce(settings, random, moment, QString());
    PrintRun(run, r);
    tick.Add(r.tick);
    queued.Add(r.queued);
    paint.Add(r.paint);
    if (r.cancel_handled_ms) cancel_handled.Add(*r.cancel_handled_ms);
    if (r.cancel_ended_ms) cancel_ended.Add(*r.cancel_ended_ms);
  }
  std::printf("over %d runs:\n", options->runs);
  PrintSummary("timer tick late by", tick);
  PrintSummary("queued call handled after", queued);
  PrintSummary("repaint done after", paint);
  PrintSummary("Cancel click handled after", cancel_handled);
  PrintSummary("build ended after Cancel", cancel_ended);
  return 0;
}

}  // namespace
}  // namespace tavrin

int main(int argc, char** argv) { return tavrin::Main(argc, argv); }
