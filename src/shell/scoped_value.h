#pragma once
// Gives a variable a value for the length of a scope and puts the old one back on every way
// out, exceptions included.

#include <utility>

namespace pentavore {

template <class T>
class ScopedValue {
 public:
  ScopedValue(T& Target, T Value) : Target_(Target), Old_(std::exchange(Target, std::move(Value))) {}
  ~ScopedValue() { Target_ = std::move(Old_); }
  ScopedValue(const ScopedValue&) = delete;
  ScopedValue& operator=(const ScopedValue&) = delete;

 private:
  T& Target_;
  T Old_;
};

}  // namespace pentavore
