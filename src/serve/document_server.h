// An HTTP server that shows one output in the desktop's own browser. It listens on
// 127.0.0.1 only and serves the output through the one output reader, with the
// reader's boundary:
// - Every address starts with a token made for this run ("/TOKEN/"), and a request
//   whose Host is not exactly "127.0.0.1:PORT" is refused, so that neither another
//   user of the machine nor a web page (by DNS rebinding) can read the document.
// - Entries are streamed from the output, never held whole; a request reads nothing
//   of the output but the entry it names. Files the build left outside are served from
//   the output's folder and below it, never above (OpenFileInside), and only from a
//   second origin (another port, to which the first redirects them): a page may show
//   such a file, but its scripts cannot read it, not even drawn into a canvas.
// - The settings that a server can honour are honoured: the start password (asked by a
//   form; the answer opens a session bound to this run), the expiry date (from that
//   day on only the expiry page, entry 2), and the full-text search, as a page of its
//   own. Its texts are the reader's, in the output's language.
// - Every answer tells the browser to load nothing from elsewhere, to send no
//   referrer (the token is in the address) and to keep nothing in its cache.
#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "reader/viewer_document.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace tavrin {

class SearchIndex;

class DocumentServer {
 public:
  // The largest request body taken (a password form); a larger one is refused.
  static constexpr size_t kMaxBodySize = 4096;
  // How many wrong start passwords end the server, as they close the reader.
  static constexpr int kPasswordTries = 3;

  // REQUIRES: `document` is open and outlives the server.
  explicit DocumentServer(ViewerDocument& document);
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
  // (one sentence naming the entry); called on the server's threads, one call at a time.
  // By default nobody is told. Set it before Run.
  using ProblemReporter = std::function<void(const std::string& problem)>;
  void SetProblemReporter(ProblemReporter reporter) { report_problem_ = std::move(reporter); }

  // Serves both origins until Stop() is called, or until the start password was given
  // wrong kPasswordTries times; returns once both have ended. REQUIRES: Bind succeeded.
  void Run();
  // Ends Run; may be called from any thread, also before Run.
  void Stop();
  // Run ended because the start password was given wrong too often.
  bool GaveUp() const { return gave_up_; }

 private:
  struct EntryReading;

  // The document's own origin, or the one of the files beside the output.
  enum class Origin { kDocument, kOutsideFiles };

  void Listen(httplib::Server& server, Origin origin);
  void Handle(Origin origin, const httplib::Request& request, httplib::Response& response);
  bool IsOwnHost(Origin origin, const httplib::Request& request, httplib::Response& response) const;
  // Sends the browser to the same target on the other origin.
  void Redirect(Origin to, const httplib::Request& request, httplib::Response& response) const;
  // "127.0.0.1:PORT" of the origin, and its address "http://127.0.0.1:PORT".
  std::string HostOf(Origin origin) const;
  std::string OriginAddress(Origin origin) const;
  bool HasSession(const httplib::Request& request) const;
  void TakePassword(const httplib::Request& request, httplib::Response& response);
  void ServeEntry(size_t entry, httplib::Response& response);
  void ServeOutsideFile(const httplib::Request& request, const std::string& relative, httplib::Response& response);
  void ServeSearch(const std::string& words, size_t page, httplib::Response& response);
  void ServeMessage(int status, const std::string& message, httplib::Response& response) const;
  void ReportProblem(const std::string& problem);

  ViewerDocument& document_;
  const int language_;
  const std::string token_;
  const std::string session_;
  std::unique_ptr<httplib::Server> server_;
  std::unique_ptr<httplib::Server> outside_server_;
  std::unique_ptr<SearchIndex> search_index_;
  int port_ = 0;
  int outside_port_ = 0;
  std::string content_policy_;       // of the document's answers
  std::string outside_file_policy_;  // of a file beside the output
  std::mutex password_mutex_;
  int password_tries_left_ = kPasswordTries;
  std::atomic<bool> gave_up_{false};
  std::mutex run_mutex_;
  std::condition_variable run_changed_;
  bool stop_requested_ = false;  // under run_mutex_
  ProblemReporter report_problem_;
  std::mutex report_mutex_;
};

// Sixteen random bytes from the system, as 32 lower-case hex digits.
std::string RandomHexToken();

}  // namespace tavrin
