#pragma once

#include <filesystem>
#include <string>

namespace tervane::test {

// The stand-in program, built beside the test program.
std::filesystem::path StandInProgram();

// A running copy of the stand-in under `name` in `folder`; ended (if still
// running) and waited for when the object goes.
class RunningStandIn {
 public:
  RunningStandIn(const std::filesystem::path& folder, const std::string& name);
  ~RunningStandIn();
  RunningStandIn(const RunningStandIn&) = delete;
  RunningStandIn& operator=(const RunningStandIn&) = delete;

  bool started() const { return process_ != nullptr; }
  unsigned long id() const { return id_; }
  // Whether it ended within `milliseconds`.
  bool endsWithin(unsigned long milliseconds) const;

 private:
  void* process_ = nullptr;  // the process handle
  unsigned long id_ = 0;
};

}  // namespace tervane::test
