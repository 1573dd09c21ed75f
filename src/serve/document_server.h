// An HTTP server that shows one output in the desktop's own browser. It listens on
// 127.0.0.1 only and serves the output through the one output reader, with the
// reader's boundary:
// - Every address starts with a token made for this run ("/TOKEN/"), and a request
//   whose Host is not exactly "127.0.0.1:PORT" is refused, so that neither another
//   user of the machine nor a web page (by DNS rebinding) can read the document.
// - Entries are streamed from the output, never held whole; a request reads nothing
//   of the output but the entry it names, and inflates it at most once. A Range asks
//   for one part of an entry (several parts are answered with the whole).
// - Files the build left outside are served from the output's folder and below it,
//   never above (OpenOutsideFile), and only from a second origin (another port, to
//   which the first redirects them): a page may show such a file, but its scripts
//   cannot read it, not even drawn into a canvas.
// - The settings that a server can honour are honoured: the start password (asked by a
//   form; the answer opens a session bound to this run), the expiry date (from that
//   day on only the expiry page, entry 2), and the full-text search, as a page of its
//   own. Its texts are the reader's, in the output's language.
// - Every answer tells the browser to load nothing from elsewhere and to let pages
//   connect nowhere else, to refuse every powerful feature (camera, microphone,
//   location, devices, payment and the like), to send no referrer (the token is in the
//   address) and to keep nothing in its cache.
// - Idle and hostile clients cannot hold it up: see LoopbackHttpServer.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "reader/viewer_document.h"
#include "serve/http_message.h"
#include "serve/loopback_http_server.h"

namespace tavrin {

class SearchIndex;

class DocumentServer {
 public:
  // The largest request body taken (a password form); a larger one is refused.
  static constexpr size_t kMaxBodySize = 4096;
  // How many wrong start passwords end the server, as they close the reader.
  static constexpr int kPasswordTries = 3;
  // The bounds on the server's clients; the defaults suit a browser on this machine.
  // The body limit is always kMaxBodySize.
  using Limits = LoopbackHttpServer::Limits;

  // REQUIRES: `document` is open and outlives the server.
  explicit DocumentServer(ViewerDocument& document, Limits limits = {});
  ~DocumentServer();
  DocumentServer(const DocumentServer&) = delete;
  DocumentServer& operator=(const DocumentServer&) = delete;

  // Binds to 127.0.0.1:`port` (0: a free port the system picks), and the origin of the
  // files beside the output to a free port. False with `error` set when a port cannot
  // be had.
  bool Bind(int port, std::string& error);
  // REQUIRES: Bind succeeded.
  int port() const { return port_; }
  int outside_port() const { return outside_port_; }
  // The address of the start page: "http://127.0.0.1:PORT/TOKEN/".
  std::string Address() const;
  // Whether the full-text search is offered (at Address() + "?search=").
  bool OffersSearch() const;

  // Where the server tells of an entry it could not send because the output is damaged
  // (one sentence naming the entry); called on the server's workers, one call at a
  // time. By default nobody is told. Set it before Run.
  using ProblemReporter = std::function<void(const std::string& problem)>;
  void SetProblemReporter(ProblemReporter reporter) { report_problem_ = std::move(reporter); }

  // Serves both origins until Stop() is called, or until the start password was given
  // wrong kPasswordTries times; returns once every connection has ended.
  // REQUIRES: Bind succeeded.
  void Run();
  // Ends Run; may be called from any thread, also before Run.
  void Stop();
  // Run ended because the start password was given wrong too often.
  bool GaveUp() const { return gave_up_; }

 private:
  // The document's own origin, or the one of the files beside the output; the number
  // of its listener.
  enum Origin : size_t { kDocument = 0, kOutsideFiles = 1 };

  HttpAnswer Answer(Origin origin, const HttpRequest& request);
  void Handle(Origin origin, const HttpRequest& request, HttpAnswer& answer);
  bool IsOwnHost(Origin origin, const HttpRequest& request, HttpAnswer& answer) const;
  // Sends the browser to the same target on the other origin.
  void Redirect(Origin to, const HttpRequest& request, HttpAnswer& answer) const;
  // "127.0.0.1:PORT" of the origin, and its address "http://127.0.0.1:PORT".
  std::string HostOf(Origin origin) const;
  std::string OriginAddress(Origin origin) const;
  bool HasSession(const HttpRequest& request) const;
  void TakePassword(const HttpRequest& request, HttpAnswer& answer);
  void ServeEntry(size_t entry, const HttpRequest& request, HttpAnswer& answer);
  void ServeOutsideFile(const HttpRequest& request, const std::string& relative, HttpAnswer& answer);
  void ServeSearch(const std::string& words, size_t page, HttpAnswer& answer);
  void ServeMessage(int status, const std::string& message, HttpAnswer& answer) const;
  void ReportProblem(const std::string& problem);

  ViewerDocument& document_;
  const int language_;
  const std::string token_;
  const std::string session_;
  std::unique_ptr<SearchIndex> search_index_;
  int port_ = 0;
  int outside_port_ = 0;
  std::string content_policy_;       // of the document's answers
  std::string outside_file_policy_;  // of a file beside the output
  std::mutex password_mutex_;
  int password_tries_left_ = kPasswordTries;
  std::atomic<bool> gave_up_{false};
  ProblemReporter report_problem_;
  std::mutex report_mutex_;
  // Last, so that its workers have ended before anything they use is destroyed.
  LoopbackHttpServer server_;
};

// Sixteen random bytes from the system, as 32 lower-case hex digits.
std::string RandomHexToken();

}  // namespace tavrin
