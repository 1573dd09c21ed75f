/*
 * Runs the tvx project subcommands show, new and resave. RunProjectCommand picks the subcommand by
 * the first argument and passes the rest on; show and resave sort their arguments with
 * SplitPlainArgs and load with ResetAndLoadProject, while new builds a NewProject from the
 * defaults, applies its options in command-line order and saves. Paths given on the command line
 * are made absolute against the current folder before loading, saving or storing. Failures of the
 * project file layer go through ReportFailure and give kFailure; argument problems give
 * kUsageError.
 */
#include "cli/project_commands.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

#include "i18n/message_catalog.h"
#include "platform/paths.h"
#include "platform/text.h"
#include "project/project_file.h"
#include "project/project_file_fields.h"
#include "project/settings.h"

namespace tavrin::cli {

namespace {

const char kProjectUsage[] =
    "Usage: tvx project SUBCOMMAND [OPTIONS] ...\n"
    "\n"
    "Subcommands:\n"
    "  show FILE              print every stored field of a project file\n"
    "  new FILE --start PATH --output PATH [--type 0|1] [--set Field=Value]...\n"
    "                         write a new project file from the defaults\n"
    "  resave FILE [NEWFILE]  load a project file and save it in the current format\n"
    "\n"
    "Run 'tvx project SUBCOMMAND --help' for details.\n";

const char kShowUsage[] =
    "Usage: tvx project show FILE\n"
    "\n"
    "Prints every field a project file stores as Name=value, one per line, in the\n"
    "order of the file. Values appear as loaded: fixed-width fields keep their\n"
    "padding; fields an older file lacks show their defaults.\n";

const char kNewUsage[] =
    "Usage: tvx project new FILE --start PATH --output PATH [--type 0|1] [--set Field=Value]...\n"
    "\n"
    "Writes a project file with the default settings and the given fields.\n"
    "\n"
    "  --start PATH         the start page (Startdatei)\n"
    "  --output PATH        the output file (Ausgabedatei)\n"
    "  --type 0|1           0: executable with the viewer (default); 1: data-only .tvx file\n"
    "  --set Field=Value    sets any stored field by name, e.g. --set FensterBreite=800;\n"
    "                       may be repeated; later settings win\n"
    "\n"
    "Relative paths are taken from the current folder.\n";

const char kResaveUsage[] =
    "Usage: tvx project resave FILE [NEWFILE]\n"
    "\n"
    "Loads a project file of any readable version and saves it in the current\n"
    "format, to NEWFILE when given, else over FILE.\n";

// The fields whose values are paths, made absolute when given on the command line.
bool IsPathField(std::string_view name) {
  return name == "Startdatei" || name == "Ausgabedatei" || name == "LeistenBrandmarke";
}

std::string Absolute(std::string_view path) { return MakeAbsolute(std::filesystem::current_path().string(), path); }

int PrintUsage(const char* usage) {
  std::cout << usage;
  return kSuccess;
}

int UsageError(std::string_view subcommand, std::string_view problem) {
  std::cerr << "tvx project " << subcommand << ": " << problem << "\n"
            << "Run 'tvx project " << subcommand << " --help' for usage.\n";
  return kUsageError;
}

// MessageText may have no text for a message; then its catalog number is shown instead, as
// "Message 12". The detail follows on a second line with the same prefix.
int ReportFailure(std::string_view subcommand, const ProjectFileResult& result) {
  std::string text = MessageText(result.message);
  if (text.empty()) text = "Message " + std::to_string(NumberOf(result.message));
  const std::string prefix = "tvx project " + std::string(subcommand) + ": ";
  std::cerr << prefix << text << "\n" << prefix << result.detail << "\n";
  return kFailure;
}

// The arguments of a subcommand: the plain ones, and whether help was asked for.
// Anything else that starts with '-' is an unknown option; "--" ends the options.
struct PlainArgs {
  std::vector<std::string> values;
  bool help = false;
  // Only the first unknown option is kept for the error message.
  std::optional<std::string> unknown_option;
};

// Unlike NewProject::Parse, every argument is read before anything is decided, so help wins over
// an unknown option wherever it stands: "show -x --help" prints help.
PlainArgs SplitPlainArgs(const Args& args) {
  PlainArgs result;
  bool options_ended = false;
  for (const std::string& arg : args) {
    if (!options_ended && arg == "--") {
      options_ended = true;
    } else if (!options_ended && (arg == "--help" || arg == "-h")) {
      result.help = true;
    } else if (!options_ended && arg.size() > 1 && arg[0] == '-') {
      if (!result.unknown_option) result.unknown_option = arg;
    } else {
      result.values.push_back(arg);
    }
  }
  return result;
}

int Show(const Args& args) {
  PlainArgs plain = SplitPlainArgs(args);
  if (plain.help) return PrintUsage(kShowUsage);
  if (plain.unknown_option) return UsageError("show", "unknown option " + *plain.unknown_option);
  if (plain.values.size() != 1) return UsageError("show", "expects one project file");

  ProjectSettings settings;
  // Loading starts from the defaults of ResetContext::Current(), so fields the file does not store
  // keep those values.
  ProjectFileResult result = ResetAndLoadProject(settings, Absolute(plain.values[0]), ResetContext::Current());
  if (!result) return ReportFailure("show", result);
  for (const ProjectFileField& field : ProjectFileFields()) {
    std::cout << field.name << '=' << FieldValue(settings, field) << '\n';
  }
  return kSuccess;
}

int Resave(const Args& args) {
  PlainArgs plain = SplitPlainArgs(args);
  if (plain.help) return PrintUsage(kResaveUsage);
  if (plain.unknown_option) return UsageError("resave", "unknown option " + *plain.unknown_option);
  // One or two values: values.back() is FILE itself when only one is given, so "resave a" saves
  // over a while "resave a b" writes b.
  if (plain.values.empty() || plain.values.size() > 2) {
    return UsageError("resave", "expects a project file and optionally a new file name");
  }

  ProjectSettings settings;
  ProjectFileResult loaded = ResetAndLoadProject(settings, Absolute(plain.values[0]), ResetContext::Current());
  if (!loaded) return ReportFailure("resave", loaded);
  ProjectFileResult saved = SaveProject(settings, Absolute(plain.values.back()));
  return saved ? kSuccess : ReportFailure("resave", saved);
}

// `tvx project new`: the settings the options describe, applied in their order.
class NewProject {
 public:
  // Settings start at the defaults, so options only change the fields they name.
  NewProject() { ResetProject(settings_, ResetContext::Current()); }

