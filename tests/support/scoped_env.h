// Sets an environment variable for the life of the object and puts the old value (or
// its absence) back afterwards, so that tests can point XDG_CONFIG_HOME, XDG_DATA_HOME
// or PATH at their own folders without leaking into later tests.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <utility>

namespace tavrin::test {

class ScopedEnv {
 public:
  ScopedEnv(std::string name, const std::string& value) : name_(std::move(name)) {
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    ::setenv(name_.c_str(), value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_.c_str(), old_->c_str(), 1);
    } else {
      ::unsetenv(name_.c_str());
    }
  }
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace tavrin::test
