// The build's progress window, driven through its real widgets.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <sys/stat.h>

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/message_service.h"
#include "app/outside_summary.h"
#include "app/progress_window.h"
#include "i18n/ui_language.h"
#include "platform/text.h"
#include "support/gui_application.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

class ProgressWindowTest : public ::testing::Test {
 protected:
  // The order matters: the GUI application must exist before any widget is built, and the scripted
  // service must be installed before a window can ask anything. The service it replaces is kept so
  // the destructor can put it back.
  ProgressWindowTest() {
    test::EnsureGuiApplication();
    previous_ = MessageService::Install(&messages);
    // The project is reset before its fields are set below. The program folder prog/ is created
    // after that, and before any test builds a window.
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    // Type "1" gives the .tvx output the tests expect. Tests that set "0" need a reader program in
    // front of the output, and the empty prog/ folder has none, so those builds are refused.
    settings.Projekt.Ausgabedateityp = "1";
    // Write returns the written file's path, so the start page is the site's index.htm. That page
    // links a.htm and the 200000-byte picture, which gives three packed files in all.
    settings.Projekt.Startdatei = dir.Write("site/index.htm", "<a href=a.htm>a</a><img src=p.gif>");
    dir.Write("site/a.htm", "page a");
    dir.Write("site/p.gif", std::string(200000, 'p'));
    std::filesystem::create_directories(dir / "prog");
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }
  // Restores the service that was current at construction, so no test leaves its own service
  // installed for the next one.
  ~ProgressWindowTest() override { MessageService::Install(previous_); }

  // A start page linking 400 pages of 20 KB: a build long enough to be cancelled.
  void WriteLargeSite() {
    // 400 pages of 20000 bytes each, so 8,000,000 bytes of pages, and each page also refers to the
    // picture. The index is rewritten to link them all, so a cancel posted with a zero timer still
    // finds the build running.
    std::string pages;
    for (int i = 0; i < 400; ++i) {
      dir.Write("site/p" + std::to_string(i) + ".htm", std::string(20000, 'x') + "<img src=p.gif>");
      pages += "<a href=p" + std::to_string(i) + ".htm>";
    }
    dir.Write("site/index.htm", pages);
  }

  test::TempDir dir;
  ProjectSettings settings;
  // Every question is answered Yes unless a test sets messages.answer. Each message shown is
  // recorded as title, '|', text, together with its buttons and whether it was asked off the GUI
  // thread.
  test::ScriptedMessages messages{MessageService::Answer::kYes};
  MessageService* previous_ = nullptr;
};

// The finished state has FINISHED! in the current-file panel, the Finished and Execute buttons
// shown, and Cancel disabled with Finished in its place. The size is whole KB by integer division,
// so 204800 bytes shows "200 KB". No message is shown.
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
  // The zero timer is queued before Ctrl+L is sent. It can only fire if the file list runs its own
  // event loop inside sendEvent. It copies the memDateiListe text and closes that window, which
  // lets sendEvent return.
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
  // One line per packed file: a running number, a tab and the lowercased path, in the order start
  // page, linked page, picture.
  EXPECT_EQ(listed.toStdString(), AsciiLower("1\t" + (dir / "site/index.htm") + "\n2\t" + (dir / "site/a.htm") +
                                             "\n3\t" + (dir / "site/p.gif") + "\n"));

  // Escape after the build closes the window and keeps the output.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // Once the build has finished, Escape hides the window and leaves the output file in place.
  QApplication::sendEvent(&window, &escape);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(std::filesystem::exists(settings.Projekt.Ausgabedatei));
}

TEST_F(ProgressWindowTest, NoToTheOverwriteQuestionTouchesNothing) {
  // A first build makes a real output, so the second window finds an existing output and asks
  // before building.
  ASSERT_TRUE(TfrmErstellen(settings, nullptr, dir / "prog/").RunBuildHere());
  const std::string previous = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  // From here on the question is answered No.
  messages.answer = MessageService::Answer::kNo;
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  EXPECT_FALSE(window.RunBuildHere());
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Tavrin|File '")));
  EXPECT_EQ(messages.buttons, std::vector<MessageService::Buttons>{MessageService::Buttons::kYesNo});
  // shown_off_the_gui_thread counts messages asked from another thread. Zero means the question
  // came through the window on the GUI thread.
  EXPECT_EQ(messages.shown_off_the_gui_thread, 0) << "the build waits while the window asks";
  // Answering No leaves the earlier output byte for byte.
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), previous);
  EXPECT_FALSE(window.isVisible()) << "the window closes itself";
}

