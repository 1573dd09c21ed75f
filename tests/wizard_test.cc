// TfrmWizard driven through its controls: the pages and their buttons, the Forward
// checks, Back, Cancel, Help, the file dialogs and Create, alone and from the main window.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "app/small_dialogs.h"
#include "dialogs/project_options.h"
#include "dialogs/wizard.h"
#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "platform/text.h"
#include "project/project_file.h"
#include "project/project_file_fields.h"
#include "support/gui_application.h"
#include "support/run_tvx.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

QString Q(const std::string& text) { return QString::fromStdString(text); }
QString Text(Msg message) { return QString::fromStdString(MessageText(message)); }
// Builds the entry ScriptedMessages records for a shown message: the wizard's title, '|', then the
// message text, as the Forward checks compare it.
QString Shown(Msg message) { return Text(Msg::kProjectWizard) + QStringLiteral("|") + Text(message); }

// Every stored field of a project, as `tvx project show` lists them, values trimmed.
std::map<std::string, std::string> ShownFields(const std::string& dir, const std::string& project) {
  // Runs the tvx tool in `dir`. Each output line holding '=' becomes a field, split at its first
  // '=' so a value may itself contain '='. Lines without '=' are skipped.
  test::TvxRun shown = test::Tvx(dir, {"project", "show", project});
  // EXPECT rather than ASSERT: a failed run is reported, but whatever it printed is still parsed.
  EXPECT_EQ(shown.status, 0) << shown.err;
  std::map<std::string, std::string> fields;
  std::istringstream lines(shown.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) fields[line.substr(0, equals)] = line.substr(equals + 1);
  }
  return fields;
}

// Every field a project file stores, by name.
std::map<std::string, std::string> StoredFields(const ProjectSettings& settings) {
  // Goes through ProjectFileFields, so comparing two such maps covers every stored field,
  // including ones the wizard never shows.
  std::map<std::string, std::string> fields;
  for (const ProjectFileField& field : ProjectFileFields())
    fields[std::string(field.name)] = FieldValue(settings, field);
  return fields;
}

// Delivers only a key press, with no release, straight to the widget through sendEvent, whether or
// not the widget has focus.
void SendKey(QWidget* target, Qt::Key key) {
  QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
  QApplication::sendEvent(target, &press);
}

// Runs `step` on the modal dialog that `open` shows, once it is up.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& step) {
  // The zero-delay timer runs the step inside the event loop of the modal dialog, since open()
  // returns only once that dialog closes. The step first waits for a modal widget to become
  // active. An ASSERT failure here leaves only the lambda, not the test.
  QTimer::singleShot(0, [step] {
    ASSERT_TRUE(test::ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    step(QApplication::activeModalWidget());
  });
  open();
}

class WizardTest : public ::testing::Test {
 protected:
  // Gives each test a GUI application and installs its own ScriptedMessages; the destructor puts
  // the earlier service back. It also writes a branding picture under prog/, resets the project
  // against prog/, and writes an existing start page. The hooks record previews, reloads, builds,
  // command enabling and help requests, for the tests to count and compare.
  WizardTest() {
    test::EnsureGuiApplication();
    previous_ = MessageService::Install(&messages);
    dir.Write("prog/Branding/qmark.gif", "GIF89a");
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    start = dir.Write("site/start.htm", "<html><body>Start</body></html>");
    hooks.preview_start = [this](const QString& path) { previews.push_back(path); };
    hooks.reload_preview = [this] { ++reloads; };
    hooks.build = [this] {
      // Copies the settings at the moment the build hook runs, so a test sees what Create had
      // written before anything later changed them.
      built_with = settings;
      ++builds;
    };
    hooks.enable_project_commands = [this] { ++commands_enabled; };
    // Each help request is recorded as "topic#anchor".
    hooks.help = [this](int topic, QString anchor) { help.push_back(QString::number(topic) + "#" + anchor); };
  }
  ~WizardTest() override {
    MessageService::Install(previous_);
    // Tests that switch the UI language leave it English for the next test.
    SetUiLanguage(kEnglish);
  }

  // Forward from page 1 to `page`, with a start file that exists on page 2.
  void GoTo(TfrmWizard& wizard, int page) {
    // Fills the start file only when it is empty, so a test that entered its own keeps it. Page 2
    // refuses Forward without an existing file.
    if (wizard.edStartdatei->text().isEmpty()) wizard.edStartdatei->setText(Q(start));
    while (wizard.CurrentPage() < page) {
      const int before = wizard.CurrentPage();
      wizard.btnVorwaerts->click();
      // ASSERT here returns from GoTo only; the calling test goes on from where it was.
      ASSERT_EQ(wizard.CurrentPage(), before + 1) << "refused on page " << before;
    }
  }

