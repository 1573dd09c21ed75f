// The welcome page: which resource answers each address, and the page as a real HTML
// view shows it, in both languages, across a language switch and after a project has
// been opened. The views run in this process, on a virtual display.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_PREVIEW

#include <QCoreApplication>
#include <QEvent>
#include <QImage>
#include <QSet>
#include <QWebEngineHistory>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>

#include "i18n/message_catalog.h"
#include "i18n/ui_language.h"
#include "preview/intro_page.h"
#include "support/gui_application.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::ProcessEventsUntil;

QUrl IntroUrl(const char* rest) { return QUrl(QStringLiteral("tavrin-intro://welcome/") + QLatin1String(rest)); }

TEST(IntroResourceTest, AnswersThePseudoUrlsByName) {
  struct Case {
    QUrl url;
    int language;
    const char* resource;  // "" for none
  };
  const Case cases[] = {
      {IntroPageUrl(), kEnglish, ":/intro/introenglish.html"},
      {IntroPageUrl(), kGerman, ":/intro/introdeutsch.html"},
      {IntroUrl("?startpage#top"), kGerman, ":/intro/introdeutsch.html"},
      // The page's name counts in its exact case, the pictures' in any.
      {IntroUrl("?STARTPAGE"), kEnglish, ""},
      {IntroUrl("?Startpage"), kGerman, ""},
      {IntroUrl("?logo"), kEnglish, ":/intro/logo.png"},
      {IntroUrl("?LOGO"), kGerman, ":/intro/logo.png"},
      {IntroUrl("?Blind"), kEnglish, ":/intro/blind.png"},
      {IntroUrl("?logo.png"), kEnglish, ""},
      {IntroUrl("?"), kEnglish, ""},
      {IntroUrl(""), kEnglish, ""},
      // Only the pseudo-URLs themselves, not names in some folder or on another host.
      {IntroUrl("pictures/?logo"), kEnglish, ""},
      {QUrl(QStringLiteral("tavrin-intro://elsewhere/?logo")), kEnglish, ""},
      {QUrl(QStringLiteral("file:///?startpage")), kEnglish, ""},
  };
  for (const Case& c : cases) {
    std::optional<IntroResource> resource = IntroResourceFor(c.url, c.language);
    EXPECT_EQ(resource ? resource->path.toStdString() : std::string(), c.resource) << c.url.toString().toStdString();
  }
}

class IntroPageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureGuiApplication(); }

  void SetUp() override {
    saved_language_ = UiLanguage();
    // An off-the-record profile of this test alone: nothing carries over between tests.
    profile_ = std::make_unique<QWebEngineProfile>();
  }

  void TearDown() override {
    window_.reset();
    profile_.reset();
    SetUiLanguage(saved_language_);
  }

  // A window holding an HTML view, as the main window holds HTMLStart. The window is
  // not shown yet.
  void MakeWindow() {
    window_ = std::make_unique<QWidget>();
    window_->resize(820, 560);
    view_ = new QWebEngineView(window_.get());
    view_->setPage(new QWebEnginePage(profile_.get(), view_));
    view_->resize(window_->size());
    QObject::connect(view_, &QWebEngineView::loadStarted, [this] { ++loads_started_; });
    QObject::connect(view_, &QWebEngineView::loadFinished, [this](bool ok) { loads_finished_.push_back(ok); });
  }

  void AttachIntro() { intro_ = new IntroPage(view_); }

  // The window with the welcome page loaded and shown.
  void ShowIntro() {
    MakeWindow();
    window_->show();
    ASSERT_TRUE(LoadAfter([&] { AttachIntro(); }));
  }

  // A round trip through the page: a load asked for before it returns has begun by then.
  void RoundTrip() { Script(QStringLiteral("0")); }

  // Runs `action` and waits for the load it starts; gives whether that load succeeded.
  bool LoadAfter(const std::function<void()>& action) {
    size_t finished = loads_finished_.size();
    action();
    if (!ProcessEventsUntil([&] { return loads_finished_.size() > finished; })) {
      ADD_FAILURE() << "no page finished loading";
      return false;
    }
    return loads_finished_.back();
  }

  // The value of a script run in the view's page, as text.
  QString Script(const QString& code) {
    auto result = std::make_shared<std::optional<QVariant>>();
    view_->page()->runJavaScript(code, [result](const QVariant& value) { *result = value; });
    if (!ProcessEventsUntil([&] { return result->has_value(); })) return QStringLiteral("(no answer)");
    return (*result)->toString();
  }

  QString Heading() { return Script(QStringLiteral("document.querySelector('h1').innerText")); }

  // Each picture of the page by its source, with its size once it has arrived.
  QString Pictures() {
    return Script(QStringLiteral(
        "Array.from(document.images, i => i.getAttribute('src') + ' ' +"
        "  (i.complete && i.naturalWidth ? i.naturalWidth + 'x' + i.naturalHeight : 'missing')).join(', ')"));
  }

  // Waits until the view has painted more than a blank page, and saves what it shows.
  void SaveScreenshot(const std::string& name) {
    QImage picture;
    bool painted = ProcessEventsUntil([&] {
      picture = view_->grab().toImage();
      QSet<QRgb> colours;
      for (int y = 0; y < picture.height() && colours.size() < 50; y += 3) {
        for (int x = 0; x < picture.width(); x += 3) colours.insert(picture.pixel(x, y));
      }
      return colours.size() >= 50;
    });
    EXPECT_TRUE(painted) << name << ": the view stayed blank";
    const char* folder = std::getenv("TAVRIN_SCREENSHOT_DIR");
    std::string file = (folder ? std::string(folder) : screenshots_.path()) + "/" + name;
    EXPECT_TRUE(picture.save(QString::fromStdString(file), "PNG")) << file;
  }

  std::unique_ptr<QWebEngineProfile> profile_;
  std::unique_ptr<QWidget> window_;
  QWebEngineView* view_ = nullptr;  // owned by window_
  IntroPage* intro_ = nullptr;      // owned by view_
  int loads_started_ = 0;
  std::vector<bool> loads_finished_;
  test::TempDir screenshots_;
  int saved_language_ = kEnglish;
};

// At start-up the main window is made, with the language the settings gave, before it
// is shown; the page comes in that language, with both pictures and the captions the
// window uses.
TEST_F(IntroPageTest, ShowsThePageOfTheUiLanguageWithBothPictures) {
  struct Case {
    int language;
    const char* heading;
    const char* screenshot;
  };
  const Case cases[] = {{kEnglish, "Welcome to Tavrin", "intro-english.png"},
                        {kGerman, "Willkommen bei Tavrin", "intro-deutsch.png"}};
  const Msg captions[] = {Msg::kNew,    Msg::kWithWizard, Msg::kAsBlankTemplate, Msg::kOpen,   Msg::kProject,
                          Msg::kCreate, Msg::kHelp,       Msg::kStartPage,       Msg::kOptions};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    SetUiLanguage(c.language);
    MakeWindow();
    ASSERT_TRUE(LoadAfter([&] { AttachIntro(); }));
    window_->show();
    EXPECT_EQ(view_->url(), IntroPageUrl());
    EXPECT_EQ(view_->title(), QStringLiteral("Tavrin"));
    EXPECT_EQ(Heading(), QString::fromUtf8(c.heading));
    EXPECT_EQ(Pictures(), QStringLiteral("?blind 640x5, ?logo 115x116"));
    QString text = Script(QStringLiteral("document.body.innerText"));
    for (Msg caption : captions) {
      QString wanted = QString::fromStdString(MessageTextIn(caption, c.language));
      EXPECT_TRUE(text.contains(wanted)) << "message " << NumberOf(caption) << " \"" << wanted.toStdString()
                                         << "\" is not on the page";
    }
    SaveScreenshot(c.screenshot);
  }
}

