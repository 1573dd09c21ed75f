// The page of the preview view. It decides, before anything loads, what a click or a
// submitted form does, as the reader of a finished output would:
// - a page or picture of the disk loads when the file exists and is ignored when not;
// - a file of any other type, and an address with a scheme (web, mail...), goes to
//   the desktop's program for it;
// - a form that goes to the web opens in the desktop's browser with its fields; a
//   local form action loads its page into the form's target frame when it exists.
// The preview runs no script of the pages: a page can read nothing, send nothing and
// start nothing by itself, so every click and every submitted form is the person's.
// A small script of our own, in a world of its own that the page cannot see, reports
// the forms that do not go to the project's files, and reads a page's relative
// "file:" links against the page.
#pragma once

#include <QList>
#include <QStringList>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>

#include <memory>

#include "preview/project_scheme.h"

namespace tavrin {

// A form the person submitted, as our script reports it.
struct SubmittedForm {
  QString action;      // the action attribute as written
  QString method;      // as written
  QStringList fields;  // name=value, each percent-encoded, in the form's order
};

// The address a web form opens: the action, trimmed, then the fields joined by "&",
// after "?" (or after "&" when the action has a query of its own already).
QUrl WebFormAddress(const SubmittedForm& form);
// Whether the form goes to the web: a plain http action, or https sent with GET.
bool GoesToTheWeb(const SubmittedForm& form);

class PreviewPage : public QWebEnginePage {
  Q_OBJECT
 public:
  // `finder` finds the files that clicks and forms name.
  PreviewPage(QWebEngineProfile* profile, std::shared_ptr<const ProjectFileFinder> finder, QObject* parent);

  // HTMLHotSpotTargetClick: true when the view follows the clicked `url` itself.
  bool HTMLHotSpotTargetClick(const QUrl& url);
  // HTMLFormSubmit, for a form whose action is not one of the project's files: a form
  // for the web opens in the desktop's browser; any other names no file.
  void HTMLFormSubmit(const SubmittedForm& form);
  // For a form sent to `url` on the project's files: true when the view loads it into
  // the form's target frame, which it does for an existing page.
  bool HTMLFormTarget(const QUrl& url);

 signals:
  // The desktop could not open what the person clicked (no program for it, a missing
  // file) or the preview would not hand it over (a program).
  void openFailed(const QString& shown, bool is_program);
  // A click cleared the status bar's link.
  void clickHandled();
  // A frame other than the main one goes to another page.
  void frameMoving();

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) override;
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                const QString& source) override;

 private:
  void OnNewWindowRequested(QWebEngineNewWindowRequest& request);
  void OpenOnDesktop(const QUrl& url, const QString& shown);
  void OpenFileOnDesktop(const std::string& path);
  void InstallOwnScript();

  std::shared_ptr<const ProjectFileFinder> finder_;
  QString token_;  // starts every report of our script, so nothing else passes for one
};

}  // namespace tavrin
