#pragma once
// A random-variate source that draws the same value every time, so that a generated
// workload goes the same way in every run.

#include <cstdint>
#include <string>

#include "os/kernel/random_variates.h"

namespace pentavore {

class SteadyVariates : public RandomVariates {
 public:
  explicit SteadyVariates(double Value) : Value_(Value) {}
  bool Configure(const std::string&) override { return true; }
  void Seed(uint32_t) override {}
  double Draw() override { return Value_; }

 private:
  double Value_;
};

}  // namespace pentavore
