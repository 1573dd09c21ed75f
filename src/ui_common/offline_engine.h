// Keeps every web engine of a program off the network. The request guard sees only the
// requests for addresses; WebRTC (STUN, TURN, candidates of the page's own), WebSocket,
// WebTransport and preconnections open connections of their own, from every frame and
// worker. Three layers stop them, each enough for what it covers:
// - the engine's switches, read once per process: every connection it opens goes
//   through a proxy that refuses it (loopback included), WebRTC uses no UDP but through
//   that proxy, and WebTransport (UDP, no proxy) is gone from pages and workers alike;
// - a script that takes the interfaces that open such connections away from every frame
//   before the frame's own scripts run, for good (workers keep theirs; the switches
//   cover them);
// - the profile's settings.
#pragma once

#include <QString>
#include <QStringList>

class QWebEngineProfile;

namespace tavrin {

// The name of the script KeepProfileOffline adds to a profile's scripts.
inline constexpr char kOfflineScriptName[] = "tavrin-offline";

// Adds the engine's switches to QTWEBENGINE_CHROMIUM_FLAGS, keeping what is there. Once
// that variable is set the engine ignores switches on the command line, so a command
// line cannot undo them either.
// REQUIRES: called before the QApplication is made; the engine reads them once.
void PrepareOfflineWebEngine();

// The switches PrepareOfflineWebEngine adds: `proxy_port` is a port of 127.0.0.1 that
// refuses every connection.
QStringList OfflineEngineSwitches(int proxy_port);

// `flags` (space-separated) with `switches` after them. A switch of `switches` replaces
// the same switch in `flags`, except that the items of a list of features given there
// ("--disable-blink-features=A,B") join those of the list in `switches`.
QString MergedEngineFlags(const QString& flags, const QStringList& switches);

// Adds the script and sets the settings of `profile`; idempotent. Call for every
// profile a program makes, and for the default profile once the QApplication exists.
// With `noted_at` (an address ending in '/'), a frame whose page reaches for a removed
// interface NAME also asks for the picture at `noted_at` + NAME, once per name, so that
// a request guard can tell whoever watches what the page looked for.
void KeepProfileOffline(QWebEngineProfile* profile, const QString& noted_at = {});

// The interfaces of a page that the script takes away.
const QStringList& RemovedPageInterfaces();

}  // namespace tavrin
