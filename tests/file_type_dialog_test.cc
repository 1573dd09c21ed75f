// TfrmDateityp, the add-file-type dialog, driven through its field and buttons.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <QTimer>

#include "dialogs/file_type_dialog.h"
#include "i18n/ui_language.h"
#include "support/gui_application.h"

namespace tavrin {
namespace {

class FileTypeDialogTest : public ::testing::Test {
 protected:
  // Makes sure a GUI application exists before any widget is built, because each test constructs a
  // TfrmDateityp.
  FileTypeDialogTest() { test::EnsureGuiApplication(); }
  // Switches back to English after every test, so the German captions test does not change the
  // language the later tests see.
  ~FileTypeDialogTest() override { SetUiLanguage(kEnglish); }
};

TEST_F(FileTypeDialogTest, TypedTextIsKeptInCapitalsWithoutForbiddenCharacters) {
  struct Case {
    QString typed;
    QString shown;
  };
  // Each typed string is cleaned and capped. For example, "m.p 3" loses '.' and ' ' and becomes
  // "MP3". "abcdefg" is cut to five letters, "ABCDE". The wildcards '*' and '?' stay. The nine
  // forbidden characters alone leave an empty field.
  const Case cases[] = {
      {QStringLiteral("mp3"), QStringLiteral("MP3")},   {QStringLiteral("m.p 3"), QStringLiteral("MP3")},
      {QStringLiteral("mp?"), QStringLiteral("MP?")},   {QStringLiteral("*"), QStringLiteral("*")},
      {QStringLiteral("\\/:\"<>|. "), QString()},       {QStringLiteral("abcdefg"), QStringLiteral("ABCDE")},
      {QStringLiteral("a/b:c"), QStringLiteral("ABC")},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so every string is typed into an empty field.
    TfrmDateityp dialog(nullptr);
    QTest::keyClicks(dialog.edDateityp, c.typed);
    EXPECT_EQ(dialog.Extension(), c.shown) << c.typed.toStdString();
    // OK is enabled exactly when the cleaned text is not empty.
    EXPECT_EQ(dialog.sbOK->isEnabled(), !c.shown.isEmpty()) << c.typed.toStdString();
  }
}

TEST_F(FileTypeDialogTest, PastedTextIsCleanedAlike) {
  TfrmDateityp dialog(nullptr);
  // Pasting from the clipboard must give the same cleaned text that typing "m.p 3" gives.
  QApplication::clipboard()->setText(QStringLiteral("m.p 3"));
  dialog.edDateityp->paste();
  EXPECT_EQ(dialog.Extension(), QStringLiteral("MP3"));
  dialog.edDateityp->clear();
  EXPECT_FALSE(dialog.sbOK->isEnabled()) << "an emptied field cannot be confirmed";
}

TEST_F(FileTypeDialogTest, EnterConfirmsOnlyWithTextAndEscapeCancels) {
  TfrmDateityp dialog(nullptr);
  dialog.show();
  // Return on an empty field leaves the dialog open, because OK is still disabled.
  QTest::keyClick(dialog.edDateityp, Qt::Key_Return);
  EXPECT_TRUE(dialog.isVisible()) << "nothing to confirm yet";
  QTest::keyClicks(dialog.edDateityp, QStringLiteral("ogg"));
  QTest::keyClick(dialog.edDateityp, Qt::Key_Return);
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  EXPECT_EQ(dialog.Extension(), QStringLiteral("OGG"));

  TfrmDateityp cancelled(nullptr);
  cancelled.show();
  QTest::keyClicks(cancelled.edDateityp, QStringLiteral("ogg"));
  // Escape rejects and hides the dialog even when the field holds text.
  QTest::keyClick(cancelled.edDateityp, Qt::Key_Escape);
  EXPECT_EQ(cancelled.result(), QDialog::Rejected);
  EXPECT_FALSE(cancelled.isVisible());
}

TEST_F(FileTypeDialogTest, CaptionsAndAccessibleNamesFollowTheUiLanguage) {
  // The language is set before the dialog is constructed, and the fixture's destructor switches it
  // back. The label must be the title plus a colon, and the field's accessible name must equal the
  // title.
  SetUiLanguage(kGerman);
  TfrmDateityp dialog(nullptr);
  EXPECT_EQ(dialog.sbAbbruch->text(), QStringLiteral("Abbruch"));
  EXPECT_EQ(dialog.lblDateiendung->text(), dialog.windowTitle() + QStringLiteral(":"));
  EXPECT_EQ(dialog.edDateityp->accessibleName(), dialog.windowTitle());
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Dateiendung hinzufügen"));
}

}  // namespace
}  // namespace tavrin

#endif
