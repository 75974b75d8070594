#pragma once
// What a person of the random class does, one action at a time, as a line of text that a
// replay reads back: "run 1" presses CPU 1's RUN, "advance 40" lets 40 ms pass.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pentavore::random_class {

enum class ActionKind : int {
  Advance,        // time passes (Arg ms)
  StartNewCpu,    // TIGHT (Arg 0) or LOOSE (1), then START NEW CPU... on CPU Target
  CloseCpu,       // the close box of CPU Target
  WriteProgram,   // a program of the hand-written corpus (Arg) typed on CPU Target
  ChooseProgram,  // a click on row Arg of CPU Target's program list
  Run,
  Step,
  Stop,
  ResetProgram,
  RemoveProgram,      // REMOVE PROGRAM of the program list (Arg 0) or of the assembly page (1)
  AddNewInstruction,  // ADD NEW... opens the instruction dialog
  ApplyInstruction,   // the dialog's APPLY with NOP (Arg 0) or HLT (1) chosen
  Undo,
  DemoKey,  // F9 in CPU 0's window
  RamSpeed, // Super-fast (Arg 0), Fast (1), Normal (2) or Slow (3) in CPU Target's cache window
  // The OS window of CPU Target.
  CreateProcess,  // program row Arg % 16, pages Arg / 16 + 1
  StartOS,
  SuspendOrResume,
  StepOS,
  Kill,  // row Arg of RUNNING selected, then the button
  WaitCommand,
  QueueCommand,
  ResumeWaiting,  // row Arg of WAITING
  RemoveReady,    // row Arg of READY, then REMOVE
  ClearReady,
  ClearWaiting,
  Drop,        // the shape of the Arg % 32-th process the view shows, dropped on area Arg / 32
  Policy,      // a scheduling scheme and priority mode (Arg)
  Animate,     // "Animate" ticked (Arg 1) or not
  AutoRun,     // "Auto Random Run" ticked (Arg 1) or not
  SingleCpu,   // "Use Single CPU"
  Affinity,    // "Allow CPU Affinity"
  OSSpeed,     // the OS speed slider
  // The CPU window of CPU Target again.
  TickBreakpoint,    // the breakpoint box of row Arg of the memory view, ticked or unticked
  PipelineSettings,  // between runs: pipeline off (Arg % 4 == 0) or at 4, 5 or 7 stages,
                     // forwarding (Arg / 4 % 2) and jump prediction (Arg / 8 % 2)
  // The OS window of CPU Target: a monitoring window opened (Arg / 8 % 2 == 0) or closed,
  // of kind Arg % 8: a PCB from RUNNING, READY or WAITING, a process's page table, the
  // resources, the process list, a process's profile, or "Display profile on exit" flipped.
  ViewWindow,
  // With the service programs in, the OS window of CPU Target again: the time slice (Arg
  // % 24 of the ticks list, or Arg / 24 % 2 the seconds list), the priority a new process
  // gets (Arg % 6 + 1), and in the resources window the deadlock handling (Arg: detection
  // % 4, recovery / 4 % 3, prevention / 12 % 4).
  TimeSlice,
  ProcessPriority,
  DeadlockHandling,
  // The whole class:
  TypeKey,       // the key the class types, into the console's input
  MakeSender,    // a sender for the Arg-th receiver process that has none yet, made with its
                 // pid in the compiler, loaded for the receiver's OS and a process of it created
  CompilerLoad,  // a program of the compiler's (Arg % 2) compiled, then LOAD IN MEMORY for CPU
                 // Target (Arg / 2 % 2 == 0) or RUN
  LooseProgram,  // a service program (Arg) compiled and loaded for loose CPU Target's own OS, a
                 // process of it created there and the OS started
  Cycle,         // deadlock cycles formed on purpose on CPU Target's OS: one pair of processes
                 // waiting for each other's resource (Arg % 2 == 0) or two, and START
  DataCache,     // between runs of CPU Target, its data cache: no write policy, write-through,
                 // write-back (Arg % 4) or "No cache" flipped (Arg % 4 == 3)
};

struct Action {
  ActionKind Kind = ActionKind::Advance;
  int Target = 0;  // a CPU, or its OS
  int Arg = 0;
  bool operator==(const Action&) const = default;
};

std::string ActionText(const Action& What);
std::optional<Action> ParseAction(const std::string& Text);
// Actions separated by commas, and back.
std::string ActionsText(const std::vector<Action>& Actions);
std::vector<Action> ParseActions(const std::string& Text);

}  // namespace pentavore::random_class
