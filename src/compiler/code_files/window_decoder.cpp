#include "compiler/code_files/window_decoder.h"

#include "app/simulator.h"
#include "compiler/code_files/instruction_reading.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

// Register numbers that name the stack pointer, the status register and the program counter.
constexpr int kFirstSpecialRegister = 253;

// A register the CPU does not have is shown as "?"; the numbers up to the register count
// are shown, the count itself included.
std::string WindowOperandText(const OperandBytes& Operand, int16_t RegisterCount) {
  if (Operand.Mode == kRegisterMode && Operand.Data > RegisterCount && Operand.Data < kFirstSpecialRegister)
    return "?";
  return DisassembledOperandText(Operand);
}

}  // namespace

std::string DecodeInstructionAt(Simulator& Sim, std::span<const uint8_t> Code, int16_t& Address, int16_t& Length,
                                WindowDecodeSteps* Steps) {
  const OpcodeTableType& table = Sim.OpcodeTable;
  InstructionRead read;
  try {
    read = ReadInstructionAt(Code, Address, table);
  } catch (const SimError& error) {
    const bool known = Address >= 0 && static_cast<size_t>(Address) < Code.size() &&
                       table.IsOpcode(Code[static_cast<size_t>(Address)]);
    const std::string mnemonic = known ? table[Code[static_cast<size_t>(Address)]].Mnemonic : std::string();
    if (Steps && known) Steps->OpcodeRead(Address, mnemonic);
    // A bad mode byte names the instruction it belongs to; the other faults name it themselves.
    Sim.ShowMessage(error.Number == kBadCodeFormatError ? error.Description : kBadCodeFormatText + mnemonic,
                    MessageStyle::Exclamation);
    Address = -1;
    return {};
  }

  if (Steps) Steps->OpcodeRead(Address, read.Mnemonic);
  std::string text = read.Mnemonic;
  for (int i = 0; i < read.Bytes.OperandCount; ++i) {
    const auto index = static_cast<size_t>(i);
    WindowOperand operand;
    operand.Text = WindowOperandText(read.Bytes.Operands[index], Sim.RegisterCount);
    operand.Mode = read.Bytes.Operands[index].Mode;
    operand.Position = read.OperandPositions[index];
    operand.Length = read.OperandLengths[index];
    text += i == 0 ? " " : ", ";
    text += operand.Text;
    if (Steps) Steps->OperandRead(i + 1, operand);
  }
  Length = read.Bytes.Length;
  Address = static_cast<int16_t>(Address + read.Bytes.Length);
  return text;
}

}  // namespace pentavore
