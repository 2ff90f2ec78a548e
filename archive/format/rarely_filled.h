#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace za {

// A string or list that most items leave empty (an item's comment, its extra
// fields), kept behind a pointer that stays null while it is empty: an item
// without one pays 8 bytes, not the 24 or 32 of the container. A directory
// rebuilt from a file of tiny local headers holds an item for every 31 bytes
// of the file, and the record's size is most of what that directory takes.
//
// Reads see the container itself (an empty one while none is held); writes
// go through the few members below, which make it when it is first needed.
template <class Container>
class TRarelyFilled {
 public:
  using value_type = typename Container::value_type;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;

  TRarelyFilled() = default;
  TRarelyFilled(Container value) { *this = std::move(value); }
  TRarelyFilled(const TRarelyFilled& other) { *this = other.get(); }
  TRarelyFilled(TRarelyFilled&&) noexcept = default;
  TRarelyFilled& operator=(const TRarelyFilled& other) {
    if (this != &other) *this = other.get();
    return *this;
  }
  TRarelyFilled& operator=(TRarelyFilled&&) noexcept = default;
  TRarelyFilled& operator=(Container value) {
    if (value.empty())
      held_.reset();
    else
      held_ = std::make_unique<Container>(std::move(value));
    return *this;
  }

  const Container& get() const { return held_ ? *held_ : Empty(); }
  operator const Container&() const { return get(); }
  operator std::string_view() const requires std::is_same_v<Container, std::string> {
    return get();
  }

  bool empty() const { return !held_ || held_->empty(); }
  size_t size() const { return held_ ? held_->size() : 0; }
  const_iterator begin() const { return get().begin(); }
  const_iterator end() const { return get().end(); }
  // Without a container, both ends are the same value-initialised iterator.
  iterator begin() { return held_ ? held_->begin() : iterator{}; }
  iterator end() { return held_ ? held_->end() : iterator{}; }
  const value_type& operator[](size_t k) const { return (*held_)[k]; }
  value_type& operator[](size_t k) { return (*held_)[k]; }

  void push_back(value_type value) { Made().push_back(std::move(value)); }
  void reserve(size_t n) {
    if (n != 0) Made().reserve(n);
  }
  void clear() { held_.reset(); }

  friend bool operator==(const TRarelyFilled& a, const Container& b) { return a.get() == b; }

 private:
  static const Container& Empty() {
    static const Container empty;
    return empty;
  }
  Container& Made() {
    if (!held_) held_ = std::make_unique<Container>();
    return *held_;
  }

  std::unique_ptr<Container> held_;
};

// A value that most items leave at its default (an item's Zip64 values),
// kept behind a pointer that stays null until it is first written. Reads see
// the default while none is held.
template <class Value>
class TRarelyHeld {
 public:
  TRarelyHeld() = default;
  TRarelyHeld(const TRarelyHeld& other)
      : held_(other.held_ ? std::make_unique<Value>(*other.held_) : nullptr) {}
  TRarelyHeld(TRarelyHeld&&) noexcept = default;
  TRarelyHeld& operator=(const TRarelyHeld& other) {
    if (this != &other) held_ = other.held_ ? std::make_unique<Value>(*other.held_) : nullptr;
    return *this;
  }
  TRarelyHeld& operator=(TRarelyHeld&&) noexcept = default;

  const Value& get() const { return held_ ? *held_ : Default(); }
  bool held() const { return held_ != nullptr; }
  Value& Made() {
    if (!held_) held_ = std::make_unique<Value>();
    return *held_;
  }
  void reset() { held_.reset(); }

 private:
  static const Value& Default() {
    static const Value value{};
    return value;
  }

  std::unique_ptr<Value> held_;
};

}  // namespace za
