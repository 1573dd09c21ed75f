// What a build may write over: never one of its own inputs, a file that is not an
// output only when asked, and nothing at all before its new output is complete.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "format/output_reader.h"
#include "i18n/message_catalog.h"
#include "pack/build_driver.h"
#include "pack/build_result.h"
#include "pack/output_target.h"
#include "project/settings.h"
#include "support/output_encoder.h"
#include "support/output_parse.h"
#include "support/temp_dir.h"
#include "support/test_host.h"

namespace tavrin {
namespace {

// A file of someone else's that happens to lie at the output path.
const char kBashrc[] =
    "# ~/.bashrc: executed by bash(1) for non-login shells.\n"
    "export PATH=\"$HOME/bin:$PATH\"\n"
    "alias ll='ls -alF'\n";

// A program's first bytes, holding the settings marker's text as the reader program does.
std::string ProgramHoldingTheMarker() {
  return "\177ELF" + std::string(3000, '\1') + "*M2E*7A" + std::string(500, 'p');
}

TEST(OutputPathHoldsTest, TellsOutputsOfOursFromEveryOtherFile) {
  test::TempDir dir;
  const std::string data_only = test::TypicalOutput().Encode().bytes;
  test::TestOutput behind_program = test::TypicalOutput();
  behind_program.viewer = ProgramHoldingTheMarker();
  test::TestOutput behind_script = test::TypicalOutput();
  behind_script.viewer = "#!/bin/sh\nexec reader \"$0\"\n";
  std::string damaged = data_only;
  damaged[40] ^= 0x20;  // a byte of the scrambled settings: the block's check value no longer holds

  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    OutputPathHolds expected;
  };
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, OutputPathHolds::kNothing},
      {"an empty file", [&](const std::string& path) { dir.Write(path, ""); }, OutputPathHolds::kOutput},
      {"a data-only output", [&](const std::string& path) { dir.Write(path, data_only); }, OutputPathHolds::kOutput},
      {"an executable output whose program holds the marker's text",
       [&](const std::string& path) { dir.Write(path, behind_program.Encode().bytes); }, OutputPathHolds::kOutput},
      {"an output behind a script", [&](const std::string& path) { dir.Write(path, behind_script.Encode().bytes); },
       OutputPathHolds::kOutput},
      {"a symbolic link to an output",
       [&](const std::string& path) {
         std::filesystem::create_symlink(dir.Write(path + ".target", data_only), dir / path);
       },
       OutputPathHolds::kOutput},
      {"a dangling symbolic link",
       [&](const std::string& path) { std::filesystem::create_symlink("gone", dir / path); },
       OutputPathHolds::kNothing},
      {"a shell's settings file", [&](const std::string& path) { dir.Write(path, kBashrc); },
       OutputPathHolds::kForeign},
      {"an output behind a line of text", [&](const std::string& path) { dir.Write(path, "notes\n" + data_only); },
       OutputPathHolds::kForeign},
      {"an output whose settings block is damaged", [&](const std::string& path) { dir.Write(path, damaged); },
       OutputPathHolds::kForeign},
      {"a program that holds the marker's text but no output",
       [&](const std::string& path) { dir.Write(path, ProgramHoldingTheMarker()); }, OutputPathHolds::kForeign},
      {"the marker alone", [&](const std::string& path) { dir.Write(path, "*M2E*7A"); }, OutputPathHolds::kForeign},
      {"a folder", [&](const std::string& path) { std::filesystem::create_directories(dir / path); },
       OutputPathHolds::kNoFile},
      {"a pipe", [&](const std::string& path) { ASSERT_EQ(::mkfifo((dir / path).c_str(), 0600), 0); },
       OutputPathHolds::kNoFile},
      {"a symbolic link to a device",
       [&](const std::string& path) { std::filesystem::create_symlink("/dev/null", dir / path); },
       OutputPathHolds::kNoFile},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string name = "case" + std::to_string(++n);
    c.make(name);
    EXPECT_EQ(WhatOutputPathHolds(dir / name), c.expected) << c.what;
  }
  EXPECT_TRUE(OutputReader::HoldsSettingsBlock(dir.Write("plain.tvx", data_only)));
  EXPECT_FALSE(OutputReader::HoldsSettingsBlock(dir / "nothing.tvx"));
}

