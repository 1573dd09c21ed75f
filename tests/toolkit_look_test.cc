// What every window takes from the toolkit: the buttons of its title bar, and the
// language of the toolkit's own texts (message-box and dialog buttons).
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>

#include <functional>
#include <memory>

#include "app/progress_window.h"
#include "app/small_dialogs.h"
#include "dialogs/file_type_dialog.h"
#include "dialogs/project_options.h"
#include "project/settings.h"
#include "support/gui_application.h"
#include "ui_common/toolkit_translations.h"

namespace tavrin {
namespace {

// Each test gets the GUI application. The destructor sets the toolkit texts back to English so a
// language chosen here does not reach later tests.
class ToolkitLookTest : public ::testing::Test {
 protected:
  ToolkitLookTest() { test::EnsureGuiApplication(); }
  ~ToolkitLookTest() override { UseToolkitTranslations(QStringLiteral("en")); }
};

TEST_F(ToolkitLookTest, FixedWindowsShowNeitherMinimizeNorMaximize) {
  ProjectSettings settings;
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    bool close_box;
  };
  // The file-type and progress windows are expected to have no close button either.
  const Case cases[] = {
      {"new project", [] { return std::make_unique<TfrmNeuesProjekt>(nullptr); }, true},
      {"about", [] { return std::make_unique<TfrmInfo>(nullptr); }, true},
      {"options", [&] { return std::make_unique<TfrmProjektOptionen>(nullptr, settings); }, true},
      {"file type", [] { return std::make_unique<TfrmDateityp>(nullptr); }, false},
      {"progress", [&] { return std::make_unique<TfrmErstellen>(settings, nullptr); }, false},
  };
  for (const Case& c : cases) {
    std::unique_ptr<QWidget> window = c.make();
    // Activating the layout applies its size constraints before minimum and maximum are compared.
    if (window->layout()) window->layout()->activate();  // a layout fixes its window's size
    Qt::WindowFlags flags = window->windowFlags();
    // Without CustomizeWindowHint the platform may add its default title-bar buttons whatever the
    // other flags say.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << c.name;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << c.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << c.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << c.name;
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint)) << c.name;
    EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), c.close_box) << c.name;
    // Equal minimum and maximum sizes mean the window cannot be resized.
    EXPECT_EQ(window->minimumSize(), window->maximumSize()) << c.name;
  }
}

TEST_F(ToolkitLookTest, TheToolkitsButtonsFollowTheLanguage) {
  struct Case {
    const char* code;
    bool translated;
    const char* yes;
    const char* cancel;
  };
  // Qt has no Esperanto texts: the buttons stay English, and a switch back to English
  // removes the German ones.
  const Case cases[] = {
      {"de", true, "&Ja", "Abbrechen"},
      {"eo", false, "&Yes", "Cancel"},
      {"es", true, "&Sí", "Cancelar"},
      {"en", false, "&Yes", "Cancel"},
  };
  // The cases run in order, each after the previous one. "eo" after "de" and "en" after "es" check
  // that a language without toolkit texts clears the texts loaded before.
  for (const Case& c : cases) {
    // The return value tells whether toolkit texts were loaded for the code.
    EXPECT_EQ(UseToolkitTranslations(QString::fromLatin1(c.code)), c.translated) << c.code;
    // A new button box for each case, so its texts are taken under the language just set.
    QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Yes)->text(), QString::fromUtf8(c.yes)) << c.code;
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QString::fromUtf8(c.cancel)) << c.code;
  }
}

}  // namespace
}  // namespace tavrin

#endif
