// An environment variable set for a test's scope and given back the value it had (or taken away again)
// when the scope ends, also when an assertion left the test early: no later test, in whatever order,
// and no program a later test starts, sees what this one set.
#pragma once

#include <cstdlib>
#include <string>

namespace test_support {

class VariableScope {
 public:
  VariableScope(const char *name, const std::string &value) : name_(name) {
    const char *old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~VariableScope() {
    if (had_)
      setenv(name_.c_str(), old_.c_str(), 1);
    else
      unsetenv(name_.c_str());
  }
  VariableScope(const VariableScope &) = delete;
  VariableScope &operator=(const VariableScope &) = delete;

 private:
  std::string name_;
  bool had_ = false;
  std::string old_;
};

}  // namespace test_support
