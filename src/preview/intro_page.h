// The welcome page of the main window's view HTMLStart. The page and its two pictures are
// compiled into the program (resources/intro) and reach the view through three
// pseudo-URLs that the page itself uses: "?startpage" (the page, in the UI language),
// "?logo" and "?blind" (its pictures). The view loads them under a URL scheme of their
// own,
//   tavrin-intro://welcome/?startpage
// so that the page's relative "?logo" and "?blind" land at the same scheme handler.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>

#include <optional>

class QWebEngineView;

namespace tavrin {

inline constexpr char kIntroScheme[] = "tavrin-intro";
inline constexpr char kIntroHost[] = "welcome";

// Registers the scheme with Qt WebEngine. REQUIRES: called before the QApplication is
// made (WebEngine fixes its schemes at start). Calling it again does nothing.
void RegisterIntroScheme();

// The address that loads the welcome page: the pseudo-URL "?startpage" on the scheme.
QUrl IntroPageUrl();

// A compiled-in resource and the content type it is served with.
struct IntroResource {
  QString path;  // ":/intro/..."
  QByteArray mime_type;
};

// Which resource answers `url` when the UI language is `language` (0 English, any other
// value German): the pseudo-URL "?startpage", in exactly that case, gives the page of
// that language; "?logo" and "?blind" in any letter case give their picture. Every
// other address of the scheme, and any address of another scheme or folder, gives none.
std::optional<IntroResource> IntroResourceFor(const QUrl& url, int language);

// Serves the welcome page's pseudo-URLs from the resources, in the UI language of the
// moment of each request (UiLanguage()). A request that names nothing fails with "not
// found", so the view shows no page or no picture for it. Every answer is a buffer of
// its own, owned by its request.
class IntroSchemeHandler : public QWebEngineUrlSchemeHandler {
  Q_OBJECT
 public:
  explicit IntroSchemeHandler(QObject* parent = nullptr);
  void requestStarted(QWebEngineUrlRequestJob* job) override;
};

// Makes the welcome page's resources (":/intro/...", the logo among them) available.
void EnsureIntroResources();

// Shows the welcome page in a view and keeps it in the UI language until a project is
// opened. The main window makes one for HTMLStart once the UI language is restored, and
// calls Dismiss() when a project is opened; language switches take care of themselves
// when announced with Qt's QEvent::LanguageChange, or through FollowLanguage().
class IntroPage : public QObject {
  Q_OBJECT
 public:
  // Attaches to `view`, which owns this object, and loads the welcome page as
  // FollowLanguage() does. Installs an IntroSchemeHandler on the profile of the view's
  // page when that profile has none, and keeps the view free of error pages and of
  // history.
  // REQUIRES: RegisterIntroScheme() ran before the application was made; `view` keeps
  // its page (settings and history are those of the page it has now).
  explicit IntroPage(QWebEngineView* view);

  // While the view is shown (or will be, once its window is shown) and the page has not
  // been dismissed: reloads what the view shows, or loads the welcome page when it shows
  // nothing yet; the page then comes in the current UI language. Runs by itself when a
  // QEvent::LanguageChange reaches the view (Qt hands that event to every widget when the
  // application gets it); the main window's InitSprache may also call it.
  void FollowLanguage();

  // For opening a project: sends the view to the back, hides it and drops its page.
  // From then on FollowLanguage() does nothing, so the welcome page stays away for the
  // rest of the run.
  void Dismiss();

  bool Dismissed() const { return dismissed_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWebEngineView* view_;
  bool dismissed_ = false;
};

}  // namespace tavrin
