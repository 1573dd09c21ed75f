// The preview view with real pages on a virtual display: what a click on each kind of
// link does, forms, include directives, history and keys, frames, title tooltips, and
// that no request of a page leaves the machine. The desktop's handler is replaced by one
// that records what it was asked to open.
#include <gtest/gtest.h>

#ifdef TAVRIN_HAS_PREVIEW

#include <sys/stat.h>

#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QImage>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebEngineHistory>
#include <QTest>
#include <QWebEngineScript>
#include <QWebEngineSettings>

#include <memory>
#include <optional>

#include "preview/include_values.h"
#include "preview/preview_view.h"
#include "preview/project_scheme.h"
#include "support/gui_application.h"
#include "support/temp_dir.h"
#include "ui_common/desktop_opener.h"

namespace tavrin {
namespace {

using test::ProcessEventsUntil;

class RecordingOpener : public DesktopOpener {
 public:
  bool Open(const QUrl& url) override {
    opened.push_back(url.toString(QUrl::FullyEncoded));
    return answer;
  }
  std::vector<QString> opened;
  bool answer = true;
};

// A picture of 2 x 2 red pixels at `path`.
void WritePicture(const std::string& path) {
  QImage picture(2, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  ASSERT_TRUE(picture.save(QString::fromStdString(path), "PNG"));
}

class PreviewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureGuiApplication(); }

  void SetUp() override {
    previous_ = DesktopOpener::Install(&opener);
    ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
    window_ = std::make_unique<QWidget>();
    window_->resize(900, 650);
    view = new PreviewView(settings, window_.get());
    view->resize(window_->size());
    QObject::connect(view, &QWebEngineView::loadFinished, [this](bool ok) { loads_.push_back(ok); });
    QObject::connect(view->page(), &PreviewPage::openFailed, [this](const QString& shown, bool program) {
      failures.push_back((program ? "program " : "") + shown.section(QLatin1Char('/'), -1));
    });
    window_->show();
  }

  void TearDown() override {
    window_.reset();
    DesktopOpener::Install(previous_);
  }

  std::string Site(const std::string& relative) const { return dir / ("site/" + relative); }

  // Shows the page and waits until it has loaded.
  void Show(const std::string& relative) {
    size_t before = loads_.size();
    view->LoadFile(Site(relative));
    ASSERT_TRUE(ProcessEventsUntil([&] { return loads_.size() > before; }));
  }

  // Runs a script of ours (pages run none of their own) in the top frame.
  QString Script(const QString& code, quint32 world = QWebEngineScript::ApplicationWorld) {
    auto result = std::make_shared<std::optional<QVariant>>();
    view->page()->runJavaScript(code, world, [result](const QVariant& value) { *result = value; });
    if (!ProcessEventsUntil([&] { return result->has_value(); })) return QStringLiteral("(no answer)");
    return (*result)->toString();
  }

  // Round trips through the page, so that input sent before has been acted on.
  void Settle() {
    for (int i = 0; i < 3; ++i) Script(QStringLiteral("0"));
  }

  // The centre of the element with this id in the top frame, in the view.
  QPoint CentreOf(const QString& id) {
    QString answer =
        Script(QStringLiteral("(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                              " return Math.round(r.left + r.width / 2) + ',' +"
                              " Math.round(r.top + r.height / 2); })()")
                   .arg(id));
    QStringList xy = answer.split(QLatin1Char(','));
    EXPECT_EQ(xy.size(), 2) << answer.toStdString();
    return xy.size() == 2 ? QPoint(xy[0].toInt(), xy[1].toInt()) : QPoint();
  }

  QWidget* Input() { return view->focusProxy() ? view->focusProxy() : view; }

  // A click of the person's mouse at a point of the view.
  void ClickAt(QPoint at) {
    QTest::mouseMove(Input(), at);
    QTest::mouseClick(Input(), Qt::LeftButton, Qt::NoModifier, at);
    Settle();
  }

  // A click of the person's mouse on the element of the top frame.
  void Click(const QString& id) { ClickAt(CentreOf(id)); }

  // The colour the view shows at a point.
  QColor ColourAt(QPoint at) { return QColor(view->grab().toImage().pixel(at)); }

  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QTest::keyClick(Input(), key, modifiers);
    Settle();
  }

