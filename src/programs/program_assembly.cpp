#include "programs/program_assembly.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/compiler_workspace.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/instruction_encoding.h"
#include "programs/instruction_record.h"
#include "programs/process_record.h"
#include "programs/process_table.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kDirectAddressMode = 2;
constexpr int kRelativeMode = 5;
constexpr int kRelativeRegisterIndirectMode = 7;

// One instruction row as the emitter is given it.
struct RowToEmit {
  std::string Mnemonic;
  int OperandCount = 0;
  std::array<std::string, 2> Operands;  // as the code buffer lists them
  std::array<std::string, 2> Emitted;   // as the emitter is handed them
  // The emitter has no form for two operands the CPU knows: a distance held in memory at
  // a register ("+@R"), and an address of the upper half (a jump to a label that no
  // longer exists gives -1), which it would read as a distance. A form of the same size
  // stands in, and the CPU's own bytes replace the emitter's.
  bool StandIn = false;
  InstructionBytes Bytes;  // the CPU's own encoding
  std::string Description;
  bool RelativeJump = false;  // a one-operand jump by a distance
  int16_t Distance = 0;
};

// A row read as the CPU reads it, so that labels, "H" numbers and the predict-taken mark
// come out exactly as the CPU's bytes have them.
RowToEmit ReadRow(const InstructionRecord& Record, const DecodeContext& Context) {
  const OpcodeTableType& table = Context.OpcodeTable;
  DecodedInstruction decoded;
  InstDecoder(Record.Instruction, decoded, Context);
  RowToEmit row;
  row.Bytes = EncodeInstruction(decoded, table);
  const InstructionOfBytes read = ReadInstructionBytes(row.Bytes.View(), table);
  const OpcodeEntry& entry = table[read.Opcode];
  row.Mnemonic = entry.Mnemonic;
  row.Description = entry.Description;
  row.OperandCount = read.OperandCount;
  for (int i = 0; i < read.OperandCount; ++i) {
    const OperandBytes& operand = read.Operands[static_cast<size_t>(i)];
    std::string& listed = row.Operands[static_cast<size_t>(i)];
    std::string& emitted = row.Emitted[static_cast<size_t>(i)];
    listed = emitted = OperandTextOf(operand);
    if (operand.Mode == kDirectAddressMode && operand.Data < 0) {
      emitted = "?";
      row.StandIn = true;
    } else if (operand.Mode == kRelativeRegisterIndirectMode) {
      emitted.erase(1, 1);  // "+@R02" stands in as "+R02"
      row.StandIn = true;
    }
  }
  row.RelativeJump = read.OperandCount == 1 && entry.JumpKind > 0 && read.Operands[0].Mode == kRelativeMode;
  row.Distance = read.Operands[0].Data;
  return row;
}

class ProgramAssembler {
 public:
  explicit ProgramAssembler(Simulator& Sim) : Compiler_(Sim), S_(Sim.Compiler) {}

  void EmptyBuffer() {
    S_.CodeCount = 0;
    S_.NextCodeAddress = 0;
    S_.NextDataAddress = kFirstDataAddress;
  }

  void Start(const ProcessRecord& Program) {
    EmptyBuffer();
    S_.ProgramName = Program.ProgramName;
    S_.ProgramStartAddress = Program.StartAddress;
    // Left over from the last compilation, these would silence the emitter or give the
    // entries a source position.
    S_.EmissionSuppressed = false;
    S_.TokenCursor = -1;
  }

  void Emit(const RowToEmit& Row, std::string_view Op1, std::string_view Op2) {
    const int16_t index = S_.CodeCount;
    Compiler_.Emitter.EmitInstruction(Row.Mnemonic, Op1, Op2, Row.StandIn ? Row.Description : std::string());
    if (!Row.StandIn || S_.CodeCount != index + 1) return;
    CodeEntry& entry = S_.CodeBuffer[static_cast<size_t>(index)];
    entry.Code = Row.Bytes;
    entry.Op1 = Row.Operands[0];
    entry.Op2 = Row.Operands[1];
  }

  void Emit(const RowToEmit& Row) { Emit(Row, Row.Emitted[0], Row.Emitted[1]); }

  CompilerState& State() { return S_; }

 private:
  SourceCompiler Compiler_;
  CompilerState& S_;
};

// Each instruction's address before and after the relative jumps grow, in row order.
struct AddressMap {
  std::vector<int16_t> Old;
  std::vector<int16_t> New;

  // The new address of the instruction that began at Address before, if one did.
  std::optional<int16_t> Moved(int16_t Address) const {
    const auto found = std::lower_bound(Old.begin(), Old.end(), Address);
    if (found == Old.end() || *found != Address) return std::nullopt;
    return New[static_cast<size_t>(found - Old.begin())];
  }
};

}  // namespace

