/*
 * Parses a distribution text into a kind and two parameters, then draws values from the engine by
 * them. A text that is refused changes nothing, so drawing goes on with the last accepted
 * distribution.
 */
#include "os/kernel/random_variates.h"

#include <cmath>
#include <cstdio>

namespace pentavore {

bool StandardVariates::Configure(const std::string& Distribution) {
  double first = 0, second = 0;
  char name[16] = {};
  int used = 0;
  // The count in used must match the whole length, so "uniform(0,1)x" fails with 12 of 13
  // characters read, and a missing bracket leaves it 0.
  if (std::sscanf(Distribution.c_str(), "%15[a-z](%lf,%lf)%n", name, &first, &second, &used) != 3 ||
      used != static_cast<int>(Distribution.size()) || !std::isfinite(first) || !std::isfinite(second))
    return false;
  const std::string kind = name;
  if (kind == "uniform" && first < second) {
    Kind_ = Kind::Uniform;
  } else if (kind == "exponential" && first > 0) {
    Kind_ = Kind::Exponential;
  } else {
    return false;
  }
  First_ = first;
  Second_ = second;
  return true;
}

double StandardVariates::Draw() {
  // The library takes a rate, the inverse of the mean: "exponential(4,2)" draws at rate 0.25 and
  // adds 2, averaging 6.
  if (Kind_ == Kind::Exponential) return std::exponential_distribution<double>(1.0 / First_)(Engine_) + Second_;
  // The open interval: the lower end, which the standard distribution can give, is drawn again.
  std::uniform_real_distribution<double> uniform(First_, Second_);
  double value = uniform(Engine_);
  while (value <= First_) value = uniform(Engine_);
  return value;
}

std::unique_ptr<RandomVariates> MakeStandardVariates() { return std::make_unique<StandardVariates>(); }

}  // namespace pentavore
