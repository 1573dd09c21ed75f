// The main window's commands and their enabling rules, through its real actions, and
// the unattended "/c" build of the Tavrin program.
#include <gtest/gtest.h>

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTimer>

#include <filesystem>
#include <memory>

#include "app/main_window.h"
#include "app/message_service.h"
#include "app/persisted_settings.h"
#include "app/progress_window.h"
#include "app/small_dialogs.h"
#include "i18n/ui_language.h"
#include "platform/text.h"
#include "project/project_file.h"
#include "support/gui_application.h"
#include "support/run_tvx.h"
#include "support/scoped_env.h"
#include "support/scripted_messages.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace tavrin {
namespace {

using test::Shell;
using test::ShellQuoted;
using test::TempDir;

class MainWindowTest : public ::testing::Test {
 protected:
  MainWindowTest() {
    test::EnsureGuiApplication();
    previous_ = MessageService::Install(&messages);
    std::filesystem::create_directories(dir / "prog");
    start = dir.Write("site/index.htm", "<html><title>Start</title>Hello</html>");
  }
  ~MainWindowTest() override {
    MessageService::Install(previous_);
    SetUiLanguage(kEnglish);
  }

  // A project file with these settings.
  std::string Project(const std::string& name, const std::string& output, bool brand_mark = true) {
    ProjectSettings project;
    ResetProject(project, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    project.Projekt.Startdatei = start;
    project.Projekt.Ausgabedatei = output;
    project.Projekt.Ausgabedateityp = "1";
    if (!brand_mark) project.Projekt.LeistenBrandmarke = "";
    std::string path = dir / name;
    EXPECT_TRUE(SaveProject(project, path));
    return path;
  }

  TempDir dir;
  std::string start;
  test::ScriptedMessages messages{MessageService::Answer::kNo};
  MessageService* previous_ = nullptr;
};

TEST_F(MainWindowTest, StartsUntitledWithSaveAndCreateOff) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrin - untitled"));
  EXPECT_FALSE(window.sbSpeichern->isEnabled());
  EXPECT_FALSE(window.sbErstellen->isEnabled());
  EXPECT_FALSE(window.sbOptionen->isEnabled());
  EXPECT_FALSE(window.sbStartseite->isEnabled());
  EXPECT_FALSE(window.menSpeichernUnter->isEnabled());
  EXPECT_EQ(window.menNeu->title(), QStringLiteral("New"));
}

TEST_F(MainWindowTest, OpenEnablesWhatALoadedProjectOffers) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("ready.tvp", dir / "out.tvx"))));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrin - ready.tvp"));
  EXPECT_FALSE(window.sbSpeichern->isEnabled());
  EXPECT_TRUE(window.menSpeichernUnter->isEnabled());
  EXPECT_TRUE(window.sbOptionen->isEnabled());
  EXPECT_TRUE(window.sbStartseite->isEnabled());
  EXPECT_TRUE(window.sbErstellen->isEnabled());

  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("no-output.tvp", ""))));
  EXPECT_FALSE(window.sbErstellen->isEnabled());
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("no-mark.tvp", dir / "out.tvx", false))));
  EXPECT_FALSE(window.sbErstellen->isEnabled()) << "the navigation bar is shown but no brand mark is set";

  EXPECT_FALSE(window.OpenProject(QString::fromStdString(dir / "missing.tvp")));
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown[0], QStringLiteral("Tavrin|The chosen Tavrin project doesn't exist."));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrin - untitled"));
}

