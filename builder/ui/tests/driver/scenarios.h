#pragma once
#include <vector>

namespace driver {

struct Scenario {
  const char* name;
  void (*run)();
  bool onlyWhenNamed = false;  // needs a set-up of its own, made by the runner
};

const std::vector<Scenario>& scenarios();

}  // namespace driver
