// The document server of `tvx serve`, on a free loopback port, driven by an HTTP client
// and by raw requests: what it serves, what it refuses, and the settings it honours.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "reader/entry_limits.h"
#include "reader/viewer_document.h"
#include "serve/document_server.h"
#include "support/http_client.h"
#include "support/output_encoder.h"
#include "support/run_tvx.h"
#include "support/temp_dir.h"

namespace tavrin {
namespace {

using test::HttpClient;
using test::HttpHeaders;
using test::HttpResponse;
using test::RawExchange;
using test::TempDir;
using test::Tvx;
using test::TvxRun;

const std::string kSample = std::string(TAVRIN_SOURCE_DIR) + "/examples/sample/index.htm";

// A DocumentServer for one output, serving on a thread of its own until destroyed.
class ServedOutput {
 public:
  explicit ServedOutput(const std::string& path, DocumentServer::ProblemReporter reporter = {},
                        const DocumentServer::Limits& limits = {}) {
    std::string error;
    opened_ = document_.Open(path, error);
    EXPECT_TRUE(opened_) << error;
    server_ = std::make_unique<DocumentServer>(document_, limits);
    server_->SetProblemReporter(std::move(reporter));
    EXPECT_TRUE(server_->Bind(0, error)) << error;
    thread_ = std::thread([this] { server_->Run(); });
  }
  ~ServedOutput() {
    server_->Stop();
    thread_.join();
  }

  int port() const { return server_->port(); }
  // The token of the run, as the address holds it.
  std::string token() const {
    std::string address = server_->Address();
    address.pop_back();
    return address.substr(address.rfind('/') + 1);
  }
  // `target` with every "{T}" replaced by the token, "{P}" by the port and "{O}" by the
  // port of the files beside the output.
  std::string Expand(std::string target) const {
    for (size_t at; (at = target.find("{T}")) != std::string::npos;) target.replace(at, 3, token());
    for (size_t at; (at = target.find("{P}")) != std::string::npos;) target.replace(at, 3, std::to_string(port()));
    for (size_t at; (at = target.find("{O}")) != std::string::npos;)
      target.replace(at, 3, std::to_string(server_->outside_port()));
    return target;
  }
  // A client that sends targets exactly as given, to the document's origin or (with
  // `outside`) to the one of the files beside the output, and follows redirects.
  std::unique_ptr<HttpClient> Client(bool outside = false) const {
    return std::make_unique<HttpClient>(outside ? server_->outside_port() : port());
  }
  DocumentServer& server() { return *server_; }
  ViewerDocument& document() { return document_; }

 private:
  ViewerDocument document_;
  bool opened_ = false;
  std::unique_ptr<DocumentServer> server_;
  std::thread thread_;
};

// The status code of a raw answer; 0 when there is none.
int StatusOf(const std::string& answer) {
  if (answer.rfind("HTTP/1.", 0) != 0 || answer.size() < 12) return 0;
  return std::stoi(answer.substr(9, 3));
}

// A connection to 127.0.0.1:`port` that has sent `sent` and waits.
int OpenConnection(int port, const std::string& sent) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{10, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  EXPECT_EQ(::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  if (!sent.empty()) {
    EXPECT_EQ(::send(socket, sent.data(), sent.size(), MSG_NOSIGNAL), static_cast<ssize_t>(sent.size()));
  }
  return socket;
}

// What the server sends on `socket` until it closes the connection; "(still open)"
// when it has not closed it after 10 s.
std::string ReadUntilClosed(int socket) {
  std::string answer;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n > 0) {
      answer.append(buffer, static_cast<size_t>(n));
    } else {
      return n == 0 || errno == ECONNRESET ? answer : "(still open)";
    }
  }
}

// Whether the server keeps the connection open: nothing to read, and no end.
bool IsOpen(int socket) {
  char byte;
  return ::recv(socket, &byte, 1, MSG_DONTWAIT | MSG_PEEK) < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
}

class ServeTest : public ::testing::Test {
 protected:
  // Builds the sample into dir/out/NAME with these extra settings, and puts beside it a
  // file, a folder with a file, links in and out, and a secret one folder above.
  std::string BuildSample(const std::string& name, const std::vector<std::string>& sets = {}) {
    std::vector<std::string> args = {"project", "new", "p.tvp", "--start", kSample, "--output", dir / ("out/" + name),
                                     "--type",  "1"};
    for (const std::string& set : sets) {
      args.push_back("--set");
      args.push_back(set);
    }
    std::filesystem::create_directories(dir / "out");
    EXPECT_EQ(Tvx(dir.path(), args).status, 0);
    TvxRun build = Tvx(dir.path(), {"build", "p.tvp"});
    EXPECT_EQ(build.status, 0) << build.err;
    dir.Write("out/beside.txt", "beside the output");
    dir.Write("out/Sub/Deeper.txt", "deeper below");
    dir.Write("secret.txt", "the secret above");
    std::error_code ignored;
    std::filesystem::create_symlink("beside.txt", dir / "out/link-in", ignored);
    std::filesystem::create_symlink("../secret.txt", dir / "out/link-up", ignored);
    return dir / ("out/" + name);
  }

