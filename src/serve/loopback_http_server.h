// An HTTP/1.1 server on 127.0.0.1 that carries one request per connection and holds
// every client to bounds, so that no client, idle or hostile, can hold up the others:
// - A request (line, headers and body) must arrive whole within Limits::request_time
//   and fit Limits::max_head_bytes and max_body_bytes; otherwise it is refused or its
//   connection closed.
// - Waiting for a request costs a socket and nothing more: connections are read
//   asynchronously on one thread. Only a request read whole goes to a worker (a small
//   pool), which makes its answer; content too large to hold is made piece by piece
//   there, each piece sent before the next is made, each send within
//   Limits::write_time.
// - At most Limits::max_connections are open at once, over every port. A new
//   connection beyond that closes the oldest one that has not sent a whole request; when
//   every open connection is being answered, new ones wait in the system's queue.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "serve/http_message.h"

namespace tavrin {

class LoopbackHttpServer {
 public:
  struct Limits {
    size_t max_head_bytes = 64 * 1024;  // the request line and the headers
    size_t max_body_bytes = 4096;
    std::chrono::milliseconds request_time = std::chrono::seconds(5);
    std::chrono::milliseconds write_time = std::chrono::seconds(10);
    size_t max_connections = 512;
    size_t workers = 4;
  };

  // Makes the answer to `request`, received on the port that Listen numbered
  // `listener`; called on the workers, several at once. A request that could not be
  // read whole comes with its refusal set. An exception becomes a 500 answer.
  using Handler = std::function<HttpAnswer(size_t listener, const HttpRequest& request)>;

  LoopbackHttpServer(const Limits& limits, Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Binds 127.0.0.1:`port` (0: a free port the system picks) and gives the port bound;
  // -1 with `error` set when it cannot be had. Listeners are numbered from 0 in the
  // order they are bound. REQUIRES: Run has not been called.
  int Listen(int port, std::string& error);

  // Serves every listener until Stop() is called or an answer that ends the server has
  // been sent; returns when every connection is closed and every worker idle.
  void Run();
  // Ends Run: closes the listeners and every connection. Any thread, also before Run.
  void Stop();

 private:
  struct Impl;
  class Connection;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tavrin
