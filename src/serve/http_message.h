// A request as the loopback server read it, and the answer its handler gives. No
// networking here: what a server answers is written apart from the connections that
// carry the answers (loopback_http_server.h).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tavrin {

using HttpFields = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  // Not 0 when the request could not be read whole: the status to refuse it with (400
  // malformed, 413 body too large, 414 request line too long, 431 headers too large).
  // The other members are then empty.
  int refusal = 0;
  std::string method;  // as sent ("GET")
  std::string target;  // exactly as sent, percent-escapes in place
  HttpFields headers;  // in the order sent, names as sent
  std::string body;

  // How many header fields are named `name` (ASCII case ignored).
  size_t HeaderCount(std::string_view name) const;
  // The value of the `index`th of them; empty when there is none.
  std::string Header(std::string_view name, size_t index = 0) const;
};

// Content that is too large to be held whole: given piece by piece, each piece made
// on one of the server's workers, one at a time.
class ContentSource {
 public:
  enum class Step { kMore, kDone, kFailed };
  virtual ~ContentSource() = default;
  // Replaces `piece` with the next bytes of the content. Each call does a bounded
  // amount of work, so a piece may be empty before the end; kMore: call again (after
  // sending `piece`); kDone: the content is complete (`piece` is empty); kFailed: it
  // cannot be completed, and the answer is cut off.
  virtual Step Next(std::string& piece) = 0;
};

struct HttpAnswer {
  int status = 200;
  HttpFields headers;  // without Content-Length and Connection, which the server sets
  std::string body;    // sent when `source` is null
  // The content, giving exactly `source_length` bytes; null: `body` is sent.
  std::unique_ptr<ContentSource> source;
  uint64_t source_length = 0;
  // The server ends (see LoopbackHttpServer::Run) once this answer is sent.
  bool ends_server = false;

  // Sets header `name` to `value`, replacing a field of that name.
  void SetHeader(std::string_view name, std::string value);
  // The value of header `name`; empty when there is none.
  std::string Header(std::string_view name) const;
  void SetContent(std::string content, std::string type);
  void SetSource(std::unique_ptr<ContentSource> content, uint64_t length, std::string type);
  // Sends the browser to `location` with `status` (303 or 307).
  void Redirect(std::string location, int status);
};

}  // namespace tavrin