  // The file the view shows, relative to the site ("" when none of it).
  QString Shown() {
    std::optional<std::string> path = PathOfProjectUrl(view->url());
    std::string site = Site("");
    if (!path || path->compare(0, site.size(), site) != 0) return QString();
    // As the link spelled it: the name's case is the disk's business.
    return QString::fromStdString(path->substr(site.size())).toLower();
  }

  bool WaitForShown(const QString& page) {
    return ProcessEventsUntil(
        [&] { return Shown() == page && Script(QStringLiteral("document.readyState")) == "complete"; });
  }

  test::TempDir dir;
  ProjectSettings settings;
  RecordingOpener opener;
  PreviewView* view = nullptr;
  std::vector<QString> failures;
  std::vector<bool> loads_;

 private:
  DesktopOpener* previous_ = nullptr;
  std::unique_ptr<QWidget> window_;
};

class PreviewLinkTest : public PreviewTest {
 protected:
  void SetUp() override {
    PreviewTest::SetUp();
    const std::string site = Site("");
    dir.Write("site/index.htm",
              "<html><body style='margin:0'>"
              "<p><a id=anchor href='#bottom'>down</a> <a id=web href='http://example.invalid/page?a=1#sec'>web</a>"
              " <a id=mail href='mailto:ann@example.invalid'>mail</a> <a id=script href='javascript:void(0)'>js</a></p>"
              "<p><a id=relfile href='file:PAGE2.HTM'>file rel</a> <a id=absfile href='file://" +
                  site +
                  "page2.htm'>file abs</a> <a id=backslash href='SUB\\Page3.HTM'>sub</a>"
                  " <a id=blank href='page2.htm' target=_blank>blank</a></p>"
                  "<p><a id=zip href='Files/Archive.ZIP'>zip</a> <a id=nozip href='gone.zip'>gone zip</a>"
                  " <a id=missing href='missing.htm'>missing</a> <a id=nopic href='missing.gif'>no picture</a>"
                  " <a id=pic href='red.PNG'>picture</a> <a id=program href='run.sh'>program</a>"
                  " <a id=jar href='tool.jar'>jar</a> <a id=shebang href='notes.txt'>notes</a></p>"
                  "<p id=bottom style='margin-top:3000px'>bottom</p></body></html>");
    dir.Write("site/page2.htm", "<html><body>two</body></html>");
    dir.Write("site/sub/page3.htm", "<html><body>three</body></html>");
    dir.Write("site/files/archive.zip", "PK");
    WritePicture(dir.Write("site/red.png", ""));
    ::chmod(dir.Write("site/run.sh", "#!/bin/sh\n").c_str(), 0755);
    // Programs without an execute bit: the desktop runs them all the same.
    dir.Write("site/tool.jar", std::string("PK\x03\x04", 4) + "META-INF/MANIFEST.MF");
    dir.Write("site/notes.txt", "#!/bin/sh\necho planted\n");
  }
};

