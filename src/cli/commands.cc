#include "cli/commands.h"

#include "cli/output_commands.h"

namespace tavrin::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {
      {"list", RunList},
      {"verify", RunVerify},
      {"settings", RunSettings},
      {"extract", RunExtract},
  };
  return commands;
}

}  // namespace tavrin::cli
