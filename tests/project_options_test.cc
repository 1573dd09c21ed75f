// TfrmProjektOptionen driven through its controls: every field's way from the settings
// to the controls and back, the enabling rules and automatic ticks, the file dialogs, the
// checks of OK, the file-type tab and the keys.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QTest>
#include <QTimer>

#include <functional>
#include <map>
#include <sstream>
#include <string>

#include "app/main_window.h"
#include "dialogs/file_type_dialog.h"
#include "dialogs/project_options.h"
#include "i18n/ui_language.h"
#include "platform/text.h"
#include "project/option_texts.h"
#include "support/gui_application.h"
#include "support/run_tvx.h"
#include "support/scripted_file_dialogs.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

// A setting's value by its name, as SetFieldByName names them.
std::string FieldValue(const ProjectSettings& settings, std::string_view name) {
  // Output fields are found through the member pointers in OutputFields. The five project fields
  // are matched by hand. An unknown name fails the test and returns an empty string.
  for (const OutputField& field : OutputFields()) {
    if (field.name == name) return (settings.Ausgabe.*field.member).str();
  }
  if (name == "Startdatei") return settings.Projekt.Startdatei;
  if (name == "Ausgabedatei") return settings.Projekt.Ausgabedatei;
  if (name == "Ausgabedateityp") return settings.Projekt.Ausgabedateityp.str();
  if (name == "LeistenBrandmarke") return settings.Projekt.LeistenBrandmarke;
  if (name == "Dateitypen") return settings.Projekt.Dateitypen;
  ADD_FAILURE() << "no field " << name;
  return {};
}

// One name=value line per field, plus the saved flag. Comparing two of these strings shows whether
// any setting changed.
std::string AllFields(const ProjectSettings& settings) {
  std::string all;
  for (const OutputField& field : OutputFields())
    all += std::string(field.name) + "=" + (settings.Ausgabe.*field.member).str() + "\n";
  for (const char* name : {"Startdatei", "Ausgabedatei", "Ausgabedateityp", "LeistenBrandmarke", "Dateitypen"})
    all += std::string(name) + "=" + FieldValue(settings, name) + "\n";
  return all + "Gespeichert=" + (settings.Projekt.Gespeichert ? "1" : "0");
}

// Runs `step` on the modal dialog that `open` shows, once it is up.
void WithModal(const std::function<void()>& open, const std::function<void(QWidget*)>& step) {
  // The step is queued before open() is called. If open() blocks in the modal's event loop, the
  // timer still fires inside that loop. The step must close the modal, or open() never returns.
  QTimer::singleShot(0, [step] {
    // The modal may show a few events after the timer fires, so the test waits until it is active.
    ASSERT_TRUE(test::ProcessEventsUntil([] { return QApplication::activeModalWidget() != nullptr; }));
    step(QApplication::activeModalWidget());
  });
  open();
}

class OptionsDialogTest : public ::testing::Test {
 protected:
  OptionsDialogTest() {
    test::EnsureGuiApplication();
    // Messages go to the scripted service and are recorded instead of shown. The destructor puts
    // back the previous service.
    previous_ = MessageService::Install(&messages);
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    // The start file and the brand mark are real files, so OK's existence checks pass unless a
    // test changes them.
    settings.Projekt.Startdatei = dir.Write("site/index.html", "<html>Start</html>");
    settings.Projekt.Ausgabedatei = dir / "out/book.exe";
    settings.Projekt.Ausgabedateityp = "0";
    settings.Projekt.LeistenBrandmarke = dir.Write("mark.gif", "GIF89a");
    settings.Ausgabe.LeistenBrandmarkeAnzeigen = "0";  // shown, so that its field takes part
    settings.Projekt.Gespeichert = true;
  }
  ~OptionsDialogTest() override {
    MessageService::Install(previous_);
    // One test switches to German, so English is restored for the next test.
    SetUiLanguage(kEnglish);
  }

  void Set(std::string_view name, std::string_view value) {
    ASSERT_EQ(SetFieldByName(settings, name, value), std::nullopt) << name;
    // For the three path fields the value is then assigned directly, so the stored text is exactly
    // as given, with any blanks. For example, "  /books/a.exe " stays untrimmed until OK.
    if (name == "Startdatei" || name == "LeistenBrandmarke" || name == "Ausgabedatei")
      settings.Projekt.*(name == "Startdatei"     ? &TProjektOptionen::Startdatei
                         : name == "Ausgabedatei" ? &TProjektOptionen::Ausgabedatei
                                                  : &TProjektOptionen::LeistenBrandmarke) = std::string(value);
  }

  test::TempDir dir;
  ProjectSettings settings;
  // Every question is answered with OK, and each message shown is recorded as "title|text".
  test::ScriptedMessages messages{MessageService::Answer::kOk};
  // The scripted dialogs give out the queued answers in order and record each request's filter,
  // proposal and purpose.
  test::ScriptedFileDialogs files;
  MessageService* previous_ = nullptr;
};

