/*
 * Turns typed text into a 16-bit whole number by parsing all of it as a double and then rounding.
 */
#include "programs/rounded_number.h"

#include <charconv>
#include <cmath>

#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {

std::optional<int16_t> ReadRoundedNumber(std::string_view Text) {
  Text = SupportModule::TrimBlanks(Text);
  if (!Text.empty() && Text.front() == '+') Text.remove_prefix(1);
  double number = 0;
  const auto [end, error] = std::from_chars(Text.data(), Text.data() + Text.size(), number);
  if (Text.empty() || error != std::errc() || end != Text.data() + Text.size() || !std::isfinite(number))
    return std::nullopt;
  const double rounded = std::nearbyint(number);
  // The range is checked after rounding: 32767.5 becomes 32768 and faults, while -32768.5 goes to
  // the even -32768 and passes.
  if (rounded < -32768 || rounded > 32767) throw OverflowFault();
  return static_cast<int16_t>(rounded);
}

}  // namespace pentavore
