// The commands of tvx. Each takes the arguments after its name and gives the exit
// status.
#pragma once

#include <string>
#include <vector>

namespace tavrin::cli {

constexpr int kSuccess = 0;
constexpr int kFailure = 1;
constexpr int kUsageError = 2;

using Args = std::vector<std::string>;

struct Command {
  const char* name;
  int (*run)(const Args& args);
};

// Every command, in the order the help lists them.
const std::vector<Command>& Commands();

}  // namespace tavrin::cli