TEST_F(OptionsDialogTest, EveryFieldInTheDialogsOwnFormSurvivesOpeningAndOk) {
  struct Case {
    const char* field;
    std::string value;
  };
  const Case cases[] = {
      {"Ausgabedateityp", "0"},
      {"Ausgabedateityp", "1"},
      {"Ausgabedatei", "/books/walks.tvx"},
      {"Fenstermodus", "0"},
      {"Fenstermodus", "1"},
      {"Fenstermodus", "2"},
      {"FensterRahmen", "0"},
      {"FensterRahmen", "1"},
      {"FensterBeenden", "0"},
      {"FensterBeenden", "1"},
      {"FensterFixiert", "0"},
      {"FensterFixiert", "1"},
      {"FensterBreite", "1024"},
      {"FensterBreite", "0"},
      {"FensterHoehe", "768"},
      {"LeistenMenue", "0"},
      {"LeistenMenue", "1"},
      {"LeistenNav", "0"},
      {"LeistenNav", "1"},
      {"LeistenStat", "0"},
      {"LeistenStat", "1"},
      {"LeistenBrandmarkeAnzeigen", "0"},
      {"LeistenBrandmarkeAnzeigen", "1"},
      {"EinschraenkungenKopieren", "1"},
      {"EinschraenkungenSuchen", "1"},
      {"EinschraenkungenDrucken", "1"},
      {"EinschraenkungenExterneLinks", "1"},
      {"EinschraenkungenBildSpeichernUnter", "1"},
      {"EinschraenkungenPrintScreenKey", "1"},
      {"EinschraenkungenSchriftgrad", "1"},
      {"EinschraenkungenSchriftgrad", "0"},
      {"PasswortStart", "open sesame"},
      {"AblaufdatumAktiv", "1"},
      {"AblaufdatumAktiv", "0"},
      {"Ablaufdatum", "05032010"},
      {"Ablaufdatum", "29022024"},
      {"VolltextsucheAktivieren", "0"},
      {"VolltextsucheAktivieren", "1"},
      {"VolltextsucheErgebnisframe", "results"},
      {"SpracheAuswahl", "0"},
      {"SpracheAuswahl", "9"},
      {"SpracheAuswahlInAusgabedatei", "0"},
      {"SpracheAuswahlInAusgabedatei", "1"},
      {"DateitypenOhneAbfrageStarten", "0"},
      {"DateitypenOhneAbfrageStarten", "1"},
      {"Dateitypen", kDefaultFileTypes},
      {"Dateitypen", "0MP?/1*/0OGG"},
      {"Dateitypen", ""},
  };
  // The settings are not reset between cases, so each case runs with the values left by the
  // earlier ones. Each value must come back unchanged after opening the dialog and pressing OK.
  for (const Case& c : cases) {
    Set(c.field, c.value);
    TfrmProjektOptionen dialog(nullptr, settings);
    dialog.sbOK->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.field << "=" << c.value;
    EXPECT_EQ(FieldValue(settings, c.field), c.value) << c.field;
  }
  // A ticked start password with a non-blank text must stay ticked after OK.
  Set("PasswortStartAktiv", "1");
  Set("PasswortStart", "pw");
  TfrmProjektOptionen dialog(nullptr, settings);
  dialog.sbOK->click();
  EXPECT_EQ(FieldValue(settings, "PasswortStartAktiv"), "1");
}

// Each case starts from a reset project, sets one stored text, and checks its value after OK. For
// example, width "wide" cannot be read and becomes 750, language "12" is outside the list of ten
// and becomes "0", and "1wav/0WAV" becomes one upper-case entry, "0WAV".
// "EinschraenkungenReserviert" comes back as "0".
TEST_F(OptionsDialogTest, StoredTextsOutsideTheDialogsFormAreNormalisedOnOk) {
  const std::string default_expiry = DefaultExpiryDate(TodayLocal());
  struct Case {
    const char* field;
    std::string stored;
    std::string after_ok;
  };
  const Case cases[] = {
      {"Fenstermodus", "7", "0"},  // an unknown mode opens as Windows-standard
      {"FensterBreite", " 750", "750"},
      {"FensterBreite", "0750", "750"},
      {"FensterHoehe", "-1", "-1"},
      {"FensterBreite", "wide", "750"},  // unreadable: the default, every other field loaded
      {"FensterHoehe", "", "540"},
      {"SpracheAuswahl", "00", "0"},
      {"SpracheAuswahl", "01", "1"},
      {"SpracheAuswahl", "12", "0"},
      {"SpracheAuswahl", "x", "0"},
      {"Ablaufdatum", "31022010", default_expiry},
      {"Ablaufdatum", "soon", default_expiry},
      {"PasswortStart", " pw ", "pw"},
      {"VolltextsucheErgebnisframe", " main ", "main"},
      {"FensterRahmen", "x", "1"},
      {"LeistenStat", "", "1"},
      {"EinschraenkungenKopieren", "x", "0"},
      {"EinschraenkungenReserviert", "1", "0"},
      {"Dateitypen", "1wav/0WAV", "0WAV"},
      {"Dateitypen", "1wav", "1WAV"},
      {"Ausgabedatei", "  /books/a.exe ", "/books/a.exe"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + "=" + c.stored);
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    settings.Projekt.Startdatei = dir / "site/index.html";
    settings.Projekt.Ausgabedatei = dir / "out/book.exe";
    settings.Projekt.Gespeichert = false;
    settings.Ausgabe.LeistenNav = "1";  // no brand mark needed
    settings.Ausgabe.SpracheAuswahl = "0";
    Set(c.field, c.stored);
    const std::string before = AllFields(settings);
    TfrmProjektOptionen dialog(nullptr, settings);
    dialog.sbOK->click();
    EXPECT_EQ(FieldValue(settings, c.field), c.after_ok);
    // Putting the stored text back before comparing hides this field's own change. Any remaining
    // difference would come from a field that OK should not have touched.
    Set(c.field, c.stored);
    EXPECT_EQ(AllFields(settings), before) << "no other field changed";
  }
}

