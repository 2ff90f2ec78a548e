#pragma once

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tervane::test {

// A TCP port on 127.0.0.1 in front of a real server: while closed it drops
// every connection at once (a server that is down); once opened it passes
// the bytes of each new connection both ways.
class TcpRelay {
 public:
  TcpRelay(std::string targetHost, unsigned targetPort);
  ~TcpRelay();
  TcpRelay(const TcpRelay&) = delete;
  TcpRelay& operator=(const TcpRelay&) = delete;

  unsigned Port() const { return port_; }
  void Open() { open_ = true; }

 private:
  void Accept();
  void Relay(int client);

  std::string targetHost_;
  unsigned targetPort_;
  int listener_ = -1;
  unsigned port_ = 0;
  std::atomic<bool> open_{false};
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> relays_;
};

}  // namespace tervane::test
