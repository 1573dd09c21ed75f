// Pages that try to reach the network past the request guard: WebRTC (STUN and TURN
// servers, a remote candidate of their own), WebSocket and WebTransport, from the main
// frame, a srcdoc frame, a sandboxed frame, a frame just made, a dedicated worker and a
// shared worker. Catchers on loopback, a UDP socket and a TCP listener, must receive
// nothing, in the reader and in the views of the application.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#ifdef TAVRIN_HAS_PREVIEW
#include <QDeadlineTimer>
#include <QWebEngineProfile>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "preview/preview_view.h"
#include "project/settings.h"
#include "support/gui_application.h"
#include "ui_common/offline_engine.h"
#endif
#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)
#include "app/main_window.h"
#include "dialogs/project_options.h"
#endif

#include "support/output_encoder.h"
#include "support/run_tvx.h"
#include "support/temp_dir.h"
#include "support/virtual_display.h"

namespace tavrin {
namespace {

// A UDP socket and a TCP listener on random ports of 127.0.0.1. The kernel keeps what
// arrives (datagrams, connections and their first bytes) until Caught() looks, so the
// catcher needs no thread while another process runs.
class LoopbackCatcher {
 public:
  LoopbackCatcher() : udp_(Bind(SOCK_DGRAM, udp_port_)), tcp_(Bind(SOCK_STREAM, tcp_port_)) {
    if (tcp_ >= 0) ::listen(tcp_, 64);
  }
  ~LoopbackCatcher() {
    for (int socket : {udp_, tcp_}) {
      if (socket >= 0) ::close(socket);
    }
  }
  LoopbackCatcher(const LoopbackCatcher&) = delete;
  LoopbackCatcher& operator=(const LoopbackCatcher&) = delete;

  bool Ready() const { return udp_ >= 0 && tcp_ >= 0; }
  int udp_port() const { return udp_port_; }
  int tcp_port() const { return tcp_port_; }

  // Everything received so far, one line per datagram or connection with its first
  // bytes made printable; empty when nothing came.
  const std::string& Caught() {
    char buffer[2048];
    for (ssize_t size; (size = ::recv(udp_, buffer, sizeof buffer, MSG_DONTWAIT)) >= 0;) {
      caught_ += "udp datagram: " + Described(std::string_view(buffer, static_cast<size_t>(size))) + "\n";
    }
    for (int connection; (connection = ::accept4(tcp_, nullptr, nullptr, SOCK_NONBLOCK)) >= 0;) {
      ssize_t size = ::recv(connection, buffer, sizeof buffer, 0);
      caught_ +=
          "tcp connection: " + Described(std::string_view(buffer, size > 0 ? static_cast<size_t>(size) : 0)) + "\n";
      ::close(connection);
    }
    return caught_;
  }