TEST_F(OptionsDialogTest, ShowsStoredValuesInItsOwnForm) {
  // Stored texts are shown in the dialog's own form. The blank before the width is dropped, the
  // date is shown as dd.MM.yyyy, "01" selects the second language, and the unknown mode 7 selects
  // the standard window.
  Set("FensterBreite", " 750");
  Set("Ablaufdatum", "05032010");
  Set("SpracheAuswahl", "01");
  Set("Fenstermodus", "7");
  TfrmProjektOptionen dialog(nullptr, settings);
  EXPECT_EQ(dialog.edFensterBreite->text(), QStringLiteral("750"));
  EXPECT_EQ(dialog.dtpAblaufdatum->text(), QStringLiteral("05.03.2010"));
  EXPECT_EQ(dialog.cbSpracheAuswahl->currentText(), QStringLiteral("German"));
  EXPECT_TRUE(dialog.rbFensterStandard->isChecked());
  EXPECT_EQ(dialog.cbSpracheAuswahl->count(), 10);
}

TEST_F(OptionsDialogTest, WidthAndHeightTakeFourDigitsOnly) {
  TfrmProjektOptionen dialog(nullptr, settings);
  dialog.rbFensterSpezielleGroesse->click();
  dialog.edFensterBreite->clear();
  // Only digits are accepted, and at most four. From "1a2-3 45", the letters, sign and blank are
  // refused and the final "5" would be a fifth digit, which leaves "1234".
  QTest::keyClicks(dialog.edFensterBreite, QStringLiteral("1a2-3 45"));
  EXPECT_EQ(dialog.edFensterBreite->text(), QStringLiteral("1234"));
}

TEST_F(OptionsDialogTest, TextFieldsHoldNoMoreThanTheirStoredFieldsTake) {
  TfrmProjektOptionen dialog(nullptr, settings);
  if (!dialog.cbVolltextsucheAktivieren->isChecked()) dialog.cbVolltextsucheAktivieren->click();
  ASSERT_TRUE(dialog.edVolltextsucheErgebnisframe->isEnabled());
  for (QLineEdit* field : {dialog.edPasswortStart, dialog.edVolltextsucheErgebnisframe}) {
    field->clear();
    // The limit is counted in bytes. Twenty-five ASCII characters stop at 20, and fifteen "ä" stop
    // at 10 because each takes two bytes.
    QTest::keyClicks(field, QString(25, QLatin1Char('x')));
    EXPECT_EQ(field->text().size(), 20);
    field->clear();
    for (int i = 0; i < 15; ++i)  // two bytes each
      QTest::sendKeyEvent(QTest::Click, field, Qt::Key_Adiaeresis, QString(QChar(0xE4)), Qt::NoModifier);
    EXPECT_EQ(field->text(), QString(10, QChar(0xE4)));
  }
  dialog.sbOK->click();
  // A text that fills the field's bytes exactly is stored without being cut.
  EXPECT_EQ(settings.Ausgabe.PasswortStart.str(), QString(10, QChar(0xE4)).toStdString()) << "stored whole";
}

TEST_F(OptionsDialogTest, WindowControlsFollowTheWindowMode) {
  struct Case {
    QRadioButton* TfrmProjektOptionen::*mode;
    bool border_ticked;
    bool border_enabled, close_enabled, size_enabled;
  };
  // In the standard mode every window control is off. In maximised mode the border box is on, and
  // the close box is on only while the border box is not ticked. In the special-size mode only the
  // size controls are on.
  const Case cases[] = {
      {&TfrmProjektOptionen::rbFensterStandard, false, false, false, false},
      {&TfrmProjektOptionen::rbFensterMaximiert, false, true, true, false},
      {&TfrmProjektOptionen::rbFensterMaximiert, true, true, false, false},
      {&TfrmProjektOptionen::rbFensterSpezielleGroesse, false, false, false, true},
  };
  for (const Case& c : cases) {
    // A stored "0" ticks the border box, so a ticked case stores "0".
    Set("FensterRahmen", c.border_ticked ? "0" : "1");
    TfrmProjektOptionen dialog(nullptr, settings);
    (dialog.*c.mode)->click();
    EXPECT_EQ(dialog.cbFensterRahmen->isEnabled(), c.border_enabled) << (dialog.*c.mode)->text().toStdString();
    EXPECT_EQ(dialog.cbFensterBeenden->isEnabled(), c.close_enabled) << (dialog.*c.mode)->text().toStdString();
    // The casts give the initializer list one element type.
    for (QWidget* size : {static_cast<QWidget*>(dialog.edFensterBreite), static_cast<QWidget*>(dialog.lblFensterHoehe),
                          static_cast<QWidget*>(dialog.cbFensterFixiert)})
      EXPECT_EQ(size->isEnabled(), c.size_enabled);
  }
}

