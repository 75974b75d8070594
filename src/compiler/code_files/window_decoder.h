#pragma once
// The window decoder: turns the instruction at one position of a program's code bytes into
// its text and moves the position past it. The binary code window steps through code with
// it, and the CPU window re-reads a loaded program instruction by instruction. It accepts
// every operand mode the CPU knows (0 to 7) and writes a register number the CPU does not
// have as "?"; an instruction it cannot read is told with a notice and the position -1.

#include <cstdint>
#include <span>
#include <string>

namespace pentavore {

class Simulator;

// One operand as the window decoder read it.
struct WindowOperand {
  std::string Text;       // "#5", "R01", "SP", "@R03", "@200", "+12", "-R5", "+@R2", "?"
  int16_t Mode = 0;       // the mode byte, 0 to 7
  int16_t Position = 0;   // where the mode byte lies in the code
  int16_t Length = 0;     // bytes of the operand, mode byte included
};

// What a window does while an instruction is read: it may show each part as it comes
// (and pause after it). The calls come in order: the opcode, then operand 1, then operand 2.
class WindowDecodeSteps {
 public:
  virtual ~WindowDecodeSteps() = default;
  // The opcode byte at Address names Mnemonic.
  virtual void OpcodeRead(int16_t /*Address*/, const std::string& /*Mnemonic*/) {}
  // Operand Number (1 or 2) has been read.
  virtual void OperandRead(int /*Number*/, const WindowOperand& /*Operand*/) {}
};

// Decodes the instruction whose opcode byte is at Address of Code, with the instruction
// set and the register count of Sim. On success: returns "MOV #5, R01", "JMP +12" or "HLT",
// moves Address to the first byte after the instruction and sets Length to its bytes.
// On failure (an opcode that names no instruction, a mode byte above 7, operand bytes past
// the end of Code, an Address outside it): shows "Dis-assembly failed - bad code format:
// OpCode = " and the mnemonic (the opcode's number when it names none) with style 48,
// returns "", sets Address to -1 and leaves Length as it was. A bad instruction whose
// opcode is known still reports its opcode to Steps before the notice.
std::string DecodeInstructionAt(Simulator& Sim, std::span<const uint8_t> Code, int16_t& Address, int16_t& Length,
                                WindowDecodeSteps* Steps = nullptr);

}  // namespace pentavore
