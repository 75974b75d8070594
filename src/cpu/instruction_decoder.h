#pragma once
// Reading an instruction text: the mnemonic, a blank, the first operand (the source),
// a comma and the second operand (the destination), as in MOV #5, R01 or JNE $loop.
// The decoder fills a DecodedInstruction with the opcode, each operand's addressing mode
// and the instruction's size in bytes.

#include <cstdint>
#include <string_view>

#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "shell/sim_error.h"

namespace pentavore {

class ProgramLabelTable;

inline constexpr int16_t kIllegalInstructionError = 2002;

// The pipeline's jump prediction, as the decoder sees it. The CPU window passes one only
// while a run is going on with jump prediction switched on.
class JumpPredictionSeam {
 public:
  virtual ~JumpPredictionSeam() = default;
  // Called for a conditional jump at Address. True when the prediction table says the jump
  // will be taken; the pipeline has then saved its speculative context and moved the
  // program counter to the predicted target.
  virtual bool FollowPrediction(int16_t Address) = 0;
};

// What the CPU window knows at the moment it decodes.
struct DecodeContext {
  const OpcodeTableType& OpcodeTable;
  int16_t RegisterCount = 32;
  int16_t PCRegisterVirtual = 0;
  bool OperandForwarding = false;             // "Enable operand forwarding"
  const ProgramLabelTable* Labels = nullptr;  // the window's labels, for "$label" operands
  int16_t BaseAddress = 0;                    // the current program's base address
  JumpPredictionSeam* Prediction = nullptr;
  int16_t* CurrentInstBytes = nullptr;  // receives the size of every instruction decoded
};

// The text before the first blank, without surrounding blanks; the whole text when it has no blank.
std::string_view MnemonicOf(std::string_view Instruction);

// Starts Decoded afresh at the program counter, finds the mnemonic's opcode and decodes the
// operands. An unknown mnemonic raises 2002 "Bad opcode "; a malformed operand raises 2002
// "Illegal instruction " and the text.
bool InstDecoder(std::string_view Instruction, DecodedInstruction& Decoded, const DecodeContext& Context);

// Decodes the operands of Inst into Decoded, whose OpCode and OpcodeIndex are already set.
// False for an empty text. PredictedJump tells whether the decode followed the jump
// prediction; InstDecoded, when given, whether the pipeline may treat the instruction as
// fully decoded.
bool InstDecode(std::string_view Inst, DecodedInstruction& Decoded, const DecodeContext& Context, bool& PredictedJump,
                bool* InstDecoded = nullptr);

// The same for an instruction whose text was decoded before (Earlier, in the same
// context): its operands are copied instead of read again, and only what depends on the
// moment (jump prediction, whether the pipeline may fetch on) is worked out.
bool InstDecodeFrom(const DecodedInstruction& Earlier, DecodedInstruction& Decoded, const DecodeContext& Context,
                    bool& PredictedJump, bool* InstDecoded = nullptr);

// "PC", "SR" or "SP" at the start of the text (upper case only) gives true and 255, 254 or
// 253. Any other text of two or more characters sets RegNo to 0; a shorter one leaves it.
bool SpecialRegister(std::string_view Opnd, int16_t& RegNo);

// A quoted character such as 'A' (blanks around it allowed) gives true and its code.
bool IsCharacter(std::string_view Char, int16_t& Code);

namespace SupportModule {
// The special-register test for the compiler and its views.
bool SpecialRegisterNumber(std::string_view Text, int16_t* Number = nullptr);
}  // namespace SupportModule

}  // namespace pentavore