TEST_F(PreviewLinkTest, EachKindOfLinkGoesWhereTheReaderWouldTakeIt) {
  struct Case {
    const char* id;
    const char* shown;    // the page the view shows afterwards
    const char* opened;   // what the desktop was asked to open ("" nothing)
    const char* failure;  // what the person is told ("" nothing)
  };
  const std::string site = Site("");
  const std::string archive = "file://" + site + "files/archive.zip";
  const Case cases[] = {
      // Web and mail addresses go to the desktop whole, anchor included; the preview stays.
      {"web", "index.htm", "http://example.invalid/page?a=1#sec", ""},
      {"mail", "index.htm", "mailto:ann@example.invalid", ""},
      {"script", "index.htm", "", ""},
      // "file:" links read against the page, or as the disk's files; names in any case,
      // either separator.
      {"relfile", "page2.htm", "", ""},
      {"absfile", "page2.htm", "", ""},
      {"backslash", "sub/page3.htm", "", ""},
      {"blank", "page2.htm", "", ""},
      {"pic", "red.png", "", ""},
      // Other files go to their program; what is missing, and programs, are not opened.
      {"zip", "index.htm", archive.c_str(), ""},
      {"nozip", "index.htm", "", "gone.zip"},
      {"program", "index.htm", "", "program run.sh"},
      {"jar", "index.htm", "", "program tool.jar"},
      {"shebang", "index.htm", "", "program notes.txt"},
      // Missing pages and pictures: nothing happens.
      {"missing", "index.htm", "", ""},
      {"nopic", "index.htm", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    Show("index.htm");
    opener.opened.clear();
    failures.clear();
    Click(QString::fromLatin1(c.id));
    // A click that leaves the page where it is acts a moment later: wait for what it asks.
    if (*c.opened) test::ProcessEventsUntil([&] { return !opener.opened.empty(); });
    if (*c.failure) test::ProcessEventsUntil([&] { return !failures.empty(); });
    EXPECT_TRUE(WaitForShown(QString::fromLatin1(c.shown))) << Shown().toStdString();
    EXPECT_EQ(opener.opened.empty() ? QString() : opener.opened.back(), QString::fromLatin1(c.opened));
    EXPECT_LE(opener.opened.size(), 1u);
    QString failure = failures.empty() ? QString() : failures.back();
    EXPECT_EQ(failure, QString::fromLatin1(c.failure));
    EXPECT_LE(failures.size(), 1u);
  }
}

TEST_F(PreviewLinkTest, AnAnchorScrollsWithinThePageAndPicturesLoadByAnyCase) {
  dir.Write("site/pictures.htm",
            "<html><body><img id=a src='RED.png'><img id=b src='./Red.Png'><img id=c src='file://" + Site("red.png") +
                "'><img id=d src='nothere.png'></body></html>");
  Show("pictures.htm");
  EXPECT_EQ(
      Script(QStringLiteral("Array.from(document.images, i => i.id + (i.naturalWidth ? i.naturalWidth : 0)).join()")),
      QStringLiteral("a2,b2,c0,d0"))
      << "pictures come from the disk through the view's own scheme only, found in any letter case";
  Show("index.htm");
  EXPECT_EQ(Script(QStringLiteral("window.scrollY")), QStringLiteral("0"));
  Click(QStringLiteral("anchor"));
  EXPECT_TRUE(ProcessEventsUntil([&] { return Script(QStringLiteral("window.scrollY")).toInt() > 1000; }));
  EXPECT_EQ(Shown(), QStringLiteral("index.htm"));
  EXPECT_TRUE(opener.opened.empty());
}

// A picture named from the site's root, with a query, shows only when links are read
// as a web server would: the start page's folder is then the site's root.
TEST_F(PreviewTest, APictureFromTheSiteRootShowsOnlyWithWebLinks) {
  settings.Projekt.Startdatei = dir.Write("site/index.htm", "<html><body>start</body></html>");
  WritePicture(dir.Write("site/img/red.png", ""));
  dir.Write("site/sub/page.htm",
            "<html><body><img id=a src='/img/red.png?v=2'><img id=b src='../img/red.png'>"
            "</body></html>");
  const QString pictures =
      QStringLiteral("Array.from(document.images, i => i.id + (i.naturalWidth ? i.naturalWidth : 0)).join()");
  Show("sub/page.htm");
  EXPECT_EQ(Script(pictures), QStringLiteral("a0,b2"));
  view->SetWebLinks(true);
  Show("sub/page.htm");
  EXPECT_EQ(Script(pictures), QStringLiteral("a2,b2"));
  view->SetWebLinks(false);
  Show("sub/page.htm");
  EXPECT_EQ(Script(pictures), QStringLiteral("a0,b2"));
}

TEST_F(PreviewTest, FormsGoToTheWebOnlyAsTheyShouldAndLocalActionsLoadIntoTheirFrame) {
  // Two frames side by side; each page has a colour of its own, so what each frame
  // shows can be seen. The buttons sit at fixed places of the left frame.
  dir.Write("site/frames.htm",
            "<html><frameset cols='50%,50%' frameborder=0 border=0><frame name=left src=forms.htm>"
            "<frame name=right src=empty.htm></frameset></html>");
  dir.Write("site/empty.htm", "<html><body style='background:#ffff00'></body></html>");
  dir.Write("site/result.htm", "<html><body style='background:#00ff00'>result</body></html>");
  std::string forms = "<html><body style='background:#0000ff'>";
  auto button = [&](int row, const std::string& form) {
    size_t close = form.find('>');
    forms += form.substr(0, close + 1) +
             "<input type=submit style='position:absolute;left:10px;top:" + std::to_string(10 + 40 * row) +
             "px;width:120px;height:24px'>" + form.substr(close + 1);
  };
  button(0, "<form action='https://example.invalid/s' method=post><input type=hidden name=q value='a b'></form>");
  button(1,
         "<form action=' https://example.invalid/s ' method=' GET '><input type=hidden name=q value='a&b'>"
         "<input type=hidden name=x value=1></form>");
  button(2, "<form action='http://example.invalid/s?lang=de' method=post><input type=hidden name=q value=1></form>");
  button(3, "<form action='RESULT.HTM#top' target=right method=post><input type=hidden name=q value=1></form>");
  button(4, "<form action='result.htm'></form>");
  button(5, "<form action=''></form>");
  button(6, "<form action='missing.htm' target=right></form>");
  forms +=
      "<a href='result.htm' target=right style='position:absolute;left:10px;top:290px;width:120px;height:24px;"
      "display:block'>link</a></body></html>";
  dir.Write("site/forms.htm", forms);

  const QColor blue(0, 0, 255), yellow(255, 255, 0), green(0, 255, 0);
  struct Case {
    const char* what;
    int row;
    const char* opened;  // what the desktop was asked to open
    QColor left, right;  // what each frame shows afterwards
  };
  const Case cases[] = {
      {"https by post goes the local way: no such file", 0, "", blue, yellow},
      {"https by get", 1, "https://example.invalid/s?q=a%26b&x=1", blue, yellow},
      {"http by post, with a query of its own", 2, "http://example.invalid/s?lang=de&q=1", blue, yellow},
      {"local action into the named frame", 3, "", blue, green},
      {"local action without target: its own frame", 4, "", green, yellow},
      {"empty action", 5, "", blue, yellow},
      {"missing page", 6, "", blue, yellow},
      {"link with a target", 7, "", blue, green},
  };
  const QPoint left_probe(view->width() / 4, view->height() - 20),
      right_probe(view->width() * 3 / 4, view->height() - 20);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Show("frames.htm");
    ASSERT_TRUE(ProcessEventsUntil([&] { return ColourAt(left_probe) == blue && ColourAt(right_probe) == yellow; }));
    opener.opened.clear();
    ClickAt(QPoint(70, 22 + 40 * c.row));
    EXPECT_TRUE(ProcessEventsUntil([&] { return ColourAt(left_probe) == c.left && ColourAt(right_probe) == c.right; }))
        << ColourAt(left_probe).name().toStdString() << " " << ColourAt(right_probe).name().toStdString();
    // Whatever should not change has had the time to: the desktop heard of it by now.
    Settle();
    EXPECT_EQ(ColourAt(left_probe), c.left);
    EXPECT_EQ(ColourAt(right_probe), c.right);
    EXPECT_EQ(opener.opened.empty() ? QString() : opener.opened.back(), QString::fromLatin1(c.opened));
    EXPECT_EQ(Shown(), QStringLiteral("frames.htm"));
  }
}

