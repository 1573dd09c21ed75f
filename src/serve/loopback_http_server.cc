#include "serve/loopback_http_server.h"

// Boost 1.74's Asio uses std::exchange without including <utility> itself.
#include <utility>

#include <fcntl.h>

#include <array>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/status.hpp>
#include <boost/beast/http/string_body.hpp>
#include <list>
#include <optional>
#include <vector>

namespace tavrin {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using boost::system::error_code;

namespace {

// How long a refused request's connection goes on taking in what the client still
// sends, so that closing it does not reset the connection before the client has read
// the refusal.
constexpr auto kLingerTime = std::chrono::seconds(2);
// How long a listener waits before it accepts again after a failed accept that freed
// no descriptor.
constexpr auto kAcceptRetryTime = std::chrono::milliseconds(100);
// The size of the pieces in which what a lingering client sends is thrown away.
constexpr size_t kDiscardSize = 4096;

// The descriptor is closed in every program this one starts (the browser that --open
// starts must not hold the server's ports).
void CloseOnExec(int descriptor) { ::fcntl(descriptor, F_SETFD, ::fcntl(descriptor, F_GETFD) | FD_CLOEXEC); }

std::string Text(beast::string_view view) { return std::string(view.data(), view.size()); }

bool IsToken(std::string_view name) {
  if (name.empty()) return false;
  for (unsigned char c : name) {
    if (c <= 32 || c >= 127 ||
        std::string_view("\"(),/:;<=>?@[\\]{}").find(static_cast<char>(c)) != std::string_view::npos)
      return false;
  }
  return true;
}

bool IsFieldValue(std::string_view value) {
  for (unsigned char c : value) {
    if ((c < 32 && c != '\t') || c == 127) return false;
  }
  return true;
}

// The status line and the headers of an answer whose content is `length` bytes long;
// nothing when a header could not be sent as it is (a name or value that would end
// the line or the head).
std::optional<std::string> HeadOf(int status, const HttpFields& fields, uint64_t length) {
  std::string head = "HTTP/1.1 " + std::to_string(status) + " " +
                     std::string(http::obsolete_reason(static_cast<http::status>(status))) + "\r\n";
  for (const auto& [name, value] : fields) {
    if (!IsToken(name) || !IsFieldValue(value)) return std::nullopt;
    head += name + ": " + value + "\r\n";
  }
  head += "Content-Length: " + std::to_string(length) + "\r\nConnection: close\r\n\r\n";
  return head;
}

// The status a request that could not be read whole is refused with; 0 when nobody is
// left to answer (the client went away, or took too long).
int RefusalFor(const error_code& error, bool header_done, bool line_ended) {
  if (error == http::error::header_limit || (error == http::error::buffer_overflow && !header_done)) {
    return line_ended ? 431 : 414;
  }
  if (error == http::error::body_limit || error == http::error::buffer_overflow) return 413;
  if (error == http::error::end_of_stream || error == http::error::partial_message) return 0;
  if (error.category() == http::make_error_code(http::error::bad_target).category()) return 400;
  return 0;
}

}  // namespace

struct LoopbackHttpServer::Impl {
  struct Listener {
    explicit Listener(net::io_context& io) : acceptor(io), retry(io) {}
    tcp::acceptor acceptor;
    net::steady_timer retry;  // after a failed accept
    bool accepting = false;
  };

  Impl(const Limits& limits, Handler handler)
      : limits(limits), handler(std::move(handler)), pool(std::max<size_t>(limits.workers, 1)) {}

  // The members below are the io thread's alone.
  void Accept(size_t listener);
  void AcceptAll();
  Connection* OldestWaiting() const;
  bool CloseOldestWaiting();
  void StopAccepting();
  void Shutdown();
  // The handler's answer; a 500 when it throws.
  HttpAnswer AnswerOf(size_t listener, const HttpRequest& request);

  const Limits limits;
  const Handler handler;
  std::list<Connection*> connections;  // every open one, oldest first
  bool accepting = true;
  net::io_context io{1};
  std::vector<std::unique_ptr<Listener>> listeners;
  // After `io`, so that it is destroyed first: jobs it drops hold connections, whose
  // sockets belong to `io`.
  net::thread_pool pool;
};

// One connection: its request read on the io thread, its answer made on the workers
// and sent from the io thread, one step at a time, so that the connection's members
// are only ever used by one thread at a time.
class LoopbackHttpServer::Connection : public std::enable_shared_from_this<Connection> {
 public:
  Connection(Impl& server, size_t listener, tcp::socket socket)
      : server_(server),
        listener_(listener),
        stream_(std::move(socket)),
        buffer_(server.limits.max_head_bytes + server.limits.max_body_bytes) {
    place_ = server_.connections.insert(server_.connections.end(), this);
  }

