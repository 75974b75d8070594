#pragma once
// Assembling a program: its instruction rows are handed one by one to the compiler's
// emitter, which leaves the encoded program in the code buffer; the program keeps the
// bytes, their number and their CRC-32. The compiler's tables are the workspace of
// assembly: a compilation in progress refuses it, and assembly overwrites what the
// compiler compiled last (code buffer, next data address, program name and start).

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace pentavore {

class SimForm;
class Simulator;
struct InstructionRecord;
struct ProcessRecord;

// A converted relative jump whose target is not the first byte of an instruction of
// its program.
inline constexpr int16_t kUnconvertibleJumpError = 3060;

// An instruction text split as the compiler splits it: the text before the first blank
// (all of it without one), the first operand (up to the first comma as written, blanks
// included; trimmed when there is no comma) and the rest (trimmed; empty without a comma).
struct InstructionParts {
  std::string OpCode;
  std::string Opnd1;
  std::string Opnd2;
};
InstructionParts DisectInstruction(std::string_view Instruction);

// Assembles Program from Rows, its rows of Cpu's instruction list in list order (label
// rows and rows of other programs are passed over). Each row is read the way the CPU
// reads it, labels resolved, so the bytes are the CPU's own. With ConvertRelAddresses,
// every one-operand jump by a distance becomes a jump to the address its target has once
// those jumps have grown, and the program's start address moves with its instruction.
// Raises the compiler's busy error, kUnconvertibleJumpError, and whatever a row's
// decoding raises; nothing is stored then.
void AssembleProgram(SimForm& Cpu, std::span<const InstructionRecord> Rows, ProcessRecord& Program,
                     bool ConvertRelAddresses);

// Raises the compiler's busy error while a compilation holds its tables, so that a change
// that assembles refuses before it changes anything.
void RefuseWhileCompiling(Simulator& Sim);

// ASSEMBLE: assembles the selected program and shows its code in the compiler window.
void AssembleCurrentProgram(SimForm& Cpu);

}  // namespace pentavore