// Yes to the overwrite question deletes nothing: a build cancelled from the window, or
// one that fails, leaves the previous output byte for byte.
TEST_F(ProgressWindowTest, YesToTheOverwriteQuestionKeepsThePreviousOutputUntilTheNewOneIsComplete) {
  // Three builds: a good one that makes the output, then a cancelled one and a refused one. Both
  // of the later two are asked the overwrite question and answered Yes.
  ASSERT_TRUE(TfrmErstellen(settings, nullptr, dir / "prog/").RunBuildHere());
  const std::string previous = test::TempDir::Read(settings.Projekt.Ausgabedatei);
  WriteLargeSite();
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    // The timer uses the window as its context. It fires once RunBuildHere runs an event loop, and
    // clicks Cancel while the large site is still being packed.
    QTimer::singleShot(0, &window, [&window] { window.sbAbbruch->click(); });
    EXPECT_FALSE(window.RunBuildHere());
    EXPECT_EQ(window.result().outcome, BuildOutcome::kCancelled);
  }
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), previous) << "cancelled";
  settings.Projekt.Ausgabedateityp = "0";  // and no reader program to put in front of it
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    EXPECT_FALSE(window.RunBuildHere());
    EXPECT_EQ(window.result().outcome, BuildOutcome::kRefused);
  }
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), previous) << "failed";
  // Three messages: the overwrite question from each of the two later builds and the refused
  // build's failure. The first build found no output, so it asked nothing.
  ASSERT_EQ(messages.shown.size(), 3u) << "two questions and the failure";
  EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Tavrin|File '")));
  EXPECT_TRUE(messages.shown[1].startsWith(QStringLiteral("Tavrin|File '")));
  // The temp folder holds site, prog and out.tvx, so exactly three entries. Neither the cancelled
  // nor the failed build left a temporary file beside the output.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 3) << "no temporary file left";
}

// A file that is not an output, and an output that is the start page: the window says
// which, with a question whose default is No for the first, and the file stays.
TEST_F(ProgressWindowTest, AFileThatIsNotAnOutputOrAnInputIsNotOverwritten) {
  const std::string bashrc = "export PATH=$HOME/bin:$PATH\n";
  // Content that no build wrote makes out.tvx a file that is not an output.
  dir.Write("out.tvx", bashrc);
  messages.answer = MessageService::Answer::kNo;
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    EXPECT_FALSE(window.RunBuildHere());
  }
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0].toStdString(), "Tavrin|The file '" + (dir / "out.tvx") +
                                                 "' already exists and is not a Tavrin output file.\nDo you want to "
                                                 "replace it with the output file? Its present content will be lost.");
  // The buttons here are kYesNoDefaultNo, while an earlier output is asked about with plain
  // kYesNo.
  EXPECT_EQ(messages.buttons, std::vector<MessageService::Buttons>{MessageService::Buttons::kYesNoDefaultNo});
  EXPECT_EQ(test::TempDir::Read(dir / "out.tvx"), bashrc);

  messages.shown.clear();
  // The output path is now the start page itself. The build refuses with a message and asks no
  // question, and the start page keeps its content.
  settings.Projekt.Ausgabedatei = settings.Projekt.Startdatei;
  const std::string start_page = test::TempDir::Read(settings.Projekt.Startdatei);
  {
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    EXPECT_FALSE(window.RunBuildHere());
  }
  ASSERT_EQ(messages.shown.size(), 1u) << "no question";
  EXPECT_EQ(messages.shown[0].toStdString(), "Tavrin|The output file '" + settings.Projekt.Startdatei +
                                                 "' is the project's start page.\nA build never writes over a file "
                                                 "it packs. Please choose a different output file.");
  EXPECT_EQ(test::TempDir::Read(settings.Projekt.Startdatei), start_page);
}

