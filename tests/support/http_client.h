// A small HTTP/1.1 client of the tests' own, on plain sockets, for servers on
// 127.0.0.1 that carry one request per connection: it sends targets and headers exactly
// as given and reads the answer until the server closes the connection.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin::test {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpResponse {
  int status = 0;
  HttpHeaders headers;
  std::string body;

  // The first header of that name (ASCII case ignored); empty when there is none.
  std::string Header(std::string_view name) const;
};

// Sends `request` as it is on a new connection to 127.0.0.1:`port` and gives everything
// the server answers until it closes the connection (or `timeout_seconds` pass without
// a byte).
std::string RawExchange(int port, const std::string& request, int timeout_seconds = 10);

// An answer as RawExchange gives it, read; nothing when it is not a whole answer (a
// head with a status line, and as much content as its Content-Length says).
std::optional<HttpResponse> ParseResponse(const std::string& raw);

class HttpClient {
 public:
  explicit HttpClient(int port) : port_(port) {}

  // Whether a redirect (303: with GET, 307: as before) is followed, also to another
  // port of 127.0.0.1; on by default.
  void FollowRedirects(bool follow) { follow_ = follow; }

  std::optional<HttpResponse> Get(const std::string& target, const HttpHeaders& headers = {});
  std::optional<HttpResponse> Post(const std::string& target, const std::string& body, const std::string& type);
  // Why the last request gave nothing.
  const std::string& error() const { return error_; }

 private:
  std::optional<HttpResponse> Send(std::string method, int port, std::string target, const HttpHeaders& headers,
                                   const std::string* body);

  const int port_;
  bool follow_ = true;
  std::string error_;
};

}  // namespace tavrin::test
