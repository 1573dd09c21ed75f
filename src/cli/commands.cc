#include "cli/commands.h"

namespace tavrin::cli {

const std::vector<Command>& Commands() {
  static const std::vector<Command> commands = {};
  return commands;
}

}  // namespace tavrin::cli
