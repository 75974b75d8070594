#include "programs/program_optimisation.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/inst_cache_form.h"
#include "compiler/code_files/window_decoder.h"
#include "compiler/compiler_workspace.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/instruction_encoding.h"
#include "loader/instruction_transfer.h"
#include "programs/coupled_cpus.h"
#include "programs/instruction_memory.h"
#include "programs/instruction_undo.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int kInformationStyle = 64;
// A program with handlers whose compilation the compiler no longer holds.
constexpr int16_t kUnknownHandlersError = 3061;

int16_t PidOfRow(const ListView& List, int Row) { return static_cast<int16_t>(std::atoi(List.Item(Row).Tag.c_str())); }

// The program's row in Cpu's program list, or -1.
int ProgramListRow(const SimForm& Cpu, int16_t Pid) {
  const ProcessRecord& program = Cpu.Simulation().ProcessTable[Pid];
  const int16_t row = program.ProgramListRows[static_cast<size_t>(Cpu.MyProcessorNo)];
  const ListView& list = Cpu.ProgramInfoListView;
  return row >= 0 && row < list.Count() && PidOfRow(list, row) == Pid ? row : -1;
}

// The CPU the passes optimise for: the compiler window's "Optimize for CPU".
int16_t TargetCpu(const Simulator& Sim) {
  return static_cast<int16_t>(std::atoi(Sim.CompilerUserFrm->CPUListCombo.Text().c_str()));
}

std::vector<uint8_t> CodeBufferBytes(const CompilerState& S) {
  std::vector<uint8_t> bytes;
  for (int16_t i = 0; i < S.CodeCount; ++i) {
    const auto code = S.CodeBuffer[static_cast<size_t>(i)].Code.View();
    bytes.insert(bytes.end(), code.begin(), code.end());
  }
  return bytes;
}

bool InsideBuffer(const CompilerState& S, int16_t Index) { return Index >= 0 && Index < S.CodeCount; }

// The compiler's guard and vector tables are left by its last compilation. They describe
// this program only when the program came from that compilation and nothing has moved
// since: the compiler compiled a program of its name, the program's vectors and exception
// ranges are the tables' entries, the assembly kept every address (no jump by a distance
// grew), and each guard block's store stands at the table's index, inside the buffer,
// holding the handler address the compiler patched in.
bool TablesAreProgramsOwn(const CompilerState& S, const std::string& CompiledName, const ProcessRecord& Program,
                          int16_t CodeSizeBefore) {
  const int16_t count = S.GuardBlockCount;
  if (CompiledName != Program.ProgramName || S.NextCodeAddress != CodeSizeBefore) return false;
  if (count < 0 || count > static_cast<int>(S.GuardBlockTable.size())) return false;
  if (Program.ExceptionHandlerCount != count || static_cast<int>(Program.ExceptionHandlers.size()) < count) return false;
  for (size_t i = 0; i < Program.InterruptVectors.size(); ++i)
    if (Program.InterruptVectors[i] != S.CompiledVectorTable[i]) return false;
  for (int16_t g = 0; g < count; ++g) {
    const GuardBlock& block = S.GuardBlockTable[static_cast<size_t>(g)];
    const ExceptionHandlerRange& range = Program.ExceptionHandlers[static_cast<size_t>(g)];
    if (range.StartOffset != block.StartAddress || range.EndOffset != block.HandlerAddress) return false;
    if (!InsideBuffer(S, block.StoreIndex) || (block.RestoreIndex != -1 && !InsideBuffer(S, block.RestoreIndex)))
      return false;
    if (S.CodeBuffer[static_cast<size_t>(block.StoreIndex)].Op1 != "#" + std::to_string(block.HandlerAddress))
      return false;
  }
  return true;
}

bool HasHandlers(const ProcessRecord& Program) {
  if (Program.ExceptionHandlerCount > 0) return true;
  for (const int16_t vector : Program.InterruptVectors)
    if (vector != -1) return true;
  return false;
}

