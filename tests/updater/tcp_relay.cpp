/*
 * Listens on a loopback port the kernel picks, and an acceptor thread takes each incoming
 * connection. While open_ is false, the connection is closed at once. Once open_ is true, a thread
 * per connection connects to the target and copies bytes both ways. Every loop waits in poll for
 * at most kPollMs, so once stopping_ is set each thread ends within about that time. The
 * destructor sets stopping_, joins the acceptor, then the relay threads, and only then closes the
 * listener.
 */
#include "tests/updater/tcp_relay.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace tervane::test {
namespace {

constexpr int kQueueLength = 16;
constexpr int kPollMs = 50;

// Tries the addresses getaddrinfo returns, in order, until one connects. Returns that descriptor,
// which the caller must close, or -1 if the name does not resolve or no address connects.
int connectTo(const std::string& host, unsigned port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
    fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd >= 0 && ::connect(fd, a->ai_addr, a->ai_addrlen) != 0) {
      ::close(fd);
      fd = -1;
    }
  }
  ::freeaddrinfo(found);
  return fd;
}

}  // namespace

TcpRelay::TcpRelay(std::string targetHost, unsigned targetPort)
    : targetHost_(std::move(targetHost)), targetPort_(targetPort) {
  // The port is left zero, so bind takes a free one and getsockname reads it back. Any failed step
  // closes the socket and throws.
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::listen(listener_, kQueueLength) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener_ >= 0) ::close(listener_);
    throw std::runtime_error("cannot listen on 127.0.0.1");
  }
  port_ = ntohs(address.sin_port);
  acceptor_ = std::thread([this] { Accept(); });
}

TcpRelay::~TcpRelay() {
  stopping_ = true;
  // Only the acceptor thread grows relays_, so it is joined before the relay threads are walked.
  acceptor_.join();
  for (std::thread& relay : relays_) relay.join();
  ::close(listener_);
}

void TcpRelay::Accept() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kPollMs) <= 0) continue;
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    // A closed relay accepts and then drops the connection, so the client sees it end rather than
    // being refused or timing out.
    if (!open_) {
      ::close(client);
      continue;
    }
    relays_.emplace_back([this, client] { Relay(client); });
  }
}

void TcpRelay::Relay(int client) {
  // If the target cannot be reached, server is -1, the loop is skipped and the client is closed
  // straight away.
  const int server = connectTo(targetHost_, targetPort_);
  pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
  char buffer[16384];
  while (server >= 0 && !stopping_) {
    if (::poll(ends, 2, kPollMs) <= 0) continue;
    bool closed = false;
    for (int i = 0; i < 2 && !closed; ++i) {
      if (!(ends[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      const ssize_t n = ::read(ends[i].fd, buffer, sizeof buffer);
      // Bytes read from one end go to the other: i = 0 reads the client and sends to the server.
      // End of stream, a read error or a short send ends the relay. MSG_NOSIGNAL keeps a vanished
      // peer from raising SIGPIPE.
      closed = n <= 0 || ::send(ends[1 - i].fd, buffer, n, MSG_NOSIGNAL) != n;
    }
    if (closed) break;
  }
  if (server >= 0) ::close(server);
  ::close(client);
}

}  // namespace tervane::test
