// Which files the desktop would run rather than show: programs, scripts, launchers,
// Java archives and packages that install programs. Both HTML views (the reader's and
// the preview's) ask here before they hand a file to the desktop, and never hand over
// one that is such a file, whatever a document's settings say.
#pragma once

#include <QByteArray>
#include <QString>

#include <string>

namespace tavrin {

// How much of a file's start the decision reads: as much as the MIME database's content
// rules look at.
inline constexpr qsizetype kLauncherHeadSize = 16384;

// Whether a file named `name` whose content begins with `head` (its first
// kLauncherHeadSize bytes, or all of it when shorter) is one the desktop would run. The
// name and the content are judged each on its own, so that a renamed program
// ("photo.jpg" holding an ELF file) and a script under a harmless name ("notes.txt"
// starting with "#!/bin/sh") are caught as well as "tool.jar" and "invoice.desktop":
// which of the two a desktop goes by differs between desktops.
bool WouldRunOnDesktop(const QString& name, const QByteArray& head);

// The same for a file on disk at `path` (its name and its first bytes), and also true
// for anything that is not a regular file that can be read, and for a file with an
// execute bit, which some desktops offer to run whatever its type.
bool WouldRunOnDesktop(const std::string& path);

}  // namespace tavrin
