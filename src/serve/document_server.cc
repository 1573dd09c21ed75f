#include "serve/document_server.h"

#include <sys/random.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "i18n/message_catalog.h"
#include "platform/text.h"
#include "reader/entry_limits.h"
#include "reader/extra_file_name.h"
#include "reader/search_index.h"
#include "reader/viewer_texts.h"
#include "serve/byte_range.h"
#include "serve/content_sources.h"
#include "serve/content_types.h"
#include "serve/request_target.h"
#include "serve/served_pages.h"

namespace tavrin {

namespace {

constexpr char kSessionCookie[] = "tvx_session";
// Hits per page of the search page: each hit's snippet reads its page again.
constexpr size_t kHitsPerPage = 20;
// Each page of hits asks the index for every hit up to its own, snippets included, so
// the pages stop at 1,000 hits.
constexpr size_t kMaxSearchPages = 50;

// The browser may load what the document holds (and the files beside it, from their own
// origin `other`) and nothing from elsewhere; scripts and styles inside pages run as in
// the reader, but a script may connect (fetch, XMLHttpRequest, WebSocket, beacons) to
// its own origin only, start workers only from it and send forms only to the
// document's origins; no other site may frame the pages, and no page may move its base
// address elsewhere. Plugins load what other content loads, since pages embed sounds
// and videos through <embed>.
std::string ContentPolicy(const std::string& other) {
  return "default-src 'self' " + other + " data: blob: 'unsafe-inline' 'unsafe-eval'; connect-src 'self'" +
         "; worker-src 'self'; base-uri 'self'; form-action 'self' " + other + "; frame-ancestors 'self' " + other;
}
// A file the build left outside opens sandboxed, in an origin of its own, so that no
// page can read it through a frame.
std::string OutsideFilePolicy(const std::string& document) {
  return ContentPolicy(document) +
         "; sandbox allow-scripts allow-forms allow-popups allow-popups-to-escape-sandbox allow-downloads";
}

// Every powerful feature a browser lets a site ask for, refused for the pages and every
// frame in them: none of them has a use in a document read from this machine, and
// several reach devices or the network.
constexpr char kPermissionsPolicy[] =
    "accelerometer=(), ambient-light-sensor=(), attribution-reporting=(), bluetooth=(), "
    "browsing-topics=(), camera=(), captured-surface-control=(), clipboard-read=(), compute-pressure=(), "
    "deferred-fetch=(), digital-credentials-get=(), direct-sockets=(), display-capture=(), encrypted-media=(), "
    "gamepad=(), geolocation=(), gyroscope=(), hid=(), identity-credentials-get=(), idle-detection=(), "
    "join-ad-interest-group=(), keyboard-map=(), local-fonts=(), local-network-access=(), magnetometer=(), "
    "microphone=(), midi=(), otp-credentials=(), payment=(), private-state-token-issuance=(), "
    "private-state-token-redemption=(), publickey-credentials-create=(), publickey-credentials-get=(), "
    "run-ad-auction=(), screen-wake-lock=(), serial=(), shared-storage=(), shared-storage-select-url=(), "
    "smart-card=(), speaker-selection=(), storage-access=(), usb=(), web-share=(), window-management=(), "
    "xr-spatial-tracking=()";

// Whether a page's script asks (fetch, XMLHttpRequest). Such a request gets no file from
// beside the output: in a browser nothing stops the script from sending it away
// afterwards. Links, frames, pictures, stylesheets and the like still load, as in the
// reader.
bool AsksForScript(const HttpRequest& request) { return request.Header("Sec-Fetch-Dest") == "empty"; }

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

// The part of a content of `size` bytes that answers `request`: the whole, or the one
// range it asks for (a 206 answer with its Content-Range); kUnsatisfiable, answered
// with a 416, when that range starts past the end. A Range counts for a GET alone, and
// not at all when it depends on a validator (If-Range): the server gives none, so none
// can match.
ByteRange PartToSend(const HttpRequest& request, uint64_t size, HttpAnswer& answer) {
  answer.SetHeader("Accept-Ranges", "bytes");
  ByteRange range;
  if (request.method == "GET" && request.HeaderCount("Range") == 1 && request.HeaderCount("If-Range") == 0) {
    range = RangeOf(request.Header("Range"), size);
  }
  switch (range.kind) {
    case ByteRange::Kind::kWhole:
      range.first = 0;
      range.length = size;
      break;
    case ByteRange::Kind::kPart:
      answer.status = 206;
      answer.SetHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                            std::to_string(range.first + range.length - 1) + "/" +
                                            std::to_string(size));
      break;
    case ByteRange::Kind::kUnsatisfiable:
      answer.status = 416;
      answer.SetHeader("Content-Range", "bytes */" + std::to_string(size));
      break;
  }
  return range;
}

LoopbackHttpServer::Limits WithBodyLimit(LoopbackHttpServer::Limits limits) {
  limits.max_body_bytes = DocumentServer::kMaxBodySize;
  return limits;
}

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

DocumentServer::DocumentServer(ViewerDocument& document, Limits limits)
    : document_(document),
      language_(document.Language()),
      token_(RandomHexToken()),
      session_(RandomHexToken()),
      server_(WithBodyLimit(limits), [this](size_t listener, const HttpRequest& request) {
        return Answer(listener == kDocument ? kDocument : kOutsideFiles, request);
      }) {
  if (OffersSearch()) {
    // Built in the background from the start, so that the first search rarely waits.
    search_index_ = std::make_unique<SearchIndex>(document_.path());
    search_index_->StartBuild();
  }
}

DocumentServer::~DocumentServer() = default;

bool DocumentServer::Bind(int port, std::string& error) {
  port_ = server_.Listen(port, error);
  if (port_ <= 0) return false;
  outside_port_ = server_.Listen(0, error);
  if (outside_port_ <= 0) return false;
  content_policy_ = ContentPolicy(OriginAddress(kOutsideFiles));
  outside_file_policy_ = OutsideFilePolicy(OriginAddress(kDocument));
  return true;
}

std::string DocumentServer::HostOf(Origin origin) const {
  return "127.0.0.1:" + std::to_string(origin == kDocument ? port_ : outside_port_);
}

std::string DocumentServer::OriginAddress(Origin origin) const { return "http://" + HostOf(origin); }

std::string DocumentServer::Address() const { return OriginAddress(kDocument) + "/" + token_ + "/"; }

bool DocumentServer::OffersSearch() const { return !document_.IsOne(document_.Settings().VolltextsucheAktivieren); }

void DocumentServer::Run() { server_.Run(); }

void DocumentServer::Stop() { server_.Stop(); }

HttpAnswer DocumentServer::Answer(Origin origin, const HttpRequest& request) {
  HttpAnswer answer;
  try {
    if (request.refusal != 0) {
      answer.status = request.refusal;
    } else {
      Handle(origin, request, answer);
    }
  } catch (const std::exception& failure) {
    ReportProblem(failure.what());
    answer = HttpAnswer();
    ServeMessage(500, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
  }
  answer.SetHeader("Cache-Control", "no-store");
  answer.SetHeader("Referrer-Policy", "no-referrer");
  answer.SetHeader("X-Content-Type-Options", "nosniff");
  answer.SetHeader("X-DNS-Prefetch-Control", "off");
  answer.SetHeader("Permissions-Policy", kPermissionsPolicy);
  answer.SetHeader("Content-Security-Policy", origin == kDocument ? content_policy_ : outside_file_policy_);
  return answer;
}

bool DocumentServer::IsOwnHost(Origin origin, const HttpRequest& request, HttpAnswer& answer) const {
  const std::string not_found = ViewerTextIn(ViewerText::PageNotFound, language_);
  if (request.HeaderCount("Host") != 1) {
    ServeMessage(400, not_found, answer);
    return false;
  }
  if (request.Header("Host") != HostOf(origin)) {
    ServeMessage(403, not_found, answer);
    return false;
  }
  return true;
}

void DocumentServer::Redirect(Origin to, const HttpRequest& request, HttpAnswer& answer) const {
  answer.Redirect(OriginAddress(to) + request.target, 307);
}

bool DocumentServer::HasSession(const HttpRequest& request) const {
  for (size_t i = 0; i < request.HeaderCount("Cookie"); ++i) {
    if (SameSecret(CookieValue(request.Header("Cookie", i), kSessionCookie), session_)) return true;
  }
  return false;
}

void DocumentServer::Handle(Origin origin, const HttpRequest& request, HttpAnswer& answer) {
  if (!IsOwnHost(origin, request, answer)) return;
  const bool reads = request.method == "GET" || request.method == "HEAD";
  if (!reads && request.method != "POST") {
    answer.SetHeader("Allow", "GET, HEAD, POST");
    ServeMessage(405, request.method, answer);
    return;
  }
  const RequestTarget target = TargetOfRequest(request.target, token_);
  if (target.kind == RequestTarget::Kind::kNothing) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
    return;
  }
  if (document_.AsksStartPassword() && !HasSession(request)) {
    if (request.method == "POST") {
      TakePassword(request, answer);
    } else {
      answer.status = 403;
      answer.SetContent(PasswordPage({}, language_), "text/html; charset=utf-8");
    }
    return;
  }
  if (!reads) {
    // Only the password form posts; after it, the address it was sent to is shown.
    answer.Redirect(request.target, 303);
    return;
  }
  const bool expired = document_.HasExpired();
  // Each origin serves its own kind of address and sends the browser on for the other.
  if ((target.kind == RequestTarget::Kind::kOutsideFile) != (origin == kOutsideFiles)) {
    if (target.kind == RequestTarget::Kind::kOutsideFile && AsksForScript(request)) {
      ServeMessage(403, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
      return;
    }
    Redirect(origin == kDocument ? kOutsideFiles : kDocument, request, answer);
    return;
  }
  switch (target.kind) {
    case RequestTarget::Kind::kStart:
      if (expired && document_.EntryName(2).empty()) {
        ServeMessage(200, ViewerTextIn(ViewerText::ExpiredTitle, language_), answer);
      } else {
        ServeEntry(expired ? 2 : document_.StartEntry(), request, answer);
      }
      return;
    case RequestTarget::Kind::kEntry:
      if (expired && target.entry != 2) break;
      ServeEntry(target.entry, request, answer);
      return;
    case RequestTarget::Kind::kOutsideFile:
      if (expired) break;
      ServeOutsideFile(request, target.relative_path, answer);
      return;
    case RequestTarget::Kind::kSearch:
      if (expired) break;
      ServeSearch(target.search_words, target.search_page, answer);
      return;
    case RequestTarget::Kind::kNothing: break;
  }
  // From the expiry date on, only the expiry page is shown.
  ServeMessage(403, ViewerTextIn(ViewerText::ExpiredTitle, language_), answer);
}

void DocumentServer::TakePassword(const HttpRequest& request, HttpAnswer& answer) {
  std::string given;
  const bool is_form = request.Header("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0;
  if (!is_form || !FindFormValue(request.body, "password", given)) {
    ServeMessage(400, ViewerTextIn(ViewerText::PasswordPrompt, language_), answer);
    return;
  }
  std::lock_guard<std::mutex> lock(password_mutex_);
  if (password_tries_left_ > 0 && document_.IsStartPassword(given)) {
    answer.SetHeader("Set-Cookie", std::string(kSessionCookie) + "=" + session_ + "; Path=/" + token_ +
                                       "/; HttpOnly; SameSite=Strict");
    answer.Redirect(request.target, 303);
    return;
  }
  if (password_tries_left_ > 0) --password_tries_left_;
  if (password_tries_left_ == 0) {
    // As the reader closes after the third wrong answer, the server ends.
    ServeMessage(403, ViewerTextIn(ViewerText::PasswordGiveUp, language_), answer);
    answer.ends_server = true;
    gave_up_ = true;
    return;
  }
  answer.status = 403;
  answer.SetContent(PasswordPage(FillPlaceholders(ViewerTextIn(ViewerText::PasswordWrong, language_),
                                                  {std::to_string(password_tries_left_)}),
                                 language_),
                    "text/html; charset=utf-8");
}

void DocumentServer::ServeEntry(size_t entry, const HttpRequest& request, HttpAnswer& answer) {
  const std::string name = document_.EntryName(entry);
  if (name.empty()) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
    return;
  }
  std::string error;
  std::unique_ptr<EntryStream> stream = document_.OpenEntry(entry, &error);
  if (!stream) {
    // The directory names the entry, but its archive is damaged.
    ReportProblem(error);
    ServeMessage(500, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
    return;
  }
  const std::string type = ContentTypeOf(name);
  const uint64_t size = stream->recordedSize();
  if (type == "text/html" && size > kMaxPageSize) {
    // A browser parses a page whole; the reader refuses such a page with a page of its own.
    ServeMessage(200, FillPlaceholders(ViewerTextIn(ViewerText::PageTooLarge, language_), {name}), answer);
    return;
  }
  // A browser names a saved or downloaded entry after this, not after the address; the
  // name is one of ours (letters, digits, '-', '_' and one '.'), never the directory's.
  answer.SetHeader("Content-Disposition", "inline; filename=\"" + ExtraFileName(entry, name) + "\"");
  const ByteRange part = PartToSend(request, size, answer);
  if (part.kind == ByteRange::Kind::kUnsatisfiable) return;
  answer.SetSource(std::make_unique<EntryContent>(std::move(stream), part.first, part.length,
                                                  [this](const std::string& problem) { ReportProblem(problem); }),
                   part.length, type);
}

void DocumentServer::ServeOutsideFile(const HttpRequest& request, const std::string& relative, HttpAnswer& answer) {
  if (AsksForScript(request)) {
    ServeMessage(403, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
    return;
  }
  PosixFile file = document_.OpenOutsideFile(relative);
  struct stat status {};
  if (!file.is_open() || ::fstat(file.fd(), &status) != 0) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
    return;
  }
  const ByteRange part = PartToSend(request, static_cast<uint64_t>(status.st_size), answer);
  if (part.kind == ByteRange::Kind::kUnsatisfiable) return;
  answer.SetSource(std::make_unique<FileContent>(std::move(file), part.first, part.length), part.length,
                   ContentTypeOf(relative));
}

void DocumentServer::ServeSearch(const std::string& words, size_t page, HttpAnswer& answer) {
  if (!search_index_) {
    ServeMessage(404, ViewerTextIn(ViewerText::PageNotFound, language_), answer);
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
  answer.SetContent(SearchPage(content, language_), "text/html; charset=utf-8");
}

void DocumentServer::ReportProblem(const std::string& problem) {
  std::lock_guard<std::mutex> lock(report_mutex_);
  if (report_problem_) report_problem_(problem);
}

void DocumentServer::ServeMessage(int status, const std::string& message, HttpAnswer& answer) const {
  answer.status = status;
  answer.SetContent(MessagePage(message, language_), "text/html; charset=utf-8");
}

}  // namespace tavrin
