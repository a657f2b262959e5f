// A library global that a test sets by hand, given back its value when the test's scope ends, also
// when an assertion left the test early: the next test (in any order) meets the value it expects.
#pragma once

#include <utility>

namespace test_support {

template <typename T>
class FlagGuard {
 public:
  explicit FlagGuard(T &flag) : flag_(flag), saved_(flag) {}
  template <typename V>
  FlagGuard(T &flag, V &&value) : flag_(flag), saved_(flag) {
    flag_ = std::forward<V>(value);
  }
  ~FlagGuard() { flag_ = saved_; }
  FlagGuard(const FlagGuard &) = delete;
  FlagGuard &operator=(const FlagGuard &) = delete;

 private:
  T &flag_;
  T saved_;
};

template <typename T>
FlagGuard(T &) -> FlagGuard<T>;
template <typename T, typename V>
FlagGuard(T &, V &&) -> FlagGuard<T>;

}  // namespace test_support