  TempDir dir;
};

// Every address a browser, a script or a hand-made request may send, and what it gets.
TEST_F(ServeTest, ServesTheDocumentAndTheFilesBelowItsFolderAndNothingElse) {
  ServedOutput served(BuildSample("sample.tvx", {"VolltextsucheAktivieren=0"}));
  struct Case {
    const char* what;
    std::string target;
    int status;
    std::string body_holds;  // empty: not checked
  };
  const Case cases[] = {
      {"the start page", "/{T}/", 200, "Larchwood Ramblers"},
      {"entry 3", "/{T}/?3", 200, "Larchwood Ramblers"},
      {"entry 3 as a script rewrites it", "/{T}/?3=&from=script", 200, "Larchwood Ramblers"},
      {"entry 3 at the reader's address", "/{T}/INDEX.HTM?3", 200, "Larchwood Ramblers"},
      {"entry 0", "/{T}/?0", 404, "not part of the document"},
      {"past the directory", "/{T}/?999999", 404, ""},
      {"a number too long", "/{T}/?99999999999999999999", 404, ""},
      {"a query that is no number", "/{T}/?x", 404, ""},
      {"a file beside the output", "/{T}/beside.txt", 200, "beside the output"},
      {"a file below, letter case ignored", "/{T}/sub/DEEPER.TXT", 200, "deeper below"},
      {"a link that stays inside", "/{T}/link-in", 200, "beside the output"},
      {"a link that leads above", "/{T}/link-up", 404, ""},
      {"a file that is not there", "/{T}/missing.txt", 404, ""},
      {"a folder", "/{T}/Sub", 404, ""},
      {"climbing", "/{T}/../secret.txt", 404, ""},
      {"climbing from below", "/{T}/Sub/../../secret.txt", 404, ""},
      {"climbing encoded", "/{T}/%2e%2e/secret.txt", 404, ""},
      {"climbing encoded in capitals", "/{T}/%2E%2E/secret.txt", 404, ""},
      {"an encoded separator", "/{T}/Sub%2FDeeper.txt", 404, ""},
      {"an encoded backslash", "/{T}/..%5csecret.txt", 404, ""},
      {"a backslash", "/{T}/Sub\\Deeper.txt", 404, ""},
      {"an encoded NUL", "/{T}/beside.txt%00.png", 404, ""},
      {"an absolute path", "/etc/passwd", 404, ""},
      {"an absolute path below the token", "/{T}//etc/passwd", 404, ""},
      {"a token as a folder above", "/{T}/../{T}/beside.txt", 404, ""},
      {"the absolute form", "http://127.0.0.1:{P}/{T}/", 404, ""},
      {"no token", "/", 404, ""},
      {"no token, an entry", "/?3", 404, ""},
      {"a wrong token", "/0123456789abcdef0123456789abcdef/?3", 404, ""},
      {"the token without its slash", "/{T}?3", 404, ""},
      {"the token and more", "/{T}x/?3", 404, ""},
      {"the search page", "/{T}/?search=", 200, "name=\"search\""},
      {"a search", "/{T}/?search=wren", 200, "href=\"?"},
  };
  auto client = served.Client();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<HttpResponse> result = client->Get(served.Expand(c.target));
    ASSERT_TRUE(result) << client->error();
    EXPECT_EQ(result->status, c.status);
    if (!c.body_holds.empty()) EXPECT_NE(result->body.find(c.body_holds), std::string::npos) << result->body;
    EXPECT_EQ(result->body.find("the secret above"), std::string::npos);
    EXPECT_EQ(result->Header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(result->Header("Cache-Control"), "no-store");
    EXPECT_NE(result->Header("Content-Security-Policy").find("default-src 'self'"), std::string::npos);
  }
}

TEST_F(ServeTest, RefusesForeignHostsOversizedRequestsAndOtherMethods) {
  ServedOutput served(BuildSample("sample.tvx"));
  struct Case {
    const char* what;
    std::string request;
    int status;
  };
  const std::string start = "GET /{T}/ HTTP/1.1\r\n";
  const std::string host = "Host: 127.0.0.1:{P}\r\n";
  const std::string close = "Connection: close\r\n";
  std::string many_headers;
  for (int i = 0; i < 20000; ++i)
    many_headers += "X-Filler-" + std::to_string(i) + ": " + std::string(40, 'x') + "\r\n";
  const Case cases[] = {
      {"the own host", start + host + close + "\r\n", 200},
      {"no Host", "GET /{T}/ HTTP/1.0\r\n\r\n", 400},
      {"two Hosts", start + host + host + close + "\r\n", 400},
      {"a name for the loopback", start + "Host: localhost:{P}\r\n" + close + "\r\n", 403},
      {"a foreign name (DNS rebinding)", start + "Host: evil.example:{P}\r\n" + close + "\r\n", 403},
      {"no port", start + "Host: 127.0.0.1\r\n" + close + "\r\n", 403},
      {"another port", start + "Host: 127.0.0.1:1{P}\r\n" + close + "\r\n", 403},
      {"a huge header", start + host + "X-Huge: " + std::string(1 << 20, 'a') + "\r\n" + close + "\r\n", 431},
      {"a huge target", "GET /{T}/?" + std::string(1 << 20, '3') + " HTTP/1.1\r\n" + host + close + "\r\n", 414},
      {"a huge body",
       "POST /{T}/ HTTP/1.1\r\n" + host + close + "Content-Type: application/x-www-form-urlencoded\r\n" +
           "Content-Length: 10000000\r\n\r\n" + std::string(1 << 20, 'p'),
       413},
      {"another method", "DELETE /{T}/ HTTP/1.1\r\n" + host + close + "\r\n", 405},
      {"a post without a password to take", "POST /{T}/ HTTP/1.1\r\n" + host + close + "Content-Length: 0\r\n\r\n",
       303},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string answer = RawExchange(served.port(), served.Expand(c.request));
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
  }
  // So many headers that together they would fill memory: refused, or the connection
  // cut, and the server still answers afterwards.
  std::string answer = RawExchange(served.port(), served.Expand(start + host + many_headers + close + "\r\n"));
  EXPECT_TRUE(answer.empty() || (StatusOf(answer) >= 400 && StatusOf(answer) < 500)) << answer.substr(0, 300);
  EXPECT_EQ(StatusOf(RawExchange(served.port(), served.Expand(start + host + close + "\r\n"))), 200);
}

TEST_F(ServeTest, EntriesKeepTheirTypesRangesAndChecks) {
  ServedOutput served(BuildSample("sample.tvx"));
  auto client = served.Client();
  struct Case {
    const char* name;
    const char* type;
    const char* file_name;  // as a browser saves it
  };
  const Case cases[] = {{"INDEX.HTM", "text/html", "3-INDEX.htm"},
                        {"SITE.CSS", "text/css", "4-SITE.css"},
                        {"LOGO.GIF", "image/gif", "11-LOGO.gif"},
                        {"RIDGE.PNG", "image/png", "15-RIDGE.png"},
                        {"BIRDSONG.WAV", "audio/wav", "10-BIRDSONG.wav"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::optional<size_t> entry = served.document().FindEntry(c.name);
    ASSERT_TRUE(entry);
    std::optional<std::string> content = served.document().ReadSmallEntry(*entry, 1 << 20);
    ASSERT_TRUE(content);
    std::optional<HttpResponse> whole = client->Get(served.Expand("/{T}/?" + std::to_string(*entry)));
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->status, 200);
    EXPECT_EQ(whole->Header("Content-Type"), c.type);
    EXPECT_EQ(whole->Header("Content-Disposition"), std::string("inline; filename=\"") + c.file_name + "\"");
    EXPECT_EQ(whole->body, *content);
    // A part from the middle; two parts out of order come as the whole entry, read
    // once from its start.
    ASSERT_GT(content->size(), 40u);
    std::optional<HttpResponse> part =
        client->Get(served.Expand("/{T}/?" + std::to_string(*entry)), {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(part);
    EXPECT_EQ(part->status, 206);
    EXPECT_EQ(part->body, content->substr(10, 10));
    std::optional<HttpResponse> parts =
        client->Get(served.Expand("/{T}/?" + std::to_string(*entry)), {{"Range", "bytes=30-39,0-9"}});
    ASSERT_TRUE(parts);
    EXPECT_EQ(parts->status, 200);
    EXPECT_EQ(parts->body, *content);
  }
}

// Every answer, refusals and redirects included, refuses the powerful features of the
// browser and lets a page connect to its own origin alone.
TEST_F(ServeTest, EveryAnswerCarriesTheStrictPolicies) {
  ServedOutput served(BuildSample("sample.tvx", {"VolltextsucheAktivieren=0"}));
  const std::string host = "Host: 127.0.0.1:{P}\r\n";
  const std::string requests[] = {
      "GET /{T}/ HTTP/1.1\r\n" + host,
      "GET /{T}/?search=wren HTTP/1.1\r\n" + host,
      "GET /{T}/?999 HTTP/1.1\r\n" + host,
      "GET /{T}/beside.txt HTTP/1.1\r\n" + host,
      "GET /{T}/?3 HTTP/1.1\r\nRange: bytes=999999-\r\n" + host,
      "GET /{T}/ HTTP/1.1\r\nHost: evil.example\r\n",
      "GET /{T}/ HTTP/1.1\r\n" + host + "X-Huge: " + std::string(70000, 'h') + "\r\n",
      "GET /{T}/ HTTP/1.1 and more\r\n" + host,
  };
  for (const std::string& request : requests) {
    SCOPED_TRACE(request.substr(0, 60));
    const std::optional<HttpResponse> answer =
        test::ParseResponse(RawExchange(served.port(), served.Expand(request + "\r\n")));
    ASSERT_TRUE(answer);
    const std::string features = answer->Header("Permissions-Policy");
    for (const char* feature : {"camera", "microphone", "geolocation", "usb", "serial", "hid", "bluetooth", "payment",
                                "display-capture", "midi", "local-fonts", "window-management"}) {
      EXPECT_NE(features.find(std::string(feature) + "=()"), std::string::npos) << feature;
    }
    const std::string policy = answer->Header("Content-Security-Policy");
    for (const char* directive : {"default-src 'self' ", "connect-src 'self';", "worker-src 'self';",
                                  "base-uri 'self';", "form-action 'self' ", "frame-ancestors 'self' "}) {
      EXPECT_NE(policy.find(directive), std::string::npos) << directive;
    }
    EXPECT_EQ(answer->Header("Referrer-Policy"), "no-referrer");
    EXPECT_EQ(answer->Header("Cache-Control"), "no-store");
  }
}

// A Range asks for one part of an entry or of a file beside the output; what cannot be
// satisfied is refused with the size, and anything else gets the whole.
TEST_F(ServeTest, ARangeGivesOnePartOrTheWhole) {
  ServedOutput served(BuildSample("sample.tvx"));
  const size_t css = served.document().FindEntry("SITE.CSS").value();
  struct Target {
    std::string target;
    std::string content;
  };
  const Target targets[] = {{"/{T}/?" + std::to_string(css), served.document().ReadSmallEntry(css, 1 << 20).value()},
                            {"/{T}/beside.txt", "beside the output"}};
  struct Case {
    const char* what;
    std::string range;
    int status;
    int64_t first;   // of the part sent; -1: the whole content; -2: nothing
    int64_t length;  // of the part sent; -1: to the end
  };
  for (const Target& t : targets) {
    const auto size = static_cast<int64_t>(t.content.size());
    const Case cases[] = {
        {"a range", "bytes=1-10", 206, 1, 10},
        {"the unit in capitals", "BYTES=1-10", 206, 1, 10},
        {"one byte", "bytes=0-0", 206, 0, 1},
        {"the last byte", "bytes=" + std::to_string(size - 1) + "-", 206, size - 1, 1},
        {"open-ended", "bytes=5-", 206, 5, -1},
        {"an end past the end", "bytes=5-99999999", 206, 5, -1},
        {"an end too large to count", "bytes=5-999999999999999999999999", 206, 5, -1},
        {"a suffix", "bytes=-7", 206, size - 7, 7},
        {"a suffix longer than the content", "bytes=-99999999", 206, 0, -1},
        {"a start past the end", "bytes=99999999-", 416, -2, 0},
        {"a start at the end", "bytes=" + std::to_string(size) + "-", 416, -2, 0},
        {"a start too large to count", "bytes=999999999999999999999999-", 416, -2, 0},
        {"an empty suffix", "bytes=-0", 416, -2, 0},
        {"two ranges", "bytes=0-1,4-5", 200, -1, 0},
        {"two ranges out of order", "bytes=9-10,0-1", 200, -1, 0},
        {"backwards", "bytes=10-5", 200, -1, 0},
        {"another unit", "items=0-5", 200, -1, 0},
        {"no number", "bytes=a-b", 200, -1, 0},
        {"no dash", "bytes=5", 200, -1, 0},
        {"two dashes", "bytes=--5", 200, -1, 0},
        {"a space", "bytes= 1-10", 200, -1, 0},
        {"a sign", "bytes=+1-10", 200, -1, 0},
        {"no unit", "1-10", 200, -1, 0},
        {"empty", "", 200, -1, 0},
    };
    auto client = served.Client();
    for (const Case& c : cases) {
      SCOPED_TRACE(t.target + " " + c.what);
      std::optional<HttpResponse> answer = client->Get(served.Expand(t.target), {{"Range", c.range}});
      ASSERT_TRUE(answer) << client->error();
      EXPECT_EQ(answer->status, c.status);
      EXPECT_EQ(answer->Header("Accept-Ranges"), "bytes");
      if (c.first == -1) {
        EXPECT_EQ(answer->body, t.content);
        EXPECT_EQ(answer->Header("Content-Range"), "");
      } else if (c.first == -2) {
        EXPECT_EQ(answer->body, "");
        EXPECT_EQ(answer->Header("Content-Range"), "bytes */" + std::to_string(size));
      } else {
        const int64_t length = c.length == -1 ? size - c.first : c.length;
        EXPECT_EQ(answer->body, t.content.substr(static_cast<size_t>(c.first), static_cast<size_t>(length)));
        EXPECT_EQ(answer->Header("Content-Range"), "bytes " + std::to_string(c.first) + "-" +
                                                       std::to_string(c.first + length - 1) + "/" +
                                                       std::to_string(size));
      }
    }
    // A Range counts for a GET alone, and not when it hangs on a validator.
    const std::string head =
        RawExchange(served.port(),
                    served.Expand("HEAD " + t.target + " HTTP/1.1\r\nHost: 127.0.0.1:{P}\r\nRange: bytes=1-2\r\n\r\n"));
    EXPECT_EQ(StatusOf(head), t.target.find('?') != std::string::npos ? 200 : 307) << head;
    EXPECT_EQ(head.substr(head.find("\r\n\r\n") + 4), "");
    std::optional<HttpResponse> if_range =
        client->Get(served.Expand(t.target), {{"Range", "bytes=1-2"}, {"If-Range", "\"x\""}});
    ASSERT_TRUE(if_range);
    EXPECT_EQ(if_range->status, 200);
    EXPECT_EQ(if_range->body, t.content);
    std::optional<HttpResponse> two_headers =
        client->Get(served.Expand(t.target), {{"Range", "bytes=1-2"}, {"Range", "bytes=3-4"}});
    ASSERT_TRUE(two_headers);
    EXPECT_EQ(two_headers->status, 200);
  }
}

// Connections that have not sent a whole request hold no worker, and once they fill
// every place the oldest of them makes room: a real request is still answered at once,
// although the waiting ones would be given a minute.
TEST_F(ServeTest, IdleConnectionsHoldNoWorkerAndTheOldestMakesRoom) {
  DocumentServer::Limits limits;
  limits.max_connections = 8;
  limits.workers = 1;
  limits.request_time = std::chrono::minutes(1);
  ServedOutput served(BuildSample("sample.tvx"), {}, limits);
  std::vector<int> waiting;
  for (size_t i = 0; i < limits.max_connections; ++i) {
    // Silent ones and ones that stop in the middle of their headers.
    waiting.push_back(OpenConnection(served.port(), i % 2 ? served.Expand("GET /{T}/ HTTP/1.1\r\nHost: 127") : ""));
  }
  auto client = served.Client();
  std::optional<HttpResponse> page = client->Get(served.Expand("/{T}/?3"));
  ASSERT_TRUE(page) << client->error();
  EXPECT_EQ(page->status, 200);
  EXPECT_NE(page->body.find("Larchwood Ramblers"), std::string::npos);
  EXPECT_EQ(ReadUntilClosed(waiting[0]), "") << "the oldest waiting connection is closed without an answer";
  for (size_t i = 1; i < waiting.size(); ++i) EXPECT_TRUE(IsOpen(waiting[i])) << i;
  // Two more connections: the first takes the place the answered one left, the second
  // closes the next oldest. One that completes its request after all is answered.
  const int next = OpenConnection(served.port(), "");
  const int after_next = OpenConnection(served.port(), "");
  EXPECT_EQ(ReadUntilClosed(waiting[1]), "");
  EXPECT_TRUE(IsOpen(next));
  const std::string rest = served.Expand(".0.0.1:{P}\r\nConnection: close\r\n\r\n");
  ASSERT_EQ(::send(waiting[3], rest.data(), rest.size(), MSG_NOSIGNAL), static_cast<ssize_t>(rest.size()));
  EXPECT_EQ(StatusOf(ReadUntilClosed(waiting[3])), 200);
  for (int socket : waiting) ::close(socket);
  ::close(next);
  ::close(after_next);
}

// A request must arrive whole within the server's time; a connection that stays
// silent, or stops halfway, is closed without an answer and holds nothing afterwards.
TEST_F(ServeTest, ARequestMustArriveInTime) {
  DocumentServer::Limits limits;
  limits.request_time = std::chrono::milliseconds(300);
  ServedOutput served(BuildSample("sample.tvx"), {}, limits);
  for (const std::string& sent : {std::string(), served.Expand("GET /{T}/ HTTP/1.1\r\nHost: 127.0.0.1:{P}\r\n")}) {
    SCOPED_TRACE(sent);
    const int socket = OpenConnection(served.port(), sent);
    EXPECT_EQ(ReadUntilClosed(socket), "");
    ::close(socket);
  }
  EXPECT_EQ(StatusOf(RawExchange(served.port(), served.Expand("GET /{T}/ HTTP/1.1\r\nHost: 127.0.0.1:{P}\r\n\r\n"))),
            200);
}

// An executable output (the reader followed by the data) is served as its data-only twin.
TEST_F(ServeTest, AnExecutableOutputServesAsItsDataOnlyTwin) {
#ifndef TVXVIEW_BINARY
  GTEST_SKIP() << "executable outputs need TvxView.exe, built only when Qt 6 WebEngine is installed";
#endif
  const std::string data_only = BuildSample("sample.tvx");
  ASSERT_EQ(Tvx(dir.path(),
                {"project", "new", "e.tvp", "--start", kSample, "--output", dir / "out/sample.exe", "--type", "0"})
                .status,
            0);
  ASSERT_EQ(Tvx(dir.path(), {"build", "e.tvp"}).status, 0);
  ServedOutput twin(data_only);
  ServedOutput executable(dir / "out/sample.exe");
  ASSERT_EQ(executable.document().EntryCount(), twin.document().EntryCount());
  for (size_t entry = 1; entry <= twin.document().EntryCount(); ++entry) {
    SCOPED_TRACE(entry);
    std::optional<HttpResponse> a = twin.Client()->Get(twin.Expand("/{T}/?" + std::to_string(entry)));
    std::optional<HttpResponse> b = executable.Client()->Get(executable.Expand("/{T}/?" + std::to_string(entry)));
    ASSERT_TRUE(a && b);
    EXPECT_EQ(b->status, 200);
    EXPECT_EQ(a->body, b->body);
  }
}

// An entry that is not what its archive claims never arrives as a complete answer, a
// page above the reader's limit is replaced by a page that says why, and the other
// entries of the same output are served as before.
TEST_F(ServeTest, ADamagedEntryIsCutOffAHugePageIsRefusedAndTheOthersStillServe) {
  test::TestOutput output = test::TypicalOutput();
  output.fields["PasswortStartAktiv"] = "0";
  output.fields["AblaufdatumAktiv"] = "0";
  output.fields["SpracheAuswahl"] = "0";
  const std::string page = "<html><body>" + std::string(200000, 'w') + "</body></html>";
  test::ZipMember lying;
  lying.content = page;
  lying.crc32 = 0x12345678;
  output.entries.push_back({"LIE.HTM", test::MakeZip({lying}), page});
  const size_t lie = output.entries.size();
  const test::DeflatedFill huge = test::DeflateFilled("<html><body>", ' ', kMaxPageSize + 1);
  output.entries.push_back({"HUGE.HTM", test::MakeZip({test::FilledMember(huge)}), ""});
  const size_t huge_page = output.entries.size();
  std::ofstream(dir / "damaged.tvx", std::ios::binary) << output.Encode().bytes;

  std::vector<std::string> problems;
  ServedOutput served(dir / "damaged.tvx", [&problems](const std::string& problem) { problems.push_back(problem); });
  auto client = served.Client();
  std::optional<HttpResponse> damaged = client->Get(served.Expand("/{T}/?" + std::to_string(lie)));
  EXPECT_TRUE(!damaged || damaged->body.size() < page.size());
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_NE(problems[0].find("LIE.HTM"), std::string::npos) << problems[0];
  std::optional<HttpResponse> refused = client->Get(served.Expand("/{T}/?" + std::to_string(huge_page)));
  ASSERT_TRUE(refused);
  EXPECT_NE(refused->body.find("The page HUGE.HTM is too large to show"), std::string::npos) << refused->body;
  EXPECT_LT(refused->body.size(), 10000u);
  std::optional<HttpResponse> sound = client->Get(served.Expand("/{T}/?3"));
  ASSERT_TRUE(sound);
  EXPECT_EQ(sound->status, 200);
  EXPECT_EQ(sound->body, output.entries[2].content);
  EXPECT_EQ(problems.size(), 1u) << "sound entries and refused pages are no problems";
}

// Scripts may not read the files beside the output (nothing in a browser stops them from
// sending what they read away); what pages load by themselves still loads, in a
// sandbox of its own.
TEST_F(ServeTest, FilesBesideTheOutputAreNotGivenToScripts) {
  ServedOutput served(BuildSample("sample.tvx"));
  auto client = served.Client();
  struct Case {
    const char* destination;  // as the browser names what a request is for; "" none
    int status;
  };
  const Case cases[] = {{"", 200}, {"document", 200}, {"iframe", 200}, {"image", 200}, {"empty", 403}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.destination);
    HttpHeaders headers;
    if (*c.destination) headers.emplace_back("Sec-Fetch-Dest", c.destination);
    std::optional<HttpResponse> result = client->Get(served.Expand("/{T}/beside.txt"), headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    if (c.status == 200) {
      EXPECT_NE(result->Header("Content-Security-Policy").find("sandbox"), std::string::npos);
    }
  }
  // Entries are the document's own: a script may read them, as in the reader.
  std::optional<HttpResponse> entry = client->Get(served.Expand("/{T}/?3"), {{"Sec-Fetch-Dest", "empty"}});
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->status, 200);
}

// The files beside the output come from an origin of their own (another port), so that
// a page shows them but its scripts cannot read them, not even as pixels of a canvas.
// Each origin sends the browser to the other for what it does not serve itself.
TEST_F(ServeTest, FilesBesideTheOutputComeFromAnOriginOfTheirOwn) {
  ServedOutput served(BuildSample("sample.tvx"));
  ASSERT_GT(served.server().outside_port(), 0);
  ASSERT_NE(served.server().outside_port(), served.port());
  struct Case {
    const char* what;
    std::string request;  // sent to the port named first: {P} the document's, {O} the other
    int status;
    std::string location;  // of a redirect
  };
  const Case cases[] = {
      {"a file beside, asked of the document", "{P}GET /{T}/beside.txt HTTP/1.1\r\nHost: 127.0.0.1:{P}", 307,
       "http://127.0.0.1:{O}/{T}/beside.txt"},
      {"a file below, asked of the document", "{P}GET /{T}/Sub/Deeper.txt?x HTTP/1.1\r\nHost: 127.0.0.1:{P}", 307,
       "http://127.0.0.1:{O}/{T}/Sub/Deeper.txt?x"},
      {"a script's request stops at the document", "{P}GET /{T}/beside.txt HTTP/1.1\r\nHost: 127.0.0.1:{P}\r\n"
       "Sec-Fetch-Dest: empty", 403, ""},
      {"a file beside, asked of its origin", "{O}GET /{T}/beside.txt HTTP/1.1\r\nHost: 127.0.0.1:{O}", 200, ""},
      {"an entry, asked of the other origin", "{O}GET /{T}/?3 HTTP/1.1\r\nHost: 127.0.0.1:{O}", 307,
       "http://127.0.0.1:{P}/{T}/?3"},
      {"the start, asked of the other origin", "{O}GET /{T}/ HTTP/1.1\r\nHost: 127.0.0.1:{O}", 307,
       "http://127.0.0.1:{P}/{T}/"},
      {"the other origin's host at the document", "{P}GET /{T}/?3 HTTP/1.1\r\nHost: 127.0.0.1:{O}", 403, ""},
      {"the document's host at the other origin", "{O}GET /{T}/beside.txt HTTP/1.1\r\nHost: 127.0.0.1:{P}", 403, ""},
      {"a wrong token at the other origin", "{O}GET /0123456789abcdef0123456789abcdef/beside.txt HTTP/1.1\r\n"
       "Host: 127.0.0.1:{O}", 404, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string request = served.Expand(c.request.substr(3)) + "\r\n\r\n";
    const int port = c.request.rfind("{P}", 0) == 0 ? served.port() : served.server().outside_port();
    const std::string answer = RawExchange(port, request);
    EXPECT_EQ(StatusOf(answer), c.status) << answer.substr(0, 300);
    if (!c.location.empty()) {
      EXPECT_NE(answer.find("Location: " + served.Expand(c.location) + "\r\n"), std::string::npos) << answer;
    }
    EXPECT_EQ(c.status == 200, answer.find("beside the output") != std::string::npos);
  }
  // Pages may load from the other origin, and the files from there may be framed by
  // the pages; the files keep their sandbox.
  const std::string other = served.Expand("http://127.0.0.1:{O}"), document = served.Expand("http://127.0.0.1:{P}");
  std::optional<HttpResponse> page = served.Client()->Get(served.Expand("/{T}/?3"));
  ASSERT_TRUE(page);
  EXPECT_NE(page->Header("Content-Security-Policy").find("default-src 'self' " + other + " "), std::string::npos);
  std::optional<HttpResponse> beside = served.Client()->Get(served.Expand("/{T}/beside.txt"));
  ASSERT_TRUE(beside);
  EXPECT_EQ(beside->body, "beside the output");
  const std::string policy = beside->Header("Content-Security-Policy");
  EXPECT_NE(policy.find("frame-ancestors 'self' " + document), std::string::npos) << policy;
  EXPECT_NE(policy.find("sandbox"), std::string::npos) << policy;
}

TEST_F(ServeTest, TheStartPasswordOpensASessionOfThisRunAndThreeWrongAnswersEndIt) {
  ServedOutput served(BuildSample("locked.tvx", {"PasswortStartAktiv=1", "PasswortStart=open sesame&co"}));
  auto client = served.Client();
  client->FollowRedirects(false);
  auto post = [&](const std::string& target, const std::string& body) {
    return client->Post(served.Expand(target), body, "application/x-www-form-urlencoded");
  };
  for (const char* target : {"/{T}/", "/{T}/?3", "/{T}/?4", "/{T}/beside.txt", "/{T}/?search=wren"}) {
    SCOPED_TRACE(target);
    std::optional<HttpResponse> locked = client->Get(served.Expand(target));
    ASSERT_TRUE(locked);
    EXPECT_EQ(locked->status, 403);
    EXPECT_NE(locked->body.find("type=\"password\""), std::string::npos);
    EXPECT_EQ(locked->body.find("Larchwood"), std::string::npos);
    EXPECT_EQ(locked->body.find("beside the output"), std::string::npos);
  }
  // A wrong token is refused before any password is asked.
  std::optional<HttpResponse> foreign = client->Get("/0123456789abcdef0123456789abcdef/");
  ASSERT_TRUE(foreign);
  EXPECT_EQ(foreign->status, 404);

  std::optional<HttpResponse> wrong = post("/{T}/?3", "password=guess");
  ASSERT_TRUE(wrong);
  EXPECT_EQ(wrong->status, 403);
  EXPECT_NE(wrong->body.find("Tries left: 2"), std::string::npos) << wrong->body;

  std::optional<HttpResponse> right = post("/{T}/?3", "password=open+sesame%26co");
  ASSERT_TRUE(right);
  EXPECT_EQ(right->status, 303);
  EXPECT_EQ(right->Header("Location"), served.Expand("/{T}/?3"));
  const std::string cookie = right->Header("Set-Cookie");
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find(served.Expand("Path=/{T}/")), std::string::npos) << cookie;
  const std::string session = cookie.substr(0, cookie.find(';'));

  struct Case {
    std::string cookie;
    int status;
  };
  const Case cases[] = {{session, 200},
                        {"other=1; " + session, 200},
                        {session + "0", 403},
                        {session.substr(0, session.size() - 1), 403},
                        {"tvx_session=" + std::string(32, '0'), 403},
                        {"", 403}};
  // The browser sends the cookie to both origins (a cookie does not depend on the port):
  // the session opens the files beside the output too.
  auto outside = served.Client(true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cookie);
    HttpHeaders headers;
    if (!c.cookie.empty()) headers.emplace_back("Cookie", c.cookie);
    std::optional<HttpResponse> result = client->Get(served.Expand("/{T}/?3"), headers);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    std::optional<HttpResponse> beside = outside->Get(served.Expand("/{T}/beside.txt"), headers);
    ASSERT_TRUE(beside);
    EXPECT_EQ(beside->status, c.status);
    EXPECT_EQ(beside->body.find("beside the output") != std::string::npos, c.status == 200);
  }

  // A session of another run of the same output opens nothing here.
  ServedOutput other(dir / "out/locked.tvx");
  std::optional<HttpResponse> elsewhere = other.Client()->Get(other.Expand("/{T}/?3"), {{"Cookie", session}});
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 403);