// The program's handlers moved with its code: its exception ranges and vectors, and the
// vectors of the interrupt windows of the CPUs that hold it.
void FollowHandlers(const CompilerState& S, ProcessRecord& Program, const std::vector<SimForm*>& Cpus) {
  for (int16_t g = 0; g < Program.ExceptionHandlerCount; ++g) {
    const GuardBlock& block = S.GuardBlockTable[static_cast<size_t>(g)];
    Program.ExceptionHandlers[static_cast<size_t>(g)] = ExceptionHandlerRange{block.StartAddress, block.HandlerAddress};
  }
  for (size_t i = 0; i < Program.InterruptVectors.size(); ++i) {
    if (Program.InterruptVectors[i] == -1) continue;
    Program.InterruptVectors[i] = S.CompiledVectorTable[i];
    for (SimForm* cpu : Cpus)
      if (cpu->IntVectorsFrm)
        cpu->IntVectorsFrm->SetInterruptVectorAddress(static_cast<int16_t>(i + 1), S.CompiledVectorTable[i]);
  }
}

// A row names plain registers: which held a compiler temporary whose value may be
// dropped, which value is a code address that moves with the code, and which inline code
// must stay as written, only the program's own compilation knows. When the compiler still
// holds it, entry for entry with the same bytes, its marks come back; otherwise none is
// set (the emitter would take them from the register table the last compilation left).
void CarryCompiledMarks(CompilerState& S, const std::vector<CodeEntry>& Compiled, bool SameName) {
  bool same = SameName && static_cast<int>(Compiled.size()) == S.CodeCount;
  for (int16_t i = 0; same && i < S.CodeCount; ++i) {
    const auto a = S.CodeBuffer[static_cast<size_t>(i)].Code.View();
    const auto b = Compiled[static_cast<size_t>(i)].Code.View();
    same = std::equal(a.begin(), a.end(), b.begin(), b.end());
  }
  for (int16_t i = 0; i < S.CodeCount; ++i) {
    CodeEntry& entry = S.CodeBuffer[static_cast<size_t>(i)];
    const CodeEntry* mark = same ? &Compiled[static_cast<size_t>(i)] : nullptr;
    entry.Op1IsTemp = mark && mark->Op1IsTemp;
    entry.Op2IsTemp = mark && mark->Op2IsTemp;
    entry.HasCodeAddressOperand = mark && mark->HasCodeAddressOperand;
    entry.CodeAddressOperand = mark ? mark->CodeAddressOperand : entry.CodeAddressOperand;
    entry.DoNotOptimise = mark && mark->DoNotOptimise;
  }
}

// The passes the compiler window's options ask for, over the program assembled into the
// code buffer, in the compiler's own order.
void RunOptimiserPasses(Simulator& Sim, bool TablesOwned) {
  CompilerState& s = Sim.Compiler;
  SourceCompiler compiler(Sim);
  CodeOptimiser& optimiser = compiler.Optimiser;
  while (optimiser.OptimizeCodePass(false, TargetCpu(Sim))) {
  }
  if (s.CompilerOptions[CompilerOption::InsertNops]) optimiser.OptimizeCodePass(true, TargetCpu(Sim));
  if (s.CompilerOptions[CompilerOption::OptimiseDependencies]) {
    optimiser.CountDependencies();
    int16_t position = 0;
    do {
      int16_t moved = 0;
      position = optimiser.RescheduleCode(position, moved);
      optimiser.CountDependencies();
    } while (position != 0);
  }
  if (s.CompilerOptions[CompilerOption::RelativeJumps] || s.CompilingLibrary) optimiser.UseRelativeJumps();
  if (TablesOwned) compiler.Guards.PatchGuardBlocks();
}

// The optimised code read back as rows: plain instructions, no labels, no breakpoints.
// Raises 2040 when the reader cannot go on.
std::vector<StoredInstruction> ReadBackRows(Simulator& Sim, int16_t CodeSize, const OptimisedCodeReader& Reader) {
  Reader.Load(CodeSize);
  std::vector<StoredInstruction> rows;
  int16_t address = 0;
  while (address < CodeSize) {
    const int16_t at = address;
    int16_t length = 0;
    const std::string text = Reader.Read(address, length);
    if (address <= at || length <= 0)
      throw SimError(kBadCodeFormatError, "Dis-assembly failed - bad code format at address " + std::to_string(at));
    const uint8_t opcode = Sim.OpcodeTable.OpcodeOf(DisectInstruction(text).OpCode);
    const int16_t group = Sim.OpcodeTable.IsOpcode(opcode) ? Sim.OpcodeTable[opcode].Group : int16_t{0};
    rows.push_back(StoredInstruction{.BreakPoint = false, .Instruction = text, .InstType = group});
  }
  return rows;
}