  // Whether it has not sent a whole request yet (or is only being let go).
  bool waiting() const { return waiting_; }

  void Start() {
    parser_.emplace();
    parser_->header_limit(static_cast<std::uint32_t>(server_.limits.max_head_bytes));
    parser_->body_limit(server_.limits.max_body_bytes);
    stream_.expires_after(server_.limits.request_time);
    http::async_read(stream_, buffer_, *parser_,
                     [self = shared_from_this()](error_code error, size_t) { self->OnRequest(error); });
  }

  // Closes the socket; what is underway for it ends as it notices. Idempotent.
  void Close() {
    if (closed_) return;
    closed_ = true;
    server_.connections.erase(place_);
    stream_.close();
    if (ends_server_) {
      server_.Shutdown();
    } else {
      server_.AcceptAll();
    }
  }

 private:
  void OnRequest(const error_code& error) {
    if (closed_) return;
    waiting_ = false;
    HttpRequest request;
    if (error) {
      // The parser keeps the request line it has read, and leaves the buffer holding
      // what it has not.
      request.refusal = RefusalFor(error, parser_->is_header_done(), !parser_->get().target().empty());
      if (request.refusal == 0) {
        Close();
        return;
      }
    } else {
      auto& message = parser_->get();
      request.method = Text(message.method_string());
      request.target = Text(message.target());
      for (const auto& field : message) request.headers.emplace_back(Text(field.name_string()), Text(field.value()));
      request.body = std::move(message.body());
    }
    parser_.reset();
    buffer_.clear();
    buffer_.shrink_to_fit();
    head_only_ = request.method == "HEAD";
    refused_ = request.refusal != 0;
    net::post(server_.pool, [self = shared_from_this(), request = std::move(request),
                             busy = net::make_work_guard(server_.io)]() mutable {
      HttpAnswer answer = self->server_.AnswerOf(self->listener_, request);
      net::io_context& io = self->server_.io;
      net::post(io, [self = std::move(self), answer = std::move(answer)]() mutable { self->Send(std::move(answer)); });
    });
  }

  void Send(HttpAnswer answer) {
    if (closed_) return;
    answer_ = std::move(answer);
    if (answer_.ends_server) {
      ends_server_ = true;
      server_.StopAccepting();
    }
    if (head_only_) answer_.body.clear();
    const uint64_t length = answer_.source ? answer_.source_length : answer_.body.size();
    std::optional<std::string> head = HeadOf(answer_.status, answer_.headers, length);
    if (!head) {
      head = HeadOf(500, {}, 0);
      answer_.body.clear();
      answer_.source.reset();
    }
    head_ = std::move(*head);
    if (head_only_) answer_.source.reset();
    stream_.expires_after(server_.limits.write_time);
    const std::array<net::const_buffer, 2> parts{net::buffer(head_), net::buffer(answer_.body)};
    net::async_write(stream_, parts, [self = shared_from_this()](error_code error, size_t) {
      if (error) {
        self->Close();
      } else if (self->answer_.source) {
        self->MakeNextPiece();
      } else {
        self->Finish();
      }
    });
  }

  void MakeNextPiece() {
    net::post(server_.pool, [self = shared_from_this(), busy = net::make_work_guard(server_.io)]() mutable {
      ContentSource::Step step = ContentSource::Step::kFailed;
      try {
        step = self->answer_.source->Next(self->piece_);
      } catch (const std::exception&) {
        // The source has reported what failed; the answer is cut off below.
      }
      net::io_context& io = self->server_.io;
      net::post(io, [self = std::move(self), step] { self->SendPiece(step); });
    });
  }

  // A piece made; a failed or miscounted content is cut off, so that the client sees
  // the answer end before its length.
  void SendPiece(ContentSource::Step step) {
    if (closed_) return;
    const uint64_t length = answer_.source_length;
    if (step == ContentSource::Step::kFailed || (step == ContentSource::Step::kDone && sent_ != length) ||
        piece_.size() > length - sent_) {
      Close();
      return;
    }
    if (step == ContentSource::Step::kDone) {
      Finish();
      return;
    }
    if (piece_.empty()) {
      MakeNextPiece();
      return;
    }
    sent_ += piece_.size();
    stream_.expires_after(server_.limits.write_time);
    net::async_write(stream_, net::buffer(piece_), [self = shared_from_this()](error_code error, size_t) {
      if (error) {
        self->Close();
      } else {
        self->MakeNextPiece();
      }
    });
  }

  void Finish() {
    error_code ignored;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
    if (!refused_) {
      Close();
      return;
    }
    // The client may still be sending the rest of what was refused: closing now would
    // reset the connection and could drop the refusal before the client reads it.
    waiting_ = true;
    stream_.expires_after(kLingerTime);
    piece_.resize(kDiscardSize);
    Discard();
  }