InstructionParts DisectInstruction(std::string_view Instruction) {
  using SupportModule::TrimBlanks;
  InstructionParts parts;
  const size_t blank = Instruction.find(' ');
  parts.OpCode = std::string(Instruction.substr(0, blank));
  if (blank == std::string_view::npos) return parts;
  const std::string_view operands = Instruction.substr(blank + 1);
  const size_t comma = operands.find(',');
  if (comma == std::string_view::npos) {
    parts.Opnd1 = std::string(TrimBlanks(operands));
    return parts;
  }
  // Before a comma the operand is kept as written, blanks included.
  parts.Opnd1 = std::string(operands.substr(0, comma));
  parts.Opnd2 = std::string(TrimBlanks(operands.substr(comma + 1)));
  return parts;
}

void RefuseWhileCompiling(Simulator& Sim) { CompilerWorkspaceClaim::RefuseWhileBusy(Sim); }

void AssembleProgram(SimForm& Cpu, std::span<const InstructionRecord> Rows, ProcessRecord& Program,
                     bool ConvertRelAddresses) {
  Simulator& sim = Cpu.Simulation();
  const CompilerWorkspaceClaim claim(sim);

  // Every row is read before the compiler's tables are touched.
  DecodeContext context = Cpu.DecodingContext();
  context.Prediction = nullptr;
  context.CurrentInstBytes = nullptr;
  context.OperandForwarding = false;
  context.BaseAddress = Program.BaseAddress;
  std::vector<RowToEmit> rows;
  int16_t logical = 0;
  for (const InstructionRecord& record : Rows) {
    if (record.IsLabelRow() || record.OwnerBaseAddress != Program.BaseAddress) continue;
    context.PCRegisterVirtual = logical;
    rows.push_back(ReadRow(record, context));
    logical = static_cast<int16_t>(logical + rows.back().Bytes.Count);
  }

  ProgramAssembler assembler(sim);
  CompilerState& s = assembler.State();
  assembler.Start(Program);
  int16_t startAddress = Program.StartAddress;
  AddressMap map;
  if (ConvertRelAddresses) {
    // A jump by a distance takes one byte more as a jump to an address.
    int16_t growth = 0;
    for (const RowToEmit& row : rows) {
      map.Old.push_back(s.NextCodeAddress);
      map.New.push_back(static_cast<int16_t>(s.NextCodeAddress + growth));
      if (row.RelativeJump) ++growth;
      assembler.Emit(row);
    }
    assembler.EmptyBuffer();
    if (const auto moved = map.Moved(s.ProgramStartAddress)) startAddress = s.ProgramStartAddress = *moved;
  }

  for (size_t index = 0; index < rows.size(); ++index) {
    const RowToEmit& row = rows[index];
    if (!ConvertRelAddresses || !row.RelativeJump) {
      assembler.Emit(row);
      continue;
    }
    const int16_t old = map.Old[index];
    const auto target = static_cast<int16_t>(old + row.Distance);
    const auto moved = map.Moved(target);
    if (!moved)
      throw SimError(kUnconvertibleJumpError, "Cannot convert the jump at address " + std::to_string(old) +
                                                  ": its target " + std::to_string(target) +
                                                  " is not the start of an instruction of the program");
    assembler.Emit(row, std::to_string(*moved), {});
  }

  Program.CodeBytes.clear();
  for (int16_t i = 0; i < s.CodeCount; ++i) {
    const auto bytes = s.CodeBuffer[static_cast<size_t>(i)].Code.View();
    Program.CodeBytes.insert(Program.CodeBytes.end(), bytes.begin(), bytes.end());
  }
  Program.CodeCRC = static_cast<uint32_t>(sim.CompilerUserFrm->GetCRC32OfCode());
  Program.CodeSize = s.NextCodeAddress;
  Program.StartAddress = startAddress;
}

void AssembleCurrentProgram(SimForm& Cpu) {
  const ListView& list = Cpu.ProgramInfoListView;
  const int row = list.SelectedIndex();
  if (list.Count() == 0 || row < 0) return;
  Simulator& sim = Cpu.Simulation();
  const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
  if (!IsValidPid(sim.ProcessTable, pid)) return;
  if (sim.ProcessTable[CodeOwnerOf(sim.ProcessTable, pid)].CodeSize < 1) {
    sim.Host().MessageBox("Cannot assemble empty program", MessageStyle::Exclamation, Simulator::kProductName, false);
    return;
  }
  try {
    Cpu.Code.AssembleProgramInstructions(pid, false);
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description, error.Source);
    return;
  }
  Cpu.ShowProgramAssembly(pid, list.Item(row).Text());
}

}  // namespace pentavore