  test::TempDir dir;
  ProjectSettings settings;
  std::string start;
  // Every message box is answered with OK, and each shown message is recorded in `shown`.
  test::ScriptedMessages messages{MessageService::Answer::kOk};
  test::ScriptedFileDialogs files;
  // The service that was installed before this test, restored by the destructor.
  MessageService* previous_ = nullptr;
  WizardHooks hooks;
  std::vector<QString> previews;
  int reloads = 0;
  int builds = 0;
  int commands_enabled = 0;
  ProjectSettings built_with;
  std::vector<QString> help;
};

TEST_F(WizardTest, EachPageShowsItsPanelTitleButtonsAndHelpAnchor) {
  // The help anchors of pages 1 to 10, in page order.
  const char* anchors[] = {"willkommen", "startdatei",       "ausgabedatei",  "fenster",
                           "leisten",    "einschraenkungen", "volltextsuche", "passwortschutzablaufdatum",
                           "sprache",    "letzterschritt"};
  TfrmWizard wizard(nullptr, settings, hooks);
  wizard.show();
  for (int page = 1; page <= TfrmWizard::kPageCount; ++page) {
    GoTo(wizard, page);
    SCOPED_TRACE(page);
    // The title counts pages as n/10.
    EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Project wizard - %1/10").arg(page));
    EXPECT_EQ(wizard.btnZurueck->isEnabled(), page != 1);
    EXPECT_EQ(wizard.btnVorwaerts->text(), page == 10 ? QStringLiteral("Create") : QStringLiteral("Forward  >"));
    for (int other = 1; other <= TfrmWizard::kPageCount; ++other)
      EXPECT_EQ(wizard.pnlPages[other - 1]->isVisible(), other == page) << other;
    // F1 goes to the focused widget, or to the wizard when nothing has focus. Then the Help button
    // is clicked, so two requests are expected, both for topic 22 and this page's anchor.
    SendKey(wizard.focusWidget() ? wizard.focusWidget() : &wizard, Qt::Key_F1);
    wizard.btnHilfe->click();
    ASSERT_EQ(help.size(), 2u);
    EXPECT_EQ(help[0], QStringLiteral("22#") + anchors[page - 1]);
    EXPECT_EQ(help[1], help[0]);
    help.clear();
  }
  EXPECT_EQ(wizard.btnZurueck->text(), QStringLiteral("<  Back"));
}