TEST_F(MainWindowTest, BlankTemplateStartPageAndSaveAs) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.NewBlankTemplate();
  EXPECT_TRUE(window.sbSpeichern->isEnabled());
  EXPECT_TRUE(window.sbOptionen->isEnabled());
  EXPECT_FALSE(window.sbErstellen->isEnabled());
  EXPECT_TRUE(window.CloseQuery()) << "a blank template has nothing unsaved";
  EXPECT_TRUE(messages.shown.empty());

  window.SetStartPage(QString::fromStdString(start));
  EXPECT_EQ(settings.Projekt.Startdatei, start);
  EXPECT_FALSE(settings.Projekt.Gespeichert);
  EXPECT_FALSE(window.sbErstellen->isEnabled()) << "no output file yet";
  window.SetStartPage(QString::fromStdString(dir / "notes.txt"));
  EXPECT_EQ(settings.Projekt.Startdatei, start) << "only HTML files are start pages";

  ASSERT_TRUE(window.SaveProjectTo(QString::fromStdString(dir / "plain")));
  EXPECT_TRUE(std::filesystem::exists(dir / "plain.tvp"));
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrin - plain.tvp"));
  EXPECT_FALSE(window.sbSpeichern->isEnabled());
  ASSERT_TRUE(window.SaveProjectTo(QString::fromStdString(dir / "other.project")));
  EXPECT_TRUE(std::filesystem::exists(dir / "other.project"));
}

TEST_F(MainWindowTest, TheCloseQueryAsksOnlyForUnsavedChanges) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.NewBlankTemplate();
  window.SetStartPage(QString::fromStdString(start));
  messages.answer = MessageService::Answer::kCancel;
  EXPECT_FALSE(window.CloseQuery());
  messages.answer = MessageService::Answer::kNo;
  EXPECT_TRUE(window.CloseQuery());
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_EQ(messages.shown[0], QStringLiteral("Tavrin|Do you want to save the current project?"));

  // Yes closes only once the project is saved: a save that fails keeps the window open.
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("p.tvp", dir / "out.tvx"))));
  window.SetStartPage(QString::fromStdString(start));
  std::filesystem::remove(dir / "p.tvp");
  std::filesystem::create_directory(dir / "p.tvp");  // nothing can be written in its place
  messages.answer = MessageService::Answer::kYes;
  EXPECT_FALSE(window.CloseQuery());
  std::filesystem::remove(dir / "p.tvp");
  EXPECT_TRUE(window.CloseQuery());
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "p.tvp"));
}

TEST_F(MainWindowTest, CreateHelpAndLanguage) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("p.tvp", dir / "out.tvx"))));
  EXPECT_TRUE(window.Create());
  EXPECT_TRUE(std::filesystem::exists(dir / "out.tvx"));
  std::filesystem::remove(start);
  EXPECT_FALSE(window.Create());
  ASSERT_FALSE(messages.shown.empty());
  EXPECT_EQ(messages.shown.back(),
            QStringLiteral("Tavrin|The chosen start file doesn't exist.\nPlease choose a different file."));

  window.ShowHelp(4, QString());  // no reader in this program folder
  EXPECT_EQ(messages.shown.back(), QStringLiteral("TvxView.exe not found|File 'TvxView.exe' could not be found.\r\n\r\n"
                                                  "This file is necessary to run the help file."));

  window.SwitchLanguage(kGerman);
  EXPECT_EQ(window.menNeu->title(), QStringLiteral("Neu"));
  EXPECT_EQ(window.menSprache2->actions().size(), 2);
  EXPECT_EQ(window.menSprache2->actions()[1]->text(), QStringLiteral("Deutsch"));
  EXPECT_TRUE(window.menSprache2->actions()[1]->isChecked());
  EXPECT_EQ(window.menUeberTavrin->text(), QStringLiteral("Über Tavrin"));
  // The toolkit's own buttons (message boxes, file dialogs) follow the switch too.
  QDialogButtonBox buttons(QDialogButtonBox::Yes | QDialogButtonBox::No);
  EXPECT_EQ(buttons.button(QDialogButtonBox::No)->text(), QStringLiteral("&Nein"));
  window.SwitchLanguage(kEnglish);
  QDialogButtonBox english(QDialogButtonBox::No);
  EXPECT_EQ(english.button(QDialogButtonBox::No)->text(), QStringLiteral("&No"));
}

