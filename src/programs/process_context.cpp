#include "programs/process_context.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/cache_form.h"
#include "cpu/interrupt_vectors_form.h"
#include "memory/data_memory.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/process_record.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// Dirty lines of the data cache go back to their processes' memory before a switch; the
// cache keeps no dirty lines yet.
void CleanDataCache(SimForm&) {}

int16_t MarkOf(const Control& Box) { return static_cast<int16_t>(std::atoi(Box.Tag().c_str())); }

void SaveStack(const SimForm& Cpu, ProcessRecord& Record) {
  const int depth = std::min<int>(static_cast<int>(Cpu.StackValues.size()), kSavedStackEntries);
  const int top = static_cast<int>(Cpu.StackValues.size()) - 1;
  for (int row = 0; row < depth; ++row)
    Record.SavedStack[row] = {Cpu.StackValues[top - row], static_cast<bool>(Cpu.StackChecks[top - row])};
  Record.SavedStackDepth = static_cast<int16_t>(depth);
  Record.SavedStackMark = MarkOf(Cpu.StackListView);
}

// Every register in force is saved, with what its row shows of its watch.
void SaveRegisters(SimForm& Cpu, ProcessRecord& Record) {
  const int16_t count = Cpu.Registers.RegisterCount();
  Record.SavedRegisters.resize(count);
  const ListView& rows = Cpu.RegSetListView;
  const int ruleColumn = rows.ColumnIndex("WCONDITION"), valueColumn = rows.ColumnIndex("WVALUE");
  for (int16_t r = 0; r < count; ++r) {
    SavedRegisterEntry& saved = Record.SavedRegisters[r];
    saved.AccessMark = Cpu.Registers.AccessWord(r);
    // Reading the value for the save takes away a pending read, after its mark was kept.
    saved.Value = Cpu.Registers.GetRegisterValue(r);
    const bool hasRow = r < rows.Count();
    saved.WatchOn = hasRow && rows.Item(r).Checked;
    saved.WatchRule = hasRow ? rows.Cell(r, ruleColumn) : std::string();
    saved.WatchValue = hasRow ? rows.Cell(r, valueColumn) : std::string();
    saved.Forward = Cpu.Registers.ForwardEntry(r);
  }
}

// The stack list shows the restored stack with the rest of the machine, when the display
// hold ends.
void RestoreStack(SimForm& Cpu, const ProcessRecord& Record) {
  Cpu.Stack.Clear();
  Cpu.Registers.SetAccessWord(kStackPointerRegister, 0);
  // The deepest entry goes first, so the rows come back in their saved order.
  const int depth = std::clamp<int>(Record.SavedStackDepth, 0, kSavedStackEntries);
  for (int i = depth - 1; i >= 0; --i) {
    Cpu.PushToStack(Record.SavedStack[i].Value);
    Cpu.StackChecks.back() = Record.SavedStack[i].Checked;
  }
}

// Registers the record did not save are cleared, so nothing of the previous program stays.
// The record saves no more registers than the CPU and its list have (the caller checks).
// Each register's watch is the one its row shows before the row is restored.
void RestoreRegisters(SimForm& Cpu, const ProcessRecord& Record) {
  ListView& rows = Cpu.RegSetListView;
  const size_t saved = Record.SavedRegisters.size();
  std::array<int16_t, kStackPointerRegister> values{};
  const auto count =
      std::min({static_cast<size_t>(Cpu.Registers.RegisterCount()), static_cast<size_t>(rows.Count()), values.size()});
  for (size_t r = 0; r < saved; ++r) values[r] = Record.SavedRegisters[r].Value;
  Cpu.Registers.SetRegisterValues(std::span(values).first(count));

  const int ruleColumn = rows.ColumnIndex("WCONDITION"), valueColumn = rows.ColumnIndex("WVALUE");
  const SavedRegisterEntry cleared;
  for (size_t r = 0; r < count; ++r) {
    const SavedRegisterEntry& entry = r < saved ? Record.SavedRegisters[r] : cleared;
    const int row = static_cast<int>(r);
    rows.SetChecked(row, entry.WatchOn);
    if (ruleColumn >= 0) rows.SetCell(row, ruleColumn, entry.WatchRule);
    if (valueColumn >= 0) rows.SetCell(row, valueColumn, entry.WatchValue);
  }
}

