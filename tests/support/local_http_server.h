#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace za::test {

// The fault-injecting HTTP server of the tests, run as a child process on
// 127.0.0.1 over a folder of files (see http_server.py for the fault paths).
class LocalHttpServer {
 public:
  // Serves root; the request log lands beside it. With a certificate and
  // its key (PEM files) it speaks https.
  explicit LocalHttpServer(const std::filesystem::path& root,
                           const std::filesystem::path& certificate = {},
                           const std::filesystem::path& key = {});
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int Port() const { return port_; }
  std::string BaseUrl() const {
    return (https_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
  }
  // The lines "GET PATH USER-AGENT" of every request so far.
  std::string RequestLog() const;

 private:
  std::filesystem::path root_;
  pid_t pid_ = -1;
  int port_ = 0;
  bool https_ = false;
};

}  // namespace za::test