TEST_F(PreviewTest, IncludeDirectivesShowTheDateAndTheExpiryDate) {
  dir.Write("site/dates.htm",
            "<html><body><span id=year><!--#year--></span>|<span id=expiry><!--#ExpiryDate --></span>|"
            "<span id=other><!--#echo var=x--></span></body></html>");
  auto texts = [&] {
    return Script(
        QStringLiteral("['year', 'expiry', 'other'].map(i => document.getElementById(i).innerHTML).join('|')"));
  };
  settings.Ausgabe.AblaufdatumAktiv = "0";
  Show("dates.htm");
  const QString year = QString::number(QDate::currentDate().year());
  EXPECT_EQ(texts(), year + QStringLiteral("|-|<!--#echo var=x-->"));
  settings.Ausgabe.AblaufdatumAktiv = "1";
  settings.Ausgabe.Ablaufdatum = "24122026";
  Show("dates.htm");
  EXPECT_EQ(texts(), year + QStringLiteral("|") +
                         QLocale::system().toString(QDate(2026, 12, 24), QLocale::ShortFormat) +
                         QStringLiteral("|<!--#echo var=x-->"));
}

TEST(IncludeValueTest, FormatsEachCommandInTheLocale) {
  const QDateTime now(QDate(2026, 3, 5), QTime(7, 4, 9));
  const QLocale german(QLocale::German, QLocale::Germany);
  TAusgabeOptionen options;
  options.AblaufdatumAktiv = "0";
  struct Case {
    const char* command;
    const char* text;  // "" for none
  };
  const Case cases[] = {
      {"date", "05.03.26"}, {"year", "2026"},
      {"month", "3"},       {"monthlong", "März"},
      {"day", "5"},         {"daylong", "Donnerstag"},
      {"hour", "7"},        {"minute", "4"},
      {"second", "9"},      {"expirydate", "-"},
      {"time", "07:04:09"}, {"datelong", "Donnerstag, 5. März 2026"},
      {"echo", ""},         {"", ""},
  };
  for (const Case& c : cases) {
    std::optional<std::string> text = IncludeValue(c.command, now, german, options);
    EXPECT_EQ(text.value_or(""), c.text) << c.command;
    EXPECT_EQ(text.has_value(), *c.text != 0) << c.command;
  }
}

