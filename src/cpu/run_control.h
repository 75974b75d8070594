#pragma once
// Running a CPU: the run step that every tick of the CPU cycle timer performs (one clock
// of each pipeline, then one pending interrupt and the OS's notification), RUN, STOP,
// STEP, RESET PROGRAM and the speed slider, and the manual FETCH, DECODE and EXECUTE
// buttons with the decode display. A run stops at the end of the code, at a breakpoint
// row, at a watched interrupt handler, after HLT, on any error, or by STOP; the stop shows
// how long the run took and why it stopped.

#include <cstdint>
#include <functional>
#include <string>

#include "shell/run_identity.h"

namespace pentavore {

class SimError;
class SimForm;
class TextBox;
struct DecodedInstruction;
struct OperandFields;
struct PipelineStageRecord;

class RunControl {
 public:
  explicit RunControl(SimForm& Cpu) : Cpu_(Cpu) {}

  // One clock on each enabled pipeline; true when an instruction completed. SuspendOnIntr
  // is set when the run is to stop at an interrupt handler's entry.
  bool DoInstructions(bool SingleShot, bool& SuspendOnIntr);
  // The run step; false when nothing completed or the run did not go on.
  bool RunOneCycle();
  void RunCommandClick();
  void StopSimRun();
  // The run RUN began and that has not stopped yet; none while the CPU is stopped. A wait
  // that pauses a run knows it by this: another run, or a step, begun meanwhile is not it.
  RunIdentity RunUnderWay() const { return Run_; }
  void StopCommandButtonClick();
  // STEP: one step of the chosen program, by instruction or by clock as the options say.
  void StepCommandClick();
  void StepRunCPU(bool ByInstruction);
  void ResetCommandButtonClick();
  // Makes the program PIndex ready for a new run, as RESET PROGRAM does once the program is
  // in memory: its start in the PC, the caches, the pipelines and their figures emptied
  // (the console, which every CPU shares, is left as it is).
  void ResetProgramForRun(int16_t PIndex);
  void SpeedSliderChange();
  // A run step or a step is under way (it may be waiting). A run step held by its OS after
  // its instruction completed (a stop on a change of state), once another process has been
  // put on the CPU, no longer counts: the CPU stands between two instructions.
  bool StepUnderway() const { return Steps_ > 0 || RunSteps_ > Notices_ - NoticesOfOccupant_; }
  // A step or run step is in the middle of an instruction: no process may be put on the CPU
  // before it has returned, or the rest of that instruction would act on the new process.
  bool HoldsInstruction() const { return Steps_ > 0 || RunSteps_ > Notices_; }
  // The OS that drove the CPU when the latest run step in the middle of an instruction
  // began (-1 none): what the instruction does goes to it to the end.
  int16_t InstructionDriver() const { return InstructionDriver_; }
  // Whether that OS served system calls when the run step began (its cycles ran, or a STEP).
  bool DriverServedCalls() const { return DriverServedCalls_; }
  // The ticked row at which the program stands, -1 when none: a row of the running program
  // at the fetch address, with every instruction before it completed. The fetch begins no
  // ticked row, so a jump before it can still lead the program past it.
  int BreakpointReached() const;
  // The row where a breakpoint stopped the program becomes the memory view's current row
  // and carries the PC arrow, and the PC box shows its address.
  void ShowBreakpointRow(int Row);
  // A dispatch has put a process on the CPU.
  void ProcessPlaced() {
    ++Occupants_;
    NoticesOfOccupant_ = 0;
  }

  // ---- The manual phase buttons ----
  // The Execution Unit fields describe one instruction, the one FETCH took up and DECODE
  // shows taken apart. Whatever moves the CPU on without the phase buttons (a run step of
  // RUN, STEP or an OS, RESET PROGRAM) gives that instruction up and empties the fields.
  void ForgetPhaseInstruction();
  bool FetchInstructionStep();
  void FetchCommandClick();
  bool ShowDecodedInstruction();
  void DecodeCommandClick();
  void ExecuteCommandClick();

 private:
  bool RunStep(std::string& Notice);
  // The stop of a run; what the notice is to say.
  std::string StopSequence(bool Breakpoint, bool SuspendOnIntr);
  void ReportRunStepError(int16_t Number, const std::string& Description);
  void EnableOSCommands(bool Enable);
  void ClearPCMarker();
  void NoteEndOfCode();
  void ShowOperand(const OperandFields& Operand, TextBox& Box, bool AsWritten);
  void ShowOperandValue(const OperandFields& Operand, TextBox& Box);
  std::string CpuPrefix() const;
  SimError EndOfCodeError() const;
  bool ProgramChosen();
  // A step holds the CPU as a run does, so that nothing edits, resets, steps or starts an
  // OS on it while the step waits, its notice included; its end leaves the CPU stopped.
  void HoldForStep();
  void LetGoOfCPU();
  void PhaseStep(const std::function<bool()>& Step, bool Fetch, bool Decode, bool Execute);
  bool ExecuteInstructionStep();
  // Every instruction fetched and not yet done, in the stage registers of the pipelines.
  void ForEachInstructionInFlight(const std::function<void(const PipelineStageRecord&)>& Visit) const;
  // The instruction the fields describe while it is still in flight, else none.
  const DecodedInstruction* FollowedInstruction() const;
  void ShowDecodedFields(const DecodedInstruction& D);
  void ClearPhaseFields(bool KeepInstruction = false);

  // Tells OS Driver of the instruction Process completed.
  void NotifyOS(int16_t Driver, int16_t Process);

  SimForm& Cpu_;
  int RunSteps_ = 0;
  int Steps_ = 0;
  int PhaseSteps_ = 0;  // a phase button's run step is under way
  int64_t PhaseInstruction_ = 0;  // the fetch number of the instruction the fields describe; 0 none
  bool PhaseFieldsShown_ = false;
  // Run steps telling their OS of a completed instruction, and those of them that began
  // while the process put on the CPU last (the Occupants_-th) was there.
  int Notices_ = 0;
  int NoticesOfOccupant_ = 0;
  uint32_t Occupants_ = 0;
  int16_t InstructionDriver_ = -1;
  bool DriverServedCalls_ = false;
  RunIdentity Run_ = kNoIdentity;
};

}  // namespace pentavore
