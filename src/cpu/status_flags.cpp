/*
 * Keeps the three flag boxes and SR in step from either side: results rebuild SR from the boxes, a
 * written SR resets the boxes, and a click moves SR by one weight.
 */
#include "cpu/status_flags.h"

#include "shell/sim_error.h"

namespace pentavore {

bool StatusFlags::IsSet(StatusFlag Flag) const {
  switch (Flag) {
    case StatusFlag::OV:
      return OV_;
    case StatusFlag::N:
      return N_;
    case StatusFlag::Z:
      return Z_;
  }
  return false;
}

void StatusFlags::SetFlagCheckBox(StatusFlag Flag, bool Value) {
  switch (Flag) {
    case StatusFlag::OV:
      OV_ = Value;
      break;
    case StatusFlag::N:
      N_ = Value;
      break;
    case StatusFlag::Z:
      Z_ = Value;
      break;
  }
}

void StatusFlags::SetStatusFlags(std::optional<bool> NFlag, std::optional<bool> ZFlag, std::optional<bool> OVFlag) {
  if (NFlag) SetFlagCheckBox(StatusFlag::N, *NFlag);
  if (ZFlag) SetFlagCheckBox(StatusFlag::Z, *ZFlag);
  if (OVFlag) SetFlagCheckBox(StatusFlag::OV, *OVFlag);
  // All three boxes count, so a flag not given keeps its share: N set while Z stands gives 2 + 1 =
  // 3. An SR outside 0 to 7 is replaced here.
  SR_ = static_cast<int16_t>(2 * N_ + 4 * OV_ + Z_);
  SRAccessWord = 0;
}

void StatusFlags::WriteSR(int16_t Value) {
  SR_ = Value;
  ShowStatusFlags();
}

void StatusFlags::ShowStatusFlags() {
  // Integer division truncates toward zero and the remainder keeps the sign of SR, so only
  // the bits of 0 to 7 are read as they stand.
  SetFlagCheckBox(StatusFlag::OV, SR_ / 4 == 1);
  // SR 9 leaves OV clear (9 / 4 = 2) and N clear (4 % 2 = 0).
  SetFlagCheckBox(StatusFlag::N, (SR_ / 2) % 2 == 1);
  SetFlagCheckBox(StatusFlag::Z, SR_ % 2 == 1);
}

void StatusFlags::FlagBoxClicked(StatusFlag Flag, bool Ticked) {
  const int value = SR_ + (Ticked ? Weight(Flag) : -Weight(Flag));
  // Thrown before the box or SR changes, so both stay as they were.
  if (value < INT16_MIN || value > INT16_MAX) throw OverflowFault();
  SetFlagCheckBox(Flag, Ticked);
  SR_ = static_cast<int16_t>(value);
}

void StatusFlags::Reset() {
  SR_ = 0;
  SRAccessWord = 0;
  OV_ = N_ = Z_ = false;
}

}  // namespace pentavore
