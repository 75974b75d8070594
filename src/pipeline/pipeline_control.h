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
  // One clock of a pipeline whose instructions pass seven statuses: fetch, decode,
  // operands, execute and write, with a second fetch clock (setting 4) or a second decode
  // clock (setting 7), and a second execute clock. Each instruction's record travels
  // through its stage register, as in the five-status clock.
  bool StepPipelineDoubleFetch(int16_t PipelineNo, bool SingleShot);
  bool StepPipelineDoubleDecode(int16_t PipelineNo, bool SingleShot);
  // The clock the window's stage setting chooses: 4, 7, or the five-status one.
  bool StepPipeline(int16_t PipelineNo, bool SingleShot);
  // Counts the clock; every 24 clocks, and when the run stops, the totals are shown (with
  // the jump statistics, when JumpStats).
  void EndPipelineCycle(int16_t PipelineNo, bool JumpStats = true);

  void EmptyInstPipeline(int16_t PipelineNo);
  void EmptyAllInstPipelines();
  // Where the program goes on once the pipelines are emptied: the oldest instruction in
  // flight that has not written its result, else the next to be fetched. Without the
  // pipeline, the address the CPU goes to next.
  int16_t NextToComplete() const;
  // No instruction has begun that has not completed: every stage register of the enabled
  // pipelines is free to fetch, or idle.
  bool NothingInFlight() const;
  // Before a process leaves its CPU: the instructions in flight that have executed (an OUT
  // has printed, a result has been forwarded) finish their write-results in clocks of their
  // own, with nothing else moving; the others are dropped later and run again. Returns
  // where the process goes on.
  int16_t FinishExecuted();
  void FlushInstPipeline(int16_t PipelineNo);
  void FlushAllPipelines();

  // ---- Jump prediction ----
  // A conditional jump decoded at Address is predicted taken when its entry says so: the
  // CPU's state is saved and fetching moves to the recorded target. The address of the
  // next instruction to complete moves there only when the jump itself completes, since
  // the older instructions in flight complete before it.
  bool FollowPrediction(int16_t Address) override;
  void SaveSpeculativeContext(int16_t Index, int16_t Entry);
  // Table resets, which the CPU's table window follows.
  void ResetPredictJumpTableEntry(int16_t Index, int16_t Entry);
  void ResetPredictJumpTableData();
  void RestoreSpeculativeContext(int16_t Index, int16_t Entry, int16_t ResumeAddress);

 private:
  // The CPU's pipeline is switched on.
  bool Pipelined() const;
  bool HasExecutedInFlight() const;
  // Set while FinishExecuted runs its clocks: only executed instructions act.
  bool FinishingExecuted_ = false;
  // What a visit to a stage register leads to.
  enum class Visit { Next, EndClock };
  enum class ClockKind { FiveStatus, DoubleFetch, DoubleDecode };
  struct Clock {
    int16_t PipelineNo = 0;
    int16_t StageNo = 0;
    PipelineUnit* Unit = nullptr;
    InstPipelineForm* Window = nullptr;
    PipelineStageRecord* Register = nullptr;
    bool Completed = false;
    // A register has fetched, or waited for the fetch unit, in this clock.
    bool Fetched = false;
    ClockKind Kind = ClockKind::FiveStatus;
    int16_t Stages = 5;
  };

  bool RunClock(int16_t PipelineNo, bool SingleShot, ClockKind Kind);
  // The totals (and the jump statistics, when JumpStats) at the end of a chart window or run.
  [[gnu::noinline]] void ShowTotals(InstPipelineForm& Window, bool JumpStats);
  Visit Act(Clock& C);
  Visit ActSevenStatus(Clock& C);
  // With setting 4 fetch, decode with operand read, and execute each keep their unit for
  // two clocks: the unit stays with an instruction until its second clock has passed.
  void HoldTwoClockUnits(Clock& C);
  // What the seven-status clocks do around a five-status action.
  bool WaitsBeforeExecute(Clock& C);
  void AfterSevenStatusAction(Clock& C, int16_t Action);
  void SecondExecuteClock(Clock& C);
  static int16_t NextStage(const Clock& C);
  Visit Fetch(Clock& C);
  Visit Decode(Clock& C);
  Visit ReadOperands(Clock& C);
  Visit Execute(Clock& C);
  bool WaitsForOlderStores(Clock& C, const DecodedInstruction& D);
  static bool LeavesFetchedPath(const DecodedInstruction& D);
  Visit WriteResult(Clock& C);
  // Points the CPU's current instruction at the register's record.
  DecodedInstruction& Load(Clock& C);
  void Show(Clock& C, uint32_t Colour);
  void Bubble(Clock& C, uint32_t Colour);
  void FinishRegister(Clock& C);
  void Complete(Clock& C);
  // An instruction with nothing to write completes once executed.
  void CompleteWithNothingToWrite(Clock& C, const DecodedInstruction& D);
  void ForwardResult(const DecodedInstruction& D);
  bool ProcessLeftTheCpu() const;
  // After a write result: what the jump's outcome means for the prediction table and for
  // the instructions fetched behind it.
  // ReleaseStatus: the pending-status entries of older instructions are released (the
  // seven-status clocks leave them to the write of the flags).
  void UpdateJumpPrediction(Clock& C, const DecodedInstruction& Record, bool ReleaseStatus);
  // The pending-status entries of the instructions fetched up to FetchNumber.
  void ReleaseStatusEntries(int64_t FetchNumber);

  SimForm& Cpu_;
};

}  // namespace pentavore
