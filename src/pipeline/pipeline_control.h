#pragma once
// The clock of a CPU's instruction pipelines and the ways to bring a pipeline back to a
// clean start.
//
// One clock visits the stage registers in turn, the oldest instruction first, and each
// performs the action its next status names: fetch, decode, read operands, execute or
// write result, through the CPU's stage procedures. A register waits while its stage unit
// is in use, while a hazard holds it, or while memory or extra execute clocks count down,
// and the chart shows why. Without the pipeline ("No instruction pipeline ") a clock
// serves one register only, so one instruction passes all five stages before the next.
//
// Emptying drops the instructions in flight, so that fetching starts again at the CPU's
// fetch address; flushing also resets jump prediction and the chart and statistics.

#include <cstdint>
#include <string>

#include "cpu/instruction_decoder.h"

namespace pentavore {

class SimForm;
class InstPipelineForm;
struct DecodedInstruction;
struct PipelineStageRecord;
struct PipelineUnit;

class PipelineControl : public JumpPredictionSeam {
 public:
  explicit PipelineControl(SimForm& Cpu) : Cpu_(Cpu) {}

  // One clock of pipeline PipelineNo; true when an instruction completed in it.
  // SingleShot ends the clock after the first register visited.
  bool StepPipelineFiveStage(int16_t PipelineNo, bool SingleShot);
  // Counts the clock; every 24 clocks, and when the run stops, the totals are shown.
  void EndPipelineCycle(int16_t PipelineNo);

  void EmptyInstPipeline(int16_t PipelineNo);
  void EmptyAllInstPipelines();
  void FlushInstPipeline(int16_t PipelineNo);
  void FlushAllPipelines();

  // ---- Jump prediction ----
  // A conditional jump decoded at Address is predicted taken when its entry says so: the
  // CPU's state is saved and both program counters move to the recorded target.
  bool FollowPrediction(int16_t Address) override;
  void SaveSpeculativeContext(int16_t Index, int16_t Entry);
  void RestoreSpeculativeContext(int16_t Index, int16_t Entry, int16_t ResumeAddress);

 private:
  // What a visit to a stage register leads to.
  enum class Visit { Next, EndClock };
  struct Clock {
    int16_t PipelineNo = 0;
    int16_t StageNo = 0;
    PipelineUnit* Unit = nullptr;
    InstPipelineForm* Window = nullptr;
    PipelineStageRecord* Register = nullptr;
    bool Completed = false;
  };

  Visit Fetch(Clock& C);
  Visit Decode(Clock& C);
  Visit ReadOperands(Clock& C);
  Visit Execute(Clock& C);
  Visit WriteResult(Clock& C);
  // Points the CPU's current instruction at the register's record.
  DecodedInstruction& Load(Clock& C);
  void Show(Clock& C, uint32_t Colour);
  void Bubble(Clock& C, uint32_t Colour);
  void FinishRegister(Clock& C);
  void Complete(Clock& C);
  void ForwardResult(const DecodedInstruction& D);
  bool ProcessLeftTheCpu() const;
  // After a write result: what the jump's outcome means for the prediction table and for
  // the instructions fetched behind it.
  void UpdateJumpPrediction(Clock& C, DecodedInstruction& D);
  void ReleaseStatusEntries(int16_t Address);

  SimForm& Cpu_;
};

}  // namespace pentavore
