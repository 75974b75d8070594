// The four- and seven-stage settings: every instruction passes seven statuses, drawn as
// fetch, fetch, decode, operands, execute, execute, write. The work of each stage is the
// five-status clock's, with these differences: every status takes one clock (no memory
// waits, no extra execute clocks); a conditional jump waits at execute, as a data hazard,
// while an older instruction's flags are still to be written; with setting 4 fetch,
// decode with operand read, and execute keep their unit for two clocks; with setting 7
// an instruction with nothing to write completes in its second execute clock.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/decoded_instruction.h"
#include "cpu/opcode_table.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/pipeline_control.h"

namespace pentavore {
namespace {

// What a status of the seven means: the five-status action it performs, or none (-2) for
// a second clock, which draws its box in the key colour of the stage.
struct SevenStatus {
  int16_t Action;
  uint32_t SecondClockColour;
  bool SecondClockIsBubble;
};
constexpr int16_t kSecondClock = -2;

constexpr SevenStatus kDoubleFetch[7] = {
    {StageStatus::Fetch, 0, false},        {kSecondClock, ChartColours::Fetch, true},
    {StageStatus::Decode, 0, false},       {StageStatus::ReadOperands, 0, false},
    {StageStatus::Execute, 0, false},      {kSecondClock, ChartColours::Execute, true},
    {StageStatus::WriteResult, 0, false},
};
// With setting 7 the decode's own box is in the fetch colour and the second decode clock
// shows the decode, so that both settings draw the same row.
constexpr SevenStatus kDoubleDecode[7] = {
    {StageStatus::Fetch, 0, false},        {StageStatus::Decode, 0, false},
    {kSecondClock, ChartColours::Decode, false}, {StageStatus::ReadOperands, 0, false},
    {StageStatus::Execute, 0, false},      {kSecondClock, ChartColours::Execute, true},
    {StageStatus::WriteResult, 0, false},
};

}  // namespace

bool PipelineControl::StepPipelineDoubleFetch(int16_t PipelineNo, bool SingleShot) {
  return RunClock(PipelineNo, SingleShot, ClockKind::DoubleFetch);
}

bool PipelineControl::StepPipelineDoubleDecode(int16_t PipelineNo, bool SingleShot) {
  return RunClock(PipelineNo, SingleShot, ClockKind::DoubleDecode);
}

bool PipelineControl::StepPipeline(int16_t PipelineNo, bool SingleShot) {
  switch (Cpu_.Pipelines.at(PipelineNo).Window->CurrentPipelineStages) {
    case 4:
      return StepPipelineDoubleFetch(PipelineNo, SingleShot);
    case 7:
      return StepPipelineDoubleDecode(PipelineNo, SingleShot);
    default:
      return StepPipelineFiveStage(PipelineNo, SingleShot);
  }
}

// A unit is kept by an instruction that has had the first of its two clocks: fetch by one
// at its second fetch clock, decode by one still to read its operands, execute by one at
// its second execute clock.
void PipelineControl::HoldTwoClockUnits(Clock& C) {
  for (const PipelineStageRecord& reg : C.Window->Registers.Stages) {
    if (reg.Empty) continue;
    if (reg.NextStatus == 1) C.Unit->StageBusy[StageStatus::Fetch] = true;
    if (reg.NextStatus == 3) C.Unit->StageBusy[StageStatus::Decode] = true;
    if (reg.NextStatus == 5) C.Unit->StageBusy[StageStatus::Execute] = true;
  }
}

// Before an execute: with setting 7 nothing executes while a return is still to set the
// program counter; a conditional jump waits for the flags of an older instruction that
// has executed but not yet written them. The waiting jump keeps the execute unit, so
// nothing younger executes before it.
bool PipelineControl::WaitsBeforeExecute(Clock& C) {
  if (C.Unit->StageBusy[StageStatus::Execute] || C.Window->JumpDecisionPending) return false;
  RegisterFile& registers = Cpu_.Registers;
  if (C.Kind == ClockKind::DoubleDecode && registers.AccessWord(kProgramCounterRegister) != 0) {
    Bubble(C, ChartColours::ControlHazard);
    return true;
  }
  const DecodedInstruction& D = C.Register->InstDataFields;
  const OpcodeEntry& entry = Cpu_.Simulation().OpcodeTable[D.OpcodeIndex];
  if (registers.Flags.SRAccessWord != 1 || entry.JumpKind != static_cast<int16_t>(JumpKindType::Conditional))
    return false;
  C.Unit->StageBusy[StageStatus::Execute] = true;
  Bubble(C, ChartColours::DataHazard);
  return true;
}

// Every status takes one clock: a memory wait that the action started is dropped and the
// action finished as if there had been none. An executed flag-setting instruction marks the
// flags pending until its write result.
void PipelineControl::AfterSevenStatusAction(Clock& C, int16_t Action) {
  PipelineStageRecord& reg = *C.Register;
  DecodedInstruction& D = reg.InstDataFields;
  if (Action == StageStatus::Fetch && D.MemoryWait != 0) {
    D.MemoryWait = 0;
    reg.NextStatus = StageStatus::Decode;
    C.Window->LastInstDecoded = false;
    reg.Empty = false;
  } else if (Action == StageStatus::WriteResult && D.MemoryWait != 0) {
    D.MemoryWait = 0;
    if (D.ResultWritten) FinishRegister(C);
  } else if (Action == StageStatus::Execute && reg.NextStatus != Action && D.StatusPending == 1) {
    Cpu_.Registers.Flags.SRAccessWord = 1;
  }
}

// Setting 7 finishes an instruction with nothing to write here rather than at execute.
void PipelineControl::SecondExecuteClock(Clock& C) {
  C.Register->NextStatus = 6;
  if (C.Kind == ClockKind::DoubleDecode) CompleteWithNothingToWrite(C, Load(C));
  Bubble(C, ChartColours::Execute);
}

PipelineControl::Visit PipelineControl::ActSevenStatus(Clock& C) {
  PipelineStageRecord& reg = *C.Register;
  if (FinishingExecuted_ && !reg.InstDataFields.Executed) return Visit::Next;
  const int16_t status = reg.NextStatus;
  if (status < 0 || status >= 7) return Act(C);
  const SevenStatus& meaning = (C.Kind == ClockKind::DoubleFetch ? kDoubleFetch : kDoubleDecode)[status];
  if (status == 5) {  // the second execute clock of both settings
    SecondExecuteClock(C);
    return Visit::Next;
  }
  if (meaning.Action == kSecondClock) {
    if (meaning.SecondClockIsBubble)
      Bubble(C, meaning.SecondClockColour);
    else
      Show(C, meaning.SecondClockColour);
    reg.NextStatus = static_cast<int16_t>(status + 1);
    return Visit::Next;
  }
  if (meaning.Action == StageStatus::Execute && WaitsBeforeExecute(C)) return Visit::Next;
  // A wait left behind by an earlier status is not waited for either.
  reg.InstDataFields.MemoryWait = 0;
  reg.InstDataFields.ClockCountdown = 0;
  // The five-status action runs on its own numbering; an instruction it moves on goes to
  // the next of the seven, one that it finishes or leaves idle stays so.
  reg.NextStatus = meaning.Action;
  const Visit visit = Act(C);
  AfterSevenStatusAction(C, meaning.Action);
  const int16_t after = reg.NextStatus;
  if (after == meaning.Action)
    reg.NextStatus = status;
  else if (after != StageStatus::Fetch && after != StageStatus::Idle)
    reg.NextStatus = static_cast<int16_t>(status + 1);
  return visit;
}

}  // namespace pentavore
