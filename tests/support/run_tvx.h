// Runs the tvx program for command-line tests.
#pragma once

#include <string>
#include <vector>

namespace tavrin::test {

struct TvxRun {
  int status;
  std::string out;
  std::string err;
};

// Quotes a text for the shell.
std::string ShellQuoted(const std::string& text);

// Runs tvx with `args` in the folder `cwd`, standard input empty.
TvxRun Tvx(const std::string& cwd, const std::vector<std::string>& args);

// Runs a shell command; gives its exit status and standard output.
TvxRun Shell(const std::string& command);

}  // namespace tavrin::test
