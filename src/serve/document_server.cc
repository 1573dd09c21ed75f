#include "serve/document_server.h"

#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <httplib.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "i18n/message_catalog.h"
#include "platform/text.h"
#include "reader/entry_limits.h"
#include "reader/extra_file_name.h"
#include "reader/search_index.h"
#include "reader/viewer_texts.h"
#include "serve/bounded_socket_stream.h"
#include "serve/content_types.h"
#include "serve/request_target.h"
#include "serve/served_pages.h"

namespace tavrin {

namespace {

constexpr char kSessionCookie[] = "tvx_session";
constexpr char kLoopback[] = "127.0.0.1";
// The largest piece of content handed to the connection at once.
constexpr size_t kPieceSize = 64 * 1024;
// Hits per page of the search page: each hit's snippet reads its page again.
constexpr size_t kHitsPerPage = 20;
// Each page of hits asks the index for every hit up to its own, snippets included, so
// the pages stop at 1,000 hits.
constexpr size_t kMaxSearchPages = 50;

// The browser may load what the document holds (and the files beside it, from their own
// origin `other`) and nothing from elsewhere; scripts and styles inside pages run as in
// the reader; no other site may frame the pages.
std::string ContentPolicy(const std::string& other) {
  return "default-src 'self' " + other + " data: blob: 'unsafe-inline' 'unsafe-eval'; form-action 'self' " + other +
         "; frame-ancestors 'self' " + other;
}
// A file the build left outside opens sandboxed, in an origin of its own, so that no
// page can read it through a frame.
std::string OutsideFilePolicy(const std::string& document) {
  return ContentPolicy(document) +
         "; sandbox allow-scripts allow-forms allow-popups allow-popups-to-escape-sandbox allow-downloads";
}

// Whether a page's script asks (fetch, XMLHttpRequest). Such a request gets no file from
// beside the output: in a browser nothing stops the script from sending it away
// afterwards. Links, frames, pictures, stylesheets and the like still load, as in the
// reader.
bool AsksForScript(const httplib::Request& request) { return request.get_header_value("Sec-Fetch-Dest") == "empty"; }

// Compares without stopping at the first difference, so that the time taken does not
// tell how much of a guessed session value was right.
bool SameSecret(std::string_view given, std::string_view secret) {
  unsigned char difference = given.size() == secret.size() ? 0 : 1;
  for (size_t i = 0; i < secret.size(); ++i) {
    difference |= static_cast<unsigned char>(secret[i] ^ (i < given.size() ? given[i] : 0));
  }
  return difference == 0;
}

// The value of cookie `name` in a Cookie header ("a=1; b=2").
std::string_view CookieValue(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    size_t end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
    if (pair.size() > name.size() && pair.substr(0, name.size()) == name && pair[name.size()] == '=') {
      return pair.substr(name.size() + 1);
    }
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return {};
}

// The most a request may send: its line, its headers and a password form's body.
constexpr size_t kMaxRequestBytes = 64 * 1024;
// How long a client may take to send its request.
constexpr auto kRequestTime = std::chrono::seconds(10);
constexpr auto kWriteTimeout = std::chrono::seconds(10);

constexpr char kTooLargeAnswer[] =
    "HTTP/1.1 431 Request Header Fields Too Large\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
constexpr char kLineTooLongAnswer[] = "HTTP/1.1 414 URI Too Long\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";

// The library's server, with every connection carrying one request read through a
// BoundedSocketStream, so that no client can make it take in more than a request's worth.
class OneRequestServer : public httplib::Server {
 private:
  bool process_and_close_socket(int socket) override {
    BoundedSocketStream stream(socket, kMaxRequestBytes + DocumentServer::kMaxBodySize,
                               BoundedSocketStream::Clock::now() + kRequestTime, kWriteTimeout);
    bool connection_closed = false;
    bool answered = process_request(stream, true, connection_closed, nullptr);
    if (stream.exceeded() && !stream.wrote()) {
      // The library gives up on a request line cut off by the limit without a word.
      stream.write(stream.line_ended() ? kTooLargeAnswer : kLineTooLongAnswer);
      answered = true;
    }
    ::shutdown(socket, SHUT_RDWR);
    ::close(socket);
    return answered;
  }
};

}  // namespace

std::string RandomHexToken() {
  unsigned char bytes[16];
  size_t filled = 0;
  while (filled < sizeof bytes) {
    ssize_t got = ::getrandom(bytes + filled, sizeof bytes - filled, 0);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) throw std::runtime_error(std::string("no random bytes from the system: ") + std::strerror(errno));
    filled += static_cast<size_t>(got);
  }
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (unsigned char byte : bytes) {
    token += kHex[byte >> 4];
    token += kHex[byte & 15];
  }
  return token;
}