  // Three wrong answers in all end the server, as they close the reader.
  ASSERT_TRUE(post("/{T}/", "password=open%20sesame"));
  std::optional<HttpResponse> last = post("/{T}/", "password=");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->status, 403);
  EXPECT_NE(last->body.find("three times"), std::string::npos) << last->body;
  for (int i = 0; i < 100 && served.server().GaveUp() && RawExchange(served.port(), "x").size() > 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(served.server().GaveUp());
  EXPECT_EQ(RawExchange(served.port(), served.Expand("GET /{T}/ HTTP/1.1\r\nHost: 127.0.0.1:{P}\r\n\r\n")), "");
}

TEST_F(ServeTest, FromTheExpiryDateOnOnlyTheExpiryPageIsServed) {
  ServedOutput served(BuildSample("old.tvx", {"AblaufdatumAktiv=1", "Ablaufdatum=01012000"}));
  auto client = served.Client();
  struct Case {
    const char* target;
    int status;
  };
  const Case cases[] = {{"/{T}/", 200},   {"/{T}/?2", 200},         {"/{T}/?3", 403},
                        {"/{T}/?4", 403}, {"/{T}/beside.txt", 403}, {"/{T}/?search=wren", 403}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::optional<HttpResponse> result = client->Get(served.Expand(c.target));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    EXPECT_EQ(result->body.find("Larchwood"), std::string::npos);
    EXPECT_EQ(result->body.find("beside the output"), std::string::npos);
    if (c.status == 200) EXPECT_NE(result->body.find("expired"), std::string::npos);
  }
}

