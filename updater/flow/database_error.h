#pragma once

#include <stdexcept>
#include <string>

namespace tervane {

// An error of the update database: the server's or the client library's
// message and number, or one of the adapter's own checks (number 0).
// Its text never holds the password.
class DatabaseError : public std::runtime_error {
 public:
  explicit DatabaseError(const std::string& message, unsigned number = 0)
      : std::runtime_error(message), number_(number) {}
  unsigned number() const { return number_; }

 private:
  unsigned number_;
};

}  // namespace tervane
