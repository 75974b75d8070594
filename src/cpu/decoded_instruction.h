#pragma once
// The instruction a CPU is working on, taken apart: the mnemonic, its opcode and its two
// operands with their addressing modes. The decoder fills it from the instruction text;
// the stages and the pipeline read it and add what they work out.

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/interned_text.h"

namespace pentavore {

// How an operand finds its value; the number is also the mode byte of the instruction bytes.
enum class OperandMode : int16_t {
  Absent = -1,
  Literal = 0,                   // #5
  Register = 1,                  // R01, PC, SR, SP
  DirectAddress = 2,             // 100, $label
  RegisterIndirect = 3,          // @R02
  MemoryIndirect = 4,            // @100
  Relative = 5,                  // +6, -12
  RelativeRegister = 6,          // +R03, -R03
  RelativeRegisterIndirect = 7,  // +@R03, -@R03
};

inline constexpr int16_t kStackPointerRegister = 253;    // SP
inline constexpr int16_t kStatusRegister = 254;          // SR
inline constexpr int16_t kProgramCounterRegister = 255;  // PC

inline constexpr bool IsSpecialRegisterNo(int16_t RegNo) {
  return RegNo == kStackPointerRegister || RegNo == kStatusRegister || RegNo == kProgramCounterRegister;
}

// Every field is a value or a text handle, so an operand is copied as a whole.
struct OperandFields {
  InternedText Text;
  int16_t Mode = 0;
  InternedText Val;
  bool Present = false;
  bool IsRegister = false;
  int16_t RegNo = 0;
  int16_t Increment = 0;
  int16_t Sign = 0;
  bool LitVal = false;
  bool RegIndirect = false;
  bool MemIndirect = false;
  int16_t Value = 0;
  // Val read as a number once, when the operand is decoded, so that the stages take the
  // number without reading text. Without it (no number in Val, or one past 16 bits) the
  // stages read Val itself, which refuses what does not fit where it is used.
  int16_t Number = 0;
  bool HasNumber = false;
  // The byte or word a load read at Value. Val shows it as decimal text when it is asked
  // for (ValText), so a load formats no text while nobody looks.
  int16_t LoadedData = 0;
  bool HasLoadedData = false;

  OperandMode ModeKind() const { return static_cast<OperandMode>(Mode); }
  bool operator==(const OperandFields&) const = default;
};

// The register an operand names. The relative register forms carry their sign in RegNo
// ("-R03" and "-@R03" hold -3); the register itself is the magnitude, so a negative
// number never indexes the register file.
int16_t RegisterNumberOf(const OperandFields& Operand);

// The number at the start of a text: an optional sign, then decimal digits up to the first
// other character (none gives 0). False when it does not fit 16 bits.
bool ReadOperandNumber(std::string_view Text, int16_t& Value);

// Sets Val and the number read from it.
void SetOperandVal(OperandFields& Operand, std::string_view Val);

// Val as the accessors and the decode display give it: after a load, the data read.
std::string ValText(const OperandFields& Operand);

struct DecodedInstruction {
  int16_t Address = 0;
  int16_t ByteSize = 0;
  int16_t FetchRow = 0;
  // The CPU's count of fetches when this instruction was fetched: its age among those in flight.
  int64_t FetchNumber = 0;
  InternedText OpCode;
  int16_t OpcodeIndex = 0;
  OperandFields Opnd1;
  OperandFields Opnd2;
  int16_t Result = 0;
  int16_t JumpTarget = 0;
  int16_t JumpState = 0;
  int16_t StatusPending = 0;
  int16_t NewBaseAddress = 0;
  int16_t BaseAddressChanged = 0;
  bool IsRelative = false;
  bool PredictedTaken = false;
  int16_t StageNo = 0;
  bool SwapPending = false;
  bool HaltPending = false;
  int16_t PendingWriteSlot = -1;
  int16_t ClockCountdown = 0;
  int16_t MemoryWait = 0;
  // The write-result procedure has written the result; a memory wait after it only counts down.
  bool ResultWritten = false;
  // The execute step has carried the instruction out.
  bool Executed = false;
  // A conditional jump the pipeline followed before its outcome was known: the address
  // whose prediction slot it was followed from, and the target fetching went to.
  bool JumpPredicted = false;
  int16_t PredictedSlotAddress = 0;
  int16_t PredictedTarget = 0;

  // Back to the empty record that every fetch and every decode starts from.
  void Reset();
};

// The empty record, made once: a reset copies it whole.
inline constexpr DecodedInstruction kEmptyDecodedInstruction{};
inline void DecodedInstruction::Reset() { *this = kEmptyDecodedInstruction; }

}  // namespace pentavore
