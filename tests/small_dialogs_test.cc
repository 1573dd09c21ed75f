// The new-project dialog and the about box, driven through their widgets.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTabWidget>
#include <QTimer>

#include "app/small_dialogs.h"
#include "i18n/ui_language.h"
#include "support/gui_application.h"

namespace tavrin {
namespace {

// Fixture shared by the dialog tests; the UI language is global state, so it is put back after
// every test.
class SmallDialogsTest : public ::testing::Test {
 protected:
  // Widgets need a GUI application object before any dialog is constructed.
  SmallDialogsTest() { test::EnsureGuiApplication(); }
  // Resets to English so that a test that switches to German cannot change the captions the next
  // test sees.
  ~SmallDialogsTest() override { SetUiLanguage(kEnglish); }
};

TEST_F(SmallDialogsTest, NewProjectDialogOffersTheWizardFirst) {
  TfrmNeuesProjekt dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New..."));
  EXPECT_TRUE(dialog.WizardChosen());
  EXPECT_EQ(dialog.rbNeuesProjektLeereVorlage->text(), QStringLiteral("as blank template"));

  // Enter confirms with the default choice; Escape cancels.
  QTimer::singleShot(0, &dialog, [&dialog] {
    // The zero-delay timer fires only once exec has entered its event loop, so the key reaches a
    // running dialog; without it, exec would block waiting for input.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    // Return goes to the focused widget when there is one, as a real key press would, so the
    // default-button handling is exercised.
    QApplication::sendEvent(dialog.focusWidget() ? dialog.focusWidget() : &dialog, &enter);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Accepted);
  // Switching to the blank template makes WizardChosen report false.
  dialog.rbNeuesProjektLeereVorlage->setChecked(true);
  EXPECT_FALSE(dialog.WizardChosen());
  QTimer::singleShot(0, &dialog, [&dialog] {
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &escape);
  });
  EXPECT_EQ(dialog.exec(), QDialog::Rejected);
}

TEST_F(SmallDialogsTest, F1InTheNewProjectDialogAsksForItsHelpTopic) {
  int topic = 0;
  QString anchor;
  // The second constructor argument receives the help topic number and anchor when F1 is pressed.
  TfrmNeuesProjekt dialog(nullptr, [&](int t, QString a) {
    topic = t;
    anchor = a;
  });
  QKeyEvent f1(QEvent::KeyPress, Qt::Key_F1, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &f1);
  EXPECT_EQ(topic, 20);
  EXPECT_EQ(anchor, QStringLiteral("neu"));
}

TEST_F(SmallDialogsTest, CaptionsFollowTheUiLanguage) {
  // The language is switched before the dialogs are built, so their captions come out in German.
  SetUiLanguage(kGerman);
  TfrmNeuesProjekt dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Neu..."));
  EXPECT_EQ(dialog.rbNeuesProjektWizard->text(), QStringLiteral("mit elektronischem Assistenten"));
  TfrmInfo about(nullptr);
  EXPECT_EQ(about.windowTitle(), QStringLiteral("Info"));
  bool linux_named = false;
  // No label is looked up by name here, so every QLabel is scanned for the exact text.
  for (QLabel* label : about.findChildren<QLabel*>()) linux_named |= label->text() == QStringLiteral("für Linux");
  EXPECT_TRUE(linux_named);
  EXPECT_EQ(about.findChild<QTabWidget*>()->tabText(0), QStringLiteral("Info"));
  // Looks up the logo label by its object name; a null pixmap would mean no image is shown.
  EXPECT_FALSE(about.findChild<QLabel*>(QStringLiteral("imgInfoLogo"))->pixmap().isNull()) << "our logo is shown";
}

// The program is free software under the MIT license (LICENSE): the About box says so
// in either language and reserves no rights.
TEST_F(SmallDialogsTest, TheAboutBoxNamesTheLicense) {
  // Each pass sets the language and builds a fresh about box, pairing it with the license line
  // expected in that language.
  for (auto [language, license] : {std::pair{kEnglish, "Free software under the MIT license."},
                                   std::pair{kGerman, "Freie Software unter der MIT-Lizenz."}}) {
    SetUiLanguage(language);
    TfrmInfo about(nullptr);
    QString texts;
    // All label texts are joined with newlines, so one contains check covers every label and the
    // joined text can be printed on failure.
    for (QLabel* label : about.findChildren<QLabel*>()) texts += label->text() + QStringLiteral("\n");
    EXPECT_TRUE(texts.contains(QString::fromUtf8(license))) << texts.toStdString();
    // Neither language's reserved-rights wording may appear anywhere in the box.
    EXPECT_FALSE(texts.contains(QStringLiteral("rights reserved")) || texts.contains(QStringLiteral("Rechte vorbehalten")))
        << texts.toStdString();
  }
}

}  // namespace
}  // namespace tavrin

#endif
