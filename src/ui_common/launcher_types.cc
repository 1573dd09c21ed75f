#include "ui_common/launcher_types.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QMimeType>

namespace tavrin {

namespace {

// The types a desktop runs when asked to open a file of them. A type counts when it is
// one of these, an alias of one, or inherits from one (QMimeType::inherits), so that the
// shared MIME database's own family trees do most of the work: every script type there
// (shell, Python, Perl, Ruby, Lua, awk, JavaScript) already inherits from
// application/x-executable. The rest are listed for what they start:
// - native programs and libraries: ELF executables (a position-independent one is
//   typed as a shared library by older databases), AppImages;
// - launchers: desktop entries, Windows shortcuts and Internet shortcuts;
// - scripts, again, for databases in which they do not inherit from a program type,
//   and those that never do (PHP, Tcl, VBScript, PowerShell, batch files);
// - Windows programs and installers, which Wine runs when it is installed;
// - Java: archives and Web Start files run on a Java runtime, as a class file can;
// - packages that install programs and run their scripts (Flatpak, Snap, Debian and RPM
//   packages, Android packages).
// Types a database does not know are simply never matched.
const char* const kRunTypes[] = {
    "application/x-executable",
    "application/x-pie-executable",
    "application/x-sharedlib",
    "application/vnd.appimage",
    "application/x-iso9660-appimage",
    "application/x-appimage",
    "application/x-desktop",
    "application/x-ms-shortcut",
    "application/x-mswinurl",
    "application/x-shellscript",
    "application/x-csh",
    "text/x-python",
    "text/x-python3",
    "application/x-perl",
    "application/x-ruby",
    "application/x-php",
    "text/x-lua",
    "application/x-awk",
    "text/tcl",
    "application/ecmascript",
    "text/vbscript",
    "application/x-powershell",
    "application/x-bat",
    "application/x-msdos-program",
    "application/x-ms-dos-executable",
    "application/x-msdownload",
    "application/vnd.microsoft.portable-executable",
    "application/x-ms-ne-executable",
    "application/x-dosexec",
    "application/x-msi",
    "application/x-ms-installer",
    "application/x-wine-extension-msp",
    "application/x-java-archive",
    "application/x-java-jnlp-file",
    "application/x-java",
    "application/vnd.flatpak",
    "application/vnd.flatpak.ref",
    "application/vnd.flatpak.repo",
    "application/vnd.snap",
    "application/vnd.debian.binary-package",
    "application/x-rpm",
    "application/vnd.android.package-archive",
    "application/x-ms-application",
};

// Windows programs and scripts that some databases have no type for, while Wine's
// associations run them by their extension.
const char* const kRunExtensions[] = {"bat", "cmd", "com", "cpl", "hta", "lnk", "msc",
                                      "msp", "pif", "ps1", "scr", "vbe", "wsf", "wsh"};

bool IsRunType(const QMimeType& type) {
  if (!type.isValid()) return false;
  for (const char* name : kRunTypes) {
    if (type.inherits(QString::fromLatin1(name))) return true;
  }
  return false;
}

bool HasRunExtension(const QString& name) {
  const QString extension = QFileInfo(name).suffix().toLower();
  for (const char* run : kRunExtensions) {
    if (extension == QLatin1String(run)) return true;
  }
  return false;
}

}  // namespace

bool WouldRunOnDesktop(const QString& name, const QByteArray& head) {
  static const QMimeDatabase database;
  if (HasRunExtension(name)) return true;
  // Every type the name's patterns give ("*.appimage" has two), then the content's own.
  for (const QMimeType& type : database.mimeTypesForFileName(name)) {
    if (IsRunType(type)) return true;
  }
  return IsRunType(database.mimeTypeForData(head.left(kLauncherHeadSize)));
}

bool WouldRunOnDesktop(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return true;
  if (status.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)) return true;
  const QString name = QFile::decodeName(QByteArray::fromStdString(path));
  QFile file(name);
  if (!file.open(QIODevice::ReadOnly)) return true;
  return WouldRunOnDesktop(QFileInfo(name).fileName(), file.read(kLauncherHeadSize));
}

}  // namespace tavrin