// Back reaches the nine pages before the newest, no more; a frame a person sent to
// another page is a step of the history too, and Back brings it back to its page.
TEST_F(PreviewTest, BackReachesNinePagesAndTheStepsTakenInAFrame) {
  for (int n = 1; n <= 12; ++n) {
    dir.Write("site/q" + std::to_string(n) + ".htm",
              "<html><body><a id=next href='q" + std::to_string(n + 1) + ".htm'>next</a></body></html>");
  }
  Show("q1.htm");
  for (int n = 2; n <= 12; ++n) {
    Click(QStringLiteral("next"));
    ASSERT_TRUE(WaitForShown(QStringLiteral("q%1.htm").arg(n)));
  }
  int steps = 0;
  while (view->menZurueck->isEnabled() && steps < 20) {
    view->menZurueck->trigger();
    ++steps;
    ASSERT_TRUE(WaitForShown(QStringLiteral("q%1.htm").arg(12 - steps)));
  }
  EXPECT_EQ(steps, 9);
  EXPECT_EQ(Shown(), QStringLiteral("q3.htm"));
  EXPECT_TRUE(view->menVorwaerts->isEnabled());

  dir.Write("site/frames.htm",
            "<html><frameset cols='50%,50%' frameborder=0 border=0><frame name=left src=nav.htm>"
            "<frame name=right src=a.htm></frameset></html>");
  dir.Write("site/nav.htm",
            "<html><body style='margin:0'><a href=b.htm target=right"
            " style='display:block;height:2000px;background:#eee'>to b</a></body></html>");
  dir.Write("site/a.htm", "<html><body style='background:#ff0'>page a</body></html>");
  dir.Write("site/b.htm", "<html><body style='background:#0f0'>page b</body></html>");
  view->Clear();
  ASSERT_TRUE(ProcessEventsUntil([&] { return !PathOfProjectUrl(view->url()); }));
  Settle();
  EXPECT_FALSE(view->menZurueck->isEnabled()) << "the empty view leads back to nothing";
  EXPECT_FALSE(view->menVorwaerts->isEnabled());
  Show("frames.htm");
  const QPoint right_probe(view->width() * 3 / 4, view->height() - 20);
  auto right_shows = [&](QColor colour) { return ProcessEventsUntil([&] { return ColourAt(right_probe) == colour; }); };
  ASSERT_TRUE(right_shows(Qt::yellow));
  EXPECT_FALSE(view->menZurueck->isEnabled()) << "the page before Clear is no page of the history";
  ClickAt(QPoint(100, 100));
  ASSERT_TRUE(right_shows(Qt::green));
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->menZurueck->isEnabled(); }));
  EXPECT_FALSE(view->menVorwaerts->isEnabled());
  view->menZurueck->trigger();
  ASSERT_TRUE(right_shows(Qt::yellow));
  EXPECT_EQ(Shown(), QStringLiteral("frames.htm"));
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->menVorwaerts->isEnabled(); }));
  EXPECT_FALSE(view->menZurueck->isEnabled());
  Settle();  // a person's pace: the engine drops a step asked for while the last one commits
  view->menVorwaerts->trigger();
  ASSERT_TRUE(right_shows(Qt::green));
}