// The Project menu's web-links switch is the user's, kept in the settings file and not
// in the project; Create builds with it.
TEST_F(MainWindowTest, TheWebLinksSwitchIsKeptAndReachesTheBuild) {
  start = dir.Write("site/index.htm", "<img src=\"/img/a.png?x=1\">");
  dir.Write("site/img/a.png", "png");
  const std::string project = Project("p.tvp", dir / "out.tvx");
  const std::string project_bytes = TempDir::Read(project);
  auto packs_the_picture = [](const TfrmHaupt& window) {
    for (const BuildEntry& entry : window.last_build().entries) {
      if (AsciiLower(entry.name).ends_with("/img/a.png")) return true;
    }
    return false;
  };
  {
    ProjectSettings settings;
    TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
    EXPECT_TRUE(window.menProjekt->actions().contains(window.menWebLinks));
    EXPECT_EQ(window.menWebLinks->text(), QStringLiteral("Read links as a web server would"));
    EXPECT_TRUE(window.menWebLinks->isCheckable());
    EXPECT_FALSE(window.menWebLinks->isChecked());
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(project)));
    ASSERT_TRUE(window.Create());
    EXPECT_FALSE(packs_the_picture(window));

    window.menWebLinks->trigger();
    EXPECT_TRUE(window.web_links());
    messages.answer = MessageService::Answer::kYes;  // to replacing the first output
    ASSERT_TRUE(window.Create());
    EXPECT_TRUE(packs_the_picture(window));
    window.SwitchLanguage(kGerman);
    EXPECT_EQ(window.menWebLinks->text(), QStringLiteral("Verweise wie ein Webserver lesen"));
    window.SwitchLanguage(kEnglish);
  }
  EXPECT_TRUE(LoadWebLinks(dir / "config/Tavrin.conf"));
  {
    ProjectSettings settings;
    TfrmHaupt again(settings, dir / "prog/", dir / "config/Tavrin.conf");
    EXPECT_TRUE(again.menWebLinks->isChecked()) << "the next run starts with the switch as it was left";
    again.menWebLinks->trigger();
    EXPECT_FALSE(again.web_links());
  }
  EXPECT_FALSE(LoadWebLinks(dir / "config/Tavrin.conf"));
  EXPECT_EQ(TempDir::Read(project), project_bytes) << "the project file does not hold the switch";
}

// The Project menu's start-folder switch is kept as the web-links switch is; Create and
// the wizard's Create (which runs Create) build with the start page's folder as the
// site root while it is on.
TEST_F(MainWindowTest, TheStartFolderSwitchIsKeptAndReachesTheBuild) {
  dir.Write("shared.css", "p {}");
  start = dir.Write("site/index.htm", "<link rel=stylesheet href=../shared.css>");
  const std::string project = Project("p.tvp", dir / "out.tvx");
  auto packs_the_stylesheet = [](const TfrmHaupt& window) {
    for (const BuildEntry& entry : window.last_build().entries) {
      if (AsciiLower(entry.name).ends_with("/shared.css")) return true;
    }
    return false;
  };
  {
    ProjectSettings settings;
    TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
    EXPECT_TRUE(window.menProjekt->actions().contains(window.menStartFolderOnly));
    EXPECT_EQ(window.menStartFolderOnly->text(), QStringLiteral("Pack only files inside the start page's folder"));
    EXPECT_TRUE(window.menStartFolderOnly->isCheckable());
    EXPECT_FALSE(window.menStartFolderOnly->isChecked());
    ASSERT_TRUE(window.OpenProject(QString::fromStdString(project)));
    ASSERT_TRUE(window.Create());
    EXPECT_TRUE(packs_the_stylesheet(window));
    EXPECT_EQ(window.last_build().outside.PackedFromOutside(), 1u);

    window.menStartFolderOnly->trigger();
    EXPECT_TRUE(window.start_folder_only());
    messages.answer = MessageService::Answer::kYes;  // to replacing the first output
    ASSERT_TRUE(window.Create());
    EXPECT_FALSE(packs_the_stylesheet(window));
    EXPECT_EQ(window.last_build().outside.Count(OutsideReason::kOutsideSite), 1u);
    window.SwitchLanguage(kGerman);
    EXPECT_EQ(window.menStartFolderOnly->text(), QStringLiteral("Nur Dateien im Ordner der Startseite packen"));
    window.SwitchLanguage(kEnglish);
  }
  EXPECT_TRUE(LoadStartFolderOnly(dir / "config/Tavrin.conf"));
  EXPECT_FALSE(LoadWebLinks(dir / "config/Tavrin.conf")) << "each switch is kept on its own";
  {
    ProjectSettings settings;
    TfrmHaupt again(settings, dir / "prog/", dir / "config/Tavrin.conf");
    EXPECT_TRUE(again.menStartFolderOnly->isChecked()) << "the next run starts with the switch as it was left";
    again.menStartFolderOnly->trigger();
    EXPECT_FALSE(again.start_folder_only());
  }
  EXPECT_FALSE(LoadStartFolderOnly(dir / "config/Tavrin.conf"));
}

