// One clock of a pipeline: each stage register performs the action of its next status.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cpu/bound_data_cache.h"
#include "cpu/decoded_instruction.h"
#include "cpu/execute_stage.h"
#include "cpu/opcode_table.h"
#include "cpu/operand_read_stage.h"
#include "cpu/stack_mark.h"
#include "cpu/write_result_stage.h"
#include "os/kernel/os_user_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "pipeline/memory_order.h"
#include "pipeline/pipeline_control.h"

namespace pentavore {
namespace {

constexpr int16_t kFiveStages = 5;
constexpr int16_t kSevenStages = 7;
constexpr int kChartWindow = 24;

// A stack instruction with nothing to write (MSF) lets the next one read the stack.
void ReleaseStack(SimForm& Cpu, const DecodedInstruction& D) {
  if (Cpu.Simulation().OpcodeTable[D.OpcodeIndex].UsesStack == 1) SetStackMark(Cpu.StackListView, false);
}

}  // namespace

bool PipelineControl::StepPipelineFiveStage(int16_t PipelineNo, bool SingleShot) {
  return RunClock(PipelineNo, SingleShot, ClockKind::FiveStatus);
}

bool PipelineControl::RunClock(int16_t PipelineNo, bool SingleShot, ClockKind Kind) {
  PipelineUnit& unit = Cpu_.Pipelines.at(PipelineNo);
  InstPipelineForm& window = *unit.Window;
  unit.StageBusy.fill(false);
  Cpu_.InstPipelineFrm = &window;
  const bool onePerClock = window.NoInstPipelineCheck.Ticked();
  Clock clock{PipelineNo, window.StartPipelineStage, &unit, &window};
  clock.Kind = Kind;
  clock.Stages = Kind == ClockKind::FiveStatus ? kFiveStages : kSevenStages;
  if (Kind == ClockKind::DoubleFetch) HoldTwoClockUnits(clock);
  for (int visited = 0;;) {
    clock.Register = &window.Registers.Stage(clock.StageNo);
    Cpu_.StageNoInClock = clock.StageNo;
    Cpu_.PipelineNoInClock = PipelineNo;
    const Visit visit = Kind == ClockKind::FiveStatus ? Act(clock) : ActSevenStatus(clock);
    if (visit == Visit::EndClock || onePerClock || Cpu_.StopRun || SingleShot) break;
    if (++visited == clock.Stages) break;
    clock.StageNo = NextStage(clock);
  }
  EndPipelineCycle(PipelineNo, Kind == ClockKind::FiveStatus);
  Cpu_.MachineStateChanged(MachineDisplay::Pipelines);
  return clock.Completed;
}

// The action of the register's next status, in the five-status numbering.
PipelineControl::Visit PipelineControl::Act(Clock& C) {
  if (FinishingExecuted_ && !C.Register->InstDataFields.Executed) return Visit::Next;
  switch (C.Register->NextStatus) {
    case StageStatus::Idle:
      C.Completed = true;
      return Visit::Next;
    case StageStatus::Fetch:
      return Fetch(C);
    case StageStatus::Decode:
      return Decode(C);
    case StageStatus::ReadOperands:
      return ReadOperands(C);
    case StageStatus::Execute:
      return Execute(C);
    case StageStatus::WriteResult:
      return WriteResult(C);
    default:
      return Visit::Next;
  }
}

// Out of line, so that the clock's loop stays small enough for the run step to take in
// whole; the totals themselves are rarer still.
[[gnu::noinline]] void PipelineControl::EndPipelineCycle(int16_t PipelineNo, bool JumpStats) {
  PipelineUnit& unit = Cpu_.Pipelines.at(PipelineNo);
  if (!unit.Enabled) return;
  InstPipelineForm& window = *unit.Window;
  ++window.InstPipelineCycle;
  ++window.TotalClocks;
  if (!Cpu_.StopRun && window.InstPipelineCycle % kChartWindow != 0) return;
  ShowTotals(window, JumpStats);
}

void PipelineControl::ShowTotals(InstPipelineForm& Window, bool JumpStats) {
  if (Cpu_.StopRun) {
    Window.UpdateEndStageStats();
    if (JumpStats && Cpu_.JPredictTableFrm)
      Cpu_.JPredictTableFrm->UpdateJumpStats(Cpu_.JumpPredictions.JumpCount, Cpu_.JumpPredictions.JumpPredictedCount);
  }
  if (Window.InstPipelineCycle % kChartWindow == 0 || Cpu_.StopRun) {
    Window.TakeStatistics();
    Window.InstPipelineCycle = 0;
    Window.InstructionsExecuted = 0;
  }
}

// ---------------------------------------------------------------------------
// The actions

DecodedInstruction& PipelineControl::Load(Clock& C) {
  Cpu_.SetCurrentDecoded(&C.Register->InstDataFields);
  return C.Register->InstDataFields;
}

void PipelineControl::Show(Clock& C, uint32_t Colour) {
  C.Window->ShowStagePipelineStage(Colour, C.Register->Addr, C.Window->InstPipelineCycle);
}

void PipelineControl::Bubble(Clock& C, uint32_t Colour) {
  C.Window->ShowBubblePipelineStage(Colour, C.Register->Addr, C.Window->InstPipelineCycle);
}

// Without a division in the usual case: the register after the last is the first.
int16_t PipelineControl::NextStage(const Clock& C) {
  const int next = C.StageNo + 1;
  return static_cast<int16_t>(next < C.Stages ? next : next % C.Stages);
}

void PipelineControl::FinishRegister(Clock& C) {
  C.Register->NextStatus = StageStatus::Fetch;
  C.Window->StartPipelineStage = NextStage(C);
}

// The instruction is done: the oldest one in flight is now the one behind it.
void PipelineControl::Complete(Clock& C) {
  C.Completed = true;
  C.Window->StartPipelineStage = NextStage(C);
  Cpu_.PCRegister = static_cast<int16_t>(Cpu_.PCRegister + C.Register->InstructionBytes);
}

PipelineControl::Visit PipelineControl::Fetch(Clock& C) {
  InstPipelineForm& window = *C.Window;
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = Load(C);
  if (D.MemoryWait != 0) {
    // The fetch waits for memory.
    --D.MemoryWait;
    Show(C, ChartColours::Fetch);
    if (D.MemoryWait != 0) return Visit::EndClock;
    reg.NextStatus = StageStatus::Decode;
    window.LastInstDecoded = false;
    if (!reg.Empty) return Visit::Next;
    reg.Empty = false;
    return Visit::EndClock;
  }
  // Nothing is fetched behind an instruction not yet decoded (with the pipeline on), behind
  // HLT, or twice in one clock. With setting 4 the fetch unit stays with an instruction for
  // its second fetch clock: the fetch that waits for it is drawn as a stage-busy bubble.
  if (C.Unit->StageBusy[0] && C.Kind != ClockKind::FiveStatus && !C.Fetched && !Cpu_.HaltDecoded) {
    reg.FetchUnitWaitSlot = window.InstPipelineCycle;
    C.Fetched = true;  // the registers behind this one wait for it, not for the unit
    return Visit::Next;
  }
  if ((!window.LastInstDecoded && !window.NoInstPipelineCheck.Ticked()) || Cpu_.HaltDecoded || C.Unit->StageBusy[0])
    return Visit::Next;
  // A ticked row of the running program is not fetched: nothing begins beyond a
  // breakpoint. The instructions before it go on, and a jump among them may still send the
  // fetch elsewhere; once they have all completed, the run step stops at the row. The held
  // fetch draws nothing, and a wait for the fetch unit noted before it is no longer drawn.
  if (Cpu_.Code.BreakPointRowAtPC() >= 0) {
    reg.FetchUnitWaitSlot = -1;
    return Visit::Next;
  }
  C.Unit->StageBusy[0] = true;
  C.Fetched = true;
  int16_t row = 0;
  bool inCache = false;
  if (!Cpu_.InstFetch(reg.Instruction, C.PipelineNo, row, inCache)) {
    // The program counter is past the program's end: nothing more comes in, and the run
    // ends once what is in flight has left the pipeline.
    Cpu_.EndOfCodeReached = true;
    return Visit::Next;
  }
  Cpu_.EndOfCodeReached = false;
  const int16_t pc = Cpu_.Registers.PCRegisterVirtual;
  reg.InstAddr = pc;
  if (D.MemoryWait == 0) {
    reg.NextStatus = StageStatus::Decode;
    window.LastInstDecoded = false;
  }
  Cpu_.ShowPCBox(pc);
  const auto physical = static_cast<int16_t>(Cpu_.BaseAddress + pc);
  Cpu_.ShowMemoryAddress(physical);
  reg.Addr = window.ShowFetchPipelineStage(reg.Instruction, physical, window.InstPipelineCycle);
  if (reg.FetchUnitWaitSlot >= 0) {
    window.ShowBubblePipelineStage(ChartColours::StageBusy, reg.Addr, reg.FetchUnitWaitSlot);
    reg.FetchUnitWaitSlot = -1;
  }
  if (!reg.Empty) return Visit::Next;
  if (D.MemoryWait == 0) reg.Empty = false;
  return Visit::EndClock;
}

PipelineControl::Visit PipelineControl::Decode(Clock& C) {
  if (C.Unit->StageBusy[1]) {
    Bubble(C, ChartColours::StageBusy);
    return Visit::Next;
  }
  C.Unit->StageBusy[1] = true;
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = Load(C);
  bool predicted = false, decoded = false;
  if (!Cpu_.InstDecode(reg.Instruction, predicted, decoded)) return Visit::Next;
  reg.InstructionBytes = D.ByteSize;
  C.Window->LastInstDecoded = decoded;
  reg.NextStatus = StageStatus::ReadOperands;
  if (predicted) {
    D.PredictedTarget = Cpu_.Registers.PCRegisterVirtual;
    Show(C, C.Kind == ClockKind::DoubleDecode ? ChartColours::Fetch : ChartColours::Decode);
  } else if (D.OpcodeIndex != Opcode::HLT) {
    Cpu_.Registers.PCRegisterVirtual = static_cast<int16_t>(Cpu_.Registers.PCRegisterVirtual + D.ByteSize);
    Cpu_.ShowInstAtPCAddress(false);
    Show(C, C.Kind == ClockKind::DoubleDecode ? ChartColours::Fetch : ChartColours::Decode);
  } else if (Cpu_.HaltDecoded) {
    reg.NextStatus = StageStatus::Idle;  // a second HLT waits idle until the pipeline is emptied
  } else {
    // Fetching stops at HLT; the fetch address stays on it.
    Cpu_.HaltDecoded = true;
    Show(C, C.Kind == ClockKind::DoubleDecode ? ChartColours::Fetch : ChartColours::Decode);
  }
  return Visit::Next;
}

PipelineControl::Visit PipelineControl::ReadOperands(Clock& C) {
  InstPipelineForm& window = *C.Window;
  if (C.Unit->StageBusy[2]) {
    if (window.StageUnitReserved == -1) window.StageUnitReserved = C.StageNo;
    Bubble(C, ChartColours::StageBusy);
    return Visit::Next;
  }
  if (window.StageUnitReserved != -1 && window.StageUnitReserved != C.StageNo) {
    Bubble(C, ChartColours::StageBusy);
    return Visit::Next;
  }
  C.Unit->StageBusy[2] = true;
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = Load(C);
  Cpu_.Simulation().CurrentInstBytes = reg.InstructionBytes;
  const auto readDone = [&] {
    reg.NextStatus = StageStatus::Execute;
    window.StageUnitReserved = -1;
  };
  if (D.MemoryWait != 0) {
    --D.MemoryWait;
    Show(C, ChartColours::ReadOperands);
    if (D.MemoryWait == 0) readDone();
    return Visit::Next;
  }
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  if (!D.Opnd1.Present && entry.UsesStack != 1) {
    readDone();
    Bubble(C, ChartColours::InstSeqSync);
    return Visit::Next;
  }
  switch (Cpu_.ReadStage.InstReadOperands(C.StageNo, C.PipelineNo)) {
    case ReadResult::Read:
      // The seven-status clocks give every status one clock: a miss does not wait.
      if (D.MemoryWait > 0 && C.Kind == ClockKind::FiveStatus) {
        // A read that missed the data cache holds the unit while it waits for memory.
        --D.MemoryWait;
        window.StageUnitReserved = C.StageNo;
      } else {
        D.MemoryWait = 0;
        readDone();
      }
      Show(C, ChartColours::ReadOperands);
      break;
    case ReadResult::ControlHazard:
      Bubble(C, ChartColours::ControlHazard);
      window.StageUnitReserved = C.StageNo;
      D.MemoryWait = 0;
      break;
    case ReadResult::DataHazard:
      Bubble(C, ChartColours::DataHazard);
      window.StageUnitReserved = C.StageNo;
      D.MemoryWait = 0;
      break;
    default:
      break;
  }
  return Visit::Next;
}

PipelineControl::Visit PipelineControl::Execute(Clock& C) {
  InstPipelineForm& window = *C.Window;
  if (C.Unit->StageBusy[3] || window.JumpDecisionPending) {
    Bubble(C, ChartColours::StageBusy);
    return Visit::Next;
  }
  C.Unit->StageBusy[3] = true;
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = Load(C);
  if (D.ClockCountdown != 0 && C.Kind == ClockKind::FiveStatus) {
    --D.ClockCountdown;
    Show(C, ChartColours::Execute);
    return Visit::Next;
  }
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  if (Cpu_.Registers.Flags.SRAccessWord == 1 && entry.JumpKind == static_cast<int16_t>(JumpKindType::Conditional)) {
    Bubble(C, ChartColours::ControlHazard);
    return Visit::Next;
  }
  if (MemoryOrder::AccessesMemoryAtExecute(D) && WaitsForOlderStores(C, D)) return Visit::Next;
  D.ClockCountdown = entry.ExecuteClocks;
  D.StageNo = C.StageNo;
  Cpu_.Simulation().CurrentInstBytes = reg.InstructionBytes;
  Cpu_.ExecStage.InstExecute(C.PipelineNo);
  if (ProcessLeftTheCpu()) {
    D.ClockCountdown = 0;
    return Visit::EndClock;
  }
  D.Executed = true;
  if (LeavesFetchedPath(D)) window.JumpDecisionPending = true;
  Cpu_.ALUResultValid = true;
  Cpu_.ALUResultReg = D.Result;
  ForwardResult(D);
  ++window.InstructionsExecuted;
  ++window.TotalInstructions;
  reg.NextStatus = StageStatus::WriteResult;
  Show(C, ChartColours::Execute);
  // An instruction with nothing to write is done here (with setting 7, in its second
  // execute clock).
  if (C.Kind != ClockKind::DoubleDecode) CompleteWithNothingToWrite(C, D);
  return Visit::Next;
}

// An instruction that reaches data memory in its execute step does so once every older
// store has been made, as without the pipeline. It keeps the execute unit meanwhile, so
// that nothing younger executes before it; the chart shows the wait as a data hazard.
// The caller has found that D reaches data memory in its execute step.
bool PipelineControl::WaitsForOlderStores(Clock& C, const DecodedInstruction& D) {
  const MemoryOrder order(C.Window->Registers, Cpu_.Simulation().OpcodeTable,
                          EffectiveWritePolicy(BoundDataCache(Cpu_)));
  if (!order.OlderStoreUnmade(D)) return false;
  C.Unit->StageBusy[StageStatus::Execute] = true;
  Bubble(C, ChartColours::DataHazard);
  return true;
}

// A jump is taken where fetching did not follow it (a return, a taken jump not predicted,
// a prediction that proves wrong): the instructions fetched behind it are not the
// program's, and none of them may execute before the jump's write result drops them.
bool PipelineControl::LeavesFetchedPath(const DecodedInstruction& D) {
  if (D.JumpState == 1) return true;
  return D.JumpPredicted && !(D.JumpState == 3 && D.JumpTarget == D.PredictedTarget);
}

// Instructions complete in program order: while an older one is still in the write-result
// stage (a memory write under way, a hazard), this one goes on to that stage and completes
// there behind it. Finishing early would free its stage register out of turn, and the
// clock, which starts at the register after the last one finished, would no longer visit
// the oldest instruction first.
void PipelineControl::CompleteWithNothingToWrite(Clock& C, const DecodedInstruction& D) {
  if (D.Opnd1.Present || D.JumpState == 1 || D.StatusPending == 1 || D.HaltPending) return;
  if (C.StageNo != C.Window->StartPipelineStage) return;
  ReleaseStack(Cpu_, D);
  C.Register->NextStatus = StageStatus::Fetch;
  C.Register->Empty = true;
  Complete(C);
}

PipelineControl::Visit PipelineControl::WriteResult(Clock& C) {
  if (C.Unit->StageBusy[4]) {
    Bubble(C, ChartColours::StageBusy);
    return Visit::Next;
  }
  C.Unit->StageBusy[4] = true;
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = Load(C);
  Cpu_.Simulation().CurrentInstBytes = reg.InstructionBytes;
  if (D.MemoryWait != 0) {
    // A memory write under way counts down. A wait left by the execute stage (a console
    // byte stored to memory) is followed by the write result itself.
    --D.MemoryWait;
    Show(C, ChartColours::WriteResult);
    if (D.MemoryWait == 0 && D.ResultWritten) FinishRegister(C);
    return Visit::Next;
  }
  if (D.JumpState != 1 && D.StatusPending != 1 && !D.HaltPending && !D.Opnd1.Present) {
    ReleaseStack(Cpu_, D);
    reg.NextStatus = StageStatus::Fetch;
    Bubble(C, ChartColours::InstSeqSync);
    Complete(C);
    return Visit::Next;
  }
  if (!Cpu_.WriteStage.InstWriteResult(C.PipelineNo)) {
    Bubble(C, ChartColours::DataHazard);
    return Visit::Next;
  }
  D.ResultWritten = true;
  Cpu_.ALUResultValid = false;
  Show(C, ChartColours::WriteResult);
  C.Completed = true;
  UpdateJumpPrediction(C, D, C.Kind == ClockKind::FiveStatus);
  if (Cpu_.CurrentDecoded().MemoryWait == 0) FinishRegister(C);
  return Visit::Next;
}

// The execute step hands its result on at once, for the operand reads behind it, and the
// new address of an auto-increment with it. The register view shows each forwarded value
// in its forwarding column until the register is written.
void PipelineControl::ForwardResult(const DecodedInstruction& D) {
  RegisterFile& registers = Cpu_.Registers;
  const auto forward = [&](int16_t RegNo, int16_t Value) {
    registers.ForwardEntry(RegNo) = {true, Value, false};
    Cpu_.RegisterAccessMarked(RegNo);
  };
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  if (entry.WritesRegister == 1 && D.Opnd2.RegNo < registers.RegisterCount()) {
    const OperandFields& destination = D.Opnd2.IsRegister ? D.Opnd2 : D.Opnd1;
    if (destination.IsRegister && registers.IsGeneralRegister(destination.RegNo)) forward(destination.RegNo, D.Result);
  }
  for (const OperandFields* op : {&D.Opnd1, &D.Opnd2}) {
    if (op->Increment <= 0 || !op->RegIndirect) continue;
    if (registers.IsGeneralRegister(op->RegNo)) forward(op->RegNo, static_cast<int16_t>(op->Value + op->Increment));
    break;
  }
  // SWP's first register takes the second's value.
  if (D.SwapPending && registers.IsGeneralRegister(D.Opnd1.RegNo)) forward(D.Opnd1.RegNo, D.Opnd2.Value);
}

// Under a running OS an instruction can take its process off the CPU (a wait, an end).
bool PipelineControl::ProcessLeftTheCpu() const {
  if (!Cpu_.OSUserFrm || Cpu_.OSUserFrm->StopOS) return false;
  // A program the CPU runs or steps on its own is no OS's process, whatever its OS does
  // meanwhile: it never leaves the CPU this way.
  if (Cpu_.ReportingOSNo() == -1) return false;
  const Simulator& sim = Cpu_.Simulation();
  const int16_t pid = sim.CPUTable[Cpu_.MyProcessorNo].CurrentProcess;
  if (pid < 0 || pid >= static_cast<int16_t>(sim.ProcessTable.size())) return false;
  return sim.ProcessTable[pid].ProcessState != ProcessStates::Running;
}

}  // namespace pentavore