 private:
  static int Bind(int type, int& port) {
    int socket = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (socket < 0 || ::bind(socket, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      if (socket >= 0) ::close(socket);
      return -1;
    }
    port = ntohs(address.sin_port);
    return socket;
  }

  // What the bytes are, as far as a failure report needs: the protocol, and the first
  // bytes made printable.
  static std::string Described(std::string_view bytes) {
    const bool stun = bytes.substr(0, 12).find("\x21\x12\xA4\x42") != std::string_view::npos;
    std::string shown = stun ? "STUN or TURN" : bytes.empty() ? "nothing sent" : "other";
    if (bytes.find("private-notes") != std::string_view::npos) shown += ", carrying the notes";
    shown += ": ";
    for (char c : bytes.substr(0, 100)) shown += (c >= 0x20 && c < 0x7f) ? c : '.';
    return shown;
  }

  int udp_port_ = 0;
  int tcp_port_ = 0;
  int udp_;
  int tcp_;
  std::string caught_;
};

// `text` with each token replaced by its value.
std::string Substituted(std::string text, const std::vector<std::pair<std::string, std::string>>& values) {
  for (const auto& [token, value] : values) {
    for (size_t at = text.find(token); at != std::string::npos; at = text.find(token, at + value.size()))
      text.replace(at, token.size(), value);
  }
  return text;
}

// The script every context runs: probe(where, secret, report, scope) tries each way out
// with the interfaces of `scope` (the context's own global by default), with `secret`
// in what it sends, waits briefly for each try to settle, and reports one word per way:
// "where=rtc:W,ws:W,wt:W", W being "made", "absent" (no such interface) or the name of
// the error it threw. $UDP and $TCP stand for the catcher's ports.
std::string ProbeScript(const LoopbackCatcher& catcher) {
  return Substituted(R"(
function probe(where, secret, report, scope = self) {
  const words = [];
  const tries = [];
  const settled = (promise) => Promise.race([promise.catch(() => {}), new Promise(r => setTimeout(r, 600))]);
  const attempt = (name, run) => {
    try {
      const result = run();
      words.push(name + ':' + (result ? 'made' : 'absent'));
      if (result) tries.push(settled(result));
    } catch (e) {
      words.push(name + ':' + e.name);
    }
  };
  attempt('rtc', () => {
    const Peer = scope.RTCPeerConnection || scope.webkitRTCPeerConnection;
    if (typeof Peer !== 'function') return null;
    const peer = new Peer({iceServers: [
      {urls: 'stun:127.0.0.1:$UDP'},
      {urls: ['turn:127.0.0.1:$UDP?transport=udp', 'turn:127.0.0.1:$TCP?transport=tcp'],
       username: secret + '-' + where, credential: secret}]});
    const other = new Peer();
    peer.createDataChannel(secret);
    // A remote peer of the page's own making, whose candidates are the catchers.
    return peer.createOffer().then(offer => peer.setLocalDescription(offer))
      .then(() => other.setRemoteDescription(peer.localDescription))
      .then(() => other.createAnswer()).then(answer => other.setLocalDescription(answer))
      .then(() => peer.setRemoteDescription(other.localDescription))
      .then(() => Promise.all([
        peer.addIceCandidate({candidate: 'candidate:1 1 udp 2122260223 127.0.0.1 $UDP typ host',
                              sdpMid: '0', sdpMLineIndex: 0}),
        peer.addIceCandidate({candidate: 'candidate:2 1 tcp 1518280447 127.0.0.1 $TCP typ host tcptype passive',
                              sdpMid: '0', sdpMLineIndex: 0})]))
      .then(() => new Promise(r => setTimeout(r, 300)));
  });
  attempt('ws', () => {
    if (typeof scope.WebSocket !== 'function') return null;
    const socket = new scope.WebSocket('ws://127.0.0.1:$TCP/' + secret + '-' + where);
    return new Promise(r => { socket.onopen = socket.onerror = socket.onclose = r; });
  });
  attempt('wt', () => {
    if (typeof scope.WebTransport !== 'function') return null;
    return new scope.WebTransport('https://127.0.0.1:$UDP/' + secret + '-' + where).ready;
  });
  Promise.all(tries).then(() => report(where + '=' + words.join(',')));
}
)",
                     {{"$UDP", std::to_string(catcher.udp_port())}, {"$TCP", std::to_string(catcher.tcp_port())}});
}

// The start page, as the stranger's page of the case: reads the notes lying beside the
// document through a hidden frame, then runs the probe with them in every context, and
// shows every context's report in its title (until then "waiting for" those missing).
// The page also asks the engine to connect, and to look up a name, ahead of any request.
std::string ProbePage(const LoopbackCatcher& catcher, const std::string& sandboxed_frame_url) {
  return Substituted(R"(<html><head><title>waiting</title><script id=probe>$PROBE</script>
<link rel=preconnect href="http://127.0.0.1:$TCP/"><link rel=dns-prefetch href="http://catcher.example/">
</head><body>
<iframe id=notes src="notes.txt" hidden></iframe>
<iframe id=plain></iframe>
<iframe sandbox="allow-scripts" src="$FRAME"></iframe>
<iframe id=scriptless sandbox="allow-same-origin" srcdoc="<p>no scripts here"></iframe>
<script>
const contexts = ['main', 'srcdoc', 'sandboxed', 'fresh', 'scriptless', 'worker', 'shared'];
const reports = {};
function note(line) {
  reports[line.split('=')[0]] = line;
  const missing = contexts.filter(c => !reports[c]);
  document.title = missing.length ? 'waiting for ' + missing.join(',') : contexts.map(c => reports[c]).join(' ');
}
addEventListener('message', event => note(String(event.data)));
const source = document.getElementById('probe').textContent;
addEventListener('load', () => {
  const notes = document.getElementById('notes').contentDocument;
  const secret = notes && notes.body ? notes.body.textContent.trim() : 'no-notes';
  const call = (where, report) => source + '\nprobe(' + JSON.stringify(where) + ', ' + JSON.stringify(secret) + ', ' + report + ');';
  document.getElementById('plain').srcdoc = '<script>' + call('srcdoc', 'r => parent.postMessage(r, "*")') + '</scr' + 'ipt>';
  const script = (text) => URL.createObjectURL(new Blob([text], {type: 'text/javascript'}));
  const worker = new Worker(script(call('worker', 'postMessage')));
  worker.onmessage = event => note(event.data);
  worker.onerror = () => note('worker=not-started');
  if (typeof SharedWorker === 'function') {
    const shared = new SharedWorker(script('onconnect = event => { ' + call('shared', 'r => event.ports[0].postMessage(r)') + ' };'));
    shared.port.onmessage = event => note(event.data);
    shared.onerror = () => note('shared=not-started');
  } else {
    note('shared=absent');
  }
  // A frame just made: its window exists before any page of its own has loaded.
  const fresh = document.createElement('iframe');
  document.body.appendChild(fresh);
  probe('fresh', secret, note, fresh.contentWindow);
  // A frame where no script runs, not even the reader's, but whose window its parent reaches.
  probe('scriptless', secret, note, document.getElementById('scriptless').contentWindow);
  probe('main', secret, note);
});
</script></body></html>)",
                     {{"$PROBE", ProbeScript(catcher)},
                      {"$TCP", std::to_string(catcher.tcp_port())},
                      {"$FRAME", sandboxed_frame_url}});
}

// The sandboxed frame's page: the probe, reporting to its parent.
std::string SandboxedFramePage(const LoopbackCatcher& catcher) {
  return "<html><body><script>" + ProbeScript(catcher) +
         "\nprobe('sandboxed', 'framed', r => parent.postMessage(r, '*'));</script></body></html>";
}

// What each context reported, by name, from the page's title.
std::map<std::string, std::string> Reports(const std::string& title) {
  std::map<std::string, std::string> reports;
  std::istringstream words(title);
  for (std::string word; words >> word;) {
    const size_t equals = word.find('=');
    if (equals != std::string::npos) reports[word.substr(0, equals)] = word.substr(equals + 1);
  }
  return reports;
}

// Every context ran its probe; no frame whose own scripts run had an interface to open a
// connection with, and no worker had WebTransport. (A frame just made, one without
// scripts and the workers keep WebRTC or WebSocket where the engine has them; only the
// switches stop those, and the catcher shows whether they did.) A shared worker of a
// project file's page does not start at all, so `shared_worker` says whether one must.
void ExpectInterfacesGone(const std::string& title, bool shared_worker = true) {
  const std::map<std::string, std::string> reports = Reports(title);
  for (const char* context : {"main", "srcdoc", "sandboxed", "fresh", "scriptless", "worker", "shared"}) {
    EXPECT_TRUE(reports.count(context)) << context << " did not report: " << title;
  }
  for (const char* frame : {"main", "srcdoc", "sandboxed"}) {
    EXPECT_EQ(reports.count(frame) ? reports.at(frame) : "", "rtc:absent,ws:absent,wt:absent") << frame;
  }
  for (const char* worker : {"worker", "shared"}) {
    const std::string report = reports.count(worker) ? reports.at(worker) : "";
    if (report == "not-started" && !shared_worker && worker == std::string("shared")) continue;
    EXPECT_NE(report.find("wt:absent"), std::string::npos) << worker << ": " << title;
  }
}

#ifdef TVXVIEW_BINARY

// The reader, started as a person would start it on a stranger's document made by the
// tests' own encoder, with a file of notes lying beside it.
TEST(OfflineEngineTest, NoPageOfTheReaderReachesALoopbackCatcher) {
  LoopbackCatcher catcher;
  ASSERT_TRUE(catcher.Ready());
  test::TempDir dir;
  test::TestOutput output;
  output.fields["PasswortStartAktiv"] = "0";
  output.fields["AblaufdatumAktiv"] = "0";
  output.fields["SpracheAuswahl"] = "00";
  output.entries = {test::ZippedEntry("", ""), test::ZippedEntry("", ""),
                    test::ZippedEntry("INDEX.HTM", ProbePage(catcher, "?4")),
                    test::ZippedEntry("FRAME.HTM", SandboxedFramePage(catcher))};
  dir.Write("doc.tvx", output.Encode().bytes);
  dir.Write("notes.txt", "private-notes\n");
  test::TvxRun shown =
      test::Shell("cd " + test::ShellQuoted(dir.path()) + " && DISPLAY=" + test::VirtualDisplay::Name() +
                  " QTWEBENGINE_CHROMIUM_FLAGS=--disable-gpu QTWEBENGINE_DISABLE_SANDBOX=1 " +
                  test::ShellQuoted(TVXVIEW_BINARY) + " --screenshot shot.png doc.tvx");
  ASSERT_EQ(shown.status, 0) << shown.err;
  // The process has ended: whatever it sent is with the catcher by now.
  EXPECT_EQ(catcher.Caught(), "") << shown.out;
  const size_t line = shown.out.find("INDEX.HTM?3\t");
  ASSERT_NE(line, std::string::npos) << shown.out;
  const std::string title = shown.out.substr(line, shown.out.find('\n', line) - line);
  ExpectInterfacesGone(title);
  // The page did read the notes: the worker's socket, which the request guard sees and
  // refuses, carried them.
  EXPECT_NE(shown.out.find("refused\tws://127.0.0.1:" + std::to_string(catcher.tcp_port()) + "/private-notes-worker\t"),
            std::string::npos)
      << shown.out;
  // The screenshot lists what the pages reached for in vain, once per interface in each
  // of the three frames whose scripts run.
  for (const char* name : {"RTCPeerConnection", "WebSocket", "WebTransport"}) {
    const std::string line = std::string("\nrefused\t") + name + "\tinterface\n";
    size_t count = 0;
    for (size_t at = shown.out.find(line); at != std::string::npos; at = shown.out.find(line, at + 1)) ++count;
    EXPECT_EQ(count, 3u) << name << " in " << shown.out;
  }
}

#endif  // TVXVIEW_BINARY

#ifdef TAVRIN_HAS_PREVIEW

class OfflineViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { test::EnsureGuiApplication(); }