// One entry being sent: the stream and how far it has got. A range that starts before
// that point opens the entry again, so a request for any part of an entry still holds
// no more of it than one piece.
struct DocumentServer::EntryReading {
  DocumentServer& server;
  size_t entry;
  std::unique_ptr<EntryStream> stream;
  uint64_t position = 0;
  std::string piece = std::string(kPieceSize, '\0');

  // Puts the content from `offset` on, at most `length` bytes of it, into the sink;
  // false (with the problem reported) when the entry cannot be read or is not what its
  // archive claims, and when the browser has gone.
  bool Provide(size_t offset, size_t length, httplib::DataSink& sink) {
    if (!stream || offset < position) {
      std::string error;
      stream = server.document_.OpenEntry(entry, &error);
      position = 0;
      if (!stream) {
        server.ReportProblem(error);
        return false;
      }
    }
    if (!ProvideFrom(offset, length, sink)) {
      if (stream->failed()) server.ReportProblem(stream->errorString());
      return false;
    }
    return true;
  }

  // The same from the open stream. The last piece goes out only after the stream has
  // checked the whole content, so a damaged entry never reaches the browser as a
  // complete answer.
  bool ProvideFrom(size_t offset, size_t length, httplib::DataSink& sink) {
    while (position < offset) {
      size_t got = Next(static_cast<size_t>(std::min<uint64_t>(kPieceSize, offset - position)));
      if (got == 0 && (stream->failed() || stream->done())) return false;
      position += got;
    }
    size_t got = 0;
    while (got == 0) {
      got = Next(std::min(kPieceSize, length));
      if (got == 0 && (stream->failed() || stream->done())) return false;
    }
    position += got;
    if (position >= stream->recordedSize()) {
      char beyond = 0;
      while (!stream->done() && !stream->failed()) {
        if (stream->Read(&beyond, 1) > 0) return false;
      }
      if (stream->failed()) return false;
    }
    return sink.write(piece.data(), got);
  }

  size_t Next(size_t capacity) { return stream->Read(piece.data(), capacity); }
};

DocumentServer::DocumentServer(ViewerDocument& document)
    : document_(document),
      language_(document.Language()),
      token_(RandomHexToken()),
      session_(RandomHexToken()),
      server_(std::make_unique<OneRequestServer>()),
      outside_server_(std::make_unique<OneRequestServer>()) {
  Listen(*server_, Origin::kDocument);
  Listen(*outside_server_, Origin::kOutsideFiles);
  if (OffersSearch()) {
    // Built in the background from the start, so that the first search rarely waits.
    search_index_ = std::make_unique<SearchIndex>(document_.path());
    search_index_->StartBuild();
  }
}

DocumentServer::~DocumentServer() = default;

