// The page of the reader's view. It keeps every navigation inside the document: links
// to the document load; links to files of the extra types and to outside addresses are
// handed to the window (which opens them with the desktop's programs, or not at all),
// but only when the person clicked them; everything else is refused.
//
// It also shows the page's script dialogs (alert, confirm, prompt, the question before
// leaving a page), as many as a person can answer: a page that keeps opening them has
// the rest dropped (see DialogThrottle), and the keys that close the window close a
// dialog of the page and then the window, so no page holds the person.
#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include "reader/dialog_throttle.h"
#include "reader/viewer_document.h"
#include "viewer/user_gesture.h"

namespace tavrin {

class ViewerPage : public QWebEnginePage {
  Q_OBJECT
 public:
  ViewerPage(ViewerDocument& document, QWebEngineProfile* profile, QObject* parent);

  // Only this entry may be shown (0: any); set when the document has expired.
  void RestrictTo(size_t entry) { only_entry_ = entry; }
  // The view received a mouse release or an activating key from the desktop.
  void NoteUserAction() { gesture_.Arm(); }

  // Whether a dialog of `kind` ("alert", "confirm", "prompt", "leave", "print") that the
  // page's script asks for with `text` may be shown: false once the page has opened more
  // than a person can answer, and while the window is closing. dialogShown or
  // dialogDropped reports the answer.
  bool AdmitDialog(const QString& kind, const QString& text);
  // The window is closing: every dialog the page asks for from now on is dropped.
  void SetClosing(bool closing) { closing_ = closing; }

 signals:
  void externalLinkClicked(const QUrl& url);
  void extraFileClicked(size_t entry);
  // Something only the person may start was asked for by the page alone, and refused.
  void actionDropped(const QUrl& url);
  // A dialog of the page was dropped unseen; the first of a run is `first_of_run`.
  void dialogDropped(const QString& kind, const QString& text, bool first_of_run);
  // A dialog of the page is about to show.
  void dialogShown(const QString& kind, const QString& text);
  // The person pressed the keys that close the window while a dialog of the page showed.
  void closeRequested();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptAlert(const QUrl& origin, const QString& text) override;
  bool javaScriptConfirm(const QUrl& origin, const QString& text) override;
  bool javaScriptPrompt(const QUrl& origin, const QString& text, const QString& value, QString* result) override;

 private:
  // What an address leads to, as far as the page is concerned.
  enum class Target { kPage, kExtraFile, kExternal, kRefused };
  Target TargetOf(const QUrl& url, size_t& entry) const;
  // Hands an extra file or an external address on when the person asked for it.
  void StartForPerson(Target target, const QUrl& url, size_t entry, bool by_person);
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  // Shows a dialog of the page, modal; Accepted or Rejected.
  int RunBox(QDialog& box);
  QWidget* Window() const;

  ViewerDocument& document_;
  size_t only_entry_ = 0;
  UserGesture gesture_;
  DialogThrottle dialogs_;
  QElapsedTimer clock_;
  bool closing_ = false;
  bool dropping_ = false;  // the last dialog asked for was dropped
};

// Whether the reader shows a file of this name itself (pages, pictures, stylesheets and
// scripts); every other entry is a file of an extra type, opened with the desktop's program.
bool IsShownInReader(const std::string& name);

}  // namespace tavrin
