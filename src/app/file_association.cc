/*
 * Builds the two XDG registration files for project files, a shared-mime-info package and a
 * desktop entry. Each is written below a data folder, and its cache is then rebuilt with the
 * matching tool when that tool is on the PATH. Register ties these steps together for one file and
 * collects failure texts instead of stopping, so RegisterFileAssociation can report every step
 * that failed. SystemAssociationInstalled reads installed entries back to decide whether a system
 * copy already points at this program, and SystemDataFolders gives the folders it searches.
 */
#include "app/file_association.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "platform/paths.h"
#include "platform/replace_file.h"

namespace tavrin {

namespace {

// A hung cache tool must not hold up the program's start for long.
constexpr int kToolTimeoutMs = 10000;

// Escapes the four characters that would break element text or a double-quoted attribute. The
// apostrophe passes unchanged, and every attribute in the package is double-quoted.
std::string XmlEscaped(std::string_view text) {
  std::string escaped;
  for (char c : text) {
    switch (c) {
      case '&': escaped += "&amp;"; break;
      case '<': escaped += "&lt;"; break;
      case '>': escaped += "&gt;"; break;
      case '"': escaped += "&quot;"; break;
      default: escaped += c;
    }
  }
  return escaped;
}

// The type's description: "Tavrin-" followed by the kProject catalog text in `language`.
std::string ProjectTypeName(int language) { return "Tavrin-" + MessageTextIn(Msg::kProject, language); }

// The first comment has no xml:lang and is in the user's `language`; the English and German ones
// follow so a desktop in either language finds its own. shared-mime-info matches globs regardless
// of case unless told otherwise, so "*.tvp" also covers "*.TVP".
std::string MimePackage(int language) {
  const std::string type = kProjectMimeType;
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
         "  <mime-type type=\"" +
         type +
         "\">\n"
         "    <comment>" +
         XmlEscaped(ProjectTypeName(language)) +
         "</comment>\n"
         "    <comment xml:lang=\"en\">" +
         XmlEscaped(ProjectTypeName(kEnglish)) +
         "</comment>\n"
         "    <comment xml:lang=\"de\">" +
         XmlEscaped(ProjectTypeName(kGerman)) +
         "</comment>\n"
         "    <icon name=\"" +
         kProgramIconName +
         "\"/>\n"
         "    <glob pattern=\"*.tvp\"/>\n"
         "  </mime-type>\n"
         "</mime-info>\n";
}

// The Exec value that starts `program` with the chosen file. The program's path is
// always quoted, with '"', '`', '$' and '\' escaped inside the quotes; then the rules
// of every desktop-entry value apply on top: backslashes doubled, line breaks and
// tabs written as escapes, and '%' doubled since it would start a field code.
std::string DesktopExec(std::string_view program) {
  // Worked example: `/opt/a$b/tavrin` becomes `"/opt/a\$b/tavrin"` in the first pass. The second
  // pass doubles that backslash, giving `"/opt/a\\$b/tavrin" %f`.
  std::string quoted = "\"";
  for (char c : program) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';

  std::string value;
  for (char c : quoted) {
    switch (c) {
      case '\\': value += "\\\\"; break;
      case '\n': value += "\\n"; break;
      case '\t': value += "\\t"; break;
      case '\r': value += "\\r"; break;
      case '%': value += "%%"; break;
      default: value += c;
    }
  }
  // %f is the field code the desktop replaces with the path of the single chosen file.
  return value + " %f";
}

std::string DesktopEntry(const std::string& program_path) {
  return std::string(
             "[Desktop Entry]\n"
             "Type=Application\n"
             "Version=1.5\n"
             "Name=Tavrin\n"
             "Exec=") +
         DesktopExec(program_path) +
         "\n"
         "Icon=" +
         kProgramIconName +
         "\n"
         "MimeType=" +
         kProjectMimeType +
         ";\n"
         "Terminal=false\n"
         "Categories=Development;WebDevelopment;\n";
}

// Writes `content` to `file` in `folder`, creating the folder when missing.
std::optional<std::string> WriteInFolder(const std::string& folder, const std::string& file,
                                         const std::string& content) {
  std::error_code error;
  // create_directories reports no error when the folder already exists, so repeated registrations
  // pass this step.
  std::filesystem::create_directories(folder, error);
  if (error) return "cannot create the folder " + folder + ": " + error.message();
  return ReplaceFile(WithTrailingSeparator(folder) + file, content);
}

// Runs the cache tool `tool` on `folder` when it is installed, and waits for it.
std::optional<std::string> RunCacheTool(const QString& tool, const std::string& folder) {
  const QString program = QStandardPaths::findExecutable(tool);
  // A tool that is not installed counts as no problem: the file is still written and nothing is
  // reported.
  if (program.isEmpty()) return std::nullopt;
  const std::string where = tool.toStdString() + " " + folder;

  QProcess process;
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, QStringList{QString::fromStdString(folder)});
  if (!process.waitForStarted(kToolTimeoutMs)) return "cannot start " + where;
  // Both waits are bounded by kToolTimeoutMs. A tool that does not finish is killed and waited for
  // once more before the step is reported as failed.
  if (!process.waitForFinished(kToolTimeoutMs)) {
    process.kill();
    process.waitForFinished(kToolTimeoutMs);
    return where + " did not finish in time";
  }
  // A crash counts as a failure as well as a nonzero exit. The merged stdout and stderr are
  // appended, so the tool's own message reaches the problem text.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
    const std::string output = QString::fromLocal8Bit(process.readAll()).trimmed().toStdString();
    return where + " failed with status " + std::to_string(process.exitCode()) + (output.empty() ? "" : ": " + output);
  }
  return std::nullopt;
}

