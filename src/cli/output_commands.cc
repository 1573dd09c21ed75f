/*
 * Runs the commands that inspect an output file: list, verify, settings and extract. Each Run
 * function gets its arguments from ParseArguments, which yields either exactly the expected
 * positional arguments or an exit status to return at once, then reads the file through an
 * OutputReader. Data goes to standard output and problems to standard error, except that verify
 * prints its findings as its output. list and extract walk reader.Entries() in order, go on past a
 * failed entry and return kFailure at the end when any entry failed.
 */
#include "cli/output_commands.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>

#include "format/output_reader.h"
#include "platform/random_access_file.h"
#include "platform/text.h"
#include "project/settings.h"

namespace tavrin::cli {

namespace {

const char kListHelp[] =
    "Usage: tvx list OUTPUT\n"
    "\n"
    "Lists the entries of an output file, one line each, after a header line:\n"
    "the entry number, the offset and size of its archive, the size of its content\n"
    "and its name, separated by tabs. Control characters and backslashes in names are\n"
    "shown as \\xNN. The archives' data are not checked; use 'tvx verify' for that.\n";

// RunVerify prints every line of report.problems, so any limit on their number comes from the
// report itself.
const char kVerifyHelp[] =
    "Usage: tvx verify OUTPUT\n"
    "\n"
    "Checks an output file completely: the settings block, its check value, the\n"
    "directory's offset and the file's size, the directory and each of its rows, and\n"
    "every entry (its check value, its ZIP archive with the one member \"...hs4tda.\",\n"
    "and that the member inflates to its recorded size and CRC-32).\n"
    "Prints the problems found, one per line (the first twenty, then a line that says\n"
    "how many more there are), and exits with status 1 when there is any; otherwise\n"
    "prints \"OK\" and a summary and exits with status 0.\n";

const char kSettingsHelp[] =
    "Usage: tvx settings OUTPUT\n"
    "\n"
    "Prints the 35 settings stored in an output file as Name=value lines, in the\n"
    "order of the settings block, each value exactly as stored (with its padding).\n"
    "Reserviert1 and Reserviert2 hold the directory's offset and the file's size.\n";

const char kExtractHelp[] =
    "Usage: tvx extract OUTPUT DIR\n"
    "\n"
    "Writes the content of every entry of an output file into DIR (created when\n"
    "missing) as NNNN_NAME, NNNN being the entry number with four digits or more.\n"
    "Placeholders, which have no name, become NNNN_. Separators, \"..\" and control\n"
    "characters in names are replaced by \"_\", so nothing is written outside DIR.\n"
    "Existing files of those names are replaced; symbolic links are not followed.\n";

// The positional arguments of a command that takes exactly `count` of them, or the
// exit status when the command ends here (help shown, or a usage error).
struct Parsed {
  // Holds exactly `count` values whenever exit_status is empty; otherwise it may hold any number
  // and is not used.
  std::vector<std::string> positional;
  // kSuccess after help, kUsageError after an unknown option or a wrong number of arguments.
  std::optional<int> exit_status;
};

Parsed ParseArguments(const Args& args, const char* command, size_t count, const char* help) {
  Parsed parsed;
  bool options_done = false;
  // Options are judged in order and the first decisive one wins: "tvx list --help -x" shows help,
  // while "tvx list -x --help" is a usage error.
  for (const std::string& arg : args) {
    if (!options_done && (arg == "--help" || arg == "-h")) {
      std::cout << help;
      parsed.exit_status = kSuccess;
      return parsed;
    }
    // After "--" everything is positional, so a file named -h is given as "-- -h"; a lone "-" is
    // never an option because of the size check.
    if (!options_done && arg == "--") {
      options_done = true;
    } else if (!options_done && arg.size() > 1 && arg[0] == '-') {
      std::cerr << "tvx " << command << ": unknown option '" << arg << "'\n\n" << help;
      parsed.exit_status = kUsageError;
      return parsed;
    } else {
      parsed.positional.push_back(arg);
    }
  }
  if (parsed.positional.size() != count) {
    std::cerr << "tvx " << command << ": expected " << count << (count == 1 ? " argument" : " arguments") << ", got "
              << parsed.positional.size() << "\n\n"
              << help;
    parsed.exit_status = kUsageError;
  }
  return parsed;
}

// Opens an output for a command that needs it sound; reports on standard error.
bool OpenOutput(OutputReader& reader, const std::string& path, const char* command) {
  if (reader.Open(path)) return true;
  std::cerr << "tvx " << command << ": " << path << ": " << reader.errorString() << "\n";
  return false;
}

// "0004_NAME": the entry number with at least four digits, then the name with every
// byte that could leave the folder or confuse a terminal replaced by "_", cut to the
// length a file name may have.
std::string ExtractFileName(size_t number, std::string_view name) {
  // Pads to four digits without cutting longer numbers: 7 gives "0007", 12345 stays "12345".
  std::string digits = std::to_string(number);
  if (digits.size() < 4) digits.insert(0, 4 - digits.size(), '0');
  std::string clean(name);
  for (size_t i = 0; i < clean.size(); ++i) {
    const auto byte = static_cast<unsigned char>(clean[i]);
    // Bytes from 0x80 up are kept, so UTF-8 names survive; only control bytes, DEL and both kinds
    // of slash go.
    if (byte < 0x20 || byte == 0x7F || clean[i] == '/' || clean[i] == '\\') clean[i] = '_';
    // Each ".." pair is replaced and the scan then sees "_", so "..." becomes "__." and "...."
    // becomes "____". As the result always starts with digits and "_", an empty or "." name still
    // gives a plain name such as "0003_".
    if (i > 0 && clean[i] == '.' && clean[i - 1] == '.') clean[i - 1] = clean[i] = '_';
  }
  std::string result = digits + "_" + clean;
  constexpr size_t kMaxFileName = 255;
  // The limit counts bytes. If result[255] continues a three-byte character that began at 253, cut
  // moves back to 253 and the whole character goes; it never moves into the digits and "_".
  if (result.size() > kMaxFileName) {
    size_t cut = kMaxFileName;
    // Do not leave half a UTF-8 sequence at the end.
    while (cut > digits.size() + 1 && (static_cast<unsigned char>(result[cut]) & 0xC0) == 0x80) --cut;
    result.resize(cut);
  }
  return result;
}

// Writes one entry's content into the open folder; removes the file again when the
// entry cannot be read in full.
bool ExtractEntry(OutputReader& reader, const OutputEntry& entry, int folder, const std::string& folder_path) {
  const std::string file_name = ExtractFileName(entry.number, entry.name);
  const std::string shown = folder_path + "/" + PrintableBytes(file_name);
  // The name is resolved inside the folder descriptor RunExtract opened; O_NOFOLLOW fails on a
  // symbolic link, and O_TRUNC replaces an existing file's content.
  const int fd = ::openat(folder, file_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) {
    std::cerr << "tvx extract: cannot create " << shown << ": " << std::strerror(errno) << "\n";
    return false;
  }
  std::string write_error;
  // The callback returns false on a write failure and keeps the reason in write_error, so the
  // failure can be told apart from a failed read afterwards.
  const bool read = reader.StreamEntry(entry.number, [fd, &write_error](std::string_view piece) {
    while (!piece.empty()) {
      const ssize_t n = ::write(fd, piece.data(), piece.size());
      // An interrupted write is retried and partial writes loop until the piece is gone; a write
      // of zero bytes counts as a failure.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_error = std::strerror(errno);
        return false;
      }
      piece.remove_prefix(static_cast<size_t>(n));
    }
    return true;
  });
  // Closed before anything is judged, so the descriptor goes on every path and an error only close
  // reports still fails the file.
  const bool closed = ::close(fd) == 0;
  if (read && closed) return true;
  // Write and close errors name the file; otherwise the entry could not be read and the reader's
  // errorString says why.
  if (!write_error.empty() || !closed) {
    std::cerr << "tvx extract: cannot write " << shown << ": "
              << (write_error.empty() ? std::strerror(errno) : write_error) << "\n";
  } else {
    std::cerr << "tvx extract: " << reader.errorString() << "\n";
  }
  ::unlinkat(folder, file_name.c_str(), 0);
  return false;
}

}  // namespace

