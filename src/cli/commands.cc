#include "cli/commands.h"

#include "cli/build_command.h"
#include "cli/project_commands.h"

namespace tavrin::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"project", RunProjectCommand},
      {"build", RunBuildCommand},
  };
  return commands;
}

}  // namespace tavrin::cli
