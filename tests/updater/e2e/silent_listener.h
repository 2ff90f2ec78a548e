#pragma once

namespace tervane::test {

// A TCP port on 127.0.0.1 that takes connections (the system completes them
// from the listen queue) and never says a word: a server that hangs.
class SilentListener {
 public:
  SilentListener();
  ~SilentListener();
  SilentListener(const SilentListener&) = delete;
  SilentListener& operator=(const SilentListener&) = delete;

  unsigned Port() const { return port_; }

 private:
  int fd_ = -1;
  unsigned port_ = 0;
};

}  // namespace tervane::test