TEST_F(PreviewTest, BackAndForwardByMenuAndAltArrowsAndCopyAndSelectAll) {
  for (int n = 1; n <= 3; ++n) {
    dir.Write("site/p" + std::to_string(n) + ".htm", "<html><body><p>Page number " + std::to_string(n) +
                                                         "</p><a id=next href='p" + std::to_string(n + 1) +
                                                         ".htm'>next</a></body></html>");
  }
  std::vector<std::pair<bool, bool>> changes;
  QObject::connect(view, &PreviewView::historyChanged, [&](bool b, bool f) { changes.emplace_back(b, f); });
  Show("p1.htm");
  EXPECT_FALSE(view->menZurueck->isEnabled());
  Click(QStringLiteral("next"));
  ASSERT_TRUE(WaitForShown(QStringLiteral("p2.htm")));
  Click(QStringLiteral("next"));
  ASSERT_TRUE(WaitForShown(QStringLiteral("p3.htm")));
  EXPECT_TRUE(view->menZurueck->isEnabled());
  EXPECT_FALSE(view->menVorwaerts->isEnabled());

  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    const char* shown;
    bool back, forward;
  };
  const Step steps[] = {
      {Qt::Key_Left, Qt::AltModifier, "p2.htm", true, true},
      {Qt::Key_Left, Qt::ControlModifier | Qt::AltModifier, "p2.htm", true, true},  // not Alt alone
      {Qt::Key_Left, Qt::AltModifier, "p1.htm", false, true},
      {Qt::Key_Left, Qt::AltModifier, "p1.htm", false, true},  // nothing further back
      {Qt::Key_Right, Qt::AltModifier, "p2.htm", true, true},
      {Qt::Key_Right, Qt::AltModifier | Qt::ShiftModifier, "p2.htm", true, true},
      {Qt::Key_Right, Qt::AltModifier, "p3.htm", true, false},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.shown) + " after a key");
    Key(s.key, s.modifiers);
    EXPECT_TRUE(WaitForShown(QString::fromLatin1(s.shown))) << Shown().toStdString();
    EXPECT_EQ(view->menZurueck->isEnabled(), s.back);
    EXPECT_EQ(view->menVorwaerts->isEnabled(), s.forward);
  }
  // The context menu's entries do the same.
  view->menZurueck->trigger();
  EXPECT_TRUE(WaitForShown(QStringLiteral("p2.htm")));
  // A new page from the middle drops the page ahead.
  Click(QStringLiteral("next"));
  ASSERT_TRUE(WaitForShown(QStringLiteral("p3.htm")));
  EXPECT_FALSE(view->menVorwaerts->isEnabled());
  EXPECT_EQ(view->page()->history()->count(), 3);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back(), std::make_pair(true, false));

  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("before")) << "nothing selected, nothing copied";
  Key(Qt::Key_A, Qt::ControlModifier);
  // The engine selects a moment later; copying before that would copy nothing.
  ASSERT_TRUE(ProcessEventsUntil([&] { return view->hasSelection(); }));
  Key(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(ProcessEventsUntil([] {
    return QGuiApplication::clipboard()->text().contains(QLatin1String("Page number 3"));
  })) << QGuiApplication::clipboard()->text().toStdString();
}

TEST_F(PreviewTest, ATitleShowsOnTheSecondTickGoesAfterTheTwentyFirstAndComesBackOnlyAfterAnotherElement) {
  dir.Write("site/titles.htm",
            "<html><body style='margin:0'><p id=one title='First title' style='height:150px;background:#eee'>one</p>"
            "<p id=two title='Second title' style='height:150px;background:#ddd'>two</p>"
            "<p id=none style='height:150px'>none</p></body></html>");
  Show("titles.htm");
  TitleTooltip& tooltip = view->tooltip();
  // The test gives the ticks itself; the timer only has to be running.
  tooltip.timHint().setInterval(24 * 3600 * 1000);
  auto hover = [&](const QString& id, const QString& title) {
    QPoint at = CentreOf(id);
    QCursor::setPos(Input()->mapToGlobal(at));
    QTest::mouseMove(Input(), at);
    QTest::mouseMove(Input(), at + QPoint(1, 1));
    EXPECT_TRUE(ProcessEventsUntil([&] { return tooltip.TitleUnderMouse() == title; })) << title.toStdString();
  };
  auto shown_after_ticks = [&](int ticks) {
    QString shown;
    for (int tick = 1; tick <= ticks; ++tick) {
      tooltip.Tick();
      shown += tooltip.shown() && tooltip.hint()->isVisible() ? QLatin1Char('S') : QLatin1Char('-');
    }
    return shown;
  };
  hover(QStringLiteral("one"), QStringLiteral("First title"));
  EXPECT_TRUE(tooltip.timHint().isActive());
  EXPECT_EQ(shown_after_ticks(22), QStringLiteral("-SSSSSSSSSSSSSSSSSSS--"));
  EXPECT_FALSE(tooltip.timHint().isActive());
  EXPECT_FALSE(tooltip.hint()->isVisible());
  // Resting on, or moving within, the same element brings nothing back.
  QTest::mouseMove(Input(), CentreOf(QStringLiteral("one")) + QPoint(5, 5));
  Settle();
  tooltip.MouseMoved();
  EXPECT_FALSE(tooltip.timHint().isActive());
  // Another element: its own title, again on the second tick, below the mouse.
  hover(QStringLiteral("two"), QStringLiteral("Second title"));
  EXPECT_EQ(shown_after_ticks(3), QStringLiteral("-SS"));
  EXPECT_EQ(tooltip.hint()->text(), QStringLiteral("Second title"));
  EXPECT_EQ(tooltip.hint()->pos(), QCursor::pos() + QPoint(0, 18));
  EXPECT_EQ(tooltip.hint()->palette().color(QPalette::Window), QColor(255, 255, 223));
  EXPECT_LE(tooltip.hint()->width(), 300);
  // Leaving for an element without a title ends it at the next tick.
  hover(QStringLiteral("none"), QString());
  EXPECT_EQ(shown_after_ticks(1), QStringLiteral("-"));
  EXPECT_FALSE(tooltip.timHint().isActive());
  // Back on the first element, whose tooltip had run out: it shows again.
  hover(QStringLiteral("one"), QStringLiteral("First title"));
  EXPECT_EQ(shown_after_ticks(2), QStringLiteral("-S"));
}