void DocumentServer::Listen(httplib::Server& server, Origin origin) {
  server.set_payload_max_length(kMaxBodySize);
  // Headers and content go out in separate writes; without this the second waits for
  // the browser's delayed acknowledgement of the first.
  server.set_tcp_nodelay(true);
  // Requests are handled before the library routes them, except a post: its body (the
  // password form, at most kMaxBodySize) is read first, and then handled the same way.
  server.set_pre_routing_handler([this, origin](const httplib::Request& request, httplib::Response& response) {
    if (request.method == "POST") return httplib::Server::HandlerResponse::Unhandled;
    Handle(origin, request, response);
    return httplib::Server::HandlerResponse::Handled;
  });
  server.Post(".*", [this, origin](const httplib::Request& request, httplib::Response& response) {
    Handle(origin, request, response);
  });
}

bool DocumentServer::Bind(int port, std::string& error) {
  errno = 0;
  if (port == 0) {
    port_ = server_->bind_to_any_port(kLoopback);
  } else {
    port_ = server_->bind_to_port(kLoopback, port) ? port : -1;
  }
  if (port_ > 0) {
    errno = 0;
    outside_port_ = outside_server_->bind_to_any_port(kLoopback);
    if (outside_port_ > 0) {
      content_policy_ = ContentPolicy(OriginAddress(Origin::kOutsideFiles));
      outside_file_policy_ = OutsideFilePolicy(OriginAddress(Origin::kDocument));
      return true;
    }
  }
  error = errno != 0 ? std::strerror(errno) : "the port is not free";
  return false;
}

std::string DocumentServer::HostOf(Origin origin) const {
  return std::string(kLoopback) + ":" + std::to_string(origin == Origin::kDocument ? port_ : outside_port_);
}

std::string DocumentServer::OriginAddress(Origin origin) const { return "http://" + HostOf(origin); }

std::string DocumentServer::Address() const { return OriginAddress(Origin::kDocument) + "/" + token_ + "/"; }

bool DocumentServer::OffersSearch() const { return !document_.IsOne(document_.Settings().VolltextsucheAktivieren); }

void DocumentServer::Run() {
  int listening = 2;
  auto listen = [this, &listening](httplib::Server& server) {
    server.listen_after_bind();
    std::lock_guard<std::mutex> lock(run_mutex_);
    --listening;
    run_changed_.notify_all();
  };
  std::thread document(listen, std::ref(*server_));
  std::thread outside(listen, std::ref(*outside_server_));
  std::unique_lock<std::mutex> lock(run_mutex_);
  run_changed_.wait(lock, [&] { return stop_requested_ || listening < 2; });
  // Either origin ending ends the other. A server that has not begun to listen yet takes
  // no notice of stop(), so it is told again until both have ended.
  while (listening > 0) {
    lock.unlock();
    server_->stop();
    outside_server_->stop();
    lock.lock();
    run_changed_.wait_for(lock, std::chrono::milliseconds(1), [&] { return listening == 0; });
  }
  lock.unlock();
  document.join();
  outside.join();
}

void DocumentServer::Stop() {
  {
    std::lock_guard<std::mutex> lock(run_mutex_);
    stop_requested_ = true;
  }
  run_changed_.notify_all();
  server_->stop();
  outside_server_->stop();
}

bool DocumentServer::IsOwnHost(Origin origin, const httplib::Request& request, httplib::Response& response) const {
  const std::string not_found = ViewerTextIn(ViewerText::PageNotFound, language_);
  if (request.get_header_value_count("Host") != 1) {
    ServeMessage(400, not_found, response);
    return false;
  }
  if (request.get_header_value("Host") != HostOf(origin)) {
    ServeMessage(403, not_found, response);
    return false;
  }
  return true;
}

void DocumentServer::Redirect(Origin to, const httplib::Request& request, httplib::Response& response) const {
  response.set_redirect(OriginAddress(to) + request.target, 307);
}

bool DocumentServer::HasSession(const httplib::Request& request) const {
  for (size_t i = 0; i < request.get_header_value_count("Cookie"); ++i) {
    const std::string header = request.get_header_value("Cookie", i);
    if (SameSecret(CookieValue(header, kSessionCookie), session_)) return true;
  }
  return false;
}