int RunList(const Args& args) {
  const Parsed parsed = ParseArguments(args, "list", 1, kListHelp);
  if (parsed.exit_status) return *parsed.exit_status;
  OutputReader reader;
  if (!OpenOutput(reader, parsed.positional[0], "list")) return kFailure;
  int status = kSuccess;
  std::cout << "NUMBER\tOFFSET\tARCHIVE_SIZE\tCONTENT_SIZE\tNAME\n";
  for (const OutputEntry& entry : reader.Entries()) {
    // A failed ReadEntryInfo does not stop the listing: the row still prints with "?" as content
    // size and the command ends with kFailure.
    const std::optional<EntryArchiveInfo> info = reader.ReadEntryInfo(entry.number);
    if (!info) {
      std::cerr << "tvx list: " << reader.errorString() << "\n";
      status = kFailure;
    }
    std::cout << entry.number << '\t' << entry.offset << '\t' << entry.archive_size << '\t'
              << (info ? std::to_string(info->content_size) : std::string("?")) << '\t' << PrintableBytes(entry.name)
              << '\n';
  }
  return status;
}

int RunVerify(const Args& args) {
  const Parsed parsed = ParseArguments(args, "verify", 1, kVerifyHelp);
  if (parsed.exit_status) return *parsed.exit_status;
  // A file that cannot be opened at all is an error of the command, not a finding.
  std::string error;
  // Opened here only to tell "cannot open" (exit 1 with the reason on standard error) apart from
  // problems inside the file.
  if (!RandomAccessFile::Open(parsed.positional[0], &error)) {
    std::cerr << "tvx verify: " << parsed.positional[0] << ": " << error << "\n";
    return kFailure;
  }
  OutputReader reader;
  // The result is not checked: Verify runs on whatever Open managed, and its problems go to
  // standard output.
  reader.Open(parsed.positional[0]);
  const VerifyReport report = reader.Verify();
  if (!report.ok()) {
    for (const std::string& problem : report.problems) std::cout << problem << '\n';
    return kFailure;
  }
  std::cout << "OK\n"
            << report.entries_checked << " entries, " << report.content_bytes << " bytes of content, "
            << reader.fileSize() << " bytes in all, "
            << (reader.isExecutable()
                    ? "executable output (viewer of " + std::to_string(reader.viewerSize()) + " bytes)"
                    : std::string("data-only output"))
            << '\n';
  return kSuccess;
}

