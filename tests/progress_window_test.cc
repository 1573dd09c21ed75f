// The build's progress window, driven through its real widgets.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/message_service.h"
#include "app/progress_window.h"
#include "platform/text.h"
#include "support/gui_application.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

class ProgressWindowTest : public ::testing::Test {
 protected:
  ProgressWindowTest() {
    test::EnsureGuiApplication();
    previous_ = MessageService::Install(&messages);
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedateityp = "1";
    settings.Projekt.Startdatei = dir.Write("site/index.htm", "<a href=a.htm>a</a><img src=p.gif>");
    dir.Write("site/a.htm", "page a");
    dir.Write("site/p.gif", std::string(200000, 'p'));
    std::filesystem::create_directories(dir / "prog");
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }
  ~ProgressWindowTest() override { MessageService::Install(previous_); }

  // A start page linking 400 pages of 20 KB: a build long enough to be cancelled.
  void WriteLargeSite() {
    std::string pages;
    for (int i = 0; i < 400; ++i) {
      dir.Write("site/p" + std::to_string(i) + ".htm", std::string(20000, 'x') + "<img src=p.gif>");
      pages += "<a href=p" + std::to_string(i) + ".htm>";
    }
    dir.Write("site/index.htm", pages);
  }

  test::TempDir dir;
  ProjectSettings settings;
  test::ScriptedMessages messages{MessageService::Answer::kYes};
  MessageService* previous_ = nullptr;
};

TEST_F(ProgressWindowTest, AFinishedBuildOffersExecuteAndFinished) {
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Create output file..."));
  ASSERT_TRUE(window.RunBuildHere());
  EXPECT_EQ(window.pnlAktuelleDatei->text(), QStringLiteral("FINISHED!"));
  EXPECT_TRUE(window.sbFertig->isVisible());
  EXPECT_TRUE(window.sbAusfuehren->isVisible());
  EXPECT_FALSE(window.sbAbbruch->isEnabled());
  EXPECT_EQ(window.sbFertig->pos(), window.sbAbbruch->pos());
  EXPECT_EQ(window.pnlGroesse->text(),
            QString::number(std::filesystem::file_size(settings.Projekt.Ausgabedatei) / 1024) + QStringLiteral(" KB"));
  EXPECT_TRUE(window.pnlAusgabedatei->text().endsWith(QStringLiteral("out.tvx")));
  EXPECT_TRUE(messages.shown.empty());

  // Ctrl+L lists the packed files from the start page on.
  QString listed;
  QTimer::singleShot(0, [&listed] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* memo = widget->findChild<QPlainTextEdit*>(QStringLiteral("memDateiListe"))) {
        listed = memo->toPlainText();
        widget->close();
      }
    }
  });
  QKeyEvent control_l(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
  QApplication::sendEvent(&window, &control_l);
  EXPECT_EQ(listed.toStdString(), AsciiLower("1\t" + (dir / "site/index.htm") + "\n2\t" + (dir / "site/a.htm") +
                                             "\n3\t" + (dir / "site/p.gif") + "\n"));

  // Escape after the build closes the window and keeps the output.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&window, &escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(std::filesystem::exists(settings.Projekt.Ausgabedatei));
}

TEST_F(ProgressWindowTest, NoToTheOverwriteQuestionTouchesNothing) {
  dir.Write("out.tvx", "old");
  messages.answer = MessageService::Answer::kNo;
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  EXPECT_FALSE(window.RunBuildHere());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Tavrin|File '")));
  EXPECT_EQ(messages.shown_off_the_gui_thread, 0) << "the build waits while the window asks";
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), "old");
  EXPECT_FALSE(window.isVisible()) << "the window closes itself";
}

