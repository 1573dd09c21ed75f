// The project's files as the preview sees them. The preview view loads every file of
// the disk through a scheme of its own,
//   tavrin-project://files/home/ann/site/index.htm
// so that relative references resolve as in any web page while each file is found as
// the build finds it (case-insensitively, "/" or "\" between names) and a page's
// include directives are expanded before the view reads it. The handler serves only
// what the view shows itself (pages, pictures, stylesheets, fonts); a link to any other
// file is handed to the desktop by the preview's page, never read by the view.
#pragma once

#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/posix_file.h"
#include "project/include_directives.h"
#include "project/settings.h"

namespace tavrin {

inline constexpr char kProjectScheme[] = "tavrin-project";

// Registers the scheme with Qt WebEngine. REQUIRES: called before the QApplication is
// made. Calling it again does nothing.
void RegisterProjectScheme();

// The address of the file at the absolute `path` (bytes as on disk).
QUrl ProjectFileUrl(const std::string& path);

// The path an address of the scheme names (percent escapes decoded to the bytes they
// stand for; query and fragment dropped); nothing for an address of another scheme.
std::optional<std::string> PathOfProjectUrl(const QUrl& url);

// The file at `path` as the build finds it: the regular file's path on disk, or nothing.
// With a `site_root` (a folder, the start page's), a path that finds nothing and lies
// outside that folder is read once more as a web server reads it: from the site's
// root, so that "/img/a.png" of a page, which the view asks for as "/img/a.png", finds
// `site_root`/img/a.png.
std::optional<std::string> FindProjectFile(const std::string& path, const std::string& site_root = {});

// How the preview finds the files its pages name, and whether it reads links as a web
// server would: then the start page's folder is the site's root. GUI thread only.
class ProjectFileFinder {
 public:
  // `settings` names the start page; it outlives the finder.
  explicit ProjectFileFinder(const ProjectSettings& settings) : settings_(settings) {}

  void SetWebLinks(bool on) { web_links_ = on; }
  bool web_links() const { return web_links_; }
  // FindProjectFile with the site's root when web links are on.
  std::optional<std::string> Find(const std::string& path) const;

 private:
  const ProjectSettings& settings_;
  bool web_links_ = false;
};

// Whether the view shows a file of this name itself.
bool IsShownInPreview(const std::string& name);

// Serves the project's files. A page (an HTML file) is read whole, up to the size a
// page may have, with its include directives expanded by `include_text`; every other
// file streams from the descriptor that was opened and checked. A file that is
// missing, is not a regular file, is not shown in the view, or cannot be read fails
// as "not found".
class ProjectSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  ProjectSchemeHandler(IncludeText include_text, std::shared_ptr<const ProjectFileFinder> finder, QObject* parent);
  void requestStarted(QWebEngineUrlRequestJob* job) override;

 private:
  void ReplyWithPage(QWebEngineUrlRequestJob* job, PosixFile& opened);
  void ReplyWithStream(QWebEngineUrlRequestJob* job, PosixFile& opened, const std::string& file);

  IncludeText include_text_;
  std::shared_ptr<const ProjectFileFinder> finder_;
};

}  // namespace tavrin