void DocumentServer::Handle(Origin origin, const httplib::Request& request, httplib::Response& response) {
  response.set_header("Cache-Control", "no-store");
  response.set_header("Referrer-Policy", "no-referrer");
  response.set_header("X-Content-Type-Options", "nosniff");
  response.set_header("Content-Security-Policy",
                      origin == Origin::kDocument ? content_policy_ : outside_file_policy_);
  if (!IsOwnHost(origin, request, response)) return;
  const bool reads = request.method == "GET" || request.method == "HEAD";
  if (!reads && request.method != "POST") {
    response.set_header("Allow", "GET, HEAD, POST");
    ServeMessage(405, request.method, response);
    return;
  }
  const RequestTarget target = TargetOfRequest(request.target, token_);
  if (target.kind == RequestTarget::Kind::kNothing) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  if (document_.AsksStartPassword() && !HasSession(request)) {
    if (request.method == "POST") {
      TakePassword(request, response);
    } else {
      response.status = 403;
      response.set_content(PasswordPage({}, language_), "text/html; charset=utf-8");
    }
    return;
  }
  if (!reads) {
    // Only the password form posts; after it, the address it was sent to is shown.
    response.set_redirect(request.target, 303);
    return;
  }
  const bool expired = document_.HasExpired();
  // Each origin serves its own kind of address and sends the browser on for the other.
  if ((target.kind == RequestTarget::Kind::kOutsideFile) != (origin == Origin::kOutsideFiles)) {
    if (target.kind == RequestTarget::Kind::kOutsideFile && AsksForScript(request)) {
      ServeMessage(403, ViewerTextIn(ViewerText::PageNotFound, language_), response);
      return;
    }
    Redirect(origin == Origin::kDocument ? Origin::kOutsideFiles : Origin::kDocument, request, response);
    return;
  }
  switch (target.kind) {
    case RequestTarget::Kind::kStart:
      if (expired && document_.EntryName(2).empty()) {
        ServeMessage(200, ViewerTextIn(ViewerText::ExpiredTitle, language_), response);
      } else {
        ServeEntry(expired ? 2 : document_.StartEntry(), response);
      }
      return;
    case RequestTarget::Kind::kEntry:
      if (expired && target.entry != 2) break;
      ServeEntry(target.entry, response);
      return;
    case RequestTarget::Kind::kOutsideFile:
      if (expired) break;
      ServeOutsideFile(request, target.relative_path, response);
      return;
    case RequestTarget::Kind::kSearch:
      if (expired) break;
      ServeSearch(target.search_words, target.search_page, response);
      return;
    case RequestTarget::Kind::kNothing: break;
  }
  // From the expiry date on, only the expiry page is shown.
  ServeMessage(403, ViewerTextIn(ViewerText::ExpiredTitle, language_), response);
}

void DocumentServer::TakePassword(const httplib::Request& request, httplib::Response& response) {
  std::string answer;
  const bool is_form = request.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
  if (!is_form || !FindFormValue(request.body, "password", answer)) {
    ServeMessage(400, ViewerTextIn(ViewerText::PasswordPrompt, language_), response);
    return;
  }
  std::lock_guard<std::mutex> lock(password_mutex_);
  if (password_tries_left_ > 0 && document_.IsStartPassword(answer)) {
    response.set_header("Set-Cookie", std::string(kSessionCookie) + "=" + session_ + "; Path=/" + token_ +
                                          "/; HttpOnly; SameSite=Strict");
    response.set_redirect(request.target, 303);
    return;
  }
  if (password_tries_left_ > 0) --password_tries_left_;
  if (password_tries_left_ == 0) {
    // As the reader closes after the third wrong answer, the server ends.
    ServeMessage(403, ViewerTextIn(ViewerText::PasswordGiveUp, language_), response);
    response.set_header("Connection", "close");
    gave_up_ = true;
    Stop();
    return;
  }
  response.status = 403;
  response.set_content(PasswordPage(FillPlaceholders(ViewerTextIn(ViewerText::PasswordWrong, language_),
                                                     {std::to_string(password_tries_left_)}),
                                    language_),
                       "text/html; charset=utf-8");
}