  // Gives the exit status when the arguments end the command early (help or a usage
  // error), nothing when the project is ready to be written.
  std::optional<int> Parse(const Args& args) {
    bool options_ended = false;
    for (size_t i = 0; i < args.size(); ++i) {
      const std::string& arg = args[i];
      // A plain argument is the project file; "-" and an empty argument count as plain, and a
      // second one is a usage error.
      if (options_ended || arg == "-" || arg.empty() || arg[0] != '-') {
        if (!file_.empty()) return UsageError("new", "expects one project file, got also '" + arg + "'");
        file_ = arg;
        continue;
      }
      if (arg == "--") {
        options_ended = true;
        continue;
      }
      // Help is honoured only when reached, so an earlier error wins: "new a b --help" fails on b.
      if (arg == "--help" || arg == "-h") return PrintUsage(kNewUsage);

      std::string name = arg;
      std::optional<std::string> value;
      // The first "=" splits the inline form: "--start=x" gives --start and x, "--set=A=B" gives
      // --set and A=B.
      if (size_t equals = arg.find('='); equals != std::string::npos) {
        name = arg.substr(0, equals);
        value = arg.substr(equals + 1);
      }
      if (name != "--start" && name != "--output" && name != "--type" && name != "--set") {
        return UsageError("new", "unknown option " + arg);
      }
      // The next argument is taken as the value even when it starts with '-': "--start -x" sets
      // the start page to -x.
      if (!value) {
        if (i + 1 == args.size()) return UsageError("new", name + " needs a value");
        value = args[++i];
      }
      // Options apply in command-line order, so a later --set of the same field overrides an
      // earlier one or an earlier --start.
      if (std::optional<std::string> problem = Apply(name, *value)) return UsageError("new", *problem);
    }
    if (file_.empty()) return UsageError("new", "expects a project file");
    // Only --start and --output set these flags; "--set Startdatei=..." stores the field but does
    // not meet the requirement.
    if (!start_given_) return UsageError("new", "--start is required");
    if (!output_given_) return UsageError("new", "--output is required");
    return std::nullopt;
  }

  int Write() {
    ProjectFileResult result = SaveProject(settings_, Absolute(file_));
    return result ? kSuccess : ReportFailure("new", result);
  }

 private:
  std::optional<std::string> Apply(const std::string& option, const std::string& value) {
    if (option == "--start") {
      start_given_ = true;
      return SetField("Startdatei", value);
    }
    if (option == "--output") {
      output_given_ = true;
      return SetField("Ausgabedatei", value);
    }
    if (option == "--type") {
      // The check is textual: "01" or " 1" is rejected.
      if (value != "0" && value != "1") return "--type takes 0 or 1, not '" + value + "'";
      return SetField("Ausgabedateityp", value);
    }
    size_t equals = value.find('=');
    // The field name must not be empty ("=5" is refused); the value may be, as in "Name=".
    if (equals == std::string::npos || equals == 0) return "--set takes Field=Value, not '" + value + "'";
    return SetField(value.substr(0, equals), value.substr(equals + 1));
  }

  std::optional<std::string> SetField(const std::string& name, const std::string& value) {
    // Other fields pass untouched to SetFieldByName, whose message, if any, becomes the usage
    // error.
    if (!IsPathField(name)) return SetFieldByName(settings_, name, value);
    std::string path = Trim(value);
    // An empty path is stored as it is and not made absolute; it is allowed only for
    // LeistenBrandmarke.
    if (path.empty() && name != "LeistenBrandmarke") return name + " needs a path";
    return SetFieldByName(settings_, name, path.empty() ? path : Absolute(path));
  }

  ProjectSettings settings_;
  std::string file_;
  bool start_given_ = false;
  bool output_given_ = false;
};

int New(const Args& args) {
  NewProject project;
  if (std::optional<int> status = project.Parse(args)) return *status;
  return project.Write();
}

}  // namespace

int RunProjectCommand(const Args& args) {
  if (args.empty()) {
    // Without a subcommand the usage goes to standard error with a usage error, unlike --help,
    // which prints it to standard output and succeeds.
    std::cerr << kProjectUsage;
    return kUsageError;
  }
  const std::string& subcommand = args.front();
  const Args rest(args.begin() + 1, args.end());
  // Help is recognised here only in the subcommand position; after a subcommand, each one reads
  // its own --help.
  if (subcommand == "--help" || subcommand == "-h") return PrintUsage(kProjectUsage);
  if (subcommand == "show") return Show(rest);
  if (subcommand == "new") return New(rest);
  if (subcommand == "resave") return Resave(rest);
  std::cerr << "tvx project: unknown subcommand '" << subcommand << "'\n\n" << kProjectUsage;
  return kUsageError;
}

}  // namespace tavrin::cli
