#pragma once
// The three status flags of the CPU, overflow (OV), negative (N) and zero (Z), and the
// status register SR that holds them together: SR = 4 x OV + 2 x N + Z. Results set the
// flags and SR follows; a write of SR sets the flags from its bits; a person may tick or
// clear a flag's box, which adds or takes away its weight in SR.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace pentavore {

enum class StatusFlag : int16_t { Z = 1, N = 2, OV = 4 };  // the number is the flag's weight in SR

// The box that shows a flag in the CPU window.
struct StatusFlagBox {
  StatusFlag Flag;
  std::string_view Name;
  std::string_view Caption;
  std::string_view ToolTipText;
};

inline constexpr std::string_view kStatusFlagsFrameCaption = "Status Flags";

inline constexpr std::array<StatusFlagBox, 3> StatusFlagBoxes{{
    {StatusFlag::OV, "SRRegOVCheckBox", "OV", "Overflow Status Flag"},
    {StatusFlag::N, "SRRegNCheckBox", "N", "Negative Status Flag"},
    {StatusFlag::Z, "SRRegZCheckBox", "Z", "Zero Status Flag"},
}};

class StatusFlags {
 public:
  // The SR value as the SR box holds it. A written SR keeps its value even outside 0 to 7.
  int16_t SR() const { return SR_; }

  // Whether a flag's box is ticked. The box's mark (what the conditional jumps read while
  // operand forwarding is off) always follows the box, so it is the same value.
  bool IsSet(StatusFlag Flag) const;

  // SR's access word: the pending reads and writes of the status register.
  int16_t SRAccessWord = 0;

  // Sets or clears the flags given, in the order N, Z, OV; then SR follows the three boxes
  // and SR's access marks are removed.
  void SetStatusFlags(std::optional<bool> NFlag = std::nullopt, std::optional<bool> ZFlag = std::nullopt,
                      std::optional<bool> OVFlag = std::nullopt);

  // A write of SR: the value is kept as written and the boxes show its bits.
  void WriteSR(int16_t Value);

  // Sets the three boxes from SR. Only 4 to 7 set OV; a negative SR never sets Z.
  void ShowStatusFlags();

  // A person ticked (Ticked) or cleared a flag's box: SR gains or loses the flag's weight.
  void FlagBoxClicked(StatusFlag Flag, bool Ticked);

  // The CPU reset: SR 0, no marks, all boxes clear.
  void Reset();

 private:
  void SetFlagCheckBox(StatusFlag Flag, bool Value);
  static int Weight(StatusFlag Flag) { return static_cast<int>(Flag); }

  int16_t SR_ = 0;
  bool OV_ = false;
  bool N_ = false;
  bool Z_ = false;
};

}  // namespace pentavore