// The progress window blocks the main window for as long as it is open, so no second
// build can start while one runs.
TEST_F(MainWindowTest, TheProgressWindowBlocksTheMainWindow) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  ASSERT_TRUE(window.OpenProject(QString::fromStdString(Project("p.tvp", dir / "out.tvx"))));
  window.show();
  QWidget* modal_during_build = nullptr;
  QTimer::singleShot(0, &window, [&] { modal_during_build = QApplication::activeModalWidget(); });
  EXPECT_TRUE(window.Create());
  EXPECT_NE(qobject_cast<TfrmErstellen*>(modal_during_build), nullptr);
}

// F1 starts the reader on the help file of the UI language at topic 4.
TEST_F(MainWindowTest, HelpStartsTheReaderOnTheHelpOfTheUiLanguage) {
  std::string viewer =
      dir.Write("prog/TvxView.exe", "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/args.txt\"\n");
  std::filesystem::permissions(viewer, std::filesystem::perms::owner_all);
  dir.Write("prog/HILFE.TVX", "help");
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.SwitchLanguage(kGerman);
  window.menHilfe2->trigger();
  ASSERT_TRUE(test::ProcessEventsUntil([&] { return std::filesystem::exists(dir / "prog/args.txt"); }));
  test::ProcessEventsUntil([&] { return std::filesystem::file_size(dir / "prog/args.txt") > 0; });
  EXPECT_EQ(TempDir::Read(dir / "prog/args.txt"), (dir / "prog/HILFE.TVX") + "\n!1|2|3|4\n");
  EXPECT_TRUE(messages.shown.empty());
}

// A reader that cannot be started (here: not executable) is reported, never ignored; so
// is a desktop without a program for the home page's address.
TEST_F(MainWindowTest, WhatTheDesktopCannotStartIsReported) {
  dir.Write("prog/TvxView.exe", "not a program");
  std::filesystem::permissions(dir / "prog/TvxView.exe", std::filesystem::perms::owner_read);
  dir.Write("prog/HELP.TVX", "help");
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.menHilfe2->trigger();
  ASSERT_EQ(messages.shown.size(), 1u);
  EXPECT_EQ(messages.shown.back(),
            QStringLiteral("Tavrin|") + QString::fromStdString(dir / "prog/TvxView.exe") + " could not be started.");

  {
    test::ScopedEnv no_opener("PATH", dir / "empty");  // no xdg-open, nor any other opener
    window.menTavrinHomepage->trigger();
  }
  ASSERT_EQ(messages.shown.size(), 2u);
  EXPECT_TRUE(messages.shown.back().startsWith(QStringLiteral("Tavrin|The desktop has no program that could open ")))
      << messages.shown.back().toStdString();
}

// The welcome page says all it has to say without a scroll bar at the window's default
// size, in both languages.
TEST_F(MainWindowTest, TheWelcomePageFitsTheDefaultWindow) {
  for (int language : {kEnglish, kGerman}) {
    SetUiLanguage(language);
    ProjectSettings settings;
    TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
    window.resize(MainWindowSize(1280));
    window.show();
    auto result = std::make_shared<QString>();
    ASSERT_TRUE(test::ProcessEventsUntil([&] {
      window.HTMLStart->page()->runJavaScript(
          QStringLiteral(
              "document.readyState == 'complete' && document.images.length == 2 && document.images[1].complete ? "
              "document.documentElement.scrollHeight + ' ' + window.innerHeight : ''"),
          [result](const QVariant& value) { *result = value.toString(); });
      QApplication::processEvents();
      return !result->isEmpty();
    }));
    QStringList heights = result->split(QLatin1Char(' '));
    ASSERT_EQ(heights.size(), 2);
    EXPECT_LE(heights[0].toInt(), heights[1].toInt()) << "language " << language;
  }
}

