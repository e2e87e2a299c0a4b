#pragma once
#include <vector>

namespace driver {

struct Scenario {
  const char* name;
  void (*run)();
};

const std::vector<Scenario>& scenarios();

}  // namespace driver
