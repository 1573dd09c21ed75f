// tvx: the command-line face of the core. Data goes to standard output, messages to
// standard error; exit status 0 on success, 1 on failure, 2 on a usage error.
#include <iostream>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "i18n/version.h"

namespace {

const char kUsage[] =
    "Usage: tvx COMMAND [OPTIONS] ...\n"
    "\n"
    "Tavrin turns a folder of linked HTML pages into one self-contained file.\n"
    "\n"
    "Commands:\n"
    "  project show FILE            print every stored field of a project file\n"
    "  project new FILE --start PATH --output PATH [--type 0|1] [--set Field=Value]...\n"
    "                               write a new project file from the defaults\n"
    "  project resave FILE [NEWFILE] load a project file and save it in the current version\n"
    "  build [--web-links] [--site-root DIR] [--report FILE] [--threads N] [--force]\n"
    "        PROJECT.tvp\n"
    "                               build a project's output without asking anything\n"
    "  list OUTPUT                  list the entries of an output file\n"
    "  verify OUTPUT                check an output file completely and list its problems\n"
    "  settings OUTPUT              print the settings stored in an output file\n"
    "  extract OUTPUT DIR           write the content of every entry into DIR\n"
    "  serve OUTPUT [--port N] [--open]\n"
    "                               show an output in a web browser, served on 127.0.0.1\n"
    "\n"
    "Run 'tvx COMMAND --help' for the options of a command, 'tvx --version' for the version.\n";

}  // namespace

int main(int argc, char** argv) {
  // The program name is dropped, so args holds the command and then its arguments.
  std::vector<std::string> args(argv + 1, argv + argc);
  // Running with no command at all is a usage error, and the usage goes to standard error rather
  // than standard output.
  if (args.empty()) {
    std::cerr << kUsage;
    return tavrin::cli::kUsageError;
  }
  // A copy, since the erase that follows removes the element it comes from.
  const std::string command = args.front();
  args.erase(args.begin());
  // --version and the help words are checked before the command table, so they take precedence
  // over any table entry of the same name.
  if (command == "--version") {
    std::cout << "tvx (" << tavrin::kProgramName << ") " << tavrin::kProgramVersion << "\n";
    return tavrin::cli::kSuccess;
  }
  if (command == "--help" || command == "-h" || command == "help") {
    std::cout << kUsage;
    return tavrin::cli::kSuccess;
  }
  // Names must match exactly. The matched command gets the arguments after its name, and its
  // result is the exit status.
  for (const tavrin::cli::Command& c : tavrin::cli::Commands()) {
    if (command == c.name) return c.run(args);
  }
  // An unknown command prints the usage on standard error and exits with the usage-error status.
  std::cerr << "tvx: unknown command '" << command << "'\n\n" << kUsage;
  return tavrin::cli::kUsageError;
}
