#pragma once
// One program, thread or shared program instance, and the OS's process control block.
// The pid of a process is its index in the process table. Addresses inside a program
// (start address, saved PC, vectors, handler ranges) are logical: relative to its base.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "compiler/front/compiler_tables.h"  // SubroutineEntry, StringLiteral
#include "cpu/register_file.h"
#include "memory/data_memory.h"
#include "shell/run_identity.h"

namespace pentavore {

class MemoryPageForm;
class PCBForm;
class ProgProfileForm;

// What a record is: a program loaded into code memory (libraries included), a shared
// instance that runs a root program's code, or a thread of a process.
namespace RecordKinds {
inline constexpr int16_t RootProgram = 0;
inline constexpr int16_t SharedInstance = 1;
inline constexpr int16_t Thread = 2;
}  // namespace RecordKinds

// ProcessState values.
namespace ProcessStates {
inline constexpr int16_t Loaded = 0;
inline constexpr int16_t Ready = 1;
inline constexpr int16_t Running = 2;
inline constexpr int16_t Waiting = 3;
inline constexpr int16_t BlockedWaiting = 4;
inline constexpr int16_t Ended = 5;
}  // namespace ProcessStates

inline constexpr int kSavedStackEntries = 65;
inline constexpr int kPendingStatusEntries = 16;
inline constexpr int kRoutineStackDepth = 16;

// A flag-setting instruction in flight: a conditional jump waits while an older one is open.
// Older means fetched earlier: FetchNumber counts the CPU's fetches, since behind a jump
// followed backwards a younger instruction can lie at a lower address (or at the same one).
struct PendingStatusEntry {
  bool InUse = false;
  int16_t StallCount = 0;
  int16_t InstructionAddress = 0;
  int64_t FetchNumber = 0;
  bool operator==(const PendingStatusEntry&) const = default;
};
using PendingStatusTableType = std::array<PendingStatusEntry, kPendingStatusEntries>;

// Where one data page of a process lives. A page holds a frame of main memory exactly
// while it is not swapped out, so a page starts swapped out; FrameNo keeps the last frame
// after a swap-out.
struct PageEntry {
  bool SwappedOut = true;
  int16_t FrameNo = -1;
  int32_t LoadTick = 0;
  int32_t LastUseTick = 0;
  bool ReferenceBit = false;
};

struct SavedStackEntry {
  int16_t Value = 0;
  bool Checked = false;
};

// A general register as a context save keeps it: value, pending-access marks, the watch
// of its row and its forwarding entry.
struct SavedRegisterEntry {
  int16_t Value = 0;
  int16_t AccessMark = 0;
  bool WatchOn = false;
  std::string WatchRule;
  std::string WatchValue;
  RegisterForwardEntry Forward;
};

// One instruction-list row of the program (label rows included), kept to bring the code
// back after it was swapped out.
struct StoredInstruction {
  bool BreakPoint = false;
  std::string Instruction;
  int16_t InstType = 0;  // group 0 to 6, -1 a label row
  int16_t RAWDependency = 0;
  int16_t WAWDependency = 0;
  int16_t RAWRefDependency = 0;
  int16_t WAWRefDependency = 0;
  // The row's address relative to the program's base, as the last layout of the program's
  // rows gave it (what a program file keeps of a row that is out of memory).
  int16_t LogicalAddress = 0;
};

struct LibraryRef {
  std::string LibraryName;
  int16_t LibraryPid = -1;
  int16_t LibraryBase = 0;
  std::string SubroutineName;
  int16_t SubroutineAddress = 0;
};

// A guarded block of code; the exception interrupt picks the innermost one around the PC.
struct ExceptionHandlerRange {
  int16_t StartOffset = 0;
  int16_t EndOffset = 0;
};

struct IpcPortEntry {
  bool Open = false;
  bool MessagePending = false;
  bool SendBusy = false;
  int16_t Direction = 0;  // 0 IN, 1 OUT
  int16_t SenderPid = -1;
  // The use of the sender's slot: a message waits in the port, and its sender may end and
  // another record take the slot before the receipt.
  RunIdentity SenderUse = kNoIdentity;
};

// A free block of data memory for the ALLOCMEM system call; FreeBytes -1 means unbounded.
struct AllocMemEntry {
  int16_t Address = 0;
  int16_t FreeBytes = -1;
};

// One routine of a process's profile; entry 0 is the main program, "Main".
struct RoutineProfile {
  bool Profiled = false;
  std::string Name;
  int16_t StartAddress = 0;
  int16_t EndAddress = 0;
  int16_t CallCount = 0;
  int32_t EnterTime = 0;
  int32_t TimeInRoutine = 0;
  int32_t InstructionCount = 0;
};

// The defaults are what every creator gives a new root program; a creator sets the rest.
struct ProcessRecord {
  // What the OS reads after every instruction the process runs, kept together in the
  // record's first bytes.
  bool InUse = false;
  int16_t OSNo = -1;
  bool ResourceStarved = false;
  bool ForceWaitPending = false;
  bool KillPending = false;
  bool QueuePending = false;
  // A pre-emption asked for while the process was inside an instruction (its own system
  // call among them): carried out once that instruction has completed.
  bool PreemptPending = false;
  bool IsThread = false;
  bool ProfilingOn = false;
  bool LifetimeInSeconds = false;
  int16_t BurstTicks = 0;
  int16_t SliceTicks = 0;
  int32_t Lifetime = 0;

