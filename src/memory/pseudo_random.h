#pragma once
// The application's one pseudo-random generator. Main memory reseeds it from a process
// number to give each process its colour, and random page replacement draws from it, so
// the same seed always gives the same numbers.

#include <cstdint>
#include <random>

namespace pentavore {

class PseudoRandom {
 public:
  // Starts the sequence again from Seed; the same seed gives the same sequence.
  void Reseed(int32_t Seed) { Engine_.seed(static_cast<uint32_t>(Seed)); }
  // The next number of the sequence: at least 0 and below 1.
  double Next() { return static_cast<double>(Engine_() >> 5) / static_cast<double>(1u << 27); }

 private:
  std::mt19937 Engine_{5489u};
};

}  // namespace pentavore