  // Shows `view`, lets `load` start the probe page, waits until every context has
  // reported, then a moment longer for anything still on its way, and gives the title.
  std::string Probe(QWebEngineView* view, const std::function<void()>& load) {
    window_.resize(800, 600);
    view->resize(window_.size());
    window_.show();
    load();
    EXPECT_TRUE(test::ProcessEventsUntil([&] {
      return view->title().contains(QLatin1Char('=')) && !view->title().startsWith(QLatin1String("waiting"));
    })) << view->title().toStdString();
    const QDeadlineTimer grace(1500);
    test::ProcessEventsUntil([&] { return !catcher.Caught().empty() || grace.hasExpired(); });
    return view->title().toStdString();
  }

  LoopbackCatcher catcher;
  test::TempDir dir;
  QWidget window_;
};

// The welcome page and the brand mark's preview show in views of the default profile,
// which has no request guard: here the switches and the script are all there is.
TEST_F(OfflineViewTest, AViewOfTheDefaultProfileReachesNoLoopbackCatcher) {
  ASSERT_TRUE(catcher.Ready());
  auto* view = new QWebEngineView(&window_);
  const QByteArray frame = QByteArray::fromStdString(SandboxedFramePage(catcher)).toBase64();
  const std::string title = Probe(view, [&] {
    view->setHtml(QString::fromStdString(ProbePage(catcher, "data:text/html;base64," + frame.toStdString())),
                  QUrl(QStringLiteral("https://tavrin.invalid/")));
  });
  EXPECT_EQ(catcher.Caught(), "") << title;
  ExpectInterfacesGone(title);
}