TEST(MainWindowSizeTest, FollowsTheScreensWidth) {
  EXPECT_EQ(MainWindowSize(1920), QSize(750, 540));
  EXPECT_EQ(MainWindowSize(800), QSize(750, 540));
  EXPECT_EQ(MainWindowSize(799), QSize(630, 460));
  EXPECT_EQ(MainWindowSize(640), QSize(630, 460));
}

// The real controls: the toolbar's New opens the new-project dialog, the recent
// entries and the Language menu work through their menu actions.
TEST_F(MainWindowTest, ControlsRunTheirCommands) {
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  window.show();
  // New -> "as blank template" -> OK.
  QTimer::singleShot(0, [] {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<TfrmNeuesProjekt*>(widget)) {
        dialog->rbNeuesProjektLeereVorlage->setChecked(true);
        dialog->sbOK->click();
      }
    }
  });
  window.sbNeu->trigger();
  EXPECT_TRUE(window.sbSpeichern->isEnabled());
  EXPECT_TRUE(window.sbOptionen->isEnabled());

  // Two projects opened make two recent entries, the latest first.
  std::string first = Project("first.tvp", dir / "out.tvx");
  std::string second = Project("second.tvp", dir / "out.tvx");
  window.OpenProject(QString::fromStdString(first));
  window.OpenProject(QString::fromStdString(second));
  ASSERT_TRUE(window.menProjektLaden[1]->isVisible());
  EXPECT_FALSE(window.menProjektLaden[2]->isVisible());
  window.menProjektLaden[1]->trigger();
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Tavrin - first.tvp"));
  // An entry whose file is gone says so and leaves the list.
  std::filesystem::remove(second);
  window.menProjektLaden[1]->trigger();
  EXPECT_EQ(messages.shown.back(), QStringLiteral("Tavrin|The chosen Tavrin project doesn't exist."));
  EXPECT_FALSE(window.menProjektLaden[1]->isVisible());

  // The Language menu switches and keeps the choice for the next start.
  window.menSprache2->actions()[1]->trigger();
  EXPECT_EQ(window.sbOeffnen->text(), QStringLiteral("Öffnen"));
  EXPECT_EQ(LoadLanguage(dir / "config/Tavrin.conf"), kGerman);
  window.close();
  EXPECT_EQ(LoadRecentProjects(dir / "config/Tavrin.conf"), RecentList{first}) << "closing writes the recent list";
}

