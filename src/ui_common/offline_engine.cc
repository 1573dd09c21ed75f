#include "ui_common/offline_engine.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>

#include <cstdlib>

namespace tavrin {

namespace {

// Used when no port of loopback can be held: nothing listens on the discard port of a
// desktop, so a connection there is refused as well.
constexpr int kDiscardPort = 9;

// A port of 127.0.0.1 that refuses every connection while the process runs: a TCP socket
// of ours is bound to it and never listens, so no other program can take the port and
// answer in its place. The socket stays open until the process ends.
int RefusingLoopbackPort() {
  static const int port = [] {
    int holder = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (holder < 0 || ::bind(holder, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(holder, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
      if (holder >= 0) ::close(holder);
      return kDiscardPort;
    }
    return static_cast<int>(ntohs(address.sin_port));
  }();
  return port;
}

// Runs in the main world of every frame before the frame's own scripts: each interface
// becomes a property that reads as undefined and can be neither deleted nor redefined,
// so a page cannot bring it back. What the noting needs is taken before the page could
// change it.
QString RemovingScript(const QString& noted_at) {
  auto json = [](const QJsonArray& value) {
    return QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact));
  };
  return QStringLiteral(
             "(() => {\n"
             "  'use strict';\n"
             "  const notedAt = %2[0];\n"
             "  const Picture = window.Image;\n"
             "  const setSource = Object.getOwnPropertyDescriptor(HTMLImageElement.prototype, 'src').set;\n"
             "  const apply = Reflect.apply;\n"
             "  const noted = new Set();\n"
             "  const note = (name) => {\n"
             "    if (!notedAt || noted.has(name)) return;\n"
             "    noted.add(name);\n"
             "    apply(setSource, new Picture(), [notedAt + name]);\n"
             "  };\n"
             "  for (const name of %1) {\n"
             "    const held = Object.getOwnPropertyDescriptor(window, name);\n"
             "    if (held && !held.configurable) continue;\n"
             "    Object.defineProperty(window, name, {\n"
             "      get() { note(name); return undefined; }, set(value) {}, enumerable: false, configurable: false});\n"
             "  }\n"
             "})();\n")
      .arg(json(QJsonArray::fromStringList(RemovedPageInterfaces())), json(QJsonArray{noted_at}));
}

}  // namespace

const QStringList& RemovedPageInterfaces() {
  // WebRTC's constructors, the sockets a page opens itself, and WebTransport.
  static const QStringList names = {
      QStringLiteral("RTCPeerConnection"), QStringLiteral("webkitRTCPeerConnection"),
      QStringLiteral("RTCDataChannel"),    QStringLiteral("RTCSessionDescription"),
      QStringLiteral("RTCIceCandidate"),   QStringLiteral("WebSocket"),
      QStringLiteral("WebTransport"),
  };
  return names;
}

QStringList OfflineEngineSwitches(int proxy_port) {
  return {
      // Every connection the engine opens goes to a port that refuses it. Loopback is
      // no exception: the engine would otherwise reach 127.0.0.1 and localhost directly.
      QStringLiteral("--proxy-server=http://127.0.0.1:%1").arg(proxy_port),
      QStringLiteral("--proxy-bypass-list=<-loopback>"),
      // WebRTC sends no UDP but through a proxy (there is none for UDP), and its TCP
      // goes through the one above. The policy holds whatever a page's settings say.
      QStringLiteral("--force-webrtc-ip-handling-policy=disable_non_proxied_udp"),
      // Taken away from workers too, which no script of ours reaches.
      QStringLiteral("--disable-blink-features=WebTransport"),
  };
}

QString MergedEngineFlags(const QString& flags, const QStringList& switches) {
  QStringList merged = flags.split(QLatin1Char(' '), Qt::SkipEmptyParts);
  for (QString added : switches) {
    const QString name = added.left(added.indexOf(QLatin1Char('=')) + 1);
    // A switch of ours replaces one given before, except that the items of a list of
    // features given join ours.
    const bool list = name.endsWith(QLatin1String("features="));
    for (auto flag = merged.begin(); flag != merged.end();) {
      if (!flag->startsWith(name)) {
        ++flag;
        continue;
      }
      if (list && flag->size() > name.size()) added += QLatin1Char(',') + flag->mid(name.size());
      flag = merged.erase(flag);
    }
    merged << added;
  }
  return merged.join(QLatin1Char(' '));
}

void PrepareOfflineWebEngine() {
  const char* given = std::getenv("QTWEBENGINE_CHROMIUM_FLAGS");
  const QString flags =
      MergedEngineFlags(QString::fromLocal8Bit(given ? given : ""), OfflineEngineSwitches(RefusingLoopbackPort()));
  ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", flags.toLocal8Bit().constData(), 1);
}

void KeepProfileOffline(QWebEngineProfile* profile, const QString& noted_at) {
  QWebEngineSettings* settings = profile->settings();
  settings->setAttribute(QWebEngineSettings::WebRTCPublicInterfacesOnly, true);
  settings->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
  settings->setAttribute(QWebEngineSettings::DnsPrefetchEnabled, false);
  settings->setAttribute(QWebEngineSettings::HyperlinkAuditingEnabled, false);
  QWebEngineScriptCollection* scripts = profile->scripts();
  if (!scripts->find(QString::fromLatin1(kOfflineScriptName)).isEmpty()) return;
  QWebEngineScript script;
  script.setName(QString::fromLatin1(kOfflineScriptName));
  script.setSourceCode(RemovingScript(noted_at));
  script.setInjectionPoint(QWebEngineScript::DocumentCreation);
  script.setWorldId(QWebEngineScript::MainWorld);
  script.setRunsOnSubFrames(true);
  scripts->insert(script);
}

}  // namespace tavrin