// The question before a file that is not an output is replaced has No as its default:
// Enter answers No.
TEST_F(ProgressWindowTest, TheQuestionForAFileThatIsNotAnOutputDefaultsToNo) {
  // Real message boxes are installed for this test, and the fixture's scripted service is put back
  // at its end.
  BoxMessageService boxes(false, true);
  MessageService::Install(&boxes);
  // Each pair holds the buttons and the answer that Enter must give with them.
  for (auto [buttons, expected] : {std::pair{MessageService::Buttons::kYesNoDefaultNo, MessageService::Answer::kNo},
                                   std::pair{MessageService::Buttons::kYesNo, MessageService::Answer::kYes}}) {
    // The timer fires inside the box's event loop started by Show, and presses Return on the
    // active modal widget. That widget must be a QMessageBox. A failed ASSERT here only leaves the
    // lambda.
    QTimer::singleShot(0, [] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(box, &enter);
    });
    EXPECT_EQ(MessageService::Current().Show(nullptr, QStringLiteral("Tavrin"), QStringLiteral("Replace?"),
                                             MessageService::Icon::kQuestion, buttons),
              expected);
  }
  // Without boxes (an unattended run without a display) it is answered No as well.
  BoxMessageService no_boxes(false, false);
  // This service shows no box: a default-No question comes back No without anyone being asked.
  EXPECT_EQ(no_boxes.Show(nullptr, QString(), QString(), MessageService::Icon::kQuestion,
                          MessageService::Buttons::kYesNoDefaultNo),
            MessageService::Answer::kNo);
  MessageService::Install(&messages);
}

// The button, Escape and the close box each cancel a running build: the partial output
// goes, nothing is reported and the window closes.
TEST_F(ProgressWindowTest, CancelDuringTheBuildRemovesThePartialOutput) {
  // The large site makes each way of cancelling land while the build is still running.
  WriteLargeSite();
  struct Way {
    const char* name;
    std::function<void(TfrmErstellen&)> cancel;
  };
  // The three ways: clicking Cancel, sending Escape, and closing the window as the close box
  // would.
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
      // This is checked right after the cancel: the window must stay visible until the build
      // thread has ended. It is hidden afterwards, which is checked once RunBuildHere returns.
      EXPECT_TRUE(window.isVisible()) << way.name << ": the window stays until the build has ended";
    });
    EXPECT_FALSE(window.RunBuildHere()) << way.name;
    // No earlier output exists in this test, so a missing file shows that the partial output was
    // removed.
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
  // completed is still empty if exec returned before the build did.
  ASSERT_TRUE(completed.has_value()) << "the build returned before the main loop ended";
  EXPECT_FALSE(*completed);
  EXPECT_FALSE(std::filesystem::exists(settings.Projekt.Ausgabedatei));
  EXPECT_TRUE(messages.shown.empty());
}

// The output file and current file panels get full paths and fit them into their
// width: the middle of the folder gives way, the name stays.
TEST_F(ProgressWindowTest, PathsAreFittedIntoTheirPanels) {
  // Two 60-character folder names make both paths much wider than their panels.
  std::string deep = std::string(60, 'd') + "/" + std::string(60, 'e') + "/";
  settings.Projekt.Startdatei = dir.Write(deep + "site/index.htm", "<a href=a.htm>a</a>");
  dir.Write(deep + "site/a.htm", "page a");
  settings.Projekt.Ausgabedatei = dir / (deep + "out.tvx");
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  std::vector<QString> current_files;
  // A zero-interval timer samples the current-file panel each time the event loop turns during the
  // build.
  QTimer sampler;
  QObject::connect(&sampler, &QTimer::timeout, [&] { current_files.push_back(window.pnlAktuelleDatei->text()); });
  sampler.start(0);
  ASSERT_TRUE(window.RunBuildHere());
  sampler.stop();

  // A text fits if its pixel width is at most the panel's width minus 4.
  auto fits = [](QLabel* panel) { return panel->fontMetrics().horizontalAdvance(panel->text()) <= panel->width() - 4; };
  QString shown = window.pnlAusgabedatei->text();
  EXPECT_TRUE(fits(window.pnlAusgabedatei)) << shown.toStdString();
  EXPECT_TRUE(shown.contains(QStringLiteral("...")) && shown.endsWith(QStringLiteral("/out.tvx")))
      << shown.toStdString();
  // Whatever comes before "..." must start the lowercased full path, so only the middle of the
  // path was dropped.
  EXPECT_TRUE(QString::fromStdString(AsciiLower(settings.Projekt.Ausgabedatei))
                  .startsWith(shown.section(QStringLiteral("..."), 0, 0)))
      << "the path's start stays: " << shown.toStdString();
  for (const QString& text : current_files) {
    // Empty samples are skipped; only shown paths must fit.
    if (text.isEmpty()) continue;
    EXPECT_TRUE(window.pnlAktuelleDatei->fontMetrics().horizontalAdvance(text) <= window.pnlAktuelleDatei->width() - 4)
        << text.toStdString();
  }
}