TEST_F(WizardTest, ForwardChecksRefuseWithTheirMessageAndKeepThePage) {
  struct Case {
    const char* name;
    int page;
    std::function<void(TfrmWizard&)> enter;
    Msg refused;  // kNone: Forward goes on
  };
  const std::string folder = dir / "site";
  // Msg::kNone means Forward must move to the next page. Any other value means exactly that
  // message must be shown and the page kept. A start file padded with spaces is accepted, and an
  // output in a missing folder is not refused at this point.
  const Case cases[] = {
      {"no start file", 2, [](TfrmWizard& w) { w.edStartdatei->setText(QString()); }, Msg::kChooseStartFileFirst},
      {"blank start file", 2, [](TfrmWizard& w) { w.edStartdatei->setText(QStringLiteral("  \t")); },
       Msg::kChooseStartFileFirst},
      {"missing start file", 2, [this](TfrmWizard& w) { w.edStartdatei->setText(Q(dir / "site/gone.htm")); },
       Msg::kStartFileMissing},
      {"a folder as start file", 2, [&](TfrmWizard& w) { w.edStartdatei->setText(Q(folder)); }, Msg::kStartFileMissing},
      {"start file padded with spaces", 2,
       [this](TfrmWizard& w) { w.edStartdatei->setText(QStringLiteral("  ") + Q(start) + QStringLiteral(" ")); },
       Msg::kNone},
      {"no output file", 3, [](TfrmWizard& w) { w.edAusgabedatei->setText(QStringLiteral(" ")); },
       Msg::kChooseOutputFileFirst},
      {"output in a folder that does not exist", 3,
       [this](TfrmWizard& w) { w.edAusgabedatei->setText(Q(dir / "nowhere/book.exe")); }, Msg::kNone},
      {"no brand mark", 5, [](TfrmWizard& w) { w.edLeistenBrandmarke->setText(QString()); },
       Msg::kChooseBrandingFileFirst},
      {"missing brand mark", 5, [this](TfrmWizard& w) { w.edLeistenBrandmarke->setText(Q(dir / "gone.gif")); },
       Msg::kBrandingFileMissing},
      {"missing brand mark without navigation bar", 5,
       [this](TfrmWizard& w) {
         w.edLeistenBrandmarke->setText(Q(dir / "gone.gif"));
         // Clicking cbLeistenNav disables the brand mark, and from then on a missing brand mark is
         // no longer refused.
         w.cbLeistenNav->click();
       },
       Msg::kNone},
      {"blank password ticked", 8,
       [](TfrmWizard& w) {
         w.cbPasswortStart->setChecked(true);
         w.edPasswortStart->setText(QStringLiteral("   "));
         // The box is ticked again after the text is set, so the case holds whatever entering the
         // text does to the box; the blank password must still be refused.
         w.cbPasswortStart->setChecked(true);
       },
       Msg::kEnterStartPasswordFirst},
      {"no password, box clear", 8, [](TfrmWizard& w) { w.cbPasswortStart->setChecked(false); }, Msg::kNone},
      {"a password", 8, [](TfrmWizard& w) { QTest::keyClicks(w.edPasswortStart, QStringLiteral("pw")); }, Msg::kNone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages.shown.clear();
    TfrmWizard wizard(nullptr, settings, hooks);
    GoTo(wizard, c.page);
    c.enter(wizard);
    // Taken after the case's input, to show that a refusal leaves the start file as typed, neither
    // trimmed nor cleared.
    const QString start_entered = wizard.edStartdatei->text();
    wizard.btnVorwaerts->click();
    if (c.refused == Msg::kNone) {
      // The streamed front() is only evaluated when the expectation fails, and it fails only when
      // `shown` is not empty.
      EXPECT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
      EXPECT_EQ(wizard.CurrentPage(), c.page + 1);
    } else {
      ASSERT_EQ(messages.shown.size(), 1u);
      EXPECT_EQ(messages.shown[0], Shown(c.refused));
      EXPECT_EQ(wizard.CurrentPage(), c.page);
      // The wizard stays enabled after its message box has been answered.
      EXPECT_TRUE(wizard.isEnabled());
      EXPECT_EQ(wizard.edStartdatei->text(), start_entered);
    }
  }
}

TEST_F(WizardTest, TheStartFileGivesTheOutputPathOnlyWhenThatIsEmpty) {
  struct Case {
    const char* start;
    const char* kind;
    const char* output_before;
    const char* output_after;
  };
  // Ausgabedateityp "0" gives .exe and "1" gives .tvx. Only the last extension is replaced, so
  // walks.v2.html becomes walks.v2.exe. An output path that is already stored stays as it is.
  const Case cases[] = {
      {"site/start.htm", "0", "", "site/start.exe"},
      {"site/start.htm", "1", "", "site/start.tvx"},
      {"site/walks.v2.html", "0", "", "site/walks.v2.exe"},
      {"site/start.htm", "0", "/books/kept.tvx", "/books/kept.tvx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    settings.Projekt.Ausgabedateityp = c.kind;
    settings.Projekt.Ausgabedatei = c.output_before;
    const std::string path = dir.Write(c.start, "<html></html>");
    previews.clear();
    TfrmWizard wizard(nullptr, settings, hooks);
    GoTo(wizard, 2);
    wizard.edStartdatei->setText(Q(path));
    wizard.btnVorwaerts->click();
    const std::string after = c.output_after;
    // A relative expectation lies under the temp dir; one starting with '/' is used as it is.
    EXPECT_EQ(wizard.edAusgabedatei->text(), Q(after.front() == '/' ? after : dir / after));
    // Exactly one preview, of the start file, for the one Forward from page 2.
    EXPECT_EQ(previews, std::vector<QString>{Q(path)});
  }
}

TEST_F(WizardTest, BackKeepsEverythingEnteredAndForwardAgainReloadsThePreview) {
  TfrmWizard wizard(nullptr, settings, hooks);
  GoTo(wizard, 3);
  // Choosing rbAusgabedateiTvx on page 3 changes the derived output's extension to .tvx at once.
  wizard.rbAusgabedateiTvx->click();
  EXPECT_EQ(wizard.edAusgabedatei->text(), Q(dir / "site/start.tvx"));
  wizard.btnVorwaerts->click();
  wizard.rbFensterMaximiert->click();
  wizard.btnVorwaerts->click();
  wizard.cbLeistenStat->click();
  // Three Backs take the wizard from page 5 to page 2.
  for (int page = 5; page > 2; --page) wizard.btnZurueck->click();
  ASSERT_EQ(wizard.CurrentPage(), 2);
  GoTo(wizard, 5);
  // Two previews: one from GoTo(3) and one from GoTo(5). The Backs in between show none.
  EXPECT_EQ(previews.size(), 2u) << "each Forward from page 2 shows the start file";
  EXPECT_EQ(wizard.edAusgabedatei->text(), Q(dir / "site/start.tvx")) << "the output path is kept";
  EXPECT_TRUE(wizard.rbAusgabedateiTvx->isChecked());
  EXPECT_TRUE(wizard.rbFensterMaximiert->isChecked());
  EXPECT_FALSE(wizard.cbLeistenStat->isChecked());
  while (wizard.CurrentPage() > 1) wizard.btnZurueck->click();
  EXPECT_FALSE(wizard.btnZurueck->isEnabled());
  wizard.btnZurueck->click();  // disabled: nothing happens
  EXPECT_EQ(wizard.CurrentPage(), 1);
  // Page 1 still holds the start file GoTo entered at the start.
  EXPECT_EQ(wizard.edStartdatei->text(), Q(start));
}

TEST_F(WizardTest, CancelLeavesTheSettingsUntouchedAndClearsThePreviewAfterPageOne) {
  enum class How { kButton, kEscape, kCloseBox };
  struct Case {
    int page;
    How how;
  };
  // Covers page 1, before any preview, page 2, a middle page and the last page, using the button,
  // Escape and the window's close.
  const Case cases[] = {{1, How::kButton}, {1, How::kEscape},   {2, How::kButton},
                        {5, How::kEscape}, {8, How::kCloseBox}, {10, How::kButton}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    // Set so the test can see that Cancel does not mark the project as changed.
    settings.Projekt.Gespeichert = true;
    const std::map<std::string, std::string> before = StoredFields(settings);
    reloads = 0;
    TfrmWizard wizard(nullptr, settings, hooks);
    wizard.show();
    GoTo(wizard, c.page);
    // Changes two boxes so that Cancel has entered values to discard.
    wizard.cbEinschraenkungenDrucken->click();
    wizard.cbLeistenMenue->click();
    if (c.how == How::kButton) wizard.btnAbbruch->click();
    if (c.how == How::kEscape) SendKey(wizard.focusWidget() ? wizard.focusWidget() : &wizard, Qt::Key_Escape);
    if (c.how == How::kCloseBox) wizard.close();
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), QDialog::Rejected);
    EXPECT_EQ(StoredFields(settings), before);
    EXPECT_TRUE(settings.Projekt.Gespeichert);
    // Cancel reloads the preview once, and only after Forward from page 1 has shown one.
    EXPECT_EQ(reloads, c.page >= 2 ? 1 : 0);
    EXPECT_EQ(builds, 0);
  }
}