int RunSettings(const Args& args) {
  const Parsed parsed = ParseArguments(args, "settings", 1, kSettingsHelp);
  if (parsed.exit_status) return *parsed.exit_status;
  OutputReader reader;
  if (!OpenOutput(reader, parsed.positional[0], "settings")) return kFailure;
  for (const OutputField& field : OutputFields()) {
    // field.member points at a member of the settings object, so rows follow the order of
    // OutputFields() and str() gives each stored value.
    std::cout << field.name << '=' << (reader.Settings().*field.member).str() << '\n';
  }
  return kSuccess;
}

int RunExtract(const Args& args) {
  const Parsed parsed = ParseArguments(args, "extract", 2, kExtractHelp);
  if (parsed.exit_status) return *parsed.exit_status;
  OutputReader reader;
  if (!OpenOutput(reader, parsed.positional[0], "extract")) return kFailure;
  const std::string& folder_path = parsed.positional[1];
  std::error_code error;
  // The error_code overload does not throw, and a folder that already exists is not an error.
  std::filesystem::create_directories(folder_path, error);
  if (error) {
    std::cerr << "tvx extract: cannot create " << folder_path << ": " << error.message() << "\n";
    return kFailure;
  }
  // O_DIRECTORY makes the open fail unless the path is a folder; every entry is then created
  // relative to this descriptor.
  const int folder = ::open(folder_path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    std::cerr << "tvx extract: cannot open " << folder_path << ": " << std::strerror(errno) << "\n";
    return kFailure;
  }
  int status = kSuccess;
  for (const OutputEntry& entry : reader.Entries()) {
    if (!ExtractEntry(reader, entry, folder, folder_path)) status = kFailure;
  }
  ::close(folder);
  return status;
}

}  // namespace tavrin::cli
