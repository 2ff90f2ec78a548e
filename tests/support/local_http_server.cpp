#include "tests/support/local_http_server.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#ifndef TERVANE_SOURCE_DIR
#error "TERVANE_SOURCE_DIR must name the source tree"
#endif

namespace za::test {

LocalHttpServer::LocalHttpServer(const std::filesystem::path& root,
                                 const std::filesystem::path& certificate,
                                 const std::filesystem::path& key, const std::string& address)
    : root_(root), https_(!certificate.empty()), address_(address) {
  const std::filesystem::path portFile = root.parent_path() / (root.filename().string() + ".port");
  std::filesystem::remove(portFile);
  const std::string script = std::string(TERVANE_SOURCE_DIR) + "/tests/support/http_server.py";
  const std::string listenOn = "--address=" + address;
  pid_ = ::fork();
  if (pid_ == 0) {
    if (https_)
      ::execlp("python3", "python3", script.c_str(), listenOn.c_str(), root.c_str(),
               portFile.c_str(), certificate.c_str(), key.c_str(), nullptr);
    else
      ::execlp("python3", "python3", script.c_str(), listenOn.c_str(), root.c_str(),
               portFile.c_str(), nullptr);
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("cannot start the HTTP server");
  for (int i = 0; i < 200 && port_ == 0; ++i) {
    std::ifstream in(portFile);
    if (!(in >> port_)) {
      port_ = 0;
      std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
  }
  if (port_ == 0) throw std::runtime_error("the HTTP server did not start");
}

LocalHttpServer::~LocalHttpServer() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

std::string LocalHttpServer::RequestLog() const {
  std::ifstream in(root_.parent_path() / "requests.log");
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

int64_t LocalHttpServer::BodyBytesSent() const {
  std::ifstream in(root_.parent_path() / "bytes.log");
  int64_t total = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream fields(line);
    int status = 0;
    int64_t sent = 0;
    if (fields >> status >> sent) total += sent;
  }
  return total;
}

}  // namespace za::test