class OutputTargetTest : public ::testing::Test {
 protected:
  OutputTargetTest() : host(dir / "prog/") {
    std::filesystem::create_directories(dir / "prog");
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    settings.Projekt.LeistenBrandmarke = "";
    settings.Projekt.Ausgabedateityp = "1";
    // The page names the picture in another letter case, as the build's lookup allows.
    settings.Projekt.Startdatei = dir.Write("site/index.htm", "<img src=PIC.GIF><a href=sub/page.htm>");
    dir.Write("site/pic.gif", "GIF89a-picture");
    dir.Write("site/sub/page.htm", "<img src=../pic.gif>");
    settings.Projekt.Ausgabedatei = dir / "out.tvx";
  }

  BuildResult Build(bool batch, bool force = false) {
    settings.Projekt.BatchMode = batch;
    BuildState state(settings, host);
    state.ReplaceForeignFile = force;
    BuildResult result = RunBuild(state);
    settings.Projekt.BatchMode = false;
    return result;
  }

  // Every file below the test's folder with its bytes (links as their targets' names):
  // what a build that must touch nothing leaves as it was.
  std::map<std::string, std::string> Files() {
    std::map<std::string, std::string> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(dir.path())) {
      if (item.is_symlink()) {
        files[item.path()] = "-> " + std::filesystem::read_symlink(item.path()).string();
      } else if (item.is_regular_file()) {
        files[item.path()] = test::TempDir::Read(item.path());
      } else {
        files[item.path()] = "folder";
      }
    }
    return files;
  }

  void ResetHost() {
    host.current_files.clear();
    host.questions.clear();
    host.foreign_questions.clear();
    host.errors.clear();
  }

  test::TempDir dir;
  ProjectSettings settings;
  test::TestHost host;
};

// An output that is one of the build's inputs stops the build with a message that says
// which, and nothing is written: the start page, the brand mark and the expiry page
// before any question, a packed file when the crawl meets it. Files are compared as
// files: another letter case, a symbolic link and a hard link name the same one.
// --force replaces a file that is not an output, never an input.
TEST_F(OutputTargetTest, TheOutputIsNeverOneOfTheBuildsInputs) {
  struct Case {
    const char* what;
    std::function<void()> arrange;
    Msg message;
    std::string referrer;  // the page named for a packed file
  };
  const std::string index = dir / "site/index.htm";
  const Case cases[] = {
      {"the start page", [&] { settings.Projekt.Ausgabedatei = index; }, Msg::kOutputIsStartPage, ""},
      {"the start page named in another letter case",
       [&] {
         settings.Projekt.Startdatei = dir / "site/INDEX.HTM";
         settings.Projekt.Ausgabedatei = index;
       },
       Msg::kOutputIsStartPage, ""},
      {"a symbolic link to the start page",
       [&] {
         std::filesystem::create_symlink(index, dir / "link.tvx");
         settings.Projekt.Ausgabedatei = dir / "link.tvx";
       },
       Msg::kOutputIsStartPage, ""},
      {"the brand mark",
       [&] { settings.Projekt.Ausgabedatei = settings.Projekt.LeistenBrandmarke = dir.Write("mark.gif", "GIF89a"); },
       Msg::kOutputIsBrandMark, ""},
      {"the expiry page",
       [&] { settings.Projekt.Ausgabedatei = dir.Write("prog/expirationmessage.html", "<p>expired</p>"); },
       Msg::kOutputIsExpiryPage, ""},
      {"a packed picture", [&] { settings.Projekt.Ausgabedatei = dir / "site/pic.gif"; }, Msg::kOutputIsPackedFile,
       index},
      {"a packed page", [&] { settings.Projekt.Ausgabedatei = dir / "site/sub/page.htm"; }, Msg::kOutputIsPackedFile,
       index},
      {"a hard link to a packed picture",
       [&] {
         ASSERT_EQ(::link((dir / "site/pic.gif").c_str(), (dir / "hard.tvx").c_str()), 0);
         settings.Projekt.Ausgabedatei = dir / "hard.tvx";
       },
       Msg::kOutputIsPackedFile, index},
  };
  for (const Case& c : cases) {
    c.arrange();
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batch ? ", batch mode with --force" : ", the application after Yes"));
      const std::map<std::string, std::string> before = Files();
      ResetHost();
      host.answer_overwrite = host.answer_replace_foreign = true;
      BuildResult result = Build(batch, /*force=*/true);
      EXPECT_EQ(result.outcome, BuildOutcome::kRefused);
      std::vector<std::string> values{settings.Projekt.Ausgabedatei};
      if (!c.referrer.empty()) values.push_back(c.referrer);
      EXPECT_EQ(host.errors, std::vector<std::string>{"Tavrin\n" + FillPlaceholders(MessageText(c.message), values)});
      if (c.message != Msg::kOutputIsPackedFile) {
        EXPECT_TRUE(host.questions.empty() && host.foreign_questions.empty()) << "refused before any question";
      }
      EXPECT_EQ(Files(), before) << "every file as it was, no temporary file left";
    }
    settings.Projekt.Startdatei = index;
    settings.Projekt.LeistenBrandmarke = "";
  }
  ASSERT_NE(host.errors[0].find("' is a file of the project: '" + index + "' refers to it."), std::string::npos)
      << host.errors[0];
}