// The search page follows the settings: offered or not, in the output's language, with
// a banner for the restrictions a browser cannot enforce.
TEST_F(ServeTest, TheSearchPageFollowsTheSettings) {
  struct Case {
    std::vector<std::string> sets;
    int status;
    std::vector<std::string> holds;
    std::vector<std::string> lacks;
  };
  const Case cases[] = {
      {{"VolltextsucheAktivieren=0"}, 200, {"lang=\"en\"", "Search Results", "<mark>", "href=\"?"}, {"cannot prevent"}},
      {{}, 404, {}, {"<mark>"}},
      {{"VolltextsucheAktivieren=0", "EinschraenkungenKopieren=1"}, 200, {"class=\"banner\"", "cannot prevent"}, {}},
      {{"VolltextsucheAktivieren=0", "EinschraenkungenPrintScreenKey=1", "SpracheAuswahl=1"},
       200,
       {"lang=\"de\"", "Suchergebnisse", "Webbrowser kann das nicht verhindern"},
       {}},
      {{"VolltextsucheAktivieren=0", "EinschraenkungenSchriftgrad=1"}, 200, {"<mark>"}, {"class=\"banner\""}},
  };
  int run = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(run));
    ServedOutput served(BuildSample("search" + std::to_string(run++) + ".tvx", c.sets));
    auto client = served.Client();
    std::optional<HttpResponse> result = client->Get(served.Expand("/{T}/?search=wren"));
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, c.status);
    for (const std::string& part : c.holds) EXPECT_NE(result->body.find(part), std::string::npos) << part;
    for (const std::string& part : c.lacks) EXPECT_EQ(result->body.find(part), std::string::npos) << part;
    std::optional<HttpResponse> hostile =
        client->Get(served.Expand("/{T}/?search=%22%3E%3Cscript%3Ealert(1)%3C/script%3E"));
    ASSERT_TRUE(hostile);
    EXPECT_EQ(hostile->body.find("<script>"), std::string::npos) << "the words asked for are escaped";
  }
}

