#include "viewer/viewer_page.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QShortcut>
#include <QUrl>

#include "platform/paths.h"
#include "platform/text.h"
#include "project/file_kinds.h"
#include "reader/entry_urls.h"
#include "ui_common/request_guard.h"
#include "viewer/entry_url.h"

namespace tavrin {

bool IsShownInReader(const std::string& name) {
  std::string extension = AsciiLower(ExtensionOf(name));
  // Stylesheets and scripts show as text when opened by themselves.
  return IsHtmlFile(name) || IsImageFile(name) || extension == ".svg" || extension == ".ico" || extension == ".webp" ||
         extension == ".css" || extension == ".js";
}

ViewerPage::ViewerPage(ViewerDocument& document, QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent), document_(document) {
  // The engine reports the link under the mouse, and also the link that has the focus.
  connect(this, &QWebEnginePage::linkHovered, this, [this](const QString& url) { gesture_.SetTargetLink(url); });
  connect(this, &QWebEnginePage::newWindowRequested, this, &ViewerPage::OnNewWindowRequested);
  clock_.start();
}

ViewerPage::Target ViewerPage::TargetOf(const QUrl& url, size_t& entry) const {
  const QString scheme = url.scheme();
  if (scheme == QLatin1String(kEntryScheme)) {
    UrlTarget target = TargetOfUrl(url);
    if (only_entry_ != 0 && (target.kind != UrlTarget::Kind::kEntry || target.entry != only_entry_))
      return Target::kRefused;
    if (target.kind == UrlTarget::Kind::kEntry && target.entry >= 1 && target.entry <= document_.EntryCount()) {
      std::string name = document_.EntryName(target.entry);
      if (!name.empty() && !IsShownInReader(name)) {
        entry = target.entry;
        return Target::kExtraFile;
      }
    }
    return Target::kPage;
  }
  if (RequestGuard::IsInline(scheme)) return Target::kPage;
  if (scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "ftp") return Target::kExternal;
  return Target::kRefused;
}

void ViewerPage::StartForPerson(Target target, const QUrl& url, size_t entry, bool by_person) {
  if (!by_person) {
    emit actionDropped(url);
  } else if (target == Target::kExtraFile) {
    emit extraFileClicked(entry);
  } else {
    emit externalLinkClicked(url);
  }
}

bool ViewerPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  Q_UNUSED(is_main_frame);
  size_t entry = 0;
  Target target = TargetOf(url, entry);
  if (target == Target::kPage) return true;
  // Neither is ever shown in the view; a click of the person's own hands it to the desktop.
  if (target == Target::kExtraFile || target == Target::kExternal) {
    StartForPerson(target, url, entry, type == NavigationTypeLinkClicked && gesture_.Consume(url));
  }
  return false;
}

QWebEnginePage* ViewerPage::createWindow(WebWindowType) {
  // No page of its own: newWindowRequested decides, knowing whether the person asked.
  return nullptr;
}

void ViewerPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  const QUrl url = request.requestedUrl();
  size_t entry = 0;
  Target target = TargetOf(url, entry);
  if (!request.isUserInitiated()) {
    // A window the page opened by itself: dropped, whatever it would have shown.
    emit actionDropped(url);
    return;
  }
  // A link meant for a new window opens in the reader's own window.
  if (target == Target::kPage) {
    load(url);
  } else if (target != Target::kRefused) {
    StartForPerson(target, url, entry, true);
  }
}

bool ViewerPage::AdmitDialog(const QString& kind, const QString& text) {
  // Every request counts, even while closing, so that a loop stays a loop.
  const bool allowed = dialogs_.Allow(clock_.elapsed()) && !closing_;
  if (allowed) {
    emit dialogShown(kind, text);
  } else {
    emit dialogDropped(kind, text, !dropping_);
  }
  dropping_ = !allowed;
  return allowed;
}

QWidget* ViewerPage::Window() const { return qobject_cast<QWidget*>(parent()); }

int ViewerPage::RunBox(QDialog& box) {
  // The page's text is shown as it is, never as markup of the box's own.
  for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
  auto* quit = new QShortcut(QKeySequence::Quit, &box);
  connect(quit, &QShortcut::activated, &box, [this, &box] {
    box.reject();
    emit closeRequested();
  });
  return box.exec();
}

void ViewerPage::javaScriptAlert(const QUrl&, const QString& text) {
  if (!AdmitDialog(QStringLiteral("alert"), text)) return;
  QMessageBox box(QMessageBox::Information, title(), text, QMessageBox::Ok, Window());
  RunBox(box);
}

bool ViewerPage::javaScriptConfirm(const QUrl&, const QString& text) {
  // The engine asks the question before leaving a page (beforeunload) as a confirmation
  // with its own text. Dropped, that one lets the person leave: they asked to go.
  const bool leaving =
      text == QCoreApplication::translate(
                  "QWebEnginePage", "Are you sure you want to leave this page? Changes that you made may not be saved.");
  if (!AdmitDialog(leaving ? QStringLiteral("leave") : QStringLiteral("confirm"), text)) return leaving;
  QMessageBox box(QMessageBox::Question, title(), text, QMessageBox::Ok | QMessageBox::Cancel, Window());
  return RunBox(box) == QMessageBox::Ok;
}

bool ViewerPage::javaScriptPrompt(const QUrl&, const QString& text, const QString& value, QString* result) {
  if (!AdmitDialog(QStringLiteral("prompt"), text)) return false;
  QInputDialog box(Window());
  box.setWindowTitle(title());
  box.setLabelText(text);
  box.setTextValue(value);
  if (RunBox(box) != QDialog::Accepted) return false;
  if (result) *result = box.textValue();
  return true;
}

}  // namespace tavrin