// Rows of the program at Base on Cpu, and the base of the next program above it (or the
// end of code memory).
struct ProgramSpan {
  int Rows = 0;
  int32_t NextBase = kHighestCodeAddress;
};

ProgramSpan SpanOf(const SimForm& Cpu, int16_t Base) {
  ProgramSpan span;
  for (int16_t row = 0; row < Cpu.Code.InstListPtr(); ++row) {
    const int16_t owner = Cpu.Code.Record(row).OwnerBaseAddress;
    if (owner == Base) ++span.Rows;
    if (owner > Base && owner < span.NextBase) span.NextBase = owner;
  }
  return span;
}

// The new rows must fit every CPU's instruction list, and the code must fit below the
// program that follows; nothing has changed when this refuses.
void CheckRoom(const std::vector<SimForm*>& Cpus, const ProcessRecord& Program, size_t NewRows, int16_t CodeSize) {
  for (const SimForm* cpu : Cpus) {
    const ProgramSpan span = SpanOf(*cpu, Program.BaseAddress);
    if (cpu->Code.InstListPtr() - span.Rows + static_cast<int>(NewRows) > kMaxInstructionRecords)
      throw SimError(kCodeLinesError, "Maximum code lines is exceeded!");
    if (Program.BaseAddress + CodeSize > span.NextBase)
      throw SimError(kCodeAddressError, span.NextBase == kHighestCodeAddress
                                            ? "Maximum code address is exceeded!"
                                            : "Cannot find space for " + Program.ProgramName);
  }
}

// Replaces the program's rows on Cpu by Rows; false when they could not all go in (the
// reason has been shown).
bool PlaceRows(SimForm& Cpu, int16_t Root, const std::vector<StoredInstruction>& Rows, bool Loading) {
  ProcessRecord& program = Cpu.Simulation().ProcessTable[Root];
  const int16_t base = program.BaseAddress;
  Cpu.Code.RemoveProgramRows(base);
  Cpu.Labels.ClearProgramAddressLabels(base);
  program.StoredInstructions = Rows;
  const TransferOptions options{
      .NoSwapOut = true, .NewBaseAddress = std::nullopt, .DontCheckLabel = true, .NoProgressDisplay = true};
  if (!TransferProcessInstToMem(Cpu, Root, options) || !Cpu.Code.UpdateMemoryInstructions(Loading)) return false;
  Cpu.ValidateJumpAddresses(base);
  Cpu.InstCacheFrm->FlushInstCache(false);
  Cpu.FlushAllPipelines();
  return true;
}

// What the compiler's tables hold, enough to tell whether another action has put a
// compilation of its own into them.
struct TablesMark {
  std::string ProgramName;
  int16_t CodeCount = 0;
  int16_t StartAddress = 0;
  std::vector<uint8_t> Code;
  bool operator==(const TablesMark&) const = default;
};

TablesMark MarkOf(const CompilerState& S) {
  return {S.ProgramName, S.CodeCount, S.ProgramStartAddress, CodeBufferBytes(S)};
}

// What a failed re-lay puts back: the program's start, stored rows and code, each CPU's
// STARTADDRESS cell and rows, and the compiler's tables, unless another action (a
// compilation while a notice of the re-lay was open) has filled them since: that stays.
class ProgramKeeper {
 public:
  ProgramKeeper(Simulator& Sim, int16_t Root, const std::vector<SimForm*>& Cpus)
      : Sim_(Sim), Root_(Root), Cpus_(Cpus), Program_(Sim.ProcessTable[Root]), Compiler_(Sim.Compiler) {
    for (SimForm* cpu : Cpus) {
      const int row = StartRow(*cpu);
      StartCells_.push_back(row < 0 ? std::string() : cpu->ProgramInfoListView.Cell(row, "STARTADDRESS"));
    }
  }