// The CPU window shows the restored registers, stack and pipelines once, when all are back.
class DisplayHold {
 public:
  explicit DisplayHold(SimForm& Cpu) : Cpu_(Cpu) { Cpu_.HoldMachineDisplay(); }
  ~DisplayHold() { Cpu_.ReleaseMachineDisplay(); }
  DisplayHold(const DisplayHold&) = delete;
  DisplayHold& operator=(const DisplayHold&) = delete;

 private:
  SimForm& Cpu_;
};

bool ListedOn(const SimForm& Cpu, int16_t Pid) {
  const std::string tag = std::to_string(Pid);
  for (const ListItem& item : Cpu.ProgramInfoListView.ListItems())
    if (item.Tag == tag) return true;
  return false;
}

// The CPU's live state is record Pid's own: a program of the person's, or a process that
// runs on this very CPU.
bool StateIsOwnedBy(const SimForm& Cpu, int16_t Pid) {
  if (!CPUHoldsStateOf(Cpu, Pid) || !ListedOn(Cpu, Pid)) return false;
  const ProcessRecord& record = Cpu.Simulation().ProcessTable[Pid];
  if (record.ProcessState == ProcessStates::Loaded) return true;
  return record.ProcessState == ProcessStates::Running && record.RunningCPU == Cpu.MyProcessorNo;
}

[[noreturn]] void SubscriptOutOfRange() { throw SimError(DataMemoryErrors::SubscriptFault, "Subscript out of range"); }

}  // namespace

int16_t StateWhenSwitchedAway(const ProcessRecord& Record) {
  const int16_t state = Record.ProcessState;
  return state >= ProcessStates::Ready && state <= ProcessStates::BlockedWaiting ? state : ProcessStates::Loaded;
}

bool CPUHoldsStateOf(const SimForm& Cpu, int16_t Pid) {
  const Simulator& sim = Cpu.Simulation();
  return sim.CPUTable[Cpu.MyProcessorNo].CurrentProcess == Pid && IsValidPid(sim.ProcessTable, Pid) &&
         sim.ProcessTable[Pid].ProcessState != ProcessStates::Ended;
}

bool BaseOnAnotherProgram(const SimForm& Cpu, int16_t Pid) {
  if (!CPUHoldsStateOf(Cpu, Pid)) return false;
  const ProcessTableType& table = Cpu.Simulation().ProcessTable;
  const ProcessRecord& record = table[Pid];
  const int16_t codeThere = Cpu.Code.GetProgramIndexByBaseAddress(Cpu.BaseAddress);
  return record.ProcessState == ProcessStates::Loaded && Cpu.BaseAddress != record.BaseAddress &&
         IsValidPid(table, codeThere) && table[codeThere].IsLibrary == 0;
}

void SaveCurrentProgramContext(SimForm& Cpu, bool FromPCBox) {
  const int16_t current = Cpu.Simulation().CPUTable[Cpu.MyProcessorNo].CurrentProcess;
  if (!StateIsOwnedBy(Cpu, current)) return;
  ProcessTableType& table = Cpu.Simulation().ProcessTable;
  ProcessRecord& record = table[current];
  // The program switched away from keeps its own base and PC, not those of another program
  // whose row was selected in the memory view.
  const bool onOtherCode = BaseOnAnotherProgram(Cpu, current);
  const int16_t ownPC = record.SavedPC;
  SaveProgramContext(Cpu, record, StateWhenSwitchedAway(record),
                     FromPCBox ? std::optional<int16_t>(Cpu.PCBoxValue()) : std::nullopt);
  if (onOtherCode) {
    record.SavedBaseAddress = record.BaseAddress;
    record.SavedPC = ownPC;
  }
}

void SaveProgramContext(SimForm& Cpu, ProcessRecord& Record, int16_t PState, std::optional<int16_t> PCAddress) {
  CleanDataCache(Cpu);
  Record.SavedPC = PCAddress.value_or(Cpu.Registers.PCRegisterVirtual);
  Record.SavedPCMark = Cpu.Registers.AccessWord(kProgramCounterRegister);
  Record.SavedStackFrameReg = Cpu.StackFrameReg;
  SaveStack(Cpu, Record);
  const int selected = Cpu.RegSetListView.SelectedIndex();
  Record.SelectedRegisterRow = static_cast<int16_t>(selected < 0 ? 1 : selected + 1);
  SaveRegisters(Cpu, Record);
  Record.SavedSR = Cpu.Registers.Flags.SR();
  Record.SavedSRMark = Cpu.Registers.Flags.SRAccessWord;
  Record.SavedPendingStatus = Cpu.PendingStatusTable;
  Record.SavedBaseAddress = Cpu.BaseAddress;
  Record.ProcessState = PState;
  Record.SavedOnCPU = PState == ProcessStates::Loaded ? Cpu.MyProcessorNo : int16_t{-1};
}