// Writes one registration file and rebuilds the cache of its folder; adds what went
// wrong to `problems`.
void Register(const std::string& folder, const std::string& file, const std::string& content, const QString& cache_tool,
              const std::string& cache_folder, std::vector<std::string>& problems) {
  // When the file cannot be written, the cache tool for it is skipped and only the write failure
  // is recorded.
  if (std::optional<std::string> problem = WriteInFolder(folder, file, content)) {
    problems.push_back(*problem);
    return;
  }
  if (std::optional<std::string> problem = RunCacheTool(cache_tool, cache_folder)) problems.push_back(*problem);
}

// The program an installed desktop entry starts: the first word of its Exec line.
std::optional<std::string> DesktopEntryProgram(const std::filesystem::path& entry) {
  QFile file(QString::fromStdString(entry.string()));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
  while (!file.atEnd()) {
    QString line = QString::fromUtf8(file.readLine()).trimmed();
    if (!line.startsWith(QLatin1String("Exec="))) continue;
    // Takes the first space-separated word after "Exec=". "Exec=tavrin %f" gives "tavrin", which
    // is then looked up on the PATH, while "Exec=/usr/bin/tavrin %f" is kept as it is.
    QString program = line.mid(5).section(QLatin1Char(' '), 0, 0, QString::SectionSkipEmpty);
    if (program.isEmpty()) return std::nullopt;
    if (!program.startsWith(QLatin1Char('/'))) program = QStandardPaths::findExecutable(program);
    if (program.isEmpty()) return std::nullopt;
    return program.toStdString();
  }
  return std::nullopt;
}

bool SameFile(const std::string& a, const std::string& b) {
  std::error_code error_a;
  std::error_code error_b;
  // equivalent compares the files themselves, so a symlink or a differently spelled path to the
  // same program counts as the same. An error, such as a missing file, makes the answer false.
  bool same = std::filesystem::equivalent(a, b, error_a);
  return !error_a && !error_b && same;
}

}  // namespace

std::vector<std::string> SystemDataFolders() {
  const char* value = std::getenv("XDG_DATA_DIRS");
  // An unset or empty variable falls back to the XDG default; empty parts from doubled or trailing
  // colons are dropped.
  QString dirs = value && *value ? QString::fromLocal8Bit(value) : QStringLiteral("/usr/local/share:/usr/share");
  std::vector<std::string> folders;
  for (const QString& dir : dirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) folders.push_back(dir.toStdString());
  return folders;
}

bool SystemAssociationInstalled(const std::string& program_path, const std::vector<std::string>& data_dirs) {
  for (const std::string& dir : data_dirs) {
    std::filesystem::path folder(dir);
    std::error_code error;
    // A folder counts only with both files. A folder lacking the MIME package, or whose entry
    // starts another program, is passed over and the next folder is tried.
    if (!std::filesystem::is_regular_file(folder / "mime/packages/tavrin.xml", error)) continue;
    std::optional<std::string> program = DesktopEntryProgram(folder / "applications/tavrin.desktop");
    if (program && SameFile(*program, program_path)) return true;
  }
  return false;
}

std::vector<std::string> RegisterFileAssociation(const std::string& program_path, const std::string& data_folder,
                                                 int language) {
  // `data` ends with a separator so the relative folder names can be appended directly.
  const std::string data = WithTrailingSeparator(data_folder);
  std::vector<std::string> problems;
  // The MIME package comes first; if it fails, the failure is recorded and the desktop entry is
  // still written and its cache rebuilt.
  Register(data + "mime/packages", "tavrin.xml", MimePackage(language), QStringLiteral("update-mime-database"),
           data + "mime", problems);
  Register(data + "applications", "tavrin.desktop", DesktopEntry(program_path),
           QStringLiteral("update-desktop-database"), data + "applications", problems);
  return problems;
}

}  // namespace tavrin