TEST_F(OptionsDialogTest, BarsAndSearchEnableWhatDependsOnThem) {
  TfrmProjektOptionen dialog(nullptr, settings);
  // The fixture stores "0" for the brand mark flag, so both boxes start ticked.
  ASSERT_TRUE(dialog.cbLeistenNav->isChecked());
  ASSERT_TRUE(dialog.cbLeistenBrandmarkeAnzeigen->isChecked());
  EXPECT_TRUE(dialog.edLeistenBrandmarke->isEnabled());
  // The brand mark field and its button need both the navigation bar and the brand mark box
  // ticked. Unticking either turns them off.
  dialog.cbLeistenBrandmarkeAnzeigen->click();
  EXPECT_FALSE(dialog.edLeistenBrandmarke->isEnabled());
  EXPECT_FALSE(dialog.sbLeistenBrandmarkeBrowse->isEnabled());
  dialog.cbLeistenBrandmarkeAnzeigen->click();
  dialog.cbLeistenNav->click();
  EXPECT_FALSE(dialog.cbLeistenBrandmarkeAnzeigen->isEnabled());
  EXPECT_FALSE(dialog.edLeistenBrandmarke->isEnabled());
  dialog.cbLeistenNav->click();
  EXPECT_TRUE(dialog.edLeistenBrandmarke->isEnabled());

  dialog.cbLeistenMenue->click();
  // The language-in-output box follows the menu bar box, and the result frame follows the search
  // box, whichever way each is clicked.
  EXPECT_EQ(dialog.cbSpracheAuswahlInAusgabedatei->isEnabled(), dialog.cbLeistenMenue->isChecked());
  dialog.cbLeistenMenue->click();
  EXPECT_EQ(dialog.cbSpracheAuswahlInAusgabedatei->isEnabled(), dialog.cbLeistenMenue->isChecked());
  dialog.cbVolltextsucheAktivieren->click();
  EXPECT_EQ(dialog.edVolltextsucheErgebnisframe->isEnabled(), dialog.cbVolltextsucheAktivieren->isChecked());
  dialog.cbVolltextsucheAktivieren->click();
  EXPECT_EQ(dialog.edVolltextsucheErgebnisframe->isEnabled(), dialog.cbVolltextsucheAktivieren->isChecked());
}

TEST_F(OptionsDialogTest, PasswordDateAndLabelTickTheirBoxes) {
  Set("PasswortStartAktiv", "0");
  Set("PasswortStart", "stored");
  Set("AblaufdatumAktiv", "0");
  TfrmProjektOptionen dialog(nullptr, settings);
  // Setting the controls from the stored values must not fire the rules that tick boxes
  // automatically.
  EXPECT_FALSE(dialog.cbPasswortStart->isChecked()) << "loading the field ticks nothing";
  EXPECT_FALSE(dialog.cbAblaufdatum->isChecked());
  dialog.show();
  dialog.edPasswortStart->clear();
  EXPECT_FALSE(dialog.cbPasswortStart->isChecked());
  QTest::keyClicks(dialog.edPasswortStart, QStringLiteral("pw"));
  EXPECT_TRUE(dialog.cbPasswortStart->isChecked());
  // A text of blanks only counts as no password, so the box is unticked again.
  dialog.edPasswortStart->setText(QStringLiteral("   "));
  EXPECT_FALSE(dialog.cbPasswortStart->isChecked());
  dialog.dtpAblaufdatum->setDate(dialog.dtpAblaufdatum->date().addDays(1));
  EXPECT_TRUE(dialog.cbAblaufdatum->isChecked());
  // The label is on the restrictions tab, so that tab is made current before the label is clicked.
  // Each click on the label toggles the expiry box.
  dialog.pcProjektOptionen->setCurrentWidget(dialog.tsEinschraenkungen);
  QTest::mouseClick(dialog.lblAblaufdatum, Qt::LeftButton);
  EXPECT_FALSE(dialog.cbAblaufdatum->isChecked());
  QTest::mouseClick(dialog.lblAblaufdatum, Qt::LeftButton);
  EXPECT_TRUE(dialog.cbAblaufdatum->isChecked());
}

