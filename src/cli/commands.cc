/*
 * Maps each tvx command name to the function that runs it, in a table built on the first call and
 * listed in help order.
 */
#include "cli/commands.h"

#include "cli/build_command.h"
#include "cli/output_commands.h"
#include "cli/project_commands.h"
#include "cli/serve_command.h"

namespace tavrin::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"project", RunProjectCommand}, {"build", RunBuildCommand}, {"list", RunList},   {"verify", RunVerify},
      {"settings", RunSettings},      {"extract", RunExtract},    {"serve", RunServe},
  };
  return commands;
}

}  // namespace tavrin::cli