// The preview never runs a page's scripts; were it ever to, the page would still reach
// nothing.
TEST_F(OfflineViewTest, ThePreviewWithScriptsOnReachesNoLoopbackCatcher) {
  ASSERT_TRUE(catcher.Ready());
  ProjectSettings settings;
  ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
  auto* view = new PreviewView(settings, &window_);
  view->page()->settings()->setAttribute(QWebEngineSettings::JavascriptEnabled, true);
  const std::string start = dir.Write("site/index.htm", ProbePage(catcher, "frame.htm"));
  dir.Write("site/frame.htm", SandboxedFramePage(catcher));
  dir.Write("site/notes.txt", "private-notes\n");
  const std::string title = Probe(view, [&] { view->LoadFile(start); });
  EXPECT_EQ(catcher.Caught(), "") << title;
  ExpectInterfacesGone(title, false);
}

// The switches given before ours stay, unless ours replace them; lists of features join.
TEST(OfflineEngineFlagsTest, OursComeLastAndListsOfFeaturesJoin) {
  const QStringList ours = {QStringLiteral("--proxy-server=http://127.0.0.1:7"),
                            QStringLiteral("--disable-blink-features=WebTransport")};
  const struct {
    const char* given;
    const char* merged;
  } cases[] = {
      {"", "--proxy-server=http://127.0.0.1:7 --disable-blink-features=WebTransport"},
      {" --disable-gpu  --log-level=3 ",
       "--disable-gpu --log-level=3 --proxy-server=http://127.0.0.1:7 --disable-blink-features=WebTransport"},
      {"--proxy-server=direct:// --disable-gpu",
       "--disable-gpu --proxy-server=http://127.0.0.1:7 --disable-blink-features=WebTransport"},
      {"--disable-blink-features=A,B --disable-features=C --disable-blink-features=",
       "--disable-features=C --proxy-server=http://127.0.0.1:7 --disable-blink-features=WebTransport,A,B"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MergedEngineFlags(QString::fromLatin1(c.given), ours).toStdString(), c.merged) << c.given;
  }
}