TEST_F(OptionsDialogTest, PickedFilesFillTheFieldsWithTheRightExtension) {
  const QString site = QString::fromStdString(dir / "site/");
  // The output file is cleared, so picking a start file derives the output file from it.
  settings.Projekt.Ausgabedatei = "";
  TfrmProjektOptionen dialog(nullptr, settings);
  files.answers = {site + QStringLiteral("notes.txt"), site + QStringLiteral("index.html")};
  dialog.sbStartdateiBrowse->click();
  // The first answer is not a page and is dropped. The field keeps its previous value.
  EXPECT_EQ(dialog.edStartdatei->text().toStdString(), dir / "site/index.html") << "a file that is no page is ignored";
  dialog.sbStartdateiBrowse->click();
  // Output type "0" gives the derived output file the .exe extension.
  EXPECT_EQ(dialog.edAusgabedatei->text(), site + QStringLiteral("index.exe"));
  ASSERT_EQ(files.asked.size(), 2u);
  EXPECT_EQ(files.asked[0].filter, QStringLiteral("HTML-Files (*.htm *.HTM *.html *.HTML)"));
  EXPECT_EQ(files.asked[0].proposed.toStdString(), dir / "site/index.html");

  dialog.rbAusgabedateiTvx->click();
  EXPECT_EQ(dialog.edAusgabedatei->text(), site + QStringLiteral("index.tvx"));
  dialog.rbAusgabedateiExe->click();
  EXPECT_EQ(dialog.edAusgabedatei->text(), site + QStringLiteral("index.exe"));
  files.answers = {QStringLiteral("/out.d/book")};
  dialog.sbAusgabedateiBrowse->click();
  // The dot in the folder name is not taken as an extension, so .exe is added to the chosen name.
  EXPECT_EQ(dialog.edAusgabedatei->text(), QStringLiteral("/out.d/book.exe"));
  EXPECT_EQ(files.asked.back().purpose, FileDialogService::Purpose::kSave);
  EXPECT_EQ(files.asked.back().filter, QStringLiteral("Exe-Files (*.exe *.EXE)"));

  dialog.edAusgabedatei->clear();
  dialog.rbAusgabedateiTvx->click();
  // An empty output field becomes the extension alone.
  EXPECT_EQ(dialog.edAusgabedatei->text(), QStringLiteral(".tvx")) << "an empty field becomes the extension alone";
  dialog.edAusgabedatei->clear();
  files.answers = {site + QStringLiteral("index.htm")};
  dialog.sbStartdateiBrowse->click();
  // The extension follows the selected type, so after the .tvx click the derived output ends in
  // .tvx.
  EXPECT_EQ(dialog.edAusgabedatei->text(), site + QStringLiteral("index.tvx"));

  const QString mark = dialog.edLeistenBrandmarke->text();
  files.answers = {QStringLiteral("/pictures/mark.svg"), QStringLiteral("/pictures/mark.PNG")};
  dialog.sbLeistenBrandmarkeBrowse->click();
  // Only the accepted picture types fill the brand mark field. The upper-case .PNG is accepted,
  // and .svg is not.
  EXPECT_EQ(dialog.edLeistenBrandmarke->text(), mark) << "another picture type is ignored";
  dialog.sbLeistenBrandmarkeBrowse->click();
  EXPECT_EQ(dialog.edLeistenBrandmarke->text(), QStringLiteral("/pictures/mark.PNG"));
}

TEST_F(OptionsDialogTest, EnteringAPathFieldByMouseOrTabOffersItsFileDialog) {
  TfrmProjektOptionen dialog(nullptr, settings);
  const std::pair<QLineEdit*, QString> fields[] = {{dialog.edStartdatei, QStringLiteral("HTML-Files")},
                                                   {dialog.edAusgabedatei, QStringLiteral("Exe-Files")},
                                                   {dialog.edLeistenBrandmarke, QStringLiteral("Image files")}};
  const std::pair<Qt::FocusReason, bool> reasons[] = {
      {Qt::MouseFocusReason, true},         {Qt::TabFocusReason, true},   {Qt::BacktabFocusReason, true},
      {Qt::ActiveWindowFocusReason, false},  // back from the file dialog: asking again would never end
      {Qt::OtherFocusReason, false},        {Qt::PopupFocusReason, false}};
  // Each path field is tried with each focus reason. Mouse, Tab and Backtab must ask once with
  // that field's filter, and every other reason must not ask.
  for (const auto& [field, filter] : fields) {
    for (const auto& [reason, asks] : reasons) {
      files.asked.clear();
      QFocusEvent focus_in(QEvent::FocusIn, reason);
      QApplication::sendEvent(field, &focus_in);
      ASSERT_EQ(files.asked.size(), asks ? 1u : 0u) << filter.toStdString() << " reason " << reason;
      if (asks) {
        EXPECT_TRUE(files.asked[0].filter.startsWith(filter));
      }
    }
  }
}

// Each case breaks one field and presses OK. Exactly one message must appear, the page holding the
// field must become current, the dialog must stay open and enabled, and the settings must be
// unchanged. The last case shows that the start file is checked before the output file.
TEST_F(OptionsDialogTest, OkChecksInOrderAndStaysOnTheTabOfTheField) {
  struct Case {
    const char* what;
    std::function<void(TfrmProjektOptionen&)> edit;
    QString message;
    int tab;
  };
  const std::string missing = dir / "nothing-here.html";
  const Case cases[] = {
      {"no start file", [](auto& d) { d.edStartdatei->setText(QStringLiteral("  ")); },
       QStringLiteral("Please choose a start file first!"), 0},
      {"missing start file", [&](auto& d) { d.edStartdatei->setText(QString::fromStdString(missing)); },
       QStringLiteral("The chosen start file doesn't exist.\nPlease choose a different file."), 0},
      {"no output", [](auto& d) { d.edAusgabedatei->clear(); }, QStringLiteral("Please choose an output file first!"),
       0},
      {"no brand mark", [](auto& d) { d.edLeistenBrandmarke->clear(); },
       QStringLiteral("Please choose a branding file first!"), 1},
      {"missing brand mark", [](auto& d) { d.edLeistenBrandmarke->setText(QStringLiteral("/no/mark.gif")); },
       QStringLiteral("The chosen branding file doesn't exist.\nPlease choose a different file."), 1},
      {"blank password",
       [](auto& d) {
         d.cbPasswortStart->setChecked(true);
         d.edPasswortStart->setText(QStringLiteral("   "));
       },
       QStringLiteral("Please enter a start password first!"), 2},
      {"no output and no start file: the start file first",
       [](auto& d) {
         d.edAusgabedatei->clear();
         d.edStartdatei->clear();
       },
       QStringLiteral("Please choose a start file first!"), 0},
  };
  for (const Case& c : cases) {
    messages.shown.clear();
    const std::string before = AllFields(settings);
    TfrmProjektOptionen dialog(nullptr, settings);
    // The dialog starts on the last tab, so the switch to the field's own tab can be seen.
    dialog.pcProjektOptionen->setCurrentIndex(3);
    c.edit(dialog);
    dialog.sbOK->click();
    ASSERT_EQ(messages.shown.size(), 1u) << c.what;
    EXPECT_EQ(messages.shown[0], QStringLiteral("Project options|") + c.message) << c.what;
    EXPECT_EQ(dialog.pcProjektOptionen->currentIndex(), c.tab) << c.what;
    EXPECT_EQ(dialog.result(), 0) << c.what << ": the dialog stays open";
    EXPECT_TRUE(dialog.isEnabled()) << c.what;
    EXPECT_EQ(AllFields(settings), before) << c.what << ": nothing written";
  }
}