void DocumentServer::ServeEntry(size_t entry, httplib::Response& response) {
  const std::string name = document_.EntryName(entry);
  if (name.empty()) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  std::string error;
  auto reading = std::make_shared<EntryReading>(EntryReading{*this, entry, document_.OpenEntry(entry, &error)});
  if (!reading->stream) {
    // The directory names the entry, but its archive is damaged.
    ReportProblem(error);
    ServeMessage(500, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  const std::string type = ContentTypeOf(name);
  const uint64_t size = reading->stream->recordedSize();
  if (type == "text/html" && size > kMaxPageSize) {
    // A browser parses a page whole; the reader refuses such a page with a page of its own.
    ServeMessage(200, FillPlaceholders(ViewerTextIn(ViewerText::PageTooLarge, language_), {name}), response);
    return;
  }
  // A browser names a saved or downloaded entry after this, not after the address; the
  // name is one of ours (letters, digits, '-', '_' and one '.'), never the directory's.
  response.set_header("Content-Disposition", "inline; filename=\"" + ExtraFileName(entry, name) + "\"");
  response.set_content_provider(static_cast<size_t>(size), type,
                                [reading](size_t offset, size_t length, httplib::DataSink& sink) {
                                  return reading->Provide(offset, length, sink);
                                });
}

void DocumentServer::ServeOutsideFile(const httplib::Request& request, const std::string& relative,
                                      httplib::Response& response) {
  if (AsksForScript(request)) {
    ServeMessage(403, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  auto file = std::make_shared<PosixFile>(document_.OpenOutsideFile(relative));
  struct stat status {};
  if (!file->is_open() || ::fstat(file->fd(), &status) != 0) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  auto piece = std::make_shared<std::string>(kPieceSize, '\0');
  response.set_content_provider(static_cast<size_t>(status.st_size), ContentTypeOf(relative),
                                [file, piece](size_t offset, size_t length, httplib::DataSink& sink) {
                                  ssize_t got = ::pread(file->fd(), piece->data(), std::min(kPieceSize, length),
                                                        static_cast<off_t>(offset));
                                  return got > 0 && sink.write(piece->data(), static_cast<size_t>(got));
                                });
}

void DocumentServer::ServeSearch(const std::string& words, size_t page, httplib::Response& response) {
  if (!search_index_) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), response);
    return;
  }
  SearchPageContent content;
  content.words = words;
  content.searched = !words.empty();
  const TAusgabeOptionen& settings = document_.Settings();
  content.restrictions_set = document_.IsOne(settings.EinschraenkungenKopieren) ||
                             document_.IsOne(settings.EinschraenkungenDrucken) ||
                             document_.IsOne(settings.EinschraenkungenPrintScreenKey);
  if (content.searched) {
    page = std::min(page, kMaxSearchPages);
    std::vector<SearchHit> hits = search_index_->Search(words, kHitsPerPage * page + 1);
    const size_t skipped = std::min(hits.size(), kHitsPerPage * (page - 1));
    if (hits.size() > kHitsPerPage * page && page < kMaxSearchPages) content.next_page = page + 1;
    hits.resize(std::min(hits.size(), kHitsPerPage * page));
    content.hits.assign(std::make_move_iterator(hits.begin() + skipped), std::make_move_iterator(hits.end()));
    content.first_number = skipped + 1;
  }
  response.set_content(SearchPage(content, language_), "text/html; charset=utf-8");
}

void DocumentServer::ReportProblem(const std::string& problem) {
  std::lock_guard<std::mutex> lock(report_mutex_);
  if (report_problem_) report_problem_(problem);
}

void DocumentServer::ServeMessage(int status, const std::string& message, httplib::Response& response) const {
  response.status = status;
  response.set_content(MessagePage(message, language_), "text/html; charset=utf-8");
}

}  // namespace tavrin