// "/c" builds without a window, with and without a display, and says why it failed.
TEST(UnattendedBuildTest, SlashCBuildsAndExitsWithTheOutcome) {
  TempDir dir;
  std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
  std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  auto project = [&](const std::string& start, const std::string& output) {
    ASSERT_EQ(
        test::Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", output, "--type", "1"}).status,
        0);
  };
  auto run = [&] {
    return Shell("cd " + ShellQuoted(dir.path()) +
                 " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu " + ShellQuoted(tavrin) + " /C p.tvp");
  };
  project(sample, "out.tvx");
  test::TvxRun built = run();
  EXPECT_EQ(built.status, 0) << built.err;
  EXPECT_EQ(test::Tvx(dir.path(), {"verify", "out.tvx"}).status, 0);
  EXPECT_EQ(LoadRecentProjects(SettingsFileIn(dir / "config")), RecentList{dir / "p.tvp"})
      << "the built project stands first in the recent list";

  project(dir / "gone.htm", "out2.tvx");
  test::TvxRun gone = run();
  EXPECT_EQ(gone.status, 1);
  EXPECT_NE(gone.err.find("The chosen start file doesn't exist."), std::string::npos) << gone.err;

  project(sample, "missing/out.tvx");
  test::TvxRun folder = run();
  EXPECT_EQ(folder.status, 1);
  EXPECT_NE(folder.err.find("The output file could not be created."), std::string::npos) << folder.err;

  // With a display it builds just the same, still without a window.
  project(sample, "shown.tvx");
  test::TvxRun displayed = Shell("cd " + ShellQuoted(dir.path()) + " && env DISPLAY=" + test::VirtualDisplay::Name() +
                                 " XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
                                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu " + ShellQuoted(tavrin) + " /c p.tvp");
  EXPECT_EQ(displayed.status, 0) << displayed.err;
  EXPECT_EQ(test::Tvx(dir.path(), {"verify", "shown.tvx"}).status, 0);
}

// /c builds with the switch as the application keeps it, and prints tvx's summary.
TEST(UnattendedBuildTest, SlashCPacksOnlyTheStartFolderWhenTheSwitchSaysSo) {
  TempDir dir;
  std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
  dir.Write("outside.htm", "beside the site");
  std::string start = dir.Write("site/index.htm", "<a href=../outside.htm>o</a>");
  ASSERT_EQ(
      test::Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", "out.tvx", "--type", "1"}).status,
      0);
  auto build = [&] {
    return Shell("cd " + ShellQuoted(dir.path()) +
                 " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu " + ShellQuoted(tavrin) + " /c p.tvp");
  };
  test::TvxRun off = build();
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_NE(test::Tvx(dir.path(), {"list", "out.tvx"}).out.find("\tOUTSIDE.HTM\n"), std::string::npos);
  EXPECT_NE(off.err.find("every reference inside.\n  1 file packed from outside the start page's folder.\n"),
            std::string::npos)
      << off.err;

  ASSERT_EQ(SaveStartFolderOnly(SettingsFileIn(dir / "config"), true), std::nullopt);
  test::TvxRun on = build();
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_EQ(test::Tvx(dir.path(), {"list", "out.tvx"}).out.find("\tOUTSIDE.HTM\n"), std::string::npos);
  EXPECT_NE(on.err.find(", 1 to files outside the site.\n"), std::string::npos) << on.err;
}

TEST(UnattendedBuildTest, SlashCReadsLinksAsTheSwitchSays) {
  TempDir dir;
  std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
  std::string start = dir.Write("site/index.htm", "<img src=\"/img/a.png?x=1\">");
  dir.Write("site/img/a.png", "png");
  ASSERT_EQ(
      test::Tvx(dir.path(), {"project", "new", "p.tvp", "--start", start, "--output", "out.tvx", "--type", "1"}).status,
      0);
  auto build = [&] {
    return Shell("cd " + ShellQuoted(dir.path()) +
                 " && env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") +
                 " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu " + ShellQuoted(tavrin) + " /c p.tvp");
  };
  test::TvxRun off = build();
  ASSERT_EQ(off.status, 0) << off.err;
  EXPECT_EQ(test::Tvx(dir.path(), {"list", "out.tvx"}).out.find("\tA.PNG\n"), std::string::npos);
  EXPECT_NE(off.err.find("1 references to missing files would be found with Project > \"Read links as a web "
                         "server would\"."),
            std::string::npos)
      << off.err;

  ASSERT_EQ(SaveWebLinks(SettingsFileIn(dir / "config"), true), std::nullopt);
  test::TvxRun on = build();
  ASSERT_EQ(on.status, 0) << on.err;
  EXPECT_NE(test::Tvx(dir.path(), {"list", "out.tvx"}).out.find("\tA.PNG\n"), std::string::npos);
  EXPECT_NE(on.err.find("every reference inside."), std::string::npos) << on.err;
}

// Standard error of an unattended run holds only what the build says: nothing about
// the graphics set-up or the sandbox.
void ExpectNoBackendNoise(const std::string& err) {
  for (const char* word :
       {"qt.", "QStandardPaths", "XDG_RUNTIME_DIR", "WebEngineContext", "graphics", "backend", "OpenGL", "GPU",
        "sandbox", "Sandbox", "vaapi", "libva", "propagateSizeHints", "ERROR:", "WARNING:"}) {
    EXPECT_EQ(err.find(word), std::string::npos) << word << " in:\n" << err;
  }
}

