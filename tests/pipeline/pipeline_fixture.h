#pragma once
// A CPU whose program runs clock by clock through pipeline 0, with the chart read back as
// one letter per box: F D O E W for the stages, b d c s for the bubbles (stage busy, data
// hazard, control hazard, sequence sync) and "." for an empty box.

#include <string>

#include "cpu/running_fixture.h"
#include "programs/new_instruction_form.h"

namespace pentavore {

class PipelineFixture : public RunningFixture {
 protected:
  PipelineFixture() {
    // No memory waits, so that every box is a stage or a hazard.
    Cpu0.NewInstructionFrm->MemReadCyclesCombo.SetListIndex(0);
    Cpu0.NewInstructionFrm->MemWriteCyclesCombo.SetListIndex(0);
  }

  // One clock as a run gives it (a stopped CPU starts the chart's time slots afresh).
  bool Clock() {
    Cpu0.StopRun = false;
    const bool completed = Cpu0.StepPipelineFiveStage(0, false);
    Cpu0.StopRun = true;
    Cpu0.RefreshMachineDisplay();
    return completed;
  }
  void Clocks(int Count) {
    for (int i = 0; i < Count; ++i) Clock();
  }

  static char Letter(uint32_t Colour) {
    switch (Colour) {
      case ChartColours::Fetch:
        return 'F';
      case ChartColours::Decode:
        return 'D';
      case ChartColours::ReadOperands:
        return 'O';
      case ChartColours::Execute:
        return 'E';
      case ChartColours::WriteResult:
        return 'W';
      case ChartColours::StageBusy:
        return 'b';
      case ChartColours::DataHazard:
        return 'd';
      case ChartColours::ControlHazard:
        return 'c';
      case ChartColours::InstSeqSync:
        return 's';
      default:
        return '.';
    }
  }
  // The row's first Slots boxes.
  std::string ChartRow(int Row, int Slots = 12) {
    std::string boxes;
    for (int column = 0; column < Slots; ++column) boxes += Letter(Pipeline().Chart.BoxColour(Row, column));
    return boxes;
  }
};

}  // namespace pentavore