// A file at the output path that is not an output of ours: the application asks a
// question of its own (No keeps it), batch mode refuses it unless told to replace it.
TEST_F(OutputTargetTest, AFileThatIsNotAnOutputIsReplacedOnlyWhenAsked) {
  const std::string output = dir.Write("out.tvx", kBashrc);

  host.answer_replace_foreign = false;
  EXPECT_EQ(Build(false).outcome, BuildOutcome::kCancelled);
  EXPECT_EQ(host.foreign_questions,
            std::vector<std::string>{"The file '" + output +
                                     "' already exists and is not a Tavrin output file.\nDo you want to replace it "
                                     "with the output file? Its present content will be lost."});
  EXPECT_TRUE(host.questions.empty()) << "not the usual overwrite question";
  EXPECT_TRUE(host.errors.empty());
  EXPECT_EQ(test::TempDir::Read(output), kBashrc);

  ResetHost();
  BuildResult refused = Build(true);
  EXPECT_EQ(refused.outcome, BuildOutcome::kRefused);
  EXPECT_TRUE(refused.kept_foreign_file);
  EXPECT_EQ(host.errors, std::vector<std::string>{"Tavrin\nThe file '" + output +
                                                  "' already exists and is not a Tavrin output file, so it has not "
                                                  "been replaced.\nPlease choose a different output file."});
  EXPECT_TRUE(host.foreign_questions.empty()) << "batch mode asks nothing";
  EXPECT_EQ(test::TempDir::Read(output), kBashrc);

  for (bool batch : {false, true}) {
    dir.Write("out.tvx", kBashrc);
    ResetHost();
    host.answer_replace_foreign = true;
    BuildResult replaced = Build(batch, /*force=*/batch);
    EXPECT_TRUE(replaced.complete()) << batch;
    EXPECT_FALSE(replaced.kept_foreign_file);
    EXPECT_TRUE(host.errors.empty()) << batch;
    const test::ParsedOutput built = test::ParseOutput(test::TempDir::Read(output));
    EXPECT_TRUE(std::any_of(built.entries.begin(), built.entries.end(), [](const test::ParsedEntry& entry) {
      return entry.content == "GIF89a-picture";
    })) << batch;
  }
}