std::string TavrinProgram() { return (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string(); }

// Tavrin with `arguments` in `folder`, without a display or on the virtual one, and with
// HOME and the settings below `folder`. A run still going after two minutes waits for
// somebody and is ended (status 124).
test::TvxRun RunTavrin(const std::string& folder, const std::string& arguments, bool display) {
  std::string environment =
      display ? "env DISPLAY=" + test::VirtualDisplay::Name() : std::string("env -u DISPLAY -u WAYLAND_DISPLAY");
  return Shell("cd " + ShellQuoted(folder) + " && " + environment + " HOME=" + ShellQuoted(folder) +
               " XDG_CONFIG_HOME=" + ShellQuoted(folder + "/config") + " XDG_DATA_HOME=" +
               ShellQuoted(folder + "/data") + " timeout 120 " + ShellQuoted(TavrinProgram()) + " " + arguments);
}

// What an unattended build prints: the summary on success, the output's own name on a
// failure (never the temporary file beside it), and no noise either way.
TEST(UnattendedBuildTest, SaysWhatItBuiltOrWhichOutputFailed) {
  TempDir dir;
  std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  struct Case {
    const char* output;
    bool display;
    int status;
  };
  const Case cases[] = {
      {"out.tvx", false, 0},
      {"shown.tvx", true, 0},
      {"missing/out.tvx", false, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.output) + (c.display ? " with a display" : " without a display"));
    ASSERT_EQ(test::Tvx(dir.path(), {"project", "new", "p.tvp", "--start", sample, "--output", c.output, "--type", "1"})
                  .status,
              0);
    test::TvxRun run = RunTavrin(dir.path(), "/c p.tvp", c.display);
    EXPECT_EQ(run.status, c.status) << run.err;
    ExpectNoBackendNoise(run.err);
    if (c.status == 0) {
      // The summary of tvx build, which names the output as the project does: in full.
      EXPECT_EQ(run.err.rfind("Built " + (dir / c.output) + ": ", 0), 0u) << run.err;
      EXPECT_NE(run.err.find(" entries"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.err.find("Cannot create file " + (dir / c.output) + ":"), std::string::npos)
          << "names the output:\n"
          << run.err;
      EXPECT_EQ(run.err.find(".tmp"), std::string::npos) << "names no temporary file:\n" << run.err;
    }
  }
}

// "/c" without a project has nothing to build: without a display it shows how to start
// the program, and --version answers with or without one.
TEST(UnattendedBuildTest, UsageAndVersionWithoutAWindow) {
  TempDir dir;
  struct Case {
    const char* arguments;
    bool display;
    int status;
    std::string out;
    std::string err_starts;
  };
  const Case cases[] = {
      {"/c", false, 2, "", "Usage: Tavrin [PROJECT.tvp]\n"},
      {"/C", false, 2, "", "Usage: Tavrin [PROJECT.tvp]\n"},
      {"--version", false, 0, "Tavrin 1.56\n", ""},
      {"--version", true, 0, "Tavrin 1.56\n", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments) + (c.display ? " with a display" : " without a display"));
    test::TvxRun run = RunTavrin(dir.path(), c.arguments, c.display);
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err.rfind(c.err_starts, 0), 0u) << run.err;
    if (c.err_starts.empty()) EXPECT_EQ(run.err, "");
  }
}

// "/c" never waits for a person: with a display as without one, a project that cannot
// be built is said on standard error and the run ends with status 1, no box shown.
TEST(UnattendedBuildTest, SlashCNeverWaitsForAPerson) {
  TempDir dir;
  std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  struct Case {
    const char* name;
    std::string start;  // empty: no project file at all
    const char* output;
    const char* says;
  };
  const Case cases[] = {
      {"a project file that does not exist", "", "out.tvx", "The chosen Tavrin project doesn't exist."},
      {"a start page that was renamed", dir / "renamed.htm", "out.tvx", "The chosen start file doesn't exist."},
      {"an output folder that does not exist", sample, "missing/out.tvx", "The output file could not be created."},
  };
  for (bool display : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (display ? " with a display" : " without a display"));
      std::filesystem::remove(dir / "p.tvp");
      if (!c.start.empty()) {
        ASSERT_EQ(
            test::Tvx(dir.path(), {"project", "new", "p.tvp", "--start", c.start, "--output", c.output, "--type", "1"})
                .status,
            0);
      }
      test::TvxRun run = RunTavrin(dir.path(), "/c p.tvp", display);
      EXPECT_EQ(run.status, 1) << run.err;
      EXPECT_NE(run.err.find(c.says), std::string::npos) << run.err;
    }
  }
}

