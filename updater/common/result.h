#pragma once

#include <string>
#include <type_traits>
#include <utility>
#include <variant>

namespace tervane {

// The kinds of failure that a caller must tell apart; a step with one way
// to fail uses Failed.
enum class ProblemKind {
  Failed,      // it could not be done
  Refused,     // what came from outside is not what it must be
  RolledBack,  // it failed and what it had changed was put back
  Broken,      // it failed and so did putting things back
  Busy,        // another process holds what it needs; nothing was done
};

// Why a step below the window failed: its kind and the reason, in Italian,
// as the user and the log read it.
struct Problem {
  ProblemKind kind = ProblemKind::Failed;
  std::string reason;
};

inline Problem failed(std::string reason) { return {ProblemKind::Failed, std::move(reason)}; }
inline Problem refused(std::string reason) { return {ProblemKind::Refused, std::move(reason)}; }

// What every layer below the window answers: a value, or the Problem that
// kept it from one. Result<> is a step that gives nothing but may fail.
// Exceptions are left to the errors the window's handlers report as they
// are (the database's, the settings').
template <class T = std::monostate>
class [[nodiscard]] Result {
 public:
  Result() requires std::is_same_v<T, std::monostate> : state_(T{}) {}
  Result(T value) : state_(std::move(value)) {}
  Result(Problem problem) : state_(std::move(problem)) {}

  bool ok() const { return std::holds_alternative<T>(state_); }
  explicit operator bool() const { return ok(); }

  // Only when ok().
  const T& value() const& { return std::get<T>(state_); }
  T& value() & { return std::get<T>(state_); }
  T&& value() && { return std::get<T>(std::move(state_)); }
  const T* operator->() const { return &value(); }
  T* operator->() { return &value(); }

  // Only when not ok().
  const Problem& problem() const { return std::get<Problem>(state_); }
  ProblemKind kind() const { return problem().kind; }
  const std::string& reason() const { return problem().reason; }

 private:
  std::variant<T, Problem> state_;
};

using Status = Result<>;

}  // namespace tervane
