// The build's progress window, driven through its real widgets.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>

#include "app/message_service.h"
#include "support/scripted_messages.h"
#include "app/progress_window.h"
#include "platform/text.h"
#include "support/gui_application.h"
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
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), "old");
  EXPECT_FALSE(window.isVisible()) << "the window closes itself";
}

TEST_F(ProgressWindowTest, CancelDuringTheBuildRemovesThePartialOutput) {
  std::string pages;
  for (int i = 0; i < 400; ++i) {
    dir.Write("site/p" + std::to_string(i) + ".htm", std::string(20000, 'x') + "<img src=p.gif>");
    pages += "<a href=p" + std::to_string(i) + ".htm>";
  }
  dir.Write("site/index.htm", pages);
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  // The click arrives while the build lets the window process its events.
  QTimer::singleShot(0, &window, [&window] { window.sbAbbruch->click(); });
  EXPECT_FALSE(window.RunBuildHere());
  EXPECT_FALSE(std::filesystem::exists(settings.Projekt.Ausgabedatei));
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_FALSE(window.isVisible());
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
  EXPECT_TRUE(messages.shown[1].startsWith(QStringLiteral("Tavrin 1.56|The output file could not be created.\r\n\r\n\"")))
      << messages.shown[1].toStdString();
}

}  // namespace
}  // namespace tavrin

#endif
