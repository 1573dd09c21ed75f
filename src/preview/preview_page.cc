#include "preview/preview_page.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUuid>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>

#include "platform/paths.h"
#include "platform/text.h"
#include "preview/project_scheme.h"
#include "project/file_kinds.h"
#include "ui_common/desktop_opener.h"
#include "ui_common/launcher_types.h"
#include "ui_common/request_guard.h"

namespace tavrin {

namespace {

// Runs in every frame, in a world of its own: reads relative "file:" references against
// the page and absolute ones as files of the disk, and reports each submitted form
// instead of sending it, so the preview decides where it goes.
constexpr char kOwnScript[] = R"JS(
(function () {
  var token = %1;
  function fileReference(raw) {
    var rest = raw.replace(/^\s*file:/i, '');
    if (rest.indexOf('//') === 0) rest = rest.substring(2);
    if (rest.charAt(0) === '/') return '%2' + rest;
    return rest;
  }
  function mend(selector, attribute) {
    var elements = document.querySelectorAll(selector);
    for (var i = 0; i < elements.length; i++) {
      var raw = elements[i].getAttribute(attribute);
      if (/^\s*file:/i.test(raw)) elements[i].setAttribute(attribute, fileReference(raw));
    }
  }
  mend('a[href], area[href]', 'href');
  mend('form[action]', 'action');
  // A form for one of the project's pages is sent by the view into its target frame;
  // the preview looks at it on its way. Any other form is reported instead of sent.
  document.addEventListener('submit', function (event) {
    var form = event.target;
    var action = (form.getAttribute('action') || '').trim();
    if (action !== '' && form.action.indexOf('%2/') === 0) return;
    event.preventDefault();
    if (action === '') return;
    var fields = [];
    new FormData(form).forEach(function (value, name) {
      if (typeof value !== 'string') value = value.name;
      fields.push(encodeURIComponent(name) + '=' + encodeURIComponent(value));
    });
    var submitter = event.submitter;
    if (submitter && submitter.name) {
      fields.push(encodeURIComponent(submitter.name) + '=' + encodeURIComponent(submitter.value || ''));
    }
    console.log(token + JSON.stringify({
      action: form.getAttribute('action') || '',
      method: form.getAttribute('method') || '', fields: fields}));
  }, true);
})();
)JS";

QString JsonText(const QJsonValue& value) {
  return QString::fromUtf8(QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
}

// Addresses a page may hold that are no places at all; a click on them does nothing.
bool IsNoPlace(const QString& scheme) {
  return RequestGuard::IsInline(scheme) || scheme == QLatin1String("javascript") ||
         scheme == QLatin1String("view-source") || scheme == QLatin1String("chrome") || scheme == QLatin1String("qrc");
}

// The file of the disk an address of the view names.
std::optional<std::string> PathOf(const QUrl& url) {
  if (url.scheme() == QLatin1String("file")) return QFile::encodeName(url.toLocalFile()).toStdString();
  return PathOfProjectUrl(url);
}

}  // namespace

bool GoesToTheWeb(const SubmittedForm& form) {
  const QString action = form.action.trimmed().toLower();
  const QString method = form.method.trimmed().toLower();
  return action.startsWith(QLatin1String("http://")) ||
         (action.startsWith(QLatin1String("https://")) && (method.isEmpty() || method == QLatin1String("get")));
}

QUrl WebFormAddress(const SubmittedForm& form) {
  QString address = form.action.trimmed();
  // An action with a query of its own keeps it; the fields follow it.
  address += address.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?');
  address += form.fields.join(QLatin1Char('&'));
  return QUrl(address);
}

PreviewPage::PreviewPage(QWebEngineProfile* profile, std::shared_ptr<const ProjectFileFinder> finder, QObject* parent)
    : QWebEnginePage(profile, parent),
      finder_(std::move(finder)),
      token_(QUuid::createUuid().toString(QUuid::WithoutBraces) + QLatin1Char(' ')) {
  connect(this, &QWebEnginePage::newWindowRequested, this, &PreviewPage::OnNewWindowRequested);
  InstallOwnScript();
}

void PreviewPage::InstallOwnScript() {
  QWebEngineScript script;
  script.setName(QStringLiteral("tavrin-preview"));
  script.setWorldId(QWebEngineScript::ApplicationWorld);
  script.setInjectionPoint(QWebEngineScript::DocumentReady);
  script.setRunsOnSubFrames(true);
  const QString project_root = QString::fromLatin1(kProjectScheme) + QStringLiteral("://files");
  script.setSourceCode(QString::fromLatin1(kOwnScript).arg(JsonText(token_), project_root));
  scripts().insert(script);
}

void PreviewPage::OpenOnDesktop(const QUrl& url, const QString& shown) {
  if (!DesktopOpener::Current().Open(url)) emit openFailed(shown, false);
}

void PreviewPage::OpenFileOnDesktop(const std::string& path) {
  const QString shown = QString::fromStdString(path);
  std::optional<std::string> found = finder_->Find(path);
  if (!found) {
    emit openFailed(shown, false);
  } else if (WouldRunOnDesktop(*found)) {
    emit openFailed(QString::fromStdString(*found), true);
  } else {
    OpenOnDesktop(QUrl::fromLocalFile(QFile::decodeName(QByteArray::fromStdString(*found))),
                  QString::fromStdString(*found));
  }
}

bool PreviewPage::HTMLHotSpotTargetClick(const QUrl& url) {
  emit clickHandled();
  const QString scheme = url.scheme();
  std::optional<std::string> path = PathOf(url);
  if (!path) {
    // An address with a scheme goes to the desktop whole, its anchor included.
    if (!IsNoPlace(scheme) && scheme.size() >= 2) OpenOnDesktop(url, url.toDisplayString());
    return false;
  }
  if (IsHtmlFile(*path) || IsImageFile(*path)) {
    // The view reads the project's files through its own scheme, never through file:.
    if (!finder_->Find(*path)) return false;
    if (url.scheme() == QLatin1String(kProjectScheme)) return true;
    QUrl inside = ProjectFileUrl(*path);
    inside.setFragment(url.fragment());
    load(inside);
    return false;
  }
  OpenFileOnDesktop(*path);
  return false;
}

void PreviewPage::HTMLFormSubmit(const SubmittedForm& form) {
  if (GoesToTheWeb(form)) {
    QUrl address = WebFormAddress(form);
    OpenOnDesktop(address, address.toDisplayString());
    return;
  }
  // A local action on the project's files never comes here: the view sends it, and the
  // navigation request decides (HTMLFormTarget). Anything else names no file.
}

bool PreviewPage::HTMLFormTarget(const QUrl& url) {
  std::optional<std::string> path = PathOfProjectUrl(url);
  return path && IsHtmlFile(*path) && finder_->Find(*path);
}

bool PreviewPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame) {
  bool accepted = false;
  if (type == NavigationTypeLinkClicked) {
    accepted = HTMLHotSpotTargetClick(url);
  } else if (type == NavigationTypeFormSubmitted) {
    accepted = HTMLFormTarget(url);
  } else {
    // Anything else that moves a frame (a refresh, a redirect, our own loads) stays with
    // the project's files.
    accepted = url.scheme() == QLatin1String(kProjectScheme) || RequestGuard::IsInline(url.scheme());
  }
  if (accepted && !is_main_frame) emit frameMoving();
  return accepted;
}

QWebEnginePage* PreviewPage::createWindow(WebWindowType) {
  // No window of its own: newWindowRequested shows the link in the preview.
  return nullptr;
}

void PreviewPage::OnNewWindowRequested(QWebEngineNewWindowRequest& request) {
  // Pages run no script here, so only a click of the person asks for a new window.
  if (!request.isUserInitiated()) return;
  const QUrl url = request.requestedUrl();
  if (HTMLHotSpotTargetClick(url)) load(url);
}

void PreviewPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int, const QString&) {
  if (!message.startsWith(token_)) return;
  const QJsonObject report = QJsonDocument::fromJson(message.mid(token_.size()).toUtf8()).object();
  SubmittedForm form;
  form.action = report.value(QLatin1String("action")).toString();
  form.method = report.value(QLatin1String("method")).toString();
  for (const QJsonValue& field : report.value(QLatin1String("fields")).toArray()) form.fields << field.toString();
  HTMLFormSubmit(form);
}

}  // namespace tavrin
