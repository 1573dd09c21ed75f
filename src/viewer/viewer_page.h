// The page of the reader's view. It keeps every navigation inside the document: links
// to the document load; links to files of the extra types and to outside addresses are
// handed to the window (which opens them with the desktop's programs, or not at all);
// everything else is refused.
#pragma once

#include <QWebEnginePage>

#include "viewer/viewer_document.h"

namespace tavrin {

class ViewerPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ViewerPage(ViewerDocument& document, QWebEngineProfile* profile, QObject* parent)
      : QWebEnginePage(profile, parent), document_(document) {}

  // Only this entry may be shown (0: any); set when the document has expired.
  void RestrictTo(size_t entry) { only_entry_ = entry; }

 signals:
  void externalLinkClicked(const QUrl& url);
  void extraFileClicked(size_t entry);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  ViewerDocument& document_;
  size_t only_entry_ = 0;
};

// Whether the reader shows a file of this name itself (pages and pictures); every other
// entry is a file of an extra type, opened with the desktop's program.
bool IsShownInReader(const std::string& name);

}  // namespace tavrin