  // Which use of its slot this record is (the table's rules): a wait that stands on the record
  // rechecks this, since a record freed meanwhile leaves its slot to someone else.
  RunIdentity Use = kNoIdentity;
  // Ends of this record still under way (see SlotKeptUntilGone): no new record takes the slot
  // while any is.
  int16_t EndsUnderway = 0;
  int16_t IsLibrary = 0;  // -1 for a library
  int16_t RecordKind = RecordKinds::RootProgram;
  std::array<int16_t, 4> ProgramListRows{-1, -1, -1, -1};  // row in each CPU's program list, -1 none
  std::array<int16_t, 4> OSListRows{-1, -1, -1, -1};       // row in each CPU's OS program list
  std::string ProgramName;
  int16_t StartAddress = 0;
  int16_t BaseAddress = 0;
  int16_t ProcessState = ProcessStates::Loaded;
  int16_t WaitReason = -1;  // 0 "IO Pending", 1 "Resource Pending", 2 "Event Pending"
  int16_t ForceWaitTime = 0;
  int16_t ForceWaitEvent = -1;
  bool InputAvailable = false;
  int16_t Priority = 0;
  int32_t FirstRunTime = -1;
  // Dispatched onto its CPU but not yet started there: a stop on its change to RUNNING holds
  // the dispatch, and it has run no instruction since.
  bool StartPending = false;
  int32_t AdmitTime = 0;
  int32_t ReadySince = 0;
  int32_t ReadyWaitTime = 0;
  int32_t ReadyWaitAtDispatch = 0;  // ReadyWaitTime when the process was last dispatched
  int16_t ReadyCount = 0;
  int16_t BurstCount = 0;
  PCBForm* PCBWindow = nullptr;