bool SavedOnAnotherCPU(const SimForm& Cpu, const ProcessRecord& Record) {
  return Record.ProcessState == ProcessStates::Loaded && Record.SavedOnCPU >= 0 &&
         Record.SavedOnCPU != Cpu.MyProcessorNo;
}

void RestoreStartContext(SimForm& Cpu, const ProcessRecord& Record) {
  ProcessRecord start;
  start.ClearSavedRegisters(static_cast<int16_t>(Record.SavedRegisters.size()));
  start.SavedPC = Record.StartAddress;
  start.SavedBaseAddress = Record.BaseAddress;
  start.DataMemoryWindow = Record.DataMemoryWindow;
  start.InterruptVectors = Record.InterruptVectors;
  RestoreProgramContext(Cpu, start);
}

void RestoreProgramContext(SimForm& Cpu, const ProcessRecord& Record) {
  const int rows = Cpu.RegSetListView.Count();
  if (static_cast<int>(Record.SavedRegisters.size()) > std::min<int>(rows, Cpu.Registers.RegisterCount()) ||
      Record.SelectedRegisterRow < 1 || Record.SelectedRegisterRow > rows)
    SubscriptOutOfRange();

  // The program goes on from its saved PC with empty pipelines. The access marks, forwarded
  // values and pending flags saved with the context belonged to instructions that were in
  // flight and are dropped now, so the emptying clears them and they are not put back: a
  // mark left behind would hold every later read of its register for ever.
  {
    const DisplayHold hold(Cpu);
    Cpu.EmptyAllInstPipelines();
    Cpu.StackFrameReg = Record.SavedStackFrameReg;
    RestoreStack(Cpu, Record);
    RestoreRegisters(Cpu, Record);
  }
  Cpu.RegSetListView.SetSelectedIndex(Record.SelectedRegisterRow - 1);

  const bool sameBase = Cpu.BaseAddress == Record.SavedBaseAddress;
  Cpu.BaseAddress = Record.SavedBaseAddress;
  Cpu.BaseRegTextBox.SetText(std::to_string(Cpu.BaseAddress));
  Cpu.MemoryPageFrm = Record.DataMemoryWindow;
  for (int vector = 1; vector <= kInterruptVectorCount; ++vector)
    Cpu.IntVectorsFrm->SetInterruptVectorAddress(vector, Record.InterruptVectors[vector - 1]);
  // The instruction cache holds the code at the old base.
  if (!sameBase) Cpu.InstCacheFrm->FlushInstCache(false);

  Cpu.Registers.PCRegisterVirtual = Cpu.PCRegister = Record.SavedPC;
  Cpu.PCRegTextBox.SetTag("0");
  // The program goes on from its own row, not from wherever the view's selection was left
  // (a CPU may never have had one); an end of code the previous program met is not its.
  Cpu.Code.SelectRowAtPC();
  Cpu.EndOfInstructions = Cpu.EndOfCodeReached = false;
  Cpu.ShowInstAtPCAddress();

  Cpu.Registers.Flags.WriteSR(Record.SavedSR);
  // A conditional jump under operand forwarding tests the flags of the last flag-setting
  // instruction executed: the program's own, not those the CPU's previous program left.
  Cpu.ForwardedNFlag = Cpu.Registers.Flags.IsSet(StatusFlag::N);
  Cpu.ForwardedZFlag = Cpu.Registers.Flags.IsSet(StatusFlag::Z);
  Cpu.SRRegTextBox.SetTag("0");
  Cpu.RefreshStatusFlags();
  if (Cpu.InstPipelineFrm && Cpu.InstPipelineFrm->JumpPredCheck.Ticked()) Cpu.ResetPredictJumpTableData();
}

}  // namespace pentavore
