#pragma once

#include <string>

namespace za {

// The framework's component: an object with a name, owned by whoever created
// it. The archive component's error messages start with this name.
class TComponent {
 public:
  virtual ~TComponent() = default;

  std::string Name;
};

}  // namespace za
