/*
 * Runs shell commands for the tests with std::system. Standard output and error go to files in a
 * TempDir that are read back after the command ends. Tvx adds a change of folder and the quoted
 * TVX_BINARY, then goes through Shell.
 */
#include "support/run_tvx.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>

#include "support/temp_dir.h"

namespace tavrin::test {

std::string ShellQuoted(const std::string& text) {
  std::string quoted = "'";
  // Each ' becomes '\'' (close, escaped quote, reopen): it's becomes 'it'\''s'.
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

TvxRun Shell(const std::string& command) {
  TempDir capture;
  std::string full =
      "(" + command + ") >" + ShellQuoted(capture / "out") + " 2>" + ShellQuoted(capture / "err") + " </dev/null";
  int raw = std::system(full.c_str());
  EXPECT_TRUE(WIFEXITED(raw)) << command;
  // The status is still decoded when the command did not exit normally; only the expectation
  // records that case.
  return {WEXITSTATUS(raw), TempDir::Read(capture / "out"), TempDir::Read(capture / "err")};
}

TvxRun Tvx(const std::string& cwd, const std::vector<std::string>& args) {
  std::string command = "cd " + ShellQuoted(cwd) + " && " + ShellQuoted(TVX_BINARY);
  for (const std::string& arg : args) command += " " + ShellQuoted(arg);
  return Shell(command);
}

}  // namespace tavrin::test
