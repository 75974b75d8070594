#pragma once
// The one error type of the system: a number, a description and, where the raiser
// knows it, a source text. Operations raise it where a fault is found; the handler
// of the user action or of the run step catches it and hands it to the error reporter.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pentavore {

class SimError : public std::runtime_error {
 public:
  SimError(int16_t number, std::string description, std::string source = {})
      : std::runtime_error(description),
        Number(number),
        Description(std::move(description)),
        Source(std::move(source)) {}

  int16_t Number;
  std::string Description;
  std::string Source;
};

// Faults of the run time itself (numbers below 1000): the reporter shows them as
// unexpected faults rather than as the system's own errors.
inline constexpr int16_t kOverflowFault = 6;

inline constexpr int16_t kConversionFault = 13;

inline SimError OverflowFault() { return SimError(kOverflowFault, "Overflow"); }
// A text that should hold a number holds something else.
inline SimError ConversionFault() { return SimError(kConversionFault, "Type mismatch"); }

}  // namespace pentavore