// A folder, a pipe or a device at the output path is never replaced, whatever the
// answer and with --force too: renaming over it would put the output in its place.
TEST_F(OutputTargetTest, SomethingOtherThanAFileIsNeverReplaced) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> make;
    std::function<bool(const std::string& path)> still_there;
  };
  const Case cases[] = {
      {"a folder", [](const std::string& path) { std::filesystem::create_directories(path); },
       [](const std::string& path) { return std::filesystem::is_directory(path); }},
      {"a pipe", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); },
       [](const std::string& path) { return std::filesystem::is_fifo(path); }},
      {"a symbolic link to a device",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/null", path); },
       [](const std::string& path) {
         return std::filesystem::is_symlink(path) && std::filesystem::read_symlink(path) == "/dev/null";
       }},
  };
  int n = 0;
  for (const Case& c : cases) {
    settings.Projekt.Ausgabedatei = dir / ("out" + std::to_string(++n));
    c.make(settings.Projekt.Ausgabedatei);
    for (bool batch : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (batch ? ", batch mode with --force" : ", the application"));
      ResetHost();
      host.answer_overwrite = host.answer_replace_foreign = true;
      EXPECT_EQ(Build(batch, /*force=*/true).outcome, BuildOutcome::kRefused);
      EXPECT_EQ(host.errors, std::vector<std::string>{"Tavrin\n'" + settings.Projekt.Ausgabedatei +
                                                      "' is not a file but a folder, a device, a pipe or a socket, "
                                                      "and cannot be replaced by the output file.\nPlease choose a "
                                                      "different output file."});
      EXPECT_TRUE(host.questions.empty() && host.foreign_questions.empty());
      EXPECT_TRUE(c.still_there(settings.Projekt.Ausgabedatei));
    }
  }
}

// An earlier output, of either kind, and an empty file are replaced as before: batch
// mode without a question, the application after its overwrite question.
TEST_F(OutputTargetTest, AnEarlierOutputIsReplacedAsBefore) {
  ::chmod(dir.Write("prog/TvxView.exe", ProgramHoldingTheMarker()).c_str(), 0755);
  for (const char* type : {"1", "0"}) {
    settings.Projekt.Ausgabedateityp = type;
    ASSERT_TRUE(Build(true).complete()) << type;
    for (bool batch : {true, false}) {
      ResetHost();
      EXPECT_TRUE(Build(batch).complete()) << type << batch;
      EXPECT_EQ(host.questions.size(), batch ? 0u : 1u) << type;
      EXPECT_TRUE(host.foreign_questions.empty()) << type;
    }
  }
  for (bool batch : {true, false}) {
    dir.Write("out.tvx", "");
    ResetHost();
    EXPECT_TRUE(Build(batch).complete()) << "an empty file holds nothing to lose";
    EXPECT_EQ(host.questions.size(), batch ? 0u : 1u);
    EXPECT_TRUE(host.foreign_questions.empty());
  }
}

// After Yes to the overwrite question the previous output stays exactly as it was until
// the new one is complete: a build that fails keeps it byte for byte, whatever stops it.
TEST_F(OutputTargetTest, YesToTheOverwriteQuestionDeletesNothing) {
  ASSERT_TRUE(Build(false).complete());
  const std::map<std::string, std::string> before = Files();
  struct Case {
    const char* what;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"no reader program for an executable output", [&] { settings.Projekt.Ausgabedateityp = "0"; }},
      {"the picture gone when it is packed",
       [&] {
         // Once the start page has been scanned and is being written: its references
         // have found the picture, which is packed after it.
         host.on_check_point = [&](long) {
           if (std::count_if(host.current_files.begin(), host.current_files.end(), [](const std::string& text) {
                 return text.find("index.htm") != std::string::npos;
               }) >= 2) {
             std::filesystem::remove(dir / "site/pic.gif");
           }
         };
       }},
      {"the start page gone", [&] { std::filesystem::rename(dir / "site/index.htm", dir / "index.old"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ResetHost();
    host.answer_overwrite = true;
    c.arrange();
    settings.Projekt.BatchMode = false;
    BuildState state(settings, host);
    state.Threads = 0;
    BuildResult result = RunBuild(state);
    EXPECT_FALSE(result.complete());
    EXPECT_EQ(host.questions.size(), 1u);
    EXPECT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(test::TempDir::Read(settings.Projekt.Ausgabedatei), before.at(settings.Projekt.Ausgabedatei));
    // Put back what the case changed.
    host.on_check_point = nullptr;
    settings.Projekt.Ausgabedateityp = "1";
    dir.Write("site/pic.gif", "GIF89a-picture");
    if (std::filesystem::exists(dir / "index.old")) std::filesystem::rename(dir / "index.old", dir / "site/index.htm");
    EXPECT_EQ(Files(), before);
  }
}

}  // namespace
}  // namespace tavrin