// Projects whose names differ only in letter case are two files on Linux: building
// each keeps both in the recent list, and the Project menu shows them from "~".
TEST_F(MainWindowTest, ProjectsDifferingInCaseAreTwoRecentEntries) {
  std::filesystem::create_directories(dir / "Documents/club");
  std::string sample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";
  for (const char* name : {"Zeta", "zeta"}) {
    std::string project = std::string("Documents/club/") + name + ".tvp";
    ASSERT_EQ(test::Tvx(dir.path(), {"project", "new", project, "--start", sample, "--output",
                                     std::string(name) + ".tvx", "--type", "1"})
                  .status,
              0);
    test::TvxRun run = RunTavrin(dir.path(), "/c " + ShellQuoted(project), false);
    ASSERT_EQ(run.status, 0) << run.err;
  }
  std::string settings_file = SettingsFileIn(dir / "config");
  EXPECT_EQ(LoadRecentProjects(settings_file),
            (RecentList{dir / "Documents/club/zeta.tvp", dir / "Documents/club/Zeta.tvp"}));

  test::ScopedEnv home("HOME", dir.path());
  ProjectSettings settings;
  TfrmHaupt window(settings, dir / "prog/", settings_file);
  EXPECT_EQ(window.menProjektLaden[0]->text(), QString::fromUtf8("~/Documents/…/zeta.tvp"));
  EXPECT_EQ(window.menProjektLaden[1]->text(), QString::fromUtf8("~/Documents/…/Zeta.tvp"));
  EXPECT_FALSE(window.menProjektLaden[2]->isVisible());
}

// "/c" alone on a display starts the main window like no argument at all, without a
// message. (With a project file that does not exist it is an unattended run that
// fails: SlashCNeverWaitsForAPerson.)
TEST(InteractiveStartTest, SlashCWithoutAProjectOpensTheMainWindow) {
  TempDir dir;
  std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
  for (const char* arguments : {"/c"}) {
    test::TvxRun started =
        Shell("cd " + ShellQuoted(dir.path()) + " && env DISPLAY=" + test::VirtualDisplay::Name() +
              " XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") + " XDG_DATA_HOME=" + ShellQuoted(dir / "data") +
              " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu timeout 4 " + ShellQuoted(tavrin) + " " + arguments);
    EXPECT_EQ(started.status, 124) << arguments << ": the window was still open when the time ran out";
    EXPECT_EQ(started.err.find("Tavrin:"), std::string::npos) << started.err;
  }
}

// An interactive start registers the project files with the desktop.
TEST(InteractiveStartTest, RegistersTheProjectFileType) {
  TempDir dir;
  std::string tavrin = (std::filesystem::path(TVX_BINARY).parent_path() / "Tavrin").string();
  // The program runs until it is told to end; a few seconds are enough for its start.
  test::TvxRun started =
      Shell("cd " + ShellQuoted(dir.path()) + " && env DISPLAY=" + test::VirtualDisplay::Name() +
            " XDG_CONFIG_HOME=" + ShellQuoted(dir / "config") + " XDG_DATA_HOME=" + ShellQuoted(dir / "data") +
            " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu timeout 6 " + ShellQuoted(tavrin) + "; true");
  EXPECT_TRUE(std::filesystem::exists(dir / "data/mime/packages/tavrin.xml")) << started.err;
  EXPECT_TRUE(std::filesystem::exists(dir / "data/applications/tavrin.desktop"));
  EXPECT_NE(TempDir::Read(dir / "data/applications/tavrin.desktop").find("%f"), std::string::npos);
}

}  // namespace
}  // namespace tavrin

#endif