// Many hits come twenty to a page, each page linking to the next.
TEST_F(ServeTest, SearchHitsComeInPages) {
  std::string links;
  for (int i = 1; i <= 25; ++i) {
    dir.Write("site/p" + std::to_string(i) + ".htm", "<html><head><title>Walk " + std::to_string(i) +
                                                         "</title></head><body>A walk by the river.</body></html>");
    links += "<a href='p" + std::to_string(i) + ".htm'>" + std::to_string(i) + "</a> ";
  }
  dir.Write("site/index.htm", "<html><body>" + links + "</body></html>");
  ASSERT_EQ(Tvx(dir.path(), {"project", "new", "p.tvp", "--start", dir / "site/index.htm", "--output",
                             dir / "walks.tvx", "--type", "1", "--set", "VolltextsucheAktivieren=0"})
                .status,
            0);
  ASSERT_EQ(Tvx(dir.path(), {"build", "p.tvp"}).status, 0);
  ServedOutput served(dir / "walks.tvx");
  auto client = served.Client();
  struct Case {
    const char* target;
    size_t hits;
    const char* list;  // how the list starts
    bool links_to_page_2;
  };
  const Case cases[] = {{"?search=river", 20, "<ol start=\"1\">", true},
                        {"?search=river&page=1", 20, "<ol start=\"1\">", true},
                        {"?search=river&page=2", 5, "<ol start=\"21\">", false},
                        {"?search=by+the+river&page=2", 5, "<ol start=\"21\">", false},
                        {"?search=river&page=0", 20, "<ol start=\"1\">", true},
                        {"?search=river&page=x", 20, "<ol start=\"1\">", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    std::optional<HttpResponse> result = client->Get(served.Expand("/{T}/") + c.target);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    size_t items = 0;
    for (size_t at = result->body.find("<li>"); at != std::string::npos; at = result->body.find("<li>", at + 1))
      ++items;
    EXPECT_EQ(items, c.hits);
    EXPECT_NE(result->body.find(c.list), std::string::npos);
    EXPECT_EQ(result->body.find("&amp;page=2\"") != std::string::npos, c.links_to_page_2) << result->body;
  }
}

TEST_F(ServeTest, TheCommandChecksItsArgumentsAndSaysWhyItCannotServe) {
  BuildSample("sample.tvx");
  // A port that is taken.
  int taken = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(taken, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(taken, 1), 0);
  socklen_t length = sizeof address;
  ::getsockname(taken, reinterpret_cast<sockaddr*>(&address), &length);
  const std::string taken_port = std::to_string(ntohs(address.sin_port));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err_holds;
  };
  const Case cases[] = {
      {{"serve"}, 2, "expected 1 argument"},
      {{"serve", "out/sample.tvx", "out/sample.tvx"}, 2, "expected 1 argument"},
      {{"serve", "--port", "0", "out/sample.tvx"}, 2, "--port needs a number from 1 to 65535"},
      {{"serve", "--port", "65536", "out/sample.tvx"}, 2, "--port needs"},
      {{"serve", "--port", "-5", "out/sample.tvx"}, 2, "--port needs"},
      {{"serve", "out/sample.tvx", "--port"}, 2, "--port needs"},
      {{"serve", "--bind", "0.0.0.0", "out/sample.tvx"}, 2, "unknown option '--bind'"},
      {{"serve", "missing.tvx"}, 1, "tvx serve: missing.tvx: "},
      {{"serve", "p.tvp"}, 1, "tvx serve: p.tvp: "},
      {{"serve", "--port", taken_port, "out/sample.tvx"}, 1, "cannot listen on 127.0.0.1:" + taken_port},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    TvxRun run = Tvx(dir.path(), c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.err_holds), std::string::npos) << run.err;
    EXPECT_EQ(run.out, "");
  }
  ::close(taken);

  // --open hands the printed address to the desktop (a stand-in xdg-open here), and
  // none of the server's sockets: the browser it starts must not hold its ports.
  dir.Write("bin/xdg-open",
            "#!/bin/sh\nprintf '%s' \"$1\" > \"$(dirname \"$0\")/opened\"\n"
            "for f in /proc/$$/fd/*; do readlink \"$f\"; done | grep -c socket > \"$(dirname \"$0\")/sockets\"\n");
  std::filesystem::permissions(dir / "bin/xdg-open", std::filesystem::perms::owner_all);
  TvxRun opened = test::Shell("cd " + test::ShellQuoted(dir.path()) + " && PATH=" + test::ShellQuoted(dir / "bin") +
                              ":\"$PATH\" timeout --preserve-status -s INT 3 " + test::ShellQuoted(TVX_BINARY) +
                              " serve --open out/sample.tvx");
  EXPECT_EQ(opened.status, 0) << opened.err;
  EXPECT_NE(opened.err.find("stopped"), std::string::npos) << opened.err;
  ASSERT_TRUE(std::filesystem::exists(dir / "bin/opened"));
  EXPECT_EQ(TempDir::Read(dir / "bin/opened") + "\n", opened.out);
  EXPECT_EQ(TempDir::Read(dir / "bin/sockets"), "0\n");
}