// The button, Escape and the close box each cancel a running build: the partial output
// goes, nothing is reported and the window closes.
TEST_F(ProgressWindowTest, CancelDuringTheBuildRemovesThePartialOutput) {
  WriteLargeSite();
  struct Way {
    const char* name;
    std::function<void(TfrmErstellen&)> cancel;
  };
  const Way ways[] = {
      {"button", [](TfrmErstellen& window) { window.sbAbbruch->click(); }},
      {"Escape",
       [](TfrmErstellen& window) {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&window, &escape);
       }},
      {"close box", [](TfrmErstellen& window) { window.close(); }},
  };
  for (const Way& way : ways) {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    // The window handles the cancel while the build runs on its own thread.
    QTimer::singleShot(0, &window, [&window, &way] {
      way.cancel(window);
      EXPECT_TRUE(window.isVisible()) << way.name << ": the window stays until the build has ended";
    });
    EXPECT_FALSE(window.RunBuildHere()) << way.name;
    EXPECT_FALSE(std::filesystem::exists(settings.Projekt.Ausgabedatei)) << way.name;
    EXPECT_TRUE(messages.shown.empty()) << way.name;
    EXPECT_FALSE(window.isVisible()) << way.name;
  }
}

// When the application quits during a build, the build is cancelled and waited for,
// whether or not it waits for a question then.
TEST_F(ProgressWindowTest, QuittingTheApplicationEndsTheBuild) {
  WriteLargeSite();
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  std::optional<bool> completed;
  // As in the application: the build starts from the main event loop, which is told
  // to quit while the build runs.
  QTimer::singleShot(0, &window, [&] { completed = window.RunBuildHere(); });
  QTimer::singleShot(1, qApp, &QCoreApplication::quit);
  QApplication::exec();
  ASSERT_TRUE(completed.has_value()) << "the build returned before the main loop ended";
  EXPECT_FALSE(*completed);
  EXPECT_FALSE(std::filesystem::exists(settings.Projekt.Ausgabedatei));
  EXPECT_TRUE(messages.shown.empty());
}

// The output file and current file panels get full paths and fit them into their
// width: the middle of the folder gives way, the name stays.
TEST_F(ProgressWindowTest, PathsAreFittedIntoTheirPanels) {
  std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/";
  settings.Projekt.Startdatei = dir.Write(deep + "site/index.htm", "<a href=a.htm>a</a>");
  dir.Write(deep + "site/a.htm", "page a");
  settings.Projekt.Ausgabedatei = dir / (deep + "out.tvx");
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  std::vector<QString> current_files;
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { current_files.push_back(window.pnlAktuelleDatei->text()); });
  sampler.start(0);
  ASSERT_TRUE(window.RunBuildHere());
  sampler.stop();

  auto fits = [](QLabel* panel) { return panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->width() - 4; };
  QString shown = window.pnlAusgabedatei->text();
  EXPECT_TRUE(fits(window.pnlAusgabedatei)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("...")) && shown.endsWith(QStringLiteral("/out.tvx")))
      << shown.toStdString();
  EXPECT_TRUE(QString::fromStdString(AsciiLower(settings.Projekt.Ausgabedatei))
                  .startsWith(shown.section(QStringLiteral("..."), 0, 0)))
      << "the path's start stays: " << shown.toStdString();
  for (const QString& text : current_files) {
    if (text.isEmpty()) continue;
    EXPECT_TRUE(window.pnlAktuelleDatei->fontMetrics().horizontalAdvance(text) <= window.pnlAktuelleDatei->width() - 4)
        << text.toStdString();
  }
}

TEST_F(ProgressWindowTest, MissingViewerAndMissingOutputFolderAreReported) {
  settings.Projekt.Ausgabedateityp = "0";
  settings.Projekt.Ausgabedatei = dir / "out.exe";
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    EXPECT_FALSE(window.RunBuildHere());
  }
  settings.Projekt.Ausgabedateityp = "1";
  settings.Projekt.Ausgabedatei = dir / "missing/out.tvx";
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    EXPECT_FALSE(window.RunBuildHere());
  }
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown_off_the_gui_thread, 0);
  EXPECT_TRUE(
      messages.shown[1].startsWith(QStringLiteral("Tavrin 1.56|The output file could not be created.\r\n\r\n\"")))
      << messages.shown[1].toStdString();
}

}  // namespace
}  // namespace tavrin

#endif