  void RowsTouched() { RowsTouched_ = true; }

  // PlaceRows, noting tables that another action filled while a refusal's notice was open
  // (a refused placement assembles nothing after its notice).
  bool Place(SimForm& Cpu, const std::vector<StoredInstruction>& Rows, bool Loading) {
    const TablesMark before = MarkOf(Sim_.Compiler);
    const bool placed = PlaceRows(Cpu, Root_, Rows, Loading);
    if (!placed && !(MarkOf(Sim_.Compiler) == before)) Theirs_ = Sim_.Compiler;
    return placed;
  }

  void Restore() {
    ProcessRecord& program = Sim_.ProcessTable[Root_];
    // The rows went in before, so they go in again; a CPU that refused all the same
    // has said why, and the others still get theirs. The errors are shown once
    // everything is back.
    std::vector<SimError> errors;
    if (RowsTouched_)
      for (SimForm* cpu : Cpus_) {
        try {
          Place(*cpu, Program_.StoredInstructions, true);
        } catch (const SimError& error) {
          errors.push_back(error);
        }
      }
    program.StartAddress = Program_.StartAddress;
    program.StoredInstructions = Program_.StoredInstructions;
    program.CodeBytes = Program_.CodeBytes;
    program.CodeSize = Program_.CodeSize;
    program.CodeCRC = Program_.CodeCRC;
    for (size_t i = 0; i < Cpus_.size(); ++i) ShowStart(*Cpus_[i], StartCells_[i]);
    Sim_.Compiler = Theirs_ ? *Theirs_ : Compiler_;
    for (const SimError& error : errors) Sim_.ReportProgramError(error.Number, error.Description, error.Source);
  }

  // The program's STARTADDRESS cell on Cpu shows Text.
  void ShowStart(SimForm& Cpu, const std::string& Text) const {
    const int row = StartRow(Cpu);
    if (row >= 0) Cpu.ProgramInfoListView.SetCell(row, "STARTADDRESS", Text);
  }

 private:
  int StartRow(const SimForm& Cpu) const { return ProgramListRow(Cpu, Root_); }

  Simulator& Sim_;
  int16_t Root_;
  std::vector<SimForm*> Cpus_;
  const ProcessRecord Program_;
  const CompilerState Compiler_;
  std::vector<std::string> StartCells_;
  bool RowsTouched_ = false;
  std::optional<CompilerState> Theirs_;
};

}  // namespace

OptimisedCodeReader BinaryWindowCodeReader(Simulator& Sim) {
  auto bytes = std::make_shared<std::vector<uint8_t>>();
  OptimisedCodeReader reader;
  reader.Load = [&Sim, bytes](int16_t CodeSize) {
    *bytes = CodeBufferBytes(Sim.Compiler);
    bytes->resize(static_cast<size_t>(std::max<int16_t>(CodeSize, 0)));
  };
  reader.Read = [&Sim, bytes](int16_t& Address, int16_t& Length) {
    return DecodeInstructionAt(Sim, *bytes, Address, Length);
  };
  return reader;
}