TEST_F(OptionsDialogTest, AHiddenNavigationBarNeedsNoBrandMark) {
  // LeistenNav "1" hides the navigation bar, so a brand mark that does not exist must pass OK and
  // be kept as it was stored.
  Set("LeistenBrandmarke", "/no/such/mark.gif");
  Set("LeistenNav", "1");
  TfrmProjektOptionen dialog(nullptr, settings);
  dialog.sbOK->click();
  EXPECT_TRUE(messages.shown.empty());
  EXPECT_EQ(settings.Projekt.LeistenBrandmarke, "/no/such/mark.gif");
  // Accepting the dialog marks the project unsaved even when nothing changed.
  EXPECT_FALSE(settings.Projekt.Gespeichert);
}

TEST_F(OptionsDialogTest, CancelAndEscapeLeaveEverySettingAlone) {
  // A key of 0 stands for the Cancel button, and the other run presses Escape. Both must undo the
  // same edits.
  for (int key : {0, int(Qt::Key_Escape)}) {
    const std::string before = AllFields(settings);
    TfrmProjektOptionen dialog(nullptr, settings);
    dialog.show();
    dialog.edStartdatei->setText(QStringLiteral("/elsewhere.html"));
    dialog.rbFensterMaximiert->click();
    dialog.cbEinschraenkungenDrucken->click();
    dialog.lvDateitypen->item(0)->setCheckState(Qt::Unchecked);
    if (key)
      QTest::keyClick(dialog.edFensterBreite, Qt::Key_Escape);
    else
      dialog.sbAbbruch->click();
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(AllFields(settings), before);
  }
}

TEST_F(OptionsDialogTest, EnterInAnyFieldActsAsOk) {
  TfrmProjektOptionen dialog(nullptr, settings);
  dialog.show();
  dialog.pcProjektOptionen->setCurrentWidget(dialog.tsEinschraenkungen);
  // Return on a check box accepts the dialog instead of toggling the box.
  QTest::keyClick(dialog.cbEinschraenkungenKopieren, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_FALSE(settings.Projekt.Gespeichert) << "OK with nothing changed still marks the project unsaved";
}

TEST_F(OptionsDialogTest, F1AsksForTheHelpOfTheCurrentTab) {
  std::vector<QString> anchors;
  // The callback gets help topic 20 and the anchor of the current tab.
  TfrmProjektOptionen dialog(nullptr, settings, [&](int topic, QString anchor) {
    EXPECT_EQ(topic, 20);
    anchors.push_back(anchor);
  });
  for (int tab = 0; tab < 4; ++tab) {
    dialog.pcProjektOptionen->setCurrentIndex(tab);
    QTest::keyClick(&dialog, Qt::Key_F1);
  }
  EXPECT_EQ(anchors,
            (std::vector<QString>{QStringLiteral("laschestartausgabedatei"), QStringLiteral("laschefenster"),
                                  QStringLiteral("lascheeinschraenkungen"), QStringLiteral("laschedateitypen")}));
}

// The default list has seven rows. Adding "mp3" ticks the unticked MP3 row instead of adding a new
// one. Adding "o.g g" appends " OGG", ticked, because the dot and blank are dropped and the
// letters are upper-cased. Removing row 1 takes out MID, so the newly ticked row 2 is ZIP. The
// stored result is "1WAV/0TXT/1ZIP/1MP3/0RTF/0EXE/1OGG".
TEST_F(OptionsDialogTest, FileTypeTabListsTicksAddsAndRemoves) {
  Set("Dateitypen", kDefaultFileTypes);
  TfrmProjektOptionen dialog(nullptr, settings);
  ASSERT_EQ(dialog.lvDateitypen->count(), 7);
  EXPECT_EQ(dialog.lvDateitypen->item(4)->text(), QStringLiteral(" MP3"));
  EXPECT_FALSE(dialog.lvDateitypen->item(0)->icon().isNull());
  EXPECT_EQ(dialog.lvDateitypen->item(1)->checkState(), Qt::Checked);
  EXPECT_EQ(dialog.lvDateitypen->item(4)->checkState(), Qt::Unchecked);
  EXPECT_FALSE(dialog.sbDateitypenEntfernen->isEnabled()) << "nothing selected to remove";

  // Adding mp3, listed unticked, ticks and selects its row instead of adding one.
  WithModal([&] { dialog.sbDateitypenHinzufuegen->click(); },
            [](QWidget* modal) {
              auto* add = qobject_cast<TfrmDateityp*>(modal);
              ASSERT_NE(add, nullptr);
              QTest::keyClicks(add->edDateityp, QStringLiteral("mp3"));
              QTest::keyClick(add->edDateityp, Qt::Key_Return);
            });
  EXPECT_EQ(dialog.lvDateitypen->count(), 7);
  EXPECT_EQ(dialog.lvDateitypen->currentRow(), 4);
  EXPECT_EQ(dialog.lvDateitypen->item(4)->checkState(), Qt::Checked);
  EXPECT_TRUE(dialog.sbDateitypenEntfernen->isEnabled());

  WithModal([&] { dialog.sbDateitypenHinzufuegen->click(); },
            [](QWidget* modal) {
              auto* add = qobject_cast<TfrmDateityp*>(modal);
              ASSERT_NE(add, nullptr);
              QTest::keyClicks(add->edDateityp, QStringLiteral("o.g g"));
              add->sbOK->click();
            });
  ASSERT_EQ(dialog.lvDateitypen->count(), 8);
  EXPECT_EQ(dialog.lvDateitypen->item(7)->text(), QStringLiteral(" OGG"));

  dialog.lvDateitypen->setCurrentRow(1);
  dialog.sbDateitypenEntfernen->click();
  EXPECT_EQ(dialog.lvDateitypen->count(), 7);
  dialog.lvDateitypen->clearSelection();
  EXPECT_FALSE(dialog.sbDateitypenEntfernen->isEnabled());
  dialog.lvDateitypen->item(2)->setCheckState(Qt::Checked);
  dialog.sbOK->click();
  EXPECT_EQ(settings.Projekt.Dateitypen, "1WAV/0TXT/1ZIP/1MP3/0RTF/0EXE/1OGG");
}

TEST_F(OptionsDialogTest, AFullFileTypeListRefusesAddWithItsMessage) {
  std::string stored;
  // Builds 41 entries, "0T0" to "0T40", one more than the list may grow to.
  for (int i = 0; i < 41; ++i) stored += (i ? "/0T" : "0T") + std::to_string(i);
  Set("Dateitypen", stored);
  TfrmProjektOptionen dialog(nullptr, settings);
  EXPECT_EQ(dialog.lvDateitypen->count(), 41) << "a longer stored list is shown whole";
  dialog.sbDateitypenHinzufuegen->click();  // would wait for the add dialog if it opened one
  // With 40 or more rows, Add shows the limit message and opens no dialog.
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], QStringLiteral("Project options|The file-type-list is limited to 40 entries."));
  for (int removed = 0; removed < 2; ++removed) {
    dialog.lvDateitypen->setCurrentRow(0);
    dialog.sbDateitypenEntfernen->click();
  }
  // After two rows are removed there are 39, so the add dialog opens. It is cancelled, and the
  // count stays 39.
  WithModal([&] { dialog.sbDateitypenHinzufuegen->click(); },
            [](QWidget* modal) {
              ASSERT_NE(qobject_cast<TfrmDateityp*>(modal), nullptr);
              qobject_cast<TfrmDateityp*>(modal)->sbAbbruch->click();
            });
  EXPECT_EQ(messages.shown.size(), 1u) << "below 40 rows the add dialog opens";
  EXPECT_EQ(dialog.lvDateitypen->count(), 39);
}

