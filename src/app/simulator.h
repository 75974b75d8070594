#pragma once
// The Simulator owns the module-level state of the system (the CPU table, the process
// table, the instruction set, the register set, the counters) and every window.
// main creates one; every test creates its own.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "compiler/compiler_state.h"
#include "cpu/interrupt_vectors_form.h"
#include "cpu/opcode_table.h"
#include "memory/data_memory_windows.h"
#include "memory/pseudo_random.h"
#include "os/monitor/pcb_windows.h"
#include "os/monitor/profile_windows.h"
#include "programs/process_table.h"
#include "programs/undo_record.h"
#include "shell/run_identity.h"
#include "shell/shell_services.h"
#include "shell/windows_left_behind.h"

namespace pentavore {

class SimForm;
class InterruptVectorsForm;
class NewInstructionForm;
class InstCacheForm;
class DataCacheForm;
class OSUserForm;
class JPredictTableForm;
class CompilerUserForm;
class MemoryForm;
class OSLogForm;
class ResourcesForm;
class ResourceAllocGraphForm;
class ProcessListForm;
class ProcessTreeForm;
class CPUUtilisationForm;
class SharedLibForm;
class IODeviceForm;
class ProgramToolForm;
class SymbolTableForm;
class ASTForm;
class SubFunListForm;
class ClassMapForm;
class BinaryCodeForm;
class InstructionStatsForm;
class HelpInfoForm;
class MessageForm;
class Form;
class ConsoleConnections;

inline constexpr int kMaxCPUs = 4;

// One slot of the CPU table. The references are non-owning: the CPU window owns its tool
// windows, and the Simulator owns the CPU windows.
struct CPUTableEntry {
  bool InUse = false;
  bool Busy = false;
  int16_t BusyCycleCount = 0;
  int16_t CurrentProcess = -1;
  int16_t ByteOrder = 0;       // 0 little ("LITTLE"), 1 big ("BIG")
  int16_t LooselyCoupled = 0;  // 0 shares program memory, 1 has its own
  // A scheduler session has made the CPU its own: its run controls are the OS's until no
  // running session drives it any more.
  bool TakenOver = false;
  // Which start of a CPU under this number: a CPU started again under a freed number is
  // someone else for a wait that remembered the one before.
  RunIdentity Start = kNoIdentity;
  SimForm* CPUWindow = nullptr;
  InterruptVectorsForm* InterruptsWindow = nullptr;
  NewInstructionForm* InstructionsWindow = nullptr;
  InstCacheForm* InstCacheWindow = nullptr;
  DataCacheForm* DataCacheWindow = nullptr;
  OSUserForm* OSWindow = nullptr;
  JPredictTableForm* JumpPredictWindow = nullptr;
};

struct RegisterRangeType {
  int16_t First = 1;
  int16_t Last = 31;
};

// The compiler's allocation state of one register and the watch set on it.
struct RegisterEntry {
  int16_t VariableIndex = 0;
  int16_t InUse = 0;
  int16_t Locked = 0;
  int16_t UseCount = 0;
  int16_t SpillAddress = 0;
  int16_t WatchCondition = 0;
  int16_t WatchValue = 0;
  bool WatchEnabled = false;
};

class Simulator : public ShellServices {
 public:
  explicit Simulator(Platform& platform);
  ~Simulator() override;

  // Creates a CPU window and runs its set-up; the first call creates CPU 0 and with it
  // the windows that exist once. Returns the new window.
  SimForm* StartCpu();  // nullptr when four CPUs already run
  SimForm* Cpu(int number) const;
  // ---- Closing a CPU other than CPU 0: its slot is freed and its window destroyed ----
  void ReleaseCpu(int16_t number);
  int16_t CountActiveCPUs() const;
  // The lowest slot free for a new CPU, -1 when none is: a closed CPU's slot is free only
  // once its windows have gone.
  int16_t FreeCpuSlot() const;
  // A closed CPU that nothing holds any more goes once the code running now has returned.
  void ReleaseClosedCpusSoon();
  // ---- The end of the application: CPU 0's window was closed ----
  // Every run, OS session, timer and wait stops; the windows are released once no run step,
  // OS cycle or wait is left on the way out (at once when none is).
  void EndApplication();
  bool Ending() const { return Ending_; }
  // Where a run step, an OS cycle or a wait ends: releases every window once the
  // application is ending and nothing else is still in progress.
  void ReleaseWindowsWhenIdle();

  // ---- The error reporter ----
  void ReportProgramError(int16_t ErrNumber, const std::string& ErrText, const std::string& Source = {},
                          bool Quiet = false);

  // ---- Module-level state ----
  std::array<CPUTableEntry, kMaxCPUs> CPUTable{};
  ProcessTableType ProcessTable;
  // Every start of a CPU, use of a process table slot and scheduler session takes the next.
  RunIdentities Identities;
  // The CPU under CPUNo now, as a wait remembers it; no start for a number out of range.
  CPUIdentity IdentityOfCPU(int16_t CPUNo) const;
  // That CPU is still in the table: not closed, and not replaced by a new start under its number.
  bool CPUStillThere(const CPUIdentity& CPU) const;
  OpcodeTableType OpcodeTable;  // built by the instruction dialog's Initialise

  int16_t RegisterCount = 32;
  RegisterRangeType RegisterRange{1, 31};
  RegisterRangeType CallSaveRegisterRange{1, 31};
  std::vector<RegisterEntry> RegisterTable;