// Two failures, both reported on the GUI thread: type "0" with no reader program in prog/, and an
// output folder that does not exist.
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
  // The second report's title carries the version. Its text starts with the failure line, two CRLF
  // pairs and a quote.
  EXPECT_TRUE(
      messages.shown[1].startsWith(QStringLiteral("Tavrin 1.56|The output file could not be created.\r\n\r\n\"")))
      << messages.shown[1].toStdString();
}

// A site whose start page leaves references outside for each common reason, one of
// them a picture that only the web server's reading finds.
std::string WriteSiteWithReferencesOutside(const test::TempDir& dir) {
  // The start page refers to a missing page, a .gpx file (a type not admitted), another host, and
  // /img/a.png?x=1. That last one is a rooted path with a query, which the plain reading counts as
  // missing. The start page's path is returned.
  dir.Write("site/trail.gpx", "gpx");
  dir.Write("site/img/a.png", "png");
  return dir.Write("site/index.htm",
                   "<a href=gone.htm>g</a><a href=trail.gpx>t</a><a href=\"http://example.org/\">e</a>"
                   "<img src=\"/img/a.png?x=1\">");
}

std::set<std::string> LinesOf(const std::string& text) {
  // Splits text into a set of lines, so reports compare regardless of line order. Repeated lines
  // count once.
  std::set<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  return lines;
}

