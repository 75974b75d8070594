#include <algorithm>
#include <optional>

#include "app/simulator.h"
#include "compiler/code_files/code_file_decoder.h"
#include "compiler/code_files/instruction_reading.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "shell/number_text.h"

// The rebuild of the compiler's tables from code bytes: every instruction goes through the
// emitter again, the literals back into the pool, and the code list shows the result as
// after a compilation, with no source behind it.

namespace pentavore {
namespace {

constexpr int16_t kDirectAddressMode = 2;
constexpr int kLargestRegisterText = 255;

// The emitter has no text for three operands that code can hold: a negative direct address
// (it would read "-4" as a distance), a relative register operand beyond one byte, and a
// distance in memory at a register ("+@R2"). A form of the same size stands in, and the
// code's own bytes and texts replace the emitter's.
std::optional<std::string> StandInFor(const OperandBytes& Operand) {
  if (Operand.Mode == kDirectAddressMode && Operand.Data < 0) return "?";
  if (Operand.Mode == kRelativeRegisterIndirectMode) return "+R0";
  if (Operand.Mode == kRelativeRegisterMode && (Operand.Data > kLargestRegisterText || Operand.Data < -kLargestRegisterText))
    return "+R0";
  return std::nullopt;
}

void Emit(SourceCompiler& Compiler, const CodeFileInstruction& Instruction, const OpcodeTableType& OpcodeTable) {
  std::array<std::string, 2> emitted = Instruction.Operands;
  bool standIn = false;
  for (int i = 0; i < Instruction.OperandCount; ++i) {
    if (const auto text = StandInFor(Instruction.Read.Operands[static_cast<size_t>(i)])) {
      emitted[static_cast<size_t>(i)] = *text;
      standIn = true;
    }
  }
  CompilerState& s = Compiler.S;
  const int16_t index = s.CodeCount;
  const std::string comment = standIn ? OpcodeTable[Instruction.Read.Opcode].Description : std::string();
  Compiler.Emitter.EmitInstruction(Instruction.Mnemonic, emitted[0], emitted[1], comment);
  if (!standIn) return;
  CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(index)];
  entry.Code = Instruction.Bytes;
  entry.Op1 = Instruction.Operands[0];
  entry.Op2 = Instruction.Operands[1];
}

std::string InstructionText(const CodeEntry& Entry) {
  std::string text = Entry.Mnemonic;
  if (!Entry.Op1.empty()) text += " " + Entry.Op1;
  if (!Entry.Op2.empty()) text += ", " + Entry.Op2;
  return text;
}

void AddHeader(ListView& List, const char* Title, const char* Tag) {
  List.AddItem("", "0");
  const int row = List.AddItem("****", Tag);
  List.SetCell(row, "INSTRUCTION", Title);
}

}  // namespace

void CompilerUserForm::DisassembleCodeFile(std::span<const uint8_t> CodeBytes, const std::vector<StringLiteral>& Literals,
                                           int16_t LiteralCount, int16_t StartAddress, int16_t CodeSize,
                                           CodeModes Modes) {
  const std::span<const uint8_t> code = CodeBytes.first(std::clamp<size_t>(CodeSize < 0 ? 0 : CodeSize, 0, CodeBytes.size()));
  // Every instruction is read before anything changes: a bad byte leaves the tables and the
  // list as they were.
  const std::vector<CodeFileInstruction> instructions = DecodeCodeFile(code, Sim.OpcodeTable, Sim.RegisterCount, Modes);

  CompilerState& s = Sim.Compiler;
  s.CodeCount = 0;
  s.NextCodeAddress = 0;
  s.ProgramStartAddress = StartAddress;
  s.GeneratingCode = true;
  // Left over from a compilation, these would silence the emitter, give the entries a source
  // position or record registers for a subroutine.
  s.EmissionSuppressed = false;
  s.DeclarationsPass = false;
  s.TokenCursor = -1;
  s.CurrentSubroutine = -1;
  ListView& list = *CodeListView[static_cast<size_t>(
      std::clamp<int16_t>(CurrentCodeIndex, 0, static_cast<int16_t>(CodeListView.size() - 1)))];
  list.Clear();
  SetCodeButtons(false);

  SourceCompiler compiler(Sim);
  for (const CodeFileInstruction& instruction : instructions) Emit(compiler, instruction, Sim.OpcodeTable);

  AddHeader(list, "CODE:", "-2");
  int codeSize = 0;
  for (int16_t i = 0; i < s.CodeCount; ++i) {
    const CodeEntry& entry = s.CodeBuffer[static_cast<size_t>(i)];
    const int row = list.AddItem(SupportModule::PaddedNumber(std::atoi(entry.Address.c_str()), 4), entry.Size);
    list.SetCell(row, "INSTRUCTION", InstructionText(entry));
    list.SetCell(row, "CODE", SupportModule::BytesToHex(entry.Code.Bytes.data(), entry.Code.View().size()));
    list.SetCell(row, "COMMENTS", entry.Comment);
    list.EnsureVisible(row);
    codeSize += entry.Code.Count;
  }

  const int16_t count = std::clamp<int16_t>(LiteralCount, 0, static_cast<int16_t>(Literals.size()));
  s.StringLiteralPool.assign(static_cast<size_t>(count) + 1, StringLiteral{});
  s.StringLiteralCount = count;
  for (int16_t i = 0; i < count; ++i) {
    const StringLiteral& given = Literals[static_cast<size_t>(i)];
    StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
    literal.Address = given.Address;
    literal.Length = given.Length;
    literal.Text = given.Text;
  }

  // The data rows stand at a running offset, whatever the literals' addresses.
  AddHeader(list, "DATA:", "-3");
  int offset = 0;
  for (int16_t i = 0; i < count; ++i) {
    const StringLiteral& literal = s.StringLiteralPool[static_cast<size_t>(i)];
    if (!literal.Text.empty()) {
      const int row = list.AddItem(SupportModule::PaddedNumber(offset, 4), std::to_string(literal.Length));
      list.SetCell(row, "INSTRUCTION", literal.Text);
      list.SetCell(row, "CODE", SupportModule::TextToHex(literal.Text));
      list.SetCell(row, "COMMENTS", "Data");
      list.EnsureVisible(row);
    }
    offset += literal.Length;
  }

  StartAddressTextBox.SetText(std::to_string(StartAddress));
  CodeSizeTextBox.SetText(std::to_string(codeSize));
  SetCodeButtons(true);
}

}  // namespace pentavore