TEST_F(WizardTest, CreateWritesEveryPageThenBuildsAndTellsTheMainWindow) {
  const std::string mark = dir.Write("mark.png", "PNG");
  // The scripted file dialog answers the brand mark browse below with mark.png.
  files.answers = {Q(mark)};
  TfrmWizard wizard(nullptr, settings, hooks);
  wizard.show();
  GoTo(wizard, 3);
  wizard.rbAusgabedateiTvx->click();
  GoTo(wizard, 4);
  wizard.rbFensterMaximiert->click();
  wizard.cbFensterRahmen->click();
  GoTo(wizard, 5);
  wizard.cbLeistenMenue->click();
  wizard.sbLeistenBrandmarkeBrowse->click();
  GoTo(wizard, 6);
  wizard.cbEinschraenkungenKopieren->click();
  GoTo(wizard, 7);
  wizard.cbVolltextsucheAktivieren->click();
  QTest::keyClicks(wizard.edVolltextsucheErgebnisframe, QStringLiteral("main"));
  GoTo(wizard, 8);
  QTest::keyClicks(wizard.edPasswortStart, QStringLiteral("secret"));
  EXPECT_TRUE(wizard.cbPasswortStart->isChecked()) << "typing a password ticks its box";
  wizard.dtpAblaufdatum->setDate(QDate(2031, 2, 3));
  EXPECT_TRUE(wizard.cbAblaufdatum->isChecked()) << "a date change ticks its box";
  GoTo(wizard, 9);
  // Picks index 4 of the language box. After the cbLeistenMenue click, the in-output language
  // choice must be disabled.
  wizard.cbSpracheAuswahl->setCurrentIndex(4);
  EXPECT_FALSE(wizard.cbSpracheAuswahlInAusgabedatei->isEnabled()) << "no menu bar, no language menu";
  GoTo(wizard, 10);
  // These three fields are set on the settings directly while page 10 is shown; the expectations
  // show that Create keeps them.
  settings.Projekt.Dateitypen = "1ZIP";  // not the wizard's: kept as it is
  settings.Ausgabe.DateitypenOhneAbfrageStarten = "1";
  settings.Ausgabe.LeistenBrandmarkeAnzeigen = "1";
  wizard.btnVorwaerts->click();

  EXPECT_EQ(builds, 1);
  EXPECT_EQ(commands_enabled, 1);
  EXPECT_EQ(reloads, 1) << "closing as Cancel does reloads the preview";
  EXPECT_FALSE(wizard.isVisible());
  EXPECT_EQ(wizard.result(), QDialog::Accepted);
  EXPECT_FALSE(settings.Projekt.Gespeichert);
  // Compared against built_with, the copy taken when the build hook ran. Values are trimmed
  // because stored fields may carry padding. The expiry date is stored as day, month, year, so 3
  // February 2031 becomes "03022031".
  const std::map<std::string, std::string> expected = {
      {"Startdatei", start},
      {"Ausgabedatei", dir / "site/start.tvx"},
      {"Ausgabedateityp", "1"},
      {"LeistenBrandmarke", mark},
      {"Fenstermodus", "1"},
      {"FensterRahmen", "1"},
      {"FensterBeenden", "1"},
      {"LeistenMenue", "1"},
      {"EinschraenkungenKopieren", "1"},
      {"VolltextsucheAktivieren", "0"},
      {"VolltextsucheErgebnisframe", "main"},
      {"PasswortStartAktiv", "1"},
      {"PasswortStart", "secret"},
      {"AblaufdatumAktiv", "1"},
      {"Ablaufdatum", "03022031"},
      {"SpracheAuswahl", "4"},
      {"Dateitypen", "1ZIP"},
      {"DateitypenOhneAbfrageStarten", "1"},
      {"LeistenBrandmarkeAnzeigen", "1"},
      {"EinschraenkungenReserviert", "0"},
  };
  const std::map<std::string, std::string> stored = StoredFields(built_with);
  for (const auto& [field, value] : expected) {
    // ASSERT first, so at() below is only reached for a field that exists.
    ASSERT_TRUE(stored.count(field)) << field;
    EXPECT_EQ(Trim(stored.at(field)), value) << field << " when the build started";
  }
}