// Counts the connections a local server receives.
class CountingServer {
 public:
  CountingServer() {
    EXPECT_TRUE(server_.listen(QHostAddress::LocalHost));
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        ++hits;
        socket->write("HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n<p>served</p>");
        socket->disconnectFromHost();
      }
    });
  }
  QString Base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
  quint16 Port() const { return server_.serverPort(); }
  int hits = 0;

 private:
  QTcpServer server_;
};

TEST_F(PreviewTest, NoRequestOfAPageReachesALocalServer) {
  CountingServer server;
  const std::string base = server.Base().toStdString();
  const std::string ws = "ws://127.0.0.1:" + std::to_string(server.Port());
  dir.Write("site/refresh.htm", "<html><head><meta http-equiv=refresh content='0; url=" + base +
                                    "/refresh.htm'></head><body>refresh</body></html>");
  dir.Write("site/style.css", "@import url(" + base + "/import.css); body { background: url(" + base + "/bg.png); }");
  dir.Write("site/outward.htm", "<html><head><link rel=stylesheet href='" + base +
                                    "/a.css'><link rel=stylesheet href='style.css'>"
                                    "<link rel=prefetch href='" +
                                    base + "/prefetch'><link rel=preconnect href='" + base +
                                    "'>"
                                    "<link rel=icon href='" +
                                    base + "/favicon.ico'><script src='" + base +
                                    "/s.js'></script>"
                                    "<style>p { background: url(https://127.0.0.1:" +
                                    std::to_string(server.Port()) +
                                    "/x.png) }</style></head>"
                                    "<body><img src='" +
                                    base + "/i.png'><iframe src='" + base +
                                    "/frame.htm'></iframe>"
                                    "<iframe src='refresh.htm'></iframe><iframe src='" +
                                    ws +
                                    "/socket'></iframe>"
                                    "<object data='" +
                                    base + "/object.htm'></object><video src='" + base +
                                    "/v.mp4' autoplay></video>"
                                    "<audio src='" +
                                    base + "/a.mp3' autoplay></audio><embed src='" + base +
                                    "/e.swf'>"
                                    "<form action='" +
                                    base + "/form'><input type=image src='" + base +
                                    "/button.png'></form>"
                                    "<p>text</p></body></html>");
  Show("outward.htm");
  for (int i = 0; i < 5; ++i) Settle();
  EXPECT_EQ(server.hits, 0);
  EXPECT_EQ(Shown(), QStringLiteral("outward.htm"));
  EXPECT_TRUE(opener.opened.empty()) << "nothing goes to the desktop without a click";
  // The server itself answers whoever does ask it.
  QNetworkAccessManager network;
  std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(QUrl(server.Base() + QStringLiteral("/")))));
  EXPECT_TRUE(ProcessEventsUntil([&] { return server.hits == 1; }));
}

}  // namespace
}  // namespace tavrin

#endif  // TAVRIN_HAS_PREVIEW