// `tvx serve` as a person runs it, with its address read from its standard output.
struct RunningServe {
  pid_t pid = -1;
  std::string address;
};

RunningServe StartTvxServe(const std::string& output, const std::string& address_file) {
  RunningServe running;
  running.pid = ::fork();
  if (running.pid == 0) {
    ::freopen(address_file.c_str(), "w", stdout);
    ::freopen("/dev/null", "w", stderr);
    ::execl(TVX_BINARY, TVX_BINARY, "serve", output.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  for (int i = 0; i < 100 && running.address.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::ifstream(address_file) >> running.address;
  }
  return running;
}

// Ends it as Ctrl+C does; true when it ended cleanly.
bool StopTvxServe(const RunningServe& running) {
  ::kill(running.pid, SIGINT);
  int status = 0;
  ::waitpid(running.pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// `tvx serve` read by headless Chromium: the sample's start page with its pictures and
// stylesheet, its frameset, and a search; and a page whose script tries to read files
// beside the output: by fetch, through a frame and drawn into a canvas.
TEST_F(ServeTest, ChromiumReadsTheSampleThroughTvxServe) {
  if (std::system("command -v chromium >/dev/null 2>&1") != 0) GTEST_SKIP() << "chromium is not installed";
  BuildSample("sample.tvx", {"VolltextsucheAktivieren=0"});
  RunningServe sample = StartTvxServe(dir / "out/sample.tvx", dir / "address.txt");
  ASSERT_EQ(sample.address.rfind("http://127.0.0.1:", 0), 0u) << sample.address;

  auto chromium = [&](const std::string& what, const std::string& address) {
    return test::Shell(
        "timeout 120 chromium --headless=new --no-sandbox --disable-gpu --hide-scrollbars "
        "--user-data-dir=" +
        test::ShellQuoted(dir / "chromium") + " --window-size=1280,900 " + what + " " + test::ShellQuoted(address));
  };
  struct Case {
    const char* target;
    std::string shows;  // in the page as Chromium built it
  };
  const Case cases[] = {{"", "Larchwood Ramblers"}, {"?9", "<frame"}, {"?search=wren", "<mark>"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    const std::string shot = dir / "shot.png";
    std::filesystem::remove(shot);
    TvxRun dom = chromium("--dump-dom", sample.address + c.target);
    EXPECT_NE(dom.out.find(c.shows), std::string::npos) << dom.out.substr(0, 400);
    TvxRun picture = chromium("--screenshot=" + test::ShellQuoted(shot), sample.address + c.target);
    EXPECT_EQ(picture.status, 0) << picture.err;
    EXPECT_TRUE(std::filesystem::exists(shot) && std::filesystem::file_size(shot) > 10000);
  }
  EXPECT_TRUE(StopTvxServe(sample));

  dir.Write("probe/notes.txt", "SECRET NOTES beside the output");
  // A picture of one pixel beside the output, which the page's script draws into a canvas
  // and tries to read back; the build does not see the script's address, so it stays
  // outside.
  static const char kPixel[] =
      "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x00\x01\x00\x00\x00\x01\x08\x02\x00\x00\x00\x90\x77\x53"
      "\xde\x00\x00\x00\x0cIDAT\x78\x9c\x63\xf8\xcf\xc0\x00\x00\x03\x01\x01\x00\xc9\xfe\x92\xef\x00\x00\x00"
      "\x00IEND\xae\x42\x60\x82";
  dir.Write("probe/pixel.png", std::string(kPixel, sizeof kPixel - 1));
  // A catcher on loopback that the page tries to reach in every way a policy can close:
  // no request may arrive.
  const int catcher = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_in catcher_address{};
  catcher_address.sin_family = AF_INET;
  catcher_address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t catcher_length = sizeof catcher_address;
  ASSERT_EQ(::bind(catcher, reinterpret_cast<sockaddr*>(&catcher_address), sizeof catcher_address), 0);
  ASSERT_EQ(::listen(catcher, 16), 0);
  ::getsockname(catcher, reinterpret_cast<sockaddr*>(&catcher_address), &catcher_length);
  const std::string elsewhere = "127.0.0.1:" + std::to_string(ntohs(catcher_address.sin_port));
  std::string page =
      "<html><body><p id=f>fetch:pending</p><p id=g>frame:pending</p><p id=h>entry:pending</p>"
      "<p id=c>canvas:pending</p><p id=p>camera:pending</p><iframe id=fr src='notes.txt'></iframe>"
      "<img src='http://{E}/img'><iframe src='http://{E}/frame'></iframe>"
      "<form id=post method=post action='http://{E}/form' target=fr><input name=a value=b></form><script>"
      "function show(id, text) { document.getElementById(id).textContent = text; }"
      "show('p', 'camera:' + (document.permissionsPolicy || document.featurePolicy).allowsFeature('camera'));"
      "fetch('http://{E}/fetch').catch(() => {});"
      "try { new WebSocket('ws://{E}/socket'); } catch (e) {}"
      "try { new EventSource('http://{E}/events'); } catch (e) {}"
      "try { navigator.sendBeacon('http://{E}/beacon', 'notes'); } catch (e) {}"
      "try { new Worker('http://{E}/worker.js'); } catch (e) {}"
      "try { document.getElementById('post').submit(); } catch (e) {}"
      "const picture = new Image();"
      "picture.onload = () => { const canvas = document.createElement('canvas');"
      "  const context = canvas.getContext('2d'); context.drawImage(picture, 0, 0);"
      "  try { show('c', 'canvas:read:' + context.getImageData(0, 0, 1, 1).data[0]); }"
      "  catch (e) { show('c', 'canvas:' + e.name); } };"
      "picture.onerror = () => show('c', 'canvas:no picture');"
      "picture.src = 'pixel' + '.png';"
      "fetch('notes.txt').then(r => r.text().then(t => show('f', 'fetch:' + r.status + ':' + t)))"
      "  .catch(() => show('f', 'fetch:error'));"
      "fetch('?3').then(r => show('h', 'entry:' + r.status));"
      "window.onload = () => { let seen; try { const d = document.getElementById('fr').contentDocument;"
      "  seen = d ? 'read:' + d.body.innerText : 'null'; } catch (e) { seen = 'blocked'; } show('g', 'frame:' + seen); };"
      "</script></body></html>";
  for (size_t at; (at = page.find("{E}")) != std::string::npos;) page.replace(at, 3, elsewhere);
  dir.Write("probe/index.htm", page);
  ASSERT_EQ(Tvx(dir.path(), {"project", "new", "probe.tvp", "--start", dir / "probe/index.htm", "--output",
                             dir / "probe/probe.tvx", "--type", "1"})
                .status,
            0);
  ASSERT_EQ(Tvx(dir.path(), {"build", "probe.tvp"}).status, 0);
  RunningServe probe = StartTvxServe(dir / "probe/probe.tvx", dir / "probe-address.txt");
  TvxRun dom = chromium("--virtual-time-budget=3000 --dump-dom", probe.address);
  EXPECT_NE(dom.out.find("fetch:403"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("frame:null"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("entry:200"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("canvas:SecurityError"), std::string::npos) << dom.out;
  EXPECT_EQ(dom.out.find("SECRET NOTES"), std::string::npos) << dom.out;
  EXPECT_NE(dom.out.find("camera:false"), std::string::npos) << dom.out;
  EXPECT_TRUE(StopTvxServe(probe));
  // Chromium opens a connection for a frame or a form it then refuses, but sends
  // nothing on it; what a page could send on one must not have arrived.
  std::string arrived;
  for (int reached; (reached = ::accept4(catcher, nullptr, nullptr, SOCK_CLOEXEC)) >= 0;) {
    timeval timeout{2, 0};
    ::setsockopt(reached, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    char buffer[512];
    ssize_t n = ::recv(reached, buffer, sizeof buffer, 0);
    if (n > 0) arrived.append(buffer, static_cast<size_t>(n));
    ::close(reached);
  }
  EXPECT_EQ(arrived, "") << "a page reached " << elsewhere;
  ::close(catcher);
}

}  // namespace
}  // namespace tavrin
