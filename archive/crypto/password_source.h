#pragma once

#include <string>

namespace za {

// Where an item's deciphering takes its password from: the password in use,
// and the request that answers another one into it.
class TPasswordSource {
 public:
  virtual ~TPasswordSource() = default;

  // The password in use; requests answer into it.
  virtual std::string& Password() = 0;
  // Asks for the password of item itemName: a cancel sets skip, an answer
  // replaces password.
  virtual void RequestPassword(const std::u16string& itemName, std::string& password,
                               bool& skip) = 0;
};

}  // namespace za