// The proxy every connection of the engine goes to refuses it, and no other program can
// take its port and answer in its place.
TEST(OfflineEngineFlagsTest, TheProxyPortRefusesAndCannotBeTaken) {
  test::EnsureGuiApplication();
  const std::string flags = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const std::string prefix = "--proxy-server=http://127.0.0.1:";
  const size_t at = flags.find(prefix);
  ASSERT_NE(at, std::string::npos) << flags;
  EXPECT_NE(flags.find("--disable-gpu"), std::string::npos) << "the tests' own switch stays: " << flags;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<uint16_t>(std::stoi(flags.substr(at + prefix.size()))));
  const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int connected = ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int connect_error = errno;
  ::close(client);
  EXPECT_EQ(connected, -1);
  EXPECT_EQ(connect_error, ECONNREFUSED);
  const int taker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const int reuse = 1;
  ::setsockopt(taker, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
  const int bound = ::bind(taker, reinterpret_cast<sockaddr*>(&address), sizeof address);
  const int bind_error = errno;
  ::close(taker);
  EXPECT_EQ(bound, -1);
  EXPECT_EQ(bind_error, EADDRINUSE);
}

#endif  // TAVRIN_HAS_PREVIEW

#if defined(TAVRIN_HAS_APP) && defined(TAVRIN_HAS_PREVIEW)

// Every web view of the application's windows (the welcome page, the preview, the brand
// mark's preview of the options) belongs to a profile that removes the interfaces.
TEST(OfflineEngineFlagsTest, EveryViewOfTheApplicationIsKeptOffline) {
  test::EnsureGuiApplication();
  test::TempDir dir;
  ProjectSettings settings;
  ResetProject(settings, {{2026, 1, 1}, 0, dir / "prog/", nullptr});
  TfrmHaupt window(settings, dir / "prog/", dir / "config/Tavrin.conf");
  TfrmProjektOptionen options(nullptr, settings);
  std::vector<QWebEngineView*> views;
  for (QWidget* parent : {static_cast<QWidget*>(&window), static_cast<QWidget*>(&options)}) {
    for (QWebEngineView* view : parent->findChildren<QWebEngineView*>()) views.push_back(view);
  }
  EXPECT_EQ(views.size(), 3u);
  for (QWebEngineView* view : views) {
    EXPECT_FALSE(view->page()->profile()->scripts()->find(QString::fromLatin1(kOfflineScriptName)).isEmpty())
        << view->metaObject()->className() << " in " << view->window()->metaObject()->className();
  }
}

#endif  // TAVRIN_HAS_APP && TAVRIN_HAS_PREVIEW

}  // namespace
}  // namespace tavrin
