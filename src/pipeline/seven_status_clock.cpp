// The four- and seven-stage settings: every instruction passes seven statuses, drawn as
// fetch, fetch, decode, operands, execute, execute, write. The work of each stage is the
// five-status clock's; the extra statuses only pass the instruction on and draw its box.

#include "pipeline/inst_pipeline_form.h"
#include "pipeline/pipeline_control.h"
#include "shell/sim_form.h"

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

void PipelineControl::HoldFetchUnit(Clock& C) {
  for (const PipelineStageRecord& reg : C.Window->Registers.Stages)
    if (!reg.Empty && reg.NextStatus == 1) C.Unit->StageBusy[StageStatus::Fetch] = true;
}

PipelineControl::Visit PipelineControl::ActSevenStatus(Clock& C) {
  PipelineStageRecord& reg = *C.Register;
  const int16_t status = reg.NextStatus;
  if (status < 0 || status >= 7) return Act(C);
  const SevenStatus& meaning = (C.Kind == ClockKind::DoubleFetch ? kDoubleFetch : kDoubleDecode)[status];
  if (meaning.Action == kSecondClock) {
    if (meaning.SecondClockIsBubble)
      Bubble(C, meaning.SecondClockColour);
    else
      Show(C, meaning.SecondClockColour);
    reg.NextStatus = static_cast<int16_t>(status + 1);
    return Visit::Next;
  }
  // The five-status action runs on its own numbering; an instruction it moves on goes to
  // the next of the seven, one that it finishes or leaves idle stays so.
  reg.NextStatus = meaning.Action;
  const Visit visit = Act(C);
  const int16_t after = reg.NextStatus;
  if (after == meaning.Action)
    reg.NextStatus = status;
  else if (after != StageStatus::Fetch && after != StageStatus::Idle)
    reg.NextStatus = static_cast<int16_t>(status + 1);
  return visit;
}

}  // namespace pentavore
