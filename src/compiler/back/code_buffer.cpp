/*
 * Works on code already emitted into the compiler state's CodeBuffer and on the tables that record
 * addresses in it. Jumps emitted before their target is known are completed by BackpatchJump, one
 * at a time or through a list. When code moves, ShiftCodeAddresses adjusts the program start,
 * subroutine, guard block and vector records, but not the buffer's entries. ReemitProgram instead
 * runs the entries through EmitInstruction again from address 0 and then starts an optimiser pass.
 */
#include <vector>

#include "app/simulator.h"
#include "compiler/back/code_emitter.h"
#include "compiler/front/source_compiler.h"
#include "shell/number_text.h"

// The code buffer's bookkeeping: patching jumps, moving recorded addresses, emitting the
// whole buffer again, and the lookups the explanations and the optimiser share.

namespace pentavore {

// An Index of -1 means there is no jump to patch and is passed over; another index outside the
// emitted entries, or an entry with fewer than 4 code bytes, throws. The operand text and the
// bytes are changed together, high byte first: address 300 gives "300" and the bytes 1 and 44.
void CodeEmitter::BackpatchJump(int16_t Index, int16_t Address) {
  if (Index == -1 || !C.S.GeneratingCode) return;
  if (Index < 0 || Index >= C.S.CodeCount) throw SubscriptFault();
  CodeEntry& entry = C.S.CodeBuffer[static_cast<size_t>(Index)];
  if (entry.Code.Count < 4) throw SubscriptFault();
  const int32_t word = SupportModule::LowWord(Address);
  entry.Op1 = std::to_string(Address);
  entry.Code.Bytes[1] = 2;
  entry.Code.Bytes[2] = static_cast<uint8_t>(word >> 8);
  entry.Code.Bytes[3] = static_cast<uint8_t>(word & 0xFF);
}

void CodeEmitter::BackpatchJumpList(const int16_t* List, int16_t Address) {
  // List[0] holds the number of entries, and the jump indexes follow from List[1].
  for (int16_t k = 1; k <= List[0]; ++k) BackpatchJump(List[k], Address);
}

// Delta is added to addresses, while IndexDelta is subtracted from buffer indexes, so taking code
// out needs a negative Delta and a positive IndexDelta. Without IndexDelta the indexes stay as
// they are.
void CodeEmitter::ShiftCodeAddresses(int16_t Position, int16_t Delta, std::optional<int16_t> IndexDelta) {
  CompilerState& s = C.S;
  auto moved = [Delta](int16_t& address) { address = static_cast<int16_t>(address + Delta); };
  if (Position < s.ProgramStartAddress - 1) moved(s.ProgramStartAddress);
  for (int16_t i = 0; i < s.SubroutineCount && i < kSubroutineTableSize; ++i) {
    SubroutineEntry& sub = s.SubroutineTable[static_cast<size_t>(i)];
    if (sub.EndAddress == -1 || sub.EndAddress < Position) continue;
    // A change inside a subroutine moves only its end; one before it moves both ends. With Delta
    // -4, a subroutine from 20 to 50 becomes 20 to 46 for Position 30, and 16 to 46 for Position
    // 10.
    if (Position >= sub.StartAddress) {
      moved(sub.EndAddress);
      continue;
    }
    moved(sub.StartAddress);
    moved(sub.EndAddress);
    if (sub.IsExceptionHandler) s.CompiledVectorTable[2] = sub.StartAddress;
    if (sub.InterruptNumber >= 1 && sub.InterruptNumber <= kCompiledVectorCount)
      s.CompiledVectorTable[static_cast<size_t>(sub.InterruptNumber - 1)] = sub.StartAddress;
  }
  auto addressOfEntry = [&s](int16_t index) {
    // An index outside the buffer gives -1, which is below any real code position, so the tests
    // below leave such an index unmoved.
    if (index < 0 || index >= kCodeBufferSize) return int32_t{-1};
    return static_cast<int32_t>(std::atoi(s.CodeBuffer[static_cast<size_t>(index)].Address.c_str()));
  };
  for (int16_t g = 0; g < s.GuardBlockCount && g < static_cast<int16_t>(s.GuardBlockTable.size()); ++g) {
    GuardBlock& block = s.GuardBlockTable[static_cast<size_t>(g)];
    // A block whose handler lies before Position is wholly in front of the change and keeps its
    // addresses.
    if (block.HandlerAddress < Position) continue;
    if (Position < block.StartAddress) moved(block.StartAddress);
    moved(block.HandlerAddress);
    if (!IndexDelta) continue;
    if (addressOfEntry(block.StoreIndex) >= Position)
      block.StoreIndex = static_cast<int16_t>(block.StoreIndex - *IndexDelta);
    if (block.RestoreIndex != -1 && addressOfEntry(block.RestoreIndex) >= Position)
      block.RestoreIndex = static_cast<int16_t>(block.RestoreIndex - *IndexDelta);
  }
  if (s.GuardBlockCount > 0 && Position <= s.CompiledVectorTable[2]) moved(s.CompiledVectorTable[2]);
}

void CodeEmitter::ReemitProgram(int16_t TargetCPU) {
  CompilerState& s = C.S;
  // The entries are copied first because emission starts again at index 0 and overwrites the same
  // buffer.
  const std::vector<CodeEntry> copied(s.CodeBuffer.begin(), s.CodeBuffer.begin() + s.CodeCount);
  s.CodeCount = 0;
  s.GeneratingCode = true;
  s.NextCodeAddress = 0;
  for (const CodeEntry& old : copied) {
    const std::string_view second = old.Op1.empty() ? std::string_view{} : std::string_view(old.Op2);
    const int16_t index =
        EmitInstruction(old.Mnemonic, old.Op1, second, old.Comment, old.SourceOffset, old.SourceLength);
    if (index < 0) continue;
    CodeEntry& fresh = s.CodeBuffer[static_cast<size_t>(index)];
    // EmitInstruction is not given these three marks, so they are carried over by hand, and before
    // the optimiser pass, which would otherwise run without them.
    fresh.HasCodeAddressOperand = old.HasCodeAddressOperand;
    fresh.CodeAddressOperand = old.CodeAddressOperand;
    fresh.DoNotOptimise = old.DoNotOptimise;
  }
  C.Optimiser.OptimizeCodePass(false, TargetCPU);
}

std::string CodeEmitter::SpecialRegisterName(int16_t RegisterNumber) {
  switch (RegisterNumber) {
    case 253:
      return "SP";
    case 254:
      return "SR";
    case 255:
      return "PC";
    default:
      return "??";
  }
}

// The search starts at entry 1 and the first match wins; an address of -1 in the table counts as
// none, and the result is empty when nothing matches.
std::string CodeEmitter::VariableNameAtAddress(int16_t Address) const {
  for (int i = 1; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = C.S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse && v.Address != -1 && v.Address == Address) return v.Name;
  }
  return {};
}

// Relies on the opcode table numbering the jumps in one unbroken run from JMP to TABI; an opcode
// added between them would count as a jump.
bool CodeEmitter::IsJumpOpcode(uint8_t Opcode) const {
  const auto& table = C.Sim.OpcodeTable;
  return Opcode >= table.FindOpCode("JMP") && Opcode <= table.FindOpCode("TABI");
}

// Takes the opcodes from ADD to DIV as one run, both ends included, so their order in the table
// matters here too.
bool CodeEmitter::IsArithmeticOpcode(uint8_t Opcode) const {
  const auto& table = C.Sim.OpcodeTable;
  return Opcode >= table.FindOpCode("ADD") && Opcode <= table.FindOpCode("DIV");
}

}  // namespace pentavore