  void Discard() {
    stream_.async_read_some(net::buffer(piece_), [self = shared_from_this()](error_code error, size_t) {
      if (error || self->closed_) {
        self->Close();
      } else {
        self->Discard();
      }
    });
  }

  Impl& server_;
  const size_t listener_;
  beast::tcp_stream stream_;
  beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::list<Connection*>::iterator place_;
  bool waiting_ = true;
  bool closed_ = false;
  bool head_only_ = false;
  bool refused_ = false;
  bool ends_server_ = false;
  HttpAnswer answer_;
  std::string head_;
  std::string piece_;  // made on a worker, then sent from the io thread
  uint64_t sent_ = 0;  // bytes of answer_.source sent
};

void LoopbackHttpServer::Impl::Accept(size_t index) {
  Listener& listener = *listeners[index];
  if (!accepting || listener.accepting) return;
  // When every place is taken by a connection being answered, new ones wait in the
  // system's queue until one ends.
  if (connections.size() >= limits.max_connections && !OldestWaiting()) return;
  listener.accepting = true;
  listener.acceptor.async_accept([this, index](error_code error, tcp::socket socket) {
    Listener& listener = *listeners[index];
    listener.accepting = false;
    if (!accepting) return;
    if (error) {
      if (error == net::error::operation_aborted) return;
      // Out of descriptors, most likely: a connection that only waits makes room, or
      // else one being answered will, shortly.
      if (CloseOldestWaiting()) {
        Accept(index);
      } else {
        listener.retry.expires_after(kAcceptRetryTime);
        listener.retry.async_wait([this, index](error_code waited) {
          if (!waited) Accept(index);
        });
      }
      return;
    }
    // The connection over the limit closes the oldest that has not sent a request; the
    // new one itself when another listener took the last place meanwhile.
    if (connections.size() < limits.max_connections || CloseOldestWaiting()) {
      CloseOnExec(socket.native_handle());
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      std::make_shared<Connection>(*this, index, std::move(socket))->Start();
    }
    Accept(index);
  });
}

void LoopbackHttpServer::Impl::AcceptAll() {
  for (size_t index = 0; index < listeners.size(); ++index) Accept(index);
}

LoopbackHttpServer::Connection* LoopbackHttpServer::Impl::OldestWaiting() const {
  for (Connection* connection : connections) {
    if (connection->waiting()) return connection;
  }
  return nullptr;
}

bool LoopbackHttpServer::Impl::CloseOldestWaiting() {
  Connection* oldest = OldestWaiting();
  if (!oldest) return false;
  oldest->Close();
  return true;
}

void LoopbackHttpServer::Impl::StopAccepting() {
  accepting = false;
  for (auto& listener : listeners) {
    error_code ignored;
    listener->acceptor.close(ignored);
    listener->retry.cancel();
  }
}

void LoopbackHttpServer::Impl::Shutdown() {
  StopAccepting();
  const std::vector<Connection*> open(connections.begin(), connections.end());
  for (Connection* connection : open) connection->Close();
}

HttpAnswer LoopbackHttpServer::Impl::AnswerOf(size_t listener, const HttpRequest& request) {
  try {
    return handler(listener, request);
  } catch (const std::exception&) {
    HttpAnswer failed;
    failed.status = 500;
    return failed;
  }
}

LoopbackHttpServer::LoopbackHttpServer(const Limits& limits, Handler handler)
    : impl_(std::make_unique<Impl>(limits, std::move(handler))) {}

LoopbackHttpServer::~LoopbackHttpServer() { impl_->pool.join(); }

int LoopbackHttpServer::Listen(int port, std::string& error) {
  auto listener = std::make_unique<Impl::Listener>(impl_->io);
  const tcp::endpoint endpoint(net::ip::address_v4::loopback(), static_cast<unsigned short>(port));
  error_code failed;
  listener->acceptor.open(endpoint.protocol(), failed);
  if (!failed) {
    CloseOnExec(listener->acceptor.native_handle());
    listener->acceptor.set_option(tcp::acceptor::reuse_address(true), failed);
  }
  if (!failed) listener->acceptor.bind(endpoint, failed);
  if (!failed) listener->acceptor.listen(net::socket_base::max_listen_connections, failed);
  if (failed) {
    error = failed.message();
    return -1;
  }
  const int bound = listener->acceptor.local_endpoint(failed).port();
  impl_->listeners.push_back(std::move(listener));
  return bound;
}

void LoopbackHttpServer::Run() {
  impl_->AcceptAll();
  impl_->io.run();
}

void LoopbackHttpServer::Stop() {
  net::post(impl_->io, [impl = impl_.get()] { impl->Shutdown(); });
}

}  // namespace tavrin