void ReloadOptimizedProgram(SimForm& Cpu, int16_t Pid, const OptimisedCodeReader& Reader) {
  Simulator& sim = Cpu.Simulation();
  if (!IsValidPid(sim.ProcessTable, Pid)) return;
  RefuseWhileCompiling(sim);
  const int16_t root = CodeOwnerOf(sim.ProcessTable, Pid);
  // The rows are what is optimised: a program swapped out keeps its code only in its
  // stored rows, so it comes back in first.
  if (sim.ProcessTable[root].SwappedOut && !Cpu.SwapProgramIn(root, false)) return;
  // The CPUs that share the memory and hold the program.
  std::vector<SimForm*> cpus;
  for (SimForm* cpu : CpusSharingCodeWith(sim, Cpu.MyProcessorNo))
    if (cpu == &Cpu || ProgramListRow(*cpu, root) >= 0) cpus.push_back(cpu);
  ProgramKeeper keeper(sim, root, cpus);
  ProcessRecord& program = sim.ProcessTable[root];
  const int16_t oldRows = static_cast<int16_t>(SpanOf(Cpu, program.BaseAddress).Rows);
  try {
    const int16_t sizeBefore = program.CodeSize;
    const std::string compiledName = sim.Compiler.ProgramName;
    const std::vector<CodeEntry> compiled(sim.Compiler.CodeBuffer.begin(),
                                          sim.Compiler.CodeBuffer.begin() + std::max<int16_t>(sim.Compiler.CodeCount, 0));
    Cpu.Code.AssembleProgramInstructions(root, true);
    CompilerState& s = sim.Compiler;
    CarryCompiledMarks(s, compiled, compiledName == program.ProgramName);
    const bool tablesOwned = TablesAreProgramsOwn(s, compiledName, program, sizeBefore);
    // Handlers are reached through vectors and guard stores that only the program's own
    // compilation knows; without it the passes could move them out from under them.
    if (!tablesOwned && HasHandlers(program))
      throw SimError(kUnknownHandlersError, "Cannot optimize " + program.ProgramName +
                                                ": its handlers are known only to its own compilation");
    // Another compilation's guard blocks must neither steer nor be moved by the passes.
    if (!tablesOwned) s.GuardBlockCount = 0;
    RunOptimiserPasses(sim, tablesOwned);

    int32_t codeSize = 0;
    for (int16_t i = 0; i < s.CodeCount; ++i) codeSize += s.CodeBuffer[static_cast<size_t>(i)].Code.Count;
    if (program.BaseAddress + codeSize > kHighestCodeAddress)
      throw SimError(kCodeAddressError, "Maximum code address is exceeded!");
    const std::vector<StoredInstruction> rows = ReadBackRows(sim, static_cast<int16_t>(codeSize), Reader);
    CheckRoom(cpus, program, rows.size(), static_cast<int16_t>(codeSize));

    program.StartAddress = s.ProgramStartAddress;
    program.StoredInstructions = rows;
    for (SimForm* cpu : cpus) keeper.ShowStart(*cpu, SupportModule::PaddedNumber(s.ProgramStartAddress, 4));
    keeper.RowsTouched();
    for (SimForm* cpu : cpus)
      if (!keeper.Place(*cpu, rows, cpu != &Cpu))
        throw SimError(kCodeAddressError, "Cannot find space for " + program.ProgramName);
    if (tablesOwned) FollowHandlers(s, program, cpus);
    // A PC saved in the old code means nothing in the new: the program starts afresh.
    program.SavedPC = program.StartAddress;
  } catch (...) {
    keeper.Restore();
    throw;
  }
  // The program is other code now: placing rows kept the identity of the code before.
  program.CodeCRC = static_cast<uint32_t>(sim.CompilerUserFrm->GetCRC32OfCodeData(program.CodeBytes));
  // UNDO cannot take back edits of rows that are gone.
  InvalidateUndoActionsOf(sim, program.BaseAddress,
                          static_cast<int16_t>(oldRows - SpanOf(Cpu, program.BaseAddress).Rows));
}

void ReloadOptimizedProgram(SimForm& Cpu, int16_t Pid) {
  ReloadOptimizedProgram(Cpu, Pid, BinaryWindowCodeReader(Cpu.Simulation()));
}

void OptimizeCurrentProgram(SimForm& Cpu) {
  Simulator& sim = Cpu.Simulation();
  if (!sim.CompilerUserFrm->OptimizeCheck.Ticked()) {
    sim.ShowMessage("You need to select optimization options", kInformationStyle);
    return;
  }
  const ListView& list = Cpu.ProgramInfoListView;
  const int row = list.SelectedIndex();
  if (list.Count() == 0 || row < 0) return;
  if (RefuseCodeChangeWhileRunning(sim, Cpu.MyProcessorNo)) return;
  try {
    ReloadOptimizedProgram(Cpu, PidOfRow(list, row));
  } catch (const SimError& error) {
    sim.ReportProgramError(error.Number, error.Description, error.Source);
  }
}

}  // namespace pentavore
