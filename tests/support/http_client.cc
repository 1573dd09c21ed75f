#include "support/http_client.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/text.h"

namespace tavrin::test {

namespace {

// Seconds per send or recv call, not for the whole exchange, so a server that keeps trickling
// bytes can take longer.
constexpr int kRequestTimeout = 20;
// Once ten redirects have been followed, the eleventh answer is returned as it is, even when it
// redirects again.
constexpr int kMaxRedirects = 10;

}  // namespace

// A linear scan where the first match wins, so a missing header and an empty one look the same to
// callers.
std::string HttpResponse::Header(std::string_view name) const {
  for (const auto& [field, value] : headers) {
    if (EqualsIgnoringCase(field, name)) return value;
  }
  return {};
}

// A failed connect leaves answer empty. The recv loop stops on close (0), on error, or when a
// timeout gives -1, so a stalled server yields whatever arrived before the stall.
std::string RawExchange(int port, const std::string& request, int timeout_seconds) {
  int socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval timeout{timeout_seconds, 0};
  ::setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
  ::setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
  std::string answer;
  if (::connect(socket, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    for (size_t sent = 0; sent < request.size();) {
      ssize_t n = ::send(socket, request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) break;  // the server may stop reading and answer early
      sent += static_cast<size_t>(n);
    }
    char buffer[4096];
    for (ssize_t n; (n = ::recv(socket, buffer, sizeof buffer, 0)) > 0;) answer.append(buffer, static_cast<size_t>(n));
  }
  ::close(socket);
  return answer;
}

// The status is taken from bytes 9 to 11. In "HTTP/1.1 200 OK", byte 9 is '2', and the head_end >=
// 12 check keeps that slice inside the head. A body is accepted as it is when there is no
// Content-Length, and chunked bodies are not decoded.
std::optional<HttpResponse> ParseResponse(const std::string& raw) {
  const size_t head_end = raw.find("\r\n\r\n");
  if (raw.rfind("HTTP/1.", 0) != 0 || head_end == std::string::npos || head_end < 12) return std::nullopt;
  HttpResponse response;
  const std::string status = raw.substr(9, 3);
  if (!IsDecimalDigits(status)) return std::nullopt;
  response.status = std::stoi(status);
  // Header lines begin after the status line's CRLF. Each search for the next CRLF stops no later
  // than head_end, which is itself a CRLF, and a line without a colon rejects the whole answer.
  for (size_t line = raw.find("\r\n") + 2; line < head_end;) {
    const size_t end = raw.find("\r\n", line);
    const std::string field = raw.substr(line, end - line);
    const size_t colon = field.find(':');
    if (colon == std::string::npos) return std::nullopt;
    response.headers.emplace_back(field.substr(0, colon), Trim(field.substr(colon + 1)));
    line = end + 2;
  }
  response.body = raw.substr(head_end + 4);
  const std::string length = response.Header("Content-Length");
  if (!length.empty()) {
    // An exact match is required, so a body that was cut short or has extra bytes counts as not a
    // whole answer.
    if (!IsDecimalDigits(length) || response.body.size() != std::stoull(length)) return std::nullopt;
  }
  return response;
}

std::optional<HttpResponse> HttpClient::Get(const std::string& target, const HttpHeaders& headers) {
  return Send("GET", port_, target, headers, nullptr);
}

std::optional<HttpResponse> HttpClient::Post(const std::string& target, const std::string& body,
                                             const std::string& type) {
  return Send("POST", port_, target, {{"Content-Type", type}}, &body);
}

// method, port, target and body are taken by value so that a redirect can replace them for the
// next round. The caller's headers are sent again unchanged.
std::optional<HttpResponse> HttpClient::Send(std::string method, int port, std::string target,
                                             const HttpHeaders& headers, const std::string* body) {
  for (int redirects = 0;; ++redirects) {
    std::string request = method + " " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) + "\r\n";
    for (const auto& [name, value] : headers) request += name + ": " + value + "\r\n";
    if (body) request += "Content-Length: " + std::to_string(body->size()) + "\r\n";
    request += "Connection: close\r\n\r\n";
    if (body) request += *body;
    const std::string raw = RawExchange(port, request, kRequestTimeout);
    std::optional<HttpResponse> response = ParseResponse(raw);
    if (!response) {
      // For example, "not a whole answer: HTTP/1.1 200 OK..." shows up to 200 bytes of what came
      // back.
      error_ = raw.empty() ? "no answer" : "not a whole answer: " + raw.substr(0, 200);
      return std::nullopt;
    }
    const std::string location = response->Header("Location");
    if (!follow_ || location.empty() || (response->status != 303 && response->status != 307) ||
        redirects == kMaxRedirects) {
      return response;
    }
    constexpr std::string_view kLoopback = "http://127.0.0.1:";
    if (location.rfind(kLoopback, 0) == 0) {
      const size_t path = location.find('/', kLoopback.size());
      if (path == std::string::npos) return response;
      port = std::stoi(location.substr(kLoopback.size(), path - kLoopback.size()));
      target = location.substr(path);
    } else if (location.rfind('/', 0) == 0) {
      target = location;
    } else {
      return response;
    }
    // A 303 goes on as a GET with no body, while a 307 repeats the same method and body.
    if (response->status == 303) {
      method = "GET";
      body = nullptr;
    }
  }
}

}  // namespace tavrin::test
