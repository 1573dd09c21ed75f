// The connection of one request, as the HTTP library reads and writes it, with a limit
// on what it takes in: at most `max_bytes` read in all, and nothing after `deadline`.
// The library bounds the length of each header line but not their number, so without
// this a client could make the server's memory grow for as long as it sends headers.
#pragma once

#include <httplib.h>

#include <chrono>
#include <cstddef>

namespace tavrin {

class BoundedSocketStream : public httplib::Stream {
 public:
  using Clock = std::chrono::steady_clock;

  // `socket` stays the caller's to close. Each write waits at most `write_timeout`.
  BoundedSocketStream(int socket, size_t max_bytes, Clock::time_point deadline,
                      std::chrono::milliseconds write_timeout);

  bool is_readable() const override;
  bool is_writable() const override;
  // Fails (-1) once `max_bytes` have been read or the deadline has passed.
  ssize_t read(char* ptr, size_t size) override;
  ssize_t write(const char* ptr, size_t size) override;
  using httplib::Stream::write;
  void get_remote_ip_and_port(std::string& ip, int& port) const override;
  void get_local_ip_and_port(std::string& ip, int& port) const override;
  int socket() const override { return socket_; }

  // The limit was what ended the reading.
  bool exceeded() const { return exceeded_; }
  // A line end has been read: the request line is complete.
  bool line_ended() const { return line_ended_; }
  // Something has been written.
  bool wrote() const { return wrote_; }

 private:
  bool WaitFor(short events, int timeout_ms) const;

  const int socket_;
  size_t bytes_left_;
  const Clock::time_point deadline_;
  const std::chrono::milliseconds write_timeout_;
  bool exceeded_ = false;
  bool line_ended_ = false;
  bool wrote_ = false;
};

}  // namespace tavrin
