/*
 * Adapts one accepted socket to the HTTP library's stream interface, with a cap on input. Each
 * read polls until the deadline, then asks recv for no more than the bytes still allowed; each
 * write polls for the write timeout, then sends. Three flags, once set, stay set: the byte limit
 * was hit, a line end arrived, something was sent.
 */
#include "serve/bounded_socket_stream.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace tavrin {

namespace {

// The address and port of a socket's own or its peer's end.
void AddressOf(int socket, bool peer, std::string& ip, int& port) {
  sockaddr_storage address{};
  socklen_t length = sizeof address;
  int got = peer ? ::getpeername(socket, reinterpret_cast<sockaddr*>(&address), &length)
                 : ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
  // Only IPv4 addresses are written; for any other family, or a failed call, ip and port are left
  // as they were.
  if (got != 0 || address.ss_family != AF_INET) return;
  const auto* inet = reinterpret_cast<const sockaddr_in*>(&address);
  char text[INET_ADDRSTRLEN] = {};
  ::inet_ntop(AF_INET, &inet->sin_addr, text, sizeof text);
  ip = text;
  port = ntohs(inet->sin_port);
}

}  // namespace

BoundedSocketStream::BoundedSocketStream(int socket, size_t max_bytes, Clock::time_point deadline,
                                         std::chrono::milliseconds write_timeout)
    : socket_(socket), bytes_left_(max_bytes), deadline_(deadline), write_timeout_(write_timeout) {}

bool BoundedSocketStream::WaitFor(short events, int timeout_ms) const {
  pollfd watched{socket_, events, 0};
  for (;;) {
    // A negative timeout becomes 0, one check, since poll would take it as no limit; an
    // interrupted poll is retried with the full timeout.
    int ready = ::poll(&watched, 1, std::max(timeout_ms, 0));
    if (ready < 0 && errno == EINTR) continue;
    return ready > 0;
  }
}

bool BoundedSocketStream::is_readable() const {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - Clock::now());
  // Truncating to whole milliseconds makes under 1 ms left count as past the deadline, with no
  // poll.
  return left.count() > 0 && WaitFor(POLLIN, static_cast<int>(left.count()));
}

bool BoundedSocketStream::is_writable() const { return WaitFor(POLLOUT, static_cast<int>(write_timeout_.count())); }

ssize_t BoundedSocketStream::read(char* ptr, size_t size) {
  // Only the byte limit sets exceeded_; a passed deadline fails through is_readable and leaves it
  // unset.
  if (bytes_left_ == 0) {
    exceeded_ = true;
    return -1;
  }
  if (!is_readable()) return -1;
  ssize_t got;
  do {
    // With 5 bytes left and a 4096-byte buffer, recv takes at most 5, so the total never passes
    // max_bytes.
    got = ::recv(socket_, ptr, std::min(size, bytes_left_), 0);
  } while (got < 0 && errno == EINTR);
  if (got > 0) {
    bytes_left_ -= static_cast<size_t>(got);
    line_ended_ = line_ended_ || std::memchr(ptr, '\n', static_cast<size_t>(got)) != nullptr;
  }
  return got;
}

ssize_t BoundedSocketStream::write(const char* ptr, size_t size) {
  if (!is_writable()) return -1;
  ssize_t sent;
  do {
    // MSG_NOSIGNAL makes a closed peer yield an error instead of SIGPIPE.
    sent = ::send(socket_, ptr, size, MSG_NOSIGNAL);
  } while (sent < 0 && errno == EINTR);
  wrote_ = wrote_ || sent > 0;
  return sent;
}

void BoundedSocketStream::get_remote_ip_and_port(std::string& ip, int& port) const {
  AddressOf(socket_, true, ip, port);
}

void BoundedSocketStream::get_local_ip_and_port(std::string& ip, int& port) const {
  AddressOf(socket_, false, ip, port);
}

}  // namespace tavrin