// Whether the main window calls FollowLanguage() from InitSprache or announces the switch
// to the whole application the way Qt does.
TEST_F(IntroPageTest, ALanguageSwitchShowsTheOtherPageAtOnce) {
  struct Case {
    const char* how;
    std::function<void(IntroPage&)> announce;
  };
  const Case cases[] = {
      {"FollowLanguage", [](IntroPage& intro) { intro.FollowLanguage(); }},
      {"LanguageChange event",
       [](IntroPage&) { QCoreApplication::postEvent(qApp, new QEvent(QEvent::LanguageChange)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    SetUiLanguage(kEnglish);
    ShowIntro();
    ASSERT_EQ(Heading(), QStringLiteral("Welcome to Tavrin"));

    SetUiLanguage(kGerman);
    ASSERT_TRUE(LoadAfter([&] { c.announce(*intro_); }));
    EXPECT_EQ(Heading(), QStringLiteral("Willkommen bei Tavrin"));
    EXPECT_EQ(Pictures(), QStringLiteral("?blind 640x5, ?logo 115x116"));
    EXPECT_EQ(view_->url(), IntroPageUrl());
  }
}

TEST_F(IntroPageTest, PictureNamesIgnoreCaseButThePageNameDoesNot) {
  ShowIntro();
  // Each source is tried as a picture; the page's title then lists what arrived.
  Script(
      QStringLiteral("const sources = ['?LOGO', '?Blind', '?startpage', '?nothing'];"
                     "const found = {};"
                     "for (const source of sources) {"
                     "  const picture = new Image();"
                     "  const done = (what) => {"
                     "    found[source] = what;"
                     "    if (Object.keys(found).length == sources.length)"
                     "      document.title = 'probe: ' + sources.map(s => s + ' ' + found[s]).join(', ');"
                     "  };"
                     "  picture.onload = () => done(picture.naturalWidth + 'x' + picture.naturalHeight);"
                     "  picture.onerror = () => done('none');"
                     "  picture.src = source;"
                     "}"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return view_->title().startsWith(QStringLiteral("probe:")); }));
  EXPECT_EQ(view_->title(), QStringLiteral("probe: ?LOGO 115x116, ?Blind 640x5, ?startpage none, ?nothing none"));

  // A page address that names nothing fails without an error page: the view keeps
  // what it showed.
  EXPECT_FALSE(LoadAfter([&] { view_->load(IntroUrl("?STARTPAGE")); }));
  EXPECT_EQ(Heading(), QStringLiteral("Welcome to Tavrin"));
  EXPECT_TRUE(LoadAfter([&] { view_->load(IntroUrl("?startpage")); }));
}

// A view its owner hides stays as it is; once a project has been opened the welcome page
// does not come back, whatever the language does.
TEST_F(IntroPageTest, NothingBringsThePageBackAfterAProjectWasOpened) {
  MakeWindow();
  view_->hide();
  AttachIntro();
  RoundTrip();
  EXPECT_EQ(loads_started_, 0);
  view_->show();
  window_->show();
  ASSERT_TRUE(LoadAfter([&] { intro_->FollowLanguage(); }));

  ASSERT_TRUE(LoadAfter([&] { intro_->Dismiss(); }));
  EXPECT_TRUE(intro_->Dismissed());
  EXPECT_TRUE(view_->isHidden());
  EXPECT_EQ(view_->url(), QUrl(QStringLiteral("about:blank")));
  EXPECT_FALSE(view_->history()->canGoBack());

  int started = loads_started_;
  SetUiLanguage(kGerman);
  intro_->FollowLanguage();
  QEvent change(QEvent::LanguageChange);
  QCoreApplication::sendEvent(window_.get(), &change);
  RoundTrip();
  EXPECT_EQ(loads_started_, started);
  EXPECT_EQ(Script(QStringLiteral("location.href")), QStringLiteral("about:blank"));
  EXPECT_TRUE(view_->isHidden());
}

}  // namespace
}  // namespace tavrin

#endif  // TAVRIN_HAS_PREVIEW
