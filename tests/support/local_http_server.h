#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <string>

namespace za::test {

// The fault-injecting HTTP server of the tests, run as a child process on
// 127.0.0.1 over a folder of files (see http_server.py for the fault paths).
class LocalHttpServer {
 public:
  // Serves root; the request log lands beside it. With a certificate and
  // its key (PEM files) it speaks https. It listens on `address`, another
  // loopback address (127.0.0.2, ...) standing for another host.
  explicit LocalHttpServer(const std::filesystem::path& root,
                           const std::filesystem::path& certificate = {},
                           const std::filesystem::path& key = {},
                           const std::string& address = "127.0.0.1");
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  const std::string& Address() const { return address_; }
  std::string BaseUrl() const {
    return (https_ ? "https://" : "http://") + address_ + ":" + std::to_string(port_);
  }
  // The lines "GET PATH USER-AGENT" of every request so far.
  std::string RequestLog() const;
  // The body bytes sent so far in answers with a file (whole or in part).
  int64_t BodyBytesSent() const;

 private:
  std::filesystem::path root_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool https_ = false;
  std::string address_;
};

}  // namespace za::test
