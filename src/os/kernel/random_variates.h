#pragma once
// A source of random variates configured by a distribution text: "uniform(a,b)" (values on
// the open interval a..b) or "exponential(mean,shift)".

#include <cstdint>
#include <memory>
#include <random>
#include <string>

namespace pentavore {

class RandomVariates {
 public:
  virtual ~RandomVariates() = default;
  // False when the text names no distribution this source knows; the source keeps its last one.
  virtual bool Configure(const std::string& Distribution) = 0;
  virtual void Seed(uint32_t Seed) = 0;
  virtual double Draw() = 0;
};

class StandardVariates : public RandomVariates {
 public:
  bool Configure(const std::string& Distribution) override;
  void Seed(uint32_t Seed) override { Engine_.seed(Seed); }
  double Draw() override;

 private:
  enum class Kind { Uniform, Exponential };
  Kind Kind_ = Kind::Uniform;
  double First_ = 0, Second_ = 1;
  std::mt19937 Engine_;
};

// Makes the sources of new OS windows; tests put a scripted one in its place.
using VariatesFactory = std::unique_ptr<RandomVariates> (*)();
std::unique_ptr<RandomVariates> MakeStandardVariates();

}  // namespace pentavore