TEST_F(ProgressWindowTest, TheFinishedWindowSumsUpWhatStayedOutsideAndSavesTheReport) {
  const std::string index = WriteSiteWithReferencesOutside(dir);
  settings.Projekt.Startdatei = index;
  test::ScriptedFileDialogs dialogs;
  dialogs.answers = {QString::fromStdString(dir / "saved.txt")};
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  ASSERT_TRUE(window.RunBuildHere());

  EXPECT_TRUE(window.lblSummary->isVisible());
  // gone.htm and /img/a.png?x=1 are missing (2), trail.gpx is not admitted (1) and example.org is
  // another host (1). Of the missing references, the web-server reading would find 1.
  EXPECT_EQ(window.lblSummary->text().toStdString(),
            "References left outside: 2 to missing files, 1 to types not admitted, 1 to other hosts.\n"
            "References to missing files that 'Read links as a web server would' (Project menu) would find: 1.");
  // The window grew: the summary sits between the panels and the buttons, whole.
  EXPECT_GT(window.height(), 202);
  EXPECT_GE(window.lblSummary->height(), window.lblSummary->heightForWidth(window.lblSummary->width()));
  EXPECT_LT(window.lblSummary->geometry().bottom(), window.sbFertig->y());
  EXPECT_LE(window.sbFertig->geometry().bottom(), window.height());
  EXPECT_EQ(window.sbFertig->pos(), window.sbAbbruch->pos());
  ASSERT_TRUE(window.sbSaveLinkReport->isVisible());
  EXPECT_EQ(window.sbSaveLinkReport->y(), window.sbFertig->y());
  EXPECT_LT(window.sbSaveLinkReport->geometry().right(), window.sbAusfuehren->x());
  EXPECT_EQ(window.sbSaveLinkReport->accessibleName(), QStringLiteral("Save link report..."));
  EXPECT_EQ(window.sbSaveLinkReport->text(), QStringLiteral("Save &link report..."));

  // The report waits in a file that only its owner can read.
  PosixFile* kept = window.link_report_file();
  ASSERT_NE(kept, nullptr);
  struct stat status {};
  ASSERT_EQ(::fstat(kept->fd(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0600u);

  window.sbSaveLinkReport->click();
  ASSERT_EQ(dialogs.asked.size(), 1u);
  EXPECT_EQ(dialogs.asked[0].purpose, FileDialogService::Purpose::kSave);
  EXPECT_EQ(dialogs.asked[0].caption, QStringLiteral("Save link report"));
  // The proposed name is the output's folder and stem with "-links.txt" appended.
  EXPECT_EQ(dialogs.asked[0].proposed.toStdString(), dir / "out-links.txt");
  // Each report line is the start page, a tab, the reference as written, a tab and the reason.
  EXPECT_EQ(LinesOf(test::TempDir::Read(dir / "saved.txt")),
            (std::set<std::string>{index + "\tgone.htm\tfile missing", index + "\ttrail.gpx\ttype not admitted (.gpx)",
                                   index + "\thttp://example.org/\taddress on another host",
                                   index + "\t/img/a.png?x=1\tfile missing"}));
  EXPECT_TRUE(messages.shown.empty());

  // A place that cannot be written is reported; a cancelled dialog writes nothing.
  dialogs.answers = {QString::fromStdString(dir / "no/such/folder/r.txt"), QString()};
  window.sbSaveLinkReport->click();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(messages.shown[0].startsWith(QStringLiteral("Save link report|"))) << messages.shown[0].toStdString();
  window.sbSaveLinkReport->click();
  EXPECT_EQ(dialogs.asked.size(), 3u);
  EXPECT_EQ(messages.shown.size(), 1u);

  window.sbFertig->click();
  // Clicking Finished releases the report file.
  EXPECT_EQ(window.link_report_file(), nullptr) << "the report goes with the window";
}

TEST_F(ProgressWindowTest, ReadingLinksAsAWebServerPacksWhatItFinds) {
  settings.Projekt.Startdatei = WriteSiteWithReferencesOutside(dir);
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  // With web-server reading, the rooted /img/a.png is found and packed. The missing count drops
  // from 2 to 1 and the line about what web-server reading would find is gone.
  window.SetWebLinks(true);
  ASSERT_TRUE(window.RunBuildHere());
  bool packed = false;
  // Whether the picture was packed is judged from the result's entries, by the lowercased name's
  // ending.
  for (const BuildEntry& entry : window.result().entries) packed |= AsciiLower(entry.name).ends_with("/img/a.png");
  EXPECT_TRUE(packed);
  EXPECT_EQ(window.lblSummary->text().toStdString(),
            "References left outside: 1 to missing files, 1 to types not admitted, 1 to other hosts.");
}

TEST_F(ProgressWindowTest, ABuildWithEverythingInsideHasNoReportToSave) {
  // The language is German during the build and English again before the checks. The summary and
  // the button name stay German, so their texts are fixed when the build ran.
  SetUiLanguage(kGerman);
  TfrmErstellen window(settings, nullptr, dir / "prog/");
  ASSERT_TRUE(window.RunBuildHere());
  SetUiLanguage(kEnglish);
  EXPECT_EQ(window.lblSummary->text(), QStringLiteral("Alle Verweise liegen in der Ausgabedatei."));
  // With every reference inside the output there is nothing to save, so the save button stays
  // hidden.
  EXPECT_FALSE(window.sbSaveLinkReport->isVisible());
  EXPECT_EQ(window.sbSaveLinkReport->accessibleName(), QStringLiteral("Verweisbericht speichern..."));
  EXPECT_LT(window.lblSummary->geometry().bottom(), window.sbFertig->y());
}

// A page beside the site's folder: packed, and counted, unless the build packs only the
// start page's folder; the report is there to save either way.
TEST_F(ProgressWindowTest, FilesFromOutsideTheStartFolderAreCountedOrLeftOutside) {
  // shared.css sits beside site/ and is referred to as ../shared.css.
  dir.Write("shared.css", "p {}");
  settings.Projekt.Startdatei = dir.Write("site/index.htm", "<link rel=stylesheet href=../shared.css>");
  struct Case {
    bool start_folder_only;
    int language;
    std::string summary;
    bool packed;
  };
  // Without start-folder-only, the file is packed and counted as packed from outside. With it, the
  // file is left outside as a file outside the site, and the first three reasons still show 0.
  const Case cases[] = {
      {false, kEnglish,
       "Every reference is inside the output file.\nFiles packed from outside the start page's folder: 1.", true},
      {false, kGerman,
       "Alle Verweise liegen in der Ausgabedatei.\nVon außerhalb des Ordners der Startseite gepackte Dateien: 1.",
       true},
      {true, kEnglish,
       "References left outside: 0 to missing files, 0 to types not admitted, 0 to other hosts, 1 to files outside "
       "the site.",
       false},
      {true, kGerman,
       "Verweise außerhalb der Ausgabedatei: 0 auf fehlende Dateien, 0 auf nicht zugelassene Dateitypen, 0 auf "
       "andere Hosts, 1 auf Dateien außerhalb der Website.",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.summary);
    SetUiLanguage(c.language);
    TfrmErstellen window(settings, nullptr, dir / "prog/");
    window.SetStartFolderOnly(c.start_folder_only);
    ASSERT_TRUE(window.RunBuildHere());
    SetUiLanguage(kEnglish);
    EXPECT_EQ(window.lblSummary->text().toStdString(), c.summary);
    // There is a report to save in every case, whether the file was packed or left outside.
    EXPECT_TRUE(window.sbSaveLinkReport->isVisible());
    bool packed = false;
    for (const BuildEntry& entry : window.result().entries) packed |= AsciiLower(entry.name).ends_with("/shared.css");
    EXPECT_EQ(packed, c.packed);
  }
}

TEST(OutsideSummaryTest, NamesEveryReasonThatOccursAndWhatWasPackedForTheBrowser) {
  // Only the .gpx reference carries an extension. would_find marks a missing reference that
  // web-server reading would find.
  auto reference = [](OutsideReason reason, bool would_find = false) {
    OutsideReference outside;
    outside.reason = reason;
    outside.extension = reason == OutsideReason::kNotAdmitted ? ".gpx" : "";
    outside.web_links_would_find = would_find;
    return outside;
  };
  BuildResult result;
  // Every reason from the enum is added, some of them twice. The two kPackedFromOutside entries
  // appear on their own line, not in the list of references left outside.
  result.outside.Add(reference(OutsideReason::kNameHoldsSeparator));
  result.outside.Add(reference(OutsideReason::kNotRegularFile));
  result.outside.Add(reference(OutsideReason::kNotRegularFile));
  result.outside.Add(reference(OutsideReason::kMissing, true));
  for (OutsideReason reason : {OutsideReason::kLinkLeadsOutside, OutsideReason::kKernelFolder,
                               OutsideReason::kHiddenFile, OutsideReason::kHiddenFile, OutsideReason::kOutsideSite,
                               OutsideReason::kPackedFromOutside, OutsideReason::kPackedFromOutside}) {
    result.outside.Add(reference(reason));
  }
  // Extensions packed for the browser are listed in this order, each with its count.
  result.packed_for_browser = {{".JS", 12}, {".SVG", 3}};
  struct Case {
    int language;
    std::string expected;
  };
  // Missing files, types not admitted and other hosts appear even at 0. The other reasons follow
  // with their counts.
  const Case cases[] = {
      {kEnglish,
       "References left outside: 1 to missing files, 0 to types not admitted, 0 to other hosts, 1 to files whose "
       "names hold \"|\", 2 to what is not a regular file, 1 to links that lead outside the site, 1 to /proc, /sys "
       "or /dev, 2 to hidden files, 1 to files outside the site.\n"
       "Files packed from outside the start page's folder: 2.\n"
       "Packed because a browser needs them: .JS (12), .SVG (3).\n"
       "References to missing files that 'Read links as a web server would' (Project menu) would find: 1."},
      {kGerman,
       "Verweise außerhalb der Ausgabedatei: 1 auf fehlende Dateien, 0 auf nicht zugelassene Dateitypen, 0 auf "
       "andere Hosts, 1 auf Dateien mit \"|\" im Namen, 2 auf etwas, das keine gewöhnliche Datei ist, 1 auf "
       "symbolische Links, die aus der Website hinausführen, 1 auf /proc, /sys oder /dev, 2 auf versteckte Dateien, "
       "1 auf Dateien außerhalb der Website.\n"
       "Von außerhalb des Ordners der Startseite gepackte Dateien: 2.\n"
       "Gepackt, weil ein Browser sie braucht: .JS (12), .SVG (3).\n"
       "Verweise auf fehlende Dateien, die 'Verweise wie ein Webserver lesen' (Menü Projekt) finden würde: 1."},
  };
  for (const Case& c : cases) {
    SetUiLanguage(c.language);
    EXPECT_EQ(OutsideSummary(result).toStdString(), c.expected);
  }
  // English is restored for the tests that follow.
  SetUiLanguage(kEnglish);
}

}  // namespace
}  // namespace tavrin

#endif