TEST_F(WizardTest, WithoutANavigationBarCreateStoresNoBrandMark) {
  TfrmWizard wizard(nullptr, settings, hooks);
  GoTo(wizard, 5);
  ASSERT_TRUE(wizard.edLeistenBrandmarke->isEnabled());
  // Clicking cbLeistenNav disables the brand mark field, its browse button and memLeistenText2.
  // Create then stores an empty brand mark and LeistenNav "1".
  wizard.cbLeistenNav->click();
  EXPECT_FALSE(wizard.edLeistenBrandmarke->isEnabled());
  EXPECT_FALSE(wizard.sbLeistenBrandmarkeBrowse->isEnabled());
  EXPECT_FALSE(wizard.memLeistenText2->isEnabled());
  GoTo(wizard, 10);
  wizard.btnVorwaerts->click();
  EXPECT_EQ(settings.Projekt.LeistenBrandmarke, "");
  EXPECT_EQ(settings.Ausgabe.LeistenNav, "1");
}

TEST_F(WizardTest, FileDialogsFillOnlyTheirOwnFieldWithAcceptedFiles) {
  struct Case {
    const char* name;
    int page;
    QString picked;
    std::function<QLineEdit*(TfrmWizard&)> field;
    std::function<void(TfrmWizard&)> browse;
    QString expected;
  };
  const QString site = Q(dir / "site/");
  // The scripted dialog returns `picked`. An HTML start file in any case is taken, while a .txt
  // leaves the field as it was. An output file gets the extension of the chosen kind, .exe here. A
  // .JPE picture is taken, and an .svg is not.
  const Case cases[] = {
      {"an HTML start file", 2, site + "other.HTML", [](TfrmWizard& w) { return w.edStartdatei; },
       [](TfrmWizard& w) { w.sbStartdateiBrowse->click(); }, site + "other.HTML"},
      {"a start file that is no page", 2, site + "notes.txt", [](TfrmWizard& w) { return w.edStartdatei; },
       [](TfrmWizard& w) { w.sbStartdateiBrowse->click(); }, QString()},
      {"an output file gets the kind's extension", 3, site + "book.zip", [](TfrmWizard& w) { return w.edAusgabedatei; },
       [](TfrmWizard& w) { w.sbAusgabedateiBrowse->click(); }, site + "book.exe"},
      {"a brand mark picture", 5, site + "logo.JPE", [](TfrmWizard& w) { return w.edLeistenBrandmarke; },
       [](TfrmWizard& w) { w.sbLeistenBrandmarkeBrowse->click(); }, site + "logo.JPE"},
      {"a brand mark of another type", 5, site + "logo.svg", [](TfrmWizard& w) { return w.edLeistenBrandmarke; },
       [](TfrmWizard& w) { w.sbLeistenBrandmarkeBrowse->click(); }, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TfrmWizard wizard(nullptr, settings, hooks);
    GoTo(wizard, c.page);
    const QString output_before = wizard.edAusgabedatei->text();
    const QString before = c.field(wizard)->text();
    files.answers = {c.picked};
    c.browse(wizard);
    // An empty expectation means the field must keep its earlier text.
    EXPECT_EQ(c.field(wizard)->text(), c.expected.isEmpty() ? before : c.expected);
    // Picking a start file through the dialog must not derive the output path.
    if (c.page == 2) {
      EXPECT_EQ(wizard.edAusgabedatei->text(), output_before) << "only Forward derives it";
    }
  }
}

TEST_F(WizardTest, EnteringAPathFieldOffersItsDialogAndMovesTheFocusOn) {
  TfrmWizard wizard(nullptr, settings, hooks);
  wizard.show();
  wizard.activateWindow();
  // The window has to be active for the mouse click to give the field real focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&wizard));
  GoTo(wizard, 2);
  files.answers = {Q(start)};
  files.asked.clear();
  // Clicking into the start field must open one file dialog with the HTML filter, fill in its
  // answer, and move the focus on to sbStartdateiBrowse.
  QTest::mouseClick(wizard.edStartdatei, Qt::LeftButton);
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_TRUE(files.asked[0].filter.startsWith(QStringLiteral("HTML-Files")));
  EXPECT_EQ(wizard.edStartdatei->text(), Q(start));
  EXPECT_EQ(QApplication::focusWidget(), wizard.sbStartdateiBrowse) << "the focus moved on to the next control";
  GoTo(wizard, 3);
  files.asked.clear();
  wizard.btnVorwaerts->setFocus();
  EXPECT_TRUE(files.asked.empty()) << "Forward leaves no path field of the next page focused";
  // Focus that returns through window activation must offer no dialog. Focus reached by Tab must
  // offer one, with the Exe filter for the .exe kind.
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(wizard.edAusgabedatei, &back);
  EXPECT_TRUE(files.asked.empty()) << "focus coming back offers no dialog";
  QFocusEvent tab(QEvent::FocusIn, Qt::TabFocusReason);
  QApplication::sendEvent(wizard.edAusgabedatei, &tab);
  ASSERT_EQ(files.asked.size(), 1u);
  EXPECT_TRUE(files.asked[0].filter.startsWith(QStringLiteral("Exe-Files")));
}

TEST_F(WizardTest, EnterPressesNoButtonWhereverTheFocusIs) {
  TfrmWizard wizard(nullptr, settings, hooks);
  wizard.show();
  GoTo(wizard, 3);
  for (QWidget* focused : std::initializer_list<QWidget*>{wizard.edAusgabedatei, wizard.rbAusgabedateiTvx,
                                                          wizard.btnVorwaerts, wizard.btnHilfe, &wizard}) {
    SCOPED_TRACE(focused->metaObject()->className());
    // Both Return and keypad Enter go to each widget, including Forward and Help. The page must
    // stay, the wizard must stay open, and no help may be asked for.
    QTest::keyClick(focused, Qt::Key_Return);
    QTest::keyClick(focused, Qt::Key_Enter);
    EXPECT_EQ(wizard.CurrentPage(), 3);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_TRUE(help.empty());
  }
}

TEST_F(WizardTest, OpensWithTheStoredValuesAndTheirEnablingRules) {
  // The stored values carry spaces around them, and the wizard must show them trimmed.
  settings.Ausgabe.PasswortStart = "  kept ";
  settings.Ausgabe.PasswortStartAktiv = "0";
  settings.Ausgabe.Fenstermodus = "1";
  settings.Ausgabe.FensterRahmen = "1";
  settings.Ausgabe.LeistenMenue = "1";
  settings.Ausgabe.VolltextsucheAktivieren = "1";
  settings.Ausgabe.FensterBreite = " 800";
  TfrmWizard wizard(nullptr, settings, hooks);
  EXPECT_EQ(wizard.edPasswortStart->text(), QStringLiteral("kept"));
  EXPECT_TRUE(wizard.cbPasswortStart->isChecked()) << "a stored password ticks its box";
  EXPECT_EQ(wizard.edFensterBreite->text(), QStringLiteral("800"));
  EXPECT_TRUE(wizard.cbFensterRahmen->isEnabled());
  EXPECT_TRUE(wizard.cbFensterBeenden->isEnabled());
  // With these stored values, cbFensterRahmen and cbFensterBeenden must be enabled and
  // edFensterBreite disabled.
  EXPECT_FALSE(wizard.edFensterBreite->isEnabled());
  // With LeistenMenue and VolltextsucheAktivieren both "1", the in-output language controls and
  // the result frame controls must open disabled.
  EXPECT_FALSE(wizard.cbSpracheAuswahlInAusgabedatei->isEnabled());
  EXPECT_FALSE(wizard.memSpracheText2->isEnabled());
  EXPECT_FALSE(wizard.edVolltextsucheErgebnisframe->isEnabled());
  EXPECT_FALSE(wizard.memVolltextsucheText2->isEnabled());
  EXPECT_FALSE(wizard.cbAblaufdatum->isChecked()) << "opening sets the date without ticking";
  EXPECT_EQ(wizard.CurrentPage(), 1);
}

TEST_F(WizardTest, EveryControlHasItsCaptionAsAccessibleNameAndTextsTakeNoFocus) {
  for (int language : {kEnglish, kGerman}) {
    SetUiLanguage(language);
    TfrmWizard wizard(nullptr, settings, hooks);
    // Each text label must have text, take no focus, allow no caret or selection, and show no
    // context menu.
    for (QLabel* text :
         {wizard.memWillkommenText, wizard.memStartdateiText, wizard.memAusgabedateiText1, wizard.memAusgabedateiText2,
          wizard.memFensterText, wizard.memLeistenText1, wizard.memLeistenText2, wizard.memEinschraenkungenText,
          wizard.memVolltextsucheText, wizard.memVolltextsucheText2, wizard.memPasswortText1, wizard.memPasswortText2,
          wizard.memSpracheText, wizard.memSpracheText2, wizard.memErstellenText}) {
      EXPECT_FALSE(text->text().isEmpty());
      EXPECT_EQ(text->focusPolicy(), Qt::NoFocus);
      EXPECT_EQ(text->textInteractionFlags(), Qt::NoTextInteraction) << "no caret, no selection";
      EXPECT_EQ(text->contextMenuPolicy(), Qt::NoContextMenu);
    }
    for (QWidget* control : wizard.findChildren<QWidget*>()) {
      // Skips widgets that take no focus, belong to another window or have no parent. It also
      // skips the inner parts of spin and combo boxes and the stacked widget. Every other control
      // must have an accessible name.
      if (control->focusPolicy() == Qt::NoFocus || control->window() != &wizard || !control->parentWidget() ||
          control->parentWidget()->inherits("QAbstractSpinBox") || control->parentWidget()->inherits("QComboBox") ||
          control->inherits("QStackedWidget"))
        continue;
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
    if (language == kGerman) {
      EXPECT_EQ(wizard.windowTitle(), QStringLiteral("Elektronischer Assistent - 1/10"));
      EXPECT_EQ(wizard.btnVorwaerts->accessibleName(), QStringLiteral("Vorwärts"));
      EXPECT_EQ(wizard.cbSpracheAuswahl->itemText(1), QStringLiteral("Deutsch"));
    } else {
      EXPECT_EQ(wizard.edStartdatei->accessibleName(), QStringLiteral("Start file"));
      EXPECT_EQ(wizard.cbAblaufdatum->accessibleName(), QStringLiteral("File shall expire from the following date"));
      // The closing text starts with two line breaks before the done message.
      EXPECT_EQ(wizard.memErstellenText->text(), QStringLiteral("\n\n") + Text(Msg::kWizardDone));
    }
  }
}

// From the main window: both ways in open the wizard on a reset project, Cancel leaves
// the reset project, and Create builds and enables the project's commands.
class WizardFromMainWindowTest : public WizardTest {
 protected:
  // When the action first shows the new-project dialog, the wizard choice must already be
  // selected. The wizard's steps are queued before OK is clicked, so they run inside the event
  // loop the wizard opens. When the action opens the wizard directly, the steps run on it at once.
  void RunWizard(const std::function<void()>& open, const std::function<void(TfrmWizard&)>& steps) {
    WithModal(open, [&](QWidget* modal) {
      auto* wizard = qobject_cast<TfrmWizard*>(modal);
      if (!wizard) {  // the new-project dialog first
        auto* choice = qobject_cast<TfrmNeuesProjekt*>(modal);
        ASSERT_NE(choice, nullptr);
        ASSERT_TRUE(choice->WizardChosen());
        QTimer::singleShot(0, [&] {
          ASSERT_TRUE(test::ProcessEventsUntil(
              [] { return qobject_cast<TfrmWizard*>(QApplication::activeModalWidget()) != nullptr; }));
          steps(*qobject_cast<TfrmWizard*>(QApplication::activeModalWidget()));
        });
        choice->sbOK->click();
        return;
      }
      steps(*wizard);
    });
  }
};

TEST_F(WizardFromMainWindowTest, BothWaysInOpenTheWizardOnAResetProject) {
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  // false triggers menMitWizard directly; true goes through sbNeu and the new-project dialog.
  for (bool from_dialog : {false, true}) {
    SCOPED_TRACE(from_dialog);
    // Fills the project before each round, so a reset shows up as empty fields in the wizard.
    settings.Projekt.Startdatei = start;
    settings.Projekt.Ausgabedatei = dir / "old.exe";
    settings.Ausgabe.EinschraenkungenDrucken = "1";
    bool opened = false;
    RunWizard([&] { (from_dialog ? window.sbNeu : window.menMitWizard)->trigger(); },
              [&](TfrmWizard& wizard) {
                opened = true;
                EXPECT_EQ(wizard.edStartdatei->text(), QString());
                EXPECT_EQ(wizard.edAusgabedatei->text(), QString());
                EXPECT_FALSE(wizard.cbEinschraenkungenDrucken->isChecked());
                GoTo(wizard, 3);
                wizard.btnAbbruch->click();
              });
    EXPECT_TRUE(opened);
    EXPECT_TRUE(QApplication::activeModalWidget() == nullptr);
    EXPECT_EQ(settings.Projekt.Startdatei, "") << "Cancel leaves the reset project";
    // After Cancel on the reset project, Save and Create stay disabled.
    EXPECT_FALSE(window.sbSpeichern->isEnabled());
    EXPECT_FALSE(window.sbErstellen->isEnabled());
  }
}

TEST_F(WizardFromMainWindowTest, CreateWithAnOutputFolderThatDoesNotExistStillUpdatesTheMainWindow) {
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  const std::string output = dir / "nowhere/book.tvx";
  RunWizard([&] { window.menMitWizard->trigger(); },
            [&](TfrmWizard& wizard) {
              GoTo(wizard, 3);
              wizard.edAusgabedatei->setText(Q(output));
              wizard.rbAusgabedateiTvx->click();
              GoTo(wizard, 10);
              wizard.btnVorwaerts->click();
            });
  ASSERT_TRUE(test::ProcessEventsUntil([] { return QApplication::activeModalWidget() == nullptr; }));
  // A build into a missing folder does not complete, a message reports it, and no file appears.
  // Yet the entered output is kept, the project counts as changed, and every project command is
  // enabled.
  EXPECT_FALSE(window.last_build().complete());
  EXPECT_FALSE(messages.shown.empty()) << "the failure is reported";
  EXPECT_FALSE(QFileInfo::exists(Q(output)));
  EXPECT_EQ(settings.Projekt.Ausgabedatei, output) << "what was entered is kept for another try";
  EXPECT_FALSE(settings.Projekt.Gespeichert);
  for (QAction* command : {window.sbSpeichern, window.menSpeichern, window.menSpeichernUnter, window.sbOptionen,
                           window.sbStartseite, window.sbErstellen, window.menErstellen})
    EXPECT_TRUE(command->isEnabled()) << command->text().toStdString();
}

// A project made in the wizard, saved, changed on every tab of the options dialog and
// saved again is the file `tvx project new` writes for the same fields.
TEST_F(WizardFromMainWindowTest, AProjectFromTheWizardIsTheFileTvxWritesForTheSameFields) {
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  const std::string output = dir / "out/book.tvx";
  // Uses the sample site from the source tree, so the build can complete and the output can be
  // verified.
  const std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  // Writing a file into out/ creates that folder, so the output's folder exists.
  dir.Write("out/.keep", "");
  RunWizard([&] { window.menMitWizard->trigger(); },
            [&](TfrmWizard& wizard) {
              wizard.edStartdatei->setText(Q(sample));
              GoTo(wizard, 3);
              wizard.edAusgabedatei->setText(Q(output));
              wizard.rbAusgabedateiTvx->click();
              GoTo(wizard, 8);
              QTest::keyClicks(wizard.edPasswortStart, QStringLiteral("walk"));
              GoTo(wizard, 10);
              wizard.btnVorwaerts->click();
            });
  // After Create, the next modal widget must be a QDialog; closing it lets the build finish before
  // its result is checked.
  ASSERT_TRUE(test::ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
  auto* progress = qobject_cast<QDialog*>(QApplication::activeModalWidget());
  ASSERT_NE(progress, nullptr);
  progress->close();  // Finished
  ASSERT_TRUE(window.last_build().complete()) << (messages.shown.empty() ? "" : messages.shown[0].toStdString());
  test::TvxRun verified = test::Tvx(dir.path(), {"verify", output});
  EXPECT_EQ(verified.status, 0) << verified.out << verified.err;

  // Saves, reopens, changes controls on several tabs of the options dialog and saves again, so the
  // compared file has been through both loading and saving.
  const std::string first = dir / "walks.tvp";
  ASSERT_TRUE(window.SaveProjectTo(Q(first)));
  ASSERT_TRUE(window.OpenProject(Q(first)));
  WithModal([&] { window.sbOptionen->trigger(); },
            [](QWidget* modal) {
              auto* d = qobject_cast<TfrmProjektOptionen*>(modal);
              ASSERT_NE(d, nullptr);
              d->cbSpracheAuswahl->setCurrentIndex(2);
              d->rbFensterMaximiert->click();
              d->cbEinschraenkungenSuchen->click();
              d->lvDateitypen->item(3)->setCheckState(Qt::Checked);
              d->sbOK->click();
            });
  const std::string gui = dir / "gui.tvp";
  ASSERT_TRUE(window.SaveProjectTo(Q(gui)));

  // Writes the same project with the tvx tool: start and output go in as options, and every other
  // field of the saved file goes in as --set with its value trimmed.
  std::vector<std::string> args = {"project", "new", dir / "cli.tvp", "--start", sample, "--output", output};
  for (const auto& [field, value] : ShownFields(dir.path(), gui)) {
    if (field == "Startdatei" || field == "Ausgabedatei") continue;
    args.push_back("--set");
    args.push_back(field + "=" + Trim(value));
  }
  test::TvxRun made = test::Tvx(dir.path(), args);
  ASSERT_EQ(made.status, 0) << made.err;
  // The two project files must match byte for byte.
  EXPECT_EQ(test::TempDir::Read(gui), test::TempDir::Read(dir / "cli.tvp"));
  const std::map<std::string, std::string> fields = ShownFields(dir.path(), gui);
  EXPECT_EQ(Trim(fields.at("SpracheAuswahl")), "2");
  EXPECT_EQ(Trim(fields.at("PasswortStart")), "walk");
  // The fourth entry, ZIP, is ticked, matching item(3) of lvDateitypen checked in the options
  // dialog.
  EXPECT_EQ(Trim(fields.at("Dateitypen")), "1WAV/1MID/0TXT/1ZIP/0MP3/0RTF/0EXE");
}

}  // namespace
}  // namespace tavrin

#endif
