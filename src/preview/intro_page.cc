#include "preview/intro_page.h"

#include <QBuffer>
#include <QEvent>
#include <QFile>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <QWebEngineView>
#include <QtGlobal>

#include "i18n/ui_language.h"

// The pages and pictures live in a static library of their own; naming their
// initialiser here is what links them into the program. (Q_INIT_RESOURCE must be used
// outside any namespace.)
static void InitIntroResources() { Q_INIT_RESOURCE(intro); }

namespace tavrin {

void EnsureIntroResources() {
  static const bool initialised = (InitIntroResources(), true);
  (void)initialised;
}

namespace {

constexpr char kPageQuery[] = "startpage";

// The page's pictures, by their lower-case names.
bool IsPictureName(const QString& name) { return name == QLatin1String("logo") || name == QLatin1String("blind"); }

}  // namespace

void RegisterIntroScheme() {
  if (QWebEngineUrlScheme::schemeByName(kIntroScheme).name() == kIntroScheme) return;
  QWebEngineUrlScheme scheme(kIntroScheme);
  // A host part makes the addresses hierarchical, so the page's "?logo" resolves
  // against "?startpage".
  scheme.setSyntax(QWebEngineUrlScheme::Syntax::Host);
  scheme.setFlags(QWebEngineUrlScheme::SecureScheme | QWebEngineUrlScheme::LocalScheme |
                  QWebEngineUrlScheme::ContentSecurityPolicyIgnored);
  QWebEngineUrlScheme::registerScheme(scheme);
}

QUrl IntroPageUrl() {
  return QUrl(QStringLiteral("%1://%2/?%3")
                  .arg(QLatin1String(kIntroScheme), QLatin1String(kIntroHost), QLatin1String(kPageQuery)));
}

std::optional<IntroResource> IntroResourceFor(const QUrl& url, int language) {
  const QString path = url.path();
  if (url.scheme() != QLatin1String(kIntroScheme) || url.host() != QLatin1String(kIntroHost) ||
      !(path.isEmpty() || path == QLatin1String("/"))) {
    return std::nullopt;
  }
  const QString name = url.query(QUrl::FullyDecoded);
  if (name == QLatin1String(kPageQuery)) {
    return IntroResource{language != kEnglish ? QStringLiteral(":/intro/introdeutsch.html")
                                              : QStringLiteral(":/intro/introenglish.html"),
                         QByteArrayLiteral("text/html")};
  }
  const QString picture = name.toLower();
  if (IsPictureName(picture)) {
    return IntroResource{QStringLiteral(":/intro/") + picture + QStringLiteral(".png"), QByteArrayLiteral("image/png")};
  }
  return std::nullopt;
}

IntroSchemeHandler::IntroSchemeHandler(QObject* parent) : QWebEngineUrlSchemeHandler(parent) { EnsureIntroResources(); }

void IntroSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job) {
  std::optional<IntroResource> resource = IntroResourceFor(job->requestUrl(), UiLanguage());
  if (!resource) {
    job->fail(QWebEngineUrlRequestJob::UrlNotFound);
    return;
  }
  QFile file(resource->path);
  if (!file.open(QIODevice::ReadOnly)) {
    // Only a program built without its resources gets here.
    qWarning("Tavrin: the welcome page's resource %s cannot be read: %s", qPrintable(resource->path),
             qPrintable(file.errorString()));
    job->fail(QWebEngineUrlRequestJob::RequestFailed);
    return;
  }
  auto* buffer = new QBuffer(job);
  buffer->setData(file.readAll());
  job->reply(resource->mime_type, buffer);
}

IntroPage::IntroPage(QWebEngineView* view) : QObject(view), view_(view) {
  QWebEngineProfile* profile = view_->page()->profile();
  if (!profile->urlSchemeHandler(kIntroScheme))
    profile->installUrlSchemeHandler(kIntroScheme, new IntroSchemeHandler(profile));
  // A request that names nothing leaves the view empty rather than showing the
  // browser's error page.
  view_->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
  // The welcome page is a single page: the view keeps nothing to go back to.
  connect(view_, &QWebEngineView::loadFinished, this, [this] { view_->history()->clear(); });
  view_->installEventFilter(this);
  FollowLanguage();
}

bool IntroPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_ && event->type() == QEvent::LanguageChange) FollowLanguage();
  return QObject::eventFilter(watched, event);
}

void IntroPage::FollowLanguage() {
  if (dismissed_ || !view_->isVisibleTo(view_->window())) return;
  if (view_->url().isEmpty()) {
    view_->load(IntroPageUrl());
  } else {
    view_->reload();
  }
}

void IntroPage::Dismiss() {
  dismissed_ = true;
  view_->lower();
  view_->hide();
  view_->stop();
  view_->setUrl(QUrl(QStringLiteral("about:blank")));
}

}  // namespace tavrin
