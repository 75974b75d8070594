// The CPU window's side of running programs: the run-control buttons, the stage
// procedures it offers, the OS and console it reaches, and the code memory as the fetch
// sees it.

#include <cstdlib>

#include "cpu/interrupt_vectors_form.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "programs/new_instruction_form.h"
#include "shell/number_text.h"
#include "shell/sim_form.h"
#include "shell/simulator.h"

namespace pentavore {
namespace {

// With nothing selected the list gives -1, which counts here as position 0.
int16_t ListPosition(const ComboBox& List) {
  const int position = List.ListIndex();
  return static_cast<int16_t>(position < 0 ? 0 : position);
}

}  // namespace

void SimForm::BindRunHandlers() {
  // Takes the icon off the selected row while that row is still selected. Run and reset can move
  // the selection, and the old row would then keep its marker.
  const auto clearMarker = [this] {
    const int selected = MemoryListView.SelectedIndex();
    if (selected >= 0) MemoryListView.SetItemIcon(selected, {}, {});
  };
  RunCommand.Click = [this, clearMarker] {
    clearMarker();
    RunCommandClick();
  };
  ResetCommandButton.Click = [this, clearMarker] {
    clearMarker();
    ResetCommandButtonClick();
  };
  StopCommandButton.Click = [this] { Run.StopCommandButtonClick(); };
  StepCommand.Click = [this] { StepRunCPU(ByInstOption.Value()); };
  // A double click always steps by instruction, whatever ByInstOption says.
  MemoryListView.DblClick = [this] { StepRunCPU(true); };
  SpeedSlider.ChangeEvent = [this] { Run.SpeedSliderChange(); };
  FetchCommand.Click = [this] { Run.FetchCommandClick(); };
  DecodeCommand.Click = [this] { Run.DecodeCommandClick(); };
  ExecuteCommand.Click = [this] { Run.ExecuteCommandClick(); };
  StackListView.Click = [this] { StackListViewClick(); };
  StackChangeCommand.Click = [this] { StackChangeCommandClick(); };
  StackPushCommand.Click = [this] { StackPushCommandClick(); };
  StackPopCommand.Click = [this] { StackPopCommandClick(); };
}

// ---------------------------------------------------------------------------
// The instruction the stages work on

bool SimForm::InstDecode(const std::string& Inst, bool& PredictedJump, bool& InstDecoded) {
  DecodeContext context = DecodingContext();
  // Conditional jumps are predicted only while a run goes on with prediction switched on.
  if (!StopRun && InstPipelineFrm && InstPipelineFrm->JumpPredCheck.Ticked()) context.Prediction = &PipelineCtl;
  // D is the shared current record, and its FetchRow, set before this call, names the row whose
  // kept decoding can be reused. CodeRowDecoded gives nullptr for a row outside the list or a text
  // that raises a SimError; the fetched text itself is then decoded.
  DecodedInstruction& D = CurrentDecoded();
  if (const DecodedInstruction* earlier = CodeRowDecoded(D.FetchRow))
    return pentavore::InstDecodeFrom(*earlier, D, context, PredictedJump, &InstDecoded);
  return pentavore::InstDecode(Inst, D, context, PredictedJump, &InstDecoded);
}

// Fetches and decodes in one go, without the stage buttons. The result is a reference to the
// current record and not a copy, so a later decoding into that record changes what the caller
// sees.
DecodedInstruction& SimForm::FetchAndDecodeAtPC() {
  std::string text;
  int16_t row = 0;
  bool inCache = false;
  if (!InstFetch(text, 0, row, inCache))
    throw SimError(kBadInstructionAddressError, "Bad instruction address " + std::to_string(Registers.PCRegisterVirtual));
  bool predicted = false, decoded = false;
  InstDecode(text, predicted, decoded);
  return CurrentDecoded();
}

std::string SimForm::GetInstDataFields() const {
  const PipelineUnit& unit = Pipelines.at(PipelineNoInClock);
  if (!unit.Window) return {};
  const PipelineStageRecord& reg = unit.Window->Registers.Stage(StageNoInClock);
  // Before the stage record has come as far as Execute there is nothing to describe, and the text
  // stays empty, as it does for a pipeline without a window.
  if (reg.NextStatus < StageStatus::Execute) return {};
  const DecodedInstruction& D = CurrentDecoded();
  return D.OpCode + " " + D.Opnd1.Text + " " + D.Opnd2.Text + " at address " + std::to_string(reg.InstAddr);
}

bool SimForm::GetSelectedInstructionData(bool& IsJumpInstLabel, std::string& LabelText) const {
  const int row = MemoryListView.SelectedIndex();
  // The selection is a row of the view, while the data comes from InstList, so the row is checked
  // against the latter. On false both outputs are left untouched.
  if (row < 0 || row >= static_cast<int>(InstList.size())) return false;
  const InstructionRecord& record = InstList[row];
  LabelText = std::string(Labels.GetProgramLabelText(record.LabelIndex));
  // Label indexes start at 1. A lower one means no label, and the record's own flag is then not
  // consulted.
  IsJumpInstLabel = record.LabelIndex < 1 ? false : record.IsJumpInstLabel;
  return true;
}

int16_t SimForm::MemoryReadCycles() const {
  // The position in the list is the number of cycles, not the entry's text; without the
  // instruction window it is 0.
  return NewInstructionFrm ? ListPosition(NewInstructionFrm->MemReadCyclesCombo) : int16_t{0};
}

int16_t SimForm::MemoryWriteCycles() const {
  return NewInstructionFrm ? ListPosition(NewInstructionFrm->MemWriteCyclesCombo) : int16_t{0};
}

bool SimForm::NoBubbles() const { return InstPipelineFrm && InstPipelineFrm->NoBubblesCheck.Ticked(); }

// ---------------------------------------------------------------------------
// The OS and the stack

OperatingSystemCalls& SimForm::DrivingOS() {
  // The result is a reference, so there must always be an OS to give: when CurrentOSNo names no
  // CPU with a window, this CPU's own OSCalls stands in.
  if (CurrentOSNo < 0 || CurrentOSNo >= kMaxCPUs || !Sim.CPUTable[CurrentOSNo].CPUWindow) return *OSCalls;
  return *Sim.CPUTable[CurrentOSNo].CPUWindow->OSCalls;
}

bool SimForm::DrivingOSIsRunning() const {
  // Unlike DrivingOS there is no fallback here: without a driving OS the answer is false, even if
  // this CPU's own OS is running.
  if (CurrentOSNo < 0 || CurrentOSNo >= kMaxCPUs) return false;
  const OSUserForm* os = Sim.CPUTable[CurrentOSNo].OSWindow;
  return os && !os->StopOS;
}

void SimForm::PushToStack(int16_t Value) { Stack.PushToStack(Value); }

int16_t SimForm::PopFromStack() { return Stack.PopFromStack(); }

// A watched value was popped: the run is suspended there.
void SimForm::StackWatchFired(int16_t Value) {
  // The OS is told before the run is stopped; with no OS in charge (-1) the run just stops.
  if (CurrentOSNo != -1) DrivingOS().RunDebugSuspendedNotification(MyProcessorNo, 3, Value);
  StopSimRun();
}

// ---------------------------------------------------------------------------
// Code memory: the rows of the memory view, one per instruction or label; a row's text is
// its physical address, its tag the instruction's size (0 for a label).

void SimForm::IndexCodeRows() const {
  const int rows = MemoryListView.Count();
  CodeRows_.resize(rows);
  // Every address is cleared first, so that one whose row has gone no longer leads to a row. The
  // vector keeps its size and grows below as needed.
  RowOfAddress_.assign(RowOfAddress_.size(), -1);
  for (int row = 0; row < rows; ++row) {
    const ListItem& item = MemoryListView.Item(row);
    CodeRowInfo& info = CodeRows_[row];
    info.Address = static_cast<int16_t>(std::atoi(item.Text().c_str()));
    info.Bytes = static_cast<int16_t>(std::atoi(item.Tag.c_str()));
    // Decodings belong to the rows as they were, so indexing again drops them all.
    info.Decoded = false;
    if (info.Address < 0) continue;
    if (info.Address >= static_cast<int>(RowOfAddress_.size())) RowOfAddress_.resize(info.Address + 1, -1);
    // The first row of an address wins. A label has size 0 and shares its address with the
    // instruction after it: with a label in row 2 and an instruction in row 3, both at address 6,
    // address 6 leads to row 2. FindInstAtPCAddress relies on this to step over the label.
    if (RowOfAddress_[info.Address] < 0) RowOfAddress_[info.Address] = row;
  }
  CodeRowsIndexed_ = true;
}

bool SimForm::FindInstAtPCAddress(int& Row, bool& EndOfInst) {
  EndOfInst = false;
  const int rows = MemoryListView.Count();
  // The PC is relative to the program, the rows are indexed by physical address: base 100 and PC 8
  // look up 108.
  const int found = CodeRowAtAddress(static_cast<int16_t>(BaseAddress + Registers.PCRegisterVirtual));
  if (found < 0) {
    if (rows == 0) return false;
    Row = rows - 1;
    const int16_t lastBase = static_cast<int16_t>(std::atoi(MemoryListView.Cell(Row, "BASEADDRESS").c_str()));
    const int16_t lastLogical = static_cast<int16_t>(std::atoi(MemoryListView.Cell(Row, "LOGICALADDR").c_str()));
    // A miss is the end of the program when the last row belongs to another base address, or when
    // the PC stands just behind the last row: logical address 12 with 4 bytes ends at 16. Any
    // other miss leaves EndOfInst false, which tells a bad address from a normal end.
    EndOfInst = lastBase != BaseAddress || Registers.PCRegisterVirtual == lastLogical + CodeRowBytes(Row);
    return false;
  }
  Row = found;
  // A size above 0 is an instruction. For a label the row moves on by one during a run, but stays
  // on the label while stopped; a label in the last row has nothing after it and gives false.
  if (CodeRowBytes(Row) > 0) return true;
  if (Row == rows - 1) return false;
  if (!StopRun) ++Row;
  return true;
}

int SimForm::CodeRowAtAddress(int16_t Address) const {
  // The index is built on first use after CodeRowsIndexed_ was cleared, so whatever changes the
  // rows must clear that flag.
  if (!CodeRowsIndexed_) IndexCodeRows();
  return Address >= 0 && Address < static_cast<int>(RowOfAddress_.size()) ? RowOfAddress_[Address] : -1;
}

int16_t SimForm::CodeRowBytes(int Row) const {
  if (!CodeRowsIndexed_) IndexCodeRows();
  return CodeRows_.at(Row).Bytes;
}

const std::string& SimForm::CodeRowInstruction(int Row) const {
  return MemoryListView.Item(Row).SubItems.at(InstructionColumn_);
}

// Decoded once, when first fetched for the current base address (labels are the program's).
const DecodedInstruction* SimForm::CodeRowDecoded(int Row) const {
  if (!CodeRowsIndexed_) IndexCodeRows();
  if (Row < 0 || Row >= static_cast<int>(CodeRows_.size())) return nullptr;
  CodeRowInfo& info = CodeRows_[Row];
  // A decoding holds only for the base address it was made with; when another program's base is
  // current, the row is decoded again.
  if (!info.Decoded || info.DecodedBase != BaseAddress) {
    try {
      DecodeContext context = DecodingContext();
      // The record is kept for later fetches, so it is made without touching the current
      // instruction's size or the prediction. InstDecode supplies its own context when it reuses
      // the record.
      context.CurrentInstBytes = nullptr;
      context.Prediction = nullptr;
      pentavore::InstDecoder(CodeRowInstruction(Row), info.Record, context);
    } catch (const SimError&) {
      // No error leaves here: InstDecode takes nullptr as the sign to decode the fetched text
      // itself.
      return nullptr;
    }
    info.Decoded = true;
    info.DecodedBase = BaseAddress;
  }
  // The pointer leads into CodeRows_, so it must not be kept past the next IndexCodeRows, which
  // may move the rows.
  return &info.Record;
}

void SimForm::SelectCodeRow(int Row) {
  MemoryListView.SetSelectedIndex(Row);
  SelectMemoryEntry();
}

// ---------------------------------------------------------------------------
// A program's fresh start: the PC at its start address, its base register, data memory
// and vectors, an empty stack, zeroed registers and flags, no interrupt in progress and
// empty pipelines.

void SimForm::ResetProgram(int16_t PIndex) {
  const ProcessRecord& record = Sim.ProcessTable.at(PIndex);
  Registers.PCRegisterVirtual = record.StartAddress;
  ShowInstAtPCAddress(true);
  PCRegister = record.StartAddress;
  // The record's base is used because the window's BaseAddress may still be that of the program
  // before.
  const int row = CodeRowAtAddress(static_cast<int16_t>(record.BaseAddress + record.StartAddress));
  // Without a row at the start address the reset ends here: the PC is set, but the base register,
  // stack, registers and flags keep their values.
  if (row < 0) return;
  BaseAddress = record.BaseAddress;
  MachineStateChanged(MachineDisplay::BaseRegister);
  MemoryPageFrm = record.DataMemoryWindow;
  SelectCodeRow(row);
  MemoryListView.SetItemIcon(row, "RED_RIGHT_ARROW", {});
  // Vectors are numbered from 1, the record's array from 0: vector 1 takes element 0.
  for (int16_t vector = 1; vector <= kInterruptVectorCount; ++vector)
    IntVectorsFrm->SetInterruptVectorAddress(vector, record.InterruptVectors[vector - 1]);
  Stack.Clear();
  Registers.SetAccessWord(kStackPointerRegister, 0);
  Registers.Reset(Registers.RegisterCount());
  // Sets all 64 bits, marking every register as changed, before the display is told to refresh.
  DirtyRegisters_ = ~uint64_t{0};
  MachineStateChanged(MachineDisplay::Registers);
  IntVectorsFrm->ResetInterruptState();
  Registers.Flags.WriteSR(0);
  ShowStatusFlags();
  StringInputAddress = -1;
  EndOfInstructions = false;
  EndOfCodeReached = false;
  // This sets PCRegister from PCRegisterVirtual, so the latter must hold the start address by now.
  EmptyAllInstPipelines();
}

}  // namespace pentavore