TEST_F(OptionsDialogTest, EveryControlHasItsCaptionAsAccessibleNameInBothLanguages) {
  for (int language : {kEnglish, kGerman}) {
    SetUiLanguage(language);
    TfrmProjektOptionen dialog(nullptr, settings);
    for (QWidget* control : dialog.findChildren<QWidget*>()) {
      // Controls that take no focus are skipped, as are tab widgets, widgets in other windows, and
      // the inner parts of scroll areas, spin boxes, combo boxes and web views. Their names come
      // from the outer control.
      if (control->focusPolicy() == Qt::NoFocus || control->inherits("QTabWidget") || control->inherits("QTabBar") ||
          control->window() != &dialog || !control->parentWidget() ||
          control->parentWidget()->inherits("QWebEngineView") ||
          control->parentWidget()->inherits("QAbstractScrollArea") ||
          control->parentWidget()->inherits("QAbstractSpinBox") || control->parentWidget()->inherits("QComboBox"))
        continue;
      EXPECT_FALSE(control->accessibleName().isEmpty()) << control->metaObject()->className();
    }
    if (language == kGerman) {
      EXPECT_NE(dialog.pcProjektOptionen->tabText(3), QStringLiteral("File-types"));
      EXPECT_EQ(dialog.sbAbbruch->accessibleName(), QStringLiteral("Abbruch"));
      EXPECT_EQ(dialog.cbSpracheAuswahl->itemText(1), QStringLiteral("Deutsch"));
    } else {
      EXPECT_EQ(dialog.edFensterBreite->accessibleName(), QStringLiteral("Width"));
      EXPECT_EQ(dialog.cbAblaufdatum->accessibleName(), QStringLiteral("File shall expire from the following date"));
      EXPECT_EQ(dialog.gbStartdatei->title(), QStringLiteral("Start file :"));
    }
  }
}

