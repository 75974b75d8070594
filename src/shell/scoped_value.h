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

// Counts one more for the length of a scope. Unlike a saved value put back, the count stays
// right when the scopes of two tasks end in another order than they began.
template <class T>
class ScopedCount {
 public:
  explicit ScopedCount(T& Counter) : Counter_(Counter) { ++Counter_; }
  ~ScopedCount() { --Counter_; }
  ScopedCount(const ScopedCount&) = delete;
  ScopedCount& operator=(const ScopedCount&) = delete;

 private:
  T& Counter_;
};

}  // namespace pentavore