  // ---- The saved CPU context ----
  int16_t SavedPC = 0;
  int16_t SavedPCMark = 0;
  int16_t SavedSR = 0;
  int16_t SavedSRMark = 0;
  int16_t SavedStackMark = 0;
  int16_t SavedStackDepth = 0;
  std::array<SavedStackEntry, kSavedStackEntries> SavedStack{};  // entry 0 the top of the stack
  std::vector<SavedRegisterEntry> SavedRegisters;                // index = register number
  // A new record saves every register of the set in force, each cleared: no more, or the
  // context restore refuses the record.
  void ClearSavedRegisters(int16_t RegisterCount) {
    SavedRegisters.assign(static_cast<size_t>(RegisterCount > 0 ? RegisterCount : 0), SavedRegisterEntry{});
  }
  int16_t SelectedRegisterRow = 1;  // 1-based
  int16_t SavedStackFrameReg = -1;
  int16_t SavedBaseAddress = 0;
  PendingStatusTableType SavedPendingStatus{};
  // The CPU whose own state of the program the saved context is: CPUs that share memory
  // may each hold the same program, and one must not take up the state another left it
  // in. -1 when it is no one CPU's (a new record's start, or an OS's process).
  int16_t SavedOnCPU = -1;

  std::vector<LibraryRef> LibraryRefs;
  int16_t LibraryRefCount = 0;
  std::vector<int16_t> LibraryCallBases;
  int16_t LibraryNesting = -1;
  int16_t CodeSize = 0;     // -1 for a thread
  bool SwappedOut = false;  // the code is out of the instruction list
  std::array<int16_t, 6> InterruptVectors{-1, -1, -1, -1, -1, -1};
  std::vector<uint8_t> CodeBytes;
  std::vector<StoredInstruction> StoredInstructions;
  uint32_t CodeCRC = 0;
  int16_t RootIndex = 0;
  int16_t CloneIndex = 0;
  bool LockHeld = false;
  int16_t LockOwner = 0;
  bool WaitingForLock = false;
  std::string ProcessName;
  int16_t ParentIndex = 0;  // 0 none
  int16_t ChildThreadCount = 0;
  int16_t StopReason = 0;
  bool SuspendOnStateChange = false;
  bool TimerEnabled = false;
  int32_t TimerPeriod = 0;
  int32_t TimerCountdown = 0;
  std::array<int16_t, 6> PendingInterrupts{};
  std::array<int16_t, 4> ExceptionNumbers{};

  // ---- Data memory ----
  int16_t DataPages = 0;
  int16_t AllocatedPages = 0;
  std::array<PageEntry, kMaxDataPages> PageEntries{};
  int16_t SwappedPageCount = 0;
  int16_t SwapCount = 0;
  MemoryPageForm* DataMemoryWindow = nullptr;  // shared by a process and its threads
  int16_t DataTop = 6;

  int16_t RunningCPU = -1;
  bool CPUPinned = false;
  int16_t OwnerCPU = -1;  // the CPU whose own memory holds the program, -1 the shared memory
  std::vector<ExceptionHandlerRange> ExceptionHandlers;
  int16_t ExceptionHandlerCount = 0;
  std::vector<IpcPortEntry> IpcPorts;
  int16_t IpcPortCount = 0;
  int16_t WaitTimeoutState = 0;
  std::vector<RoutineProfile> Subroutines;
  std::array<int16_t, kRoutineStackDepth> RoutineStack{};
  int16_t RoutineDepth = 0;
  // Tracked calls made while every slot of RoutineStack was taken: counted, not stacked, so
  // that their returns do not pop the routines below.
  int16_t UntrackedRoutineCalls = 0;
  ProgProfileForm* ProfileWindow = nullptr;
  std::vector<SubroutineEntry> Exports;
  int16_t ExportCount = 0;
  int16_t LibraryUserCount = 0;
  bool AttachedByOS = false;

  // ---- Resources, one flag per resource ----
  std::vector<bool> ResourcesAllocated;
  std::vector<bool> ResourcesAllocatedWork;
  std::vector<bool> ResourcesRequested;
  std::vector<bool> RequestNoBlock;
  std::vector<bool> DeadlockMarks;
  bool DeadlockFinished = false;

  std::vector<AllocMemEntry> AllocMemBlocks{AllocMemEntry{}};
  std::vector<StringLiteral> DataStrings;
  int16_t DataStringCount = 0;
};

}  // namespace pentavore