TEST_F(OptionsDialogTest, TheMainWindowsOptionsCommandFollowsOk) {
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.NewBlankTemplate();
  settings.Projekt.Startdatei = dir / "site/index.html";
  settings.Projekt.Ausgabedatei = dir / "out/book.exe";
  settings.Projekt.Gespeichert = true;
  // The save button is turned off by hand, so turning it on after OK shows that the main window
  // reacted.
  window.sbSpeichern->setEnabled(false);
  // A new blank project cannot be built until its options are accepted.
  ASSERT_FALSE(window.sbErstellen->isEnabled());
  WithModal([&] { window.sbOptionen->trigger(); },
            [](QWidget* modal) {
              auto* options = qobject_cast<TfrmProjektOptionen*>(modal);
              ASSERT_NE(options, nullptr);
              EXPECT_EQ(options->pcProjektOptionen->currentWidget(), options->tsStartAusgabedatei);
              // Clicking the box hides the navigation bar, which stores "1", so OK needs no brand
              // mark.
              options->cbLeistenNav->click();  // no brand mark needed
              options->sbOK->click();
            });
  // After OK the project is unsaved, and building and saving are enabled.
  EXPECT_FALSE(settings.Projekt.Gespeichert);
  EXPECT_TRUE(window.sbErstellen->isEnabled());
  EXPECT_TRUE(window.menErstellen->isEnabled());
  EXPECT_TRUE(window.sbSpeichern->isEnabled());
  EXPECT_EQ(settings.Ausgabe.LeistenNav, "1");
}

// A blank project made in the application gets every setting through the dialog and the
// saved file holds what was entered.
TEST_F(OptionsDialogTest, ABlankProjectGetsItsSettingsThroughTheDialogAndSavesThem) {
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.NewBlankTemplate();
  ASSERT_FALSE(window.sbErstellen->isEnabled());
  const QString site = QString::fromStdString(dir / "site/");
  // The two answers go to the start file button and then the brand mark button, in that order. The
  // save dialog's answer is queued later.
  files.answers = {site + QStringLiteral("index.html"), QString::fromStdString(dir / "mark.gif")};
  WithModal([&] { window.sbOptionen->trigger(); },
            [](QWidget* modal) {
              auto* d = qobject_cast<TfrmProjektOptionen*>(modal);
              ASSERT_NE(d, nullptr);
              d->sbStartdateiBrowse->click();
              d->rbAusgabedateiTvx->click();
              d->cbSpracheAuswahl->setCurrentIndex(3);
              d->rbFensterMaximiert->click();
              // A click on a box that starts unticked stores the inverse flag. The border, status
              // bar and print boxes are saved as "1", and the brand mark display and search boxes
              // as "0".
              d->cbFensterRahmen->click();
              d->cbLeistenStat->click();
              d->cbLeistenBrandmarkeAnzeigen->click();
              d->sbLeistenBrandmarkeBrowse->click();
              d->cbEinschraenkungenDrucken->click();
              QTest::keyClicks(d->edPasswortStart, QStringLiteral("secret"));
              // The date is stored as ddMMyyyy, so 5 April 2030 becomes "05042030".
              d->dtpAblaufdatum->setDate(QDate(2030, 4, 5));
              d->cbVolltextsucheAktivieren->click();
              QTest::keyClicks(d->edVolltextsucheErgebnisframe, QStringLiteral("main"));
              d->lvDateitypen->item(2)->setCheckState(Qt::Checked);
              d->cbDateitypenOhneAbfrageStarten->click();
              // Return in the result frame field acts as OK and closes the modal, which lets
              // WithModal return.
              QTest::keyClick(d->edVolltextsucheErgebnisframe, Qt::Key_Return);
            });
  ASSERT_TRUE(messages.shown.empty()) << messages.shown.front().toStdString();
  EXPECT_TRUE(window.sbErstellen->isEnabled());
  EXPECT_TRUE(window.sbSpeichern->isEnabled());
  const std::string project = dir / "walks.tvp";
  files.answers = {QString::fromStdString(project)};
  window.menSpeichernUnter->trigger();
  // The command-line tool prints the saved file as name=value lines. They are read back below.
  test::TvxRun shown = test::Tvx(dir.path(), {"project", "show", project});
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The file keeps short fields left-padded to their width; what counts is the value.
  std::map<std::string, std::string> saved;
  std::istringstream lines(shown.out);
  for (std::string line; std::getline(lines, line);) {
    const size_t equals = line.find('=');
    if (equals != std::string::npos) saved[line.substr(0, equals)] = Trim(line.substr(equals + 1));
  }
  const std::map<std::string, std::string> entered = {
      {"Startdatei", dir / "site/index.html"},
      {"Ausgabedatei", dir / "site/index.tvx"},
      {"Ausgabedateityp", "1"},
      {"LeistenBrandmarke", dir / "mark.gif"},
      {"Dateitypen", "1WAV/1MID/1TXT/0ZIP/0MP3/0RTF/0EXE"},
      {"SpracheAuswahl", "3"},
      {"Fenstermodus", "1"},
      {"FensterRahmen", "1"},
      {"LeistenStat", "1"},
      {"LeistenBrandmarkeAnzeigen", "0"},
      {"EinschraenkungenDrucken", "1"},
      {"PasswortStartAktiv", "1"},
      {"PasswortStart", "secret"},
      {"AblaufdatumAktiv", "1"},
      {"Ablaufdatum", "05042030"},
      {"VolltextsucheAktivieren", "0"},
      {"VolltextsucheErgebnisframe", "main"},
      {"DateitypenOhneAbfrageStarten", "1"},
  };
  for (const auto& [field, value] : entered) EXPECT_EQ(saved[field], value) << field;

  // Building must succeed with the entered settings and write the .tvx output next to the start
  // file.
  EXPECT_TRUE(window.Create());
  EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(dir / "site/index.tvx"))) << "the project builds";
}

}  // namespace
}  // namespace tavrin

#endif