  int16_t CreatingCPU = 0;
  int16_t CPUWindowsSetUp = 0;
  int16_t ActiveSchedulerCount = 0;
  int16_t UndoStackCount = 0;
  // The number of DeadlockedPids (below) in use.
  int16_t DeadlockedPidCount = 0;
  bool DemoModeActive = false;
  int16_t CurrentInstBytes = 0;
  // The up-time tick counter, advanced every millisecond by the compiler window's clock.
  int32_t UpTimeTicks = 0;
  std::array<InterruptVectorEntry, kInterruptVectorCount> InterruptVectorTable{};

  // Windows that exist once; created by CPU 0's set-up.
  std::unique_ptr<CompilerUserForm> CompilerUserFrm;
  std::unique_ptr<MemoryForm> MemoryFrm;
  std::unique_ptr<OSLogForm> OSLogFrm;
  std::unique_ptr<IODeviceForm> IODeviceFrm;
  std::unique_ptr<ProgramToolForm> ProgramToolFrm;
  void LoadOnceOnlyWindows();
  void ConnectOSListeners();

  // ---- Data memory of the processes ----
  // Milliseconds that every direct data memory byte access waits; the RAM speed options set it.
  int16_t RamAccessDelay = 0;
  // The data memory windows, one per process with data memory of its own.
  DataMemoryWindows DataMemoryFrms{*this};

  // ---- The compiler ----
  // Every table and flag of the compiler, in one value that a source tab can keep a copy of.
  CompilerState Compiler;
  // Held while a compilation runs (it yields between tokens), so that nothing else fills
  // the compiler's tables meanwhile.
  bool CompilerWorkspaceBusy = false;
  // Open CompilerTablesSetAside scopes. A scope never waits, so no other action can come
  // while one is open: within it, whatever claims the tables is the scope's own assembly.
  int CompilerTablesSetAsideScopes = 0;
  // The compiler's result windows, created when first used.
  std::unique_ptr<SymbolTableForm> SymbolTableFrm;
  std::unique_ptr<ASTForm> ASTFrm;
  SymbolTableForm& SymbolTableWindow();
  ASTForm& ASTWindow();
  // ---- The subroutine list, the class map and the binary code window (made when first used) ----
  // The syntax tree window's close box destroys it with its tree; ASTWindow makes it again.
  void UnloadASTWindow();
  std::unique_ptr<SubFunListForm> SubFunListFrm;
  std::unique_ptr<ClassMapForm> ClassMapFrm;
  std::unique_ptr<BinaryCodeForm> BinaryCodeFrm;
  SubFunListForm& SubFunListWindow();
  ClassMapForm& ClassMapWindow();
  BinaryCodeForm& BinaryCodeWindow();
  // ---- The instruction statistics window (made when first used) ----
  std::unique_ptr<InstructionStatsForm> InstructionStatsFrm;
  InstructionStatsForm& InstructionStatsWindow();
  // The CPUs that share program memory with the CPU last asked about (OSUserForm::SetCPUScanRange).
  int16_t ScanStartCPUNo = 0;
  int16_t ScanEndCPUNo = 0;
  // ---- The help browser and the demo guide's note window (once each, hidden until used) ----
  std::unique_ptr<HelpInfoForm> HelpInfoFrm;
  std::unique_ptr<MessageForm> MessageFrm;

  // ---- Undo of code edits, one stack for every CPU window (UndoStackCount above) ----
  UndoStackType UndoStack{};
  bool UndoReplayInProgress = false;  // an UNDO is taking an edit back
  bool CodeChangeInProgress = false;  // an edit is changing the CPUs' code (it may wait on a notice)

  // ---- The application's pseudo-random generator ----
  // Main memory reseeds it to colour each process's frames; random page replacement draws from it.
  PseudoRandom Randomizer;

  // ---- Program recovery files ----
  // The folder the CPU windows keep their recovery files in; empty is the current folder.
  std::string RecoveryFolder;

  // ---- What the console reaches: data memory, the CPUs' interrupts and their OSes ----
  std::unique_ptr<ConsoleConnections> ConsoleLinks;

 private:
  std::array<std::unique_ptr<SimForm>, kMaxCPUs> CpuWindows_;
  Timer ReleaseTimer_{"ReleaseTimer", 1};
  bool Ending_ = false;
  bool InProgress();
  void ReleaseClosedCpusWhenIdle();
  void StopEveryTimer();
  void ReleaseWindows();

 public:
  // ---- Resources and deadlocks ----
  // The resources window, loaded on first use (CPU 0's set-up, or the first record made):
  // every process record is made with its resource count.
  ResourcesForm& ResourcesWindow();
  int16_t GetResourceCount();
  std::unique_ptr<ResourceAllocGraphForm> ResourceAllocGraphFrm;
  std::unique_ptr<ResourcesForm> ResourcesFrm;
  // The processes the OS marked "Deadlocked" and left waiting; detection empties them.
  std::vector<int16_t> DeadlockedPids;

  // ---- OS monitoring: once-only windows, loaded hidden with the first OS window ----
  ProcessListForm& ProcessListWindow();
  ProcessTreeForm& ProcessTreeWindow();
  CPUUtilisationForm& CPUUtilisationWindow();
  SharedLibForm& SharedLibWindow();
  std::unique_ptr<ProcessTreeForm> ProcessTreeFrm;
  std::unique_ptr<ProcessListForm> ProcessListFrm;
  std::unique_ptr<CPUUtilisationForm> CPUUtilisationFrm;
  std::unique_ptr<SharedLibForm> SharedLibFrm;
  // The profile windows of profiled processes (a record points at its own).
  ProfileWindows ProfileFrms{*this};

  // ---- Process control blocks: the open PCB windows; a record only points at its own.
  PCBWindows PCBFrms{*this};

  // ---- Windows let go while a task stood inside them, kept until it has returned ----
  // Declared last with the PCB windows, so that the windows go first when the application closes.
  WindowsLeftBehind LeftBehind{Host().Tasks()};
};

}  // namespace pentavore
