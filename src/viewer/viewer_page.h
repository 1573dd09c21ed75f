// The page of the reader's view. It keeps every navigation inside the document: links
// to the document load; links to files of the extra types and to outside addresses are
// handed to the window (which opens them with the desktop's programs, or not at all),
// but only when the person clicked them; everything else is refused.
#pragma once

#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include "viewer/user_gesture.h"
#include "reader/viewer_document.h"

namespace tavrin {

class ViewerPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ViewerPage(ViewerDocument& document, QWebEngineProfile* profile, QObject* parent);

  // Only this entry may be shown (0: any); set when the document has expired.
  void RestrictTo(size_t entry) { only_entry_ = entry; }
  // The view received a mouse release or an activating key from the desktop.
  void NoteUserAction() { gesture_.Arm(); }

 signals:
  void externalLinkClicked(const QUrl& url);
  void extraFileClicked(size_t entry);
  // Something only the person may start was asked for by the page alone, and refused.
  void actionDropped(const QUrl& url);

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;

 private:
  // What an address leads to, as far as the page is concerned.
  enum class Target { kPage, kExtraFile, kExternal, kRefused };
  Target TargetOf(const QUrl& url, size_t& entry) const;
  // Hands an extra file or an external address on when the person asked for it.
  void StartForPerson(Target target, const QUrl& url, size_t entry, bool by_person);
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);

  ViewerDocument& document_;
  size_t only_entry_ = 0;
  UserGesture gesture_;
};

// Whether the reader shows a file of this name itself (pages, pictures, stylesheets and
// scripts); every other entry is a file of an extra type, opened with the desktop's program.
bool IsShownInReader(const std::string& name);

}  // namespace tavrin
