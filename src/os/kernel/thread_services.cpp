// Threads, critical regions and semaphores: the calls a thread family makes.
//
// A family is the threads that one process created. Its critical-region lock lives in that
// process's record; a synchronised thread's lock word is the word at data address 0 of the
// memory the family shares; a semaphore is any word of that memory.

#include <algorithm>
#include <limits>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "loader/program_records.h"
#include "memory/memory_page_form.h"
#include "memory/process_pages.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "programs/parent_link.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

namespace ThreadCalls {
inline constexpr int16_t CreateThread = 5;
inline constexpr int16_t BlockedWait = 10;
inline constexpr int16_t EnterCriticalRegion = 18;
inline constexpr int16_t LeaveCriticalRegion = 19;
inline constexpr int16_t SemaphoreWait = 21;
inline constexpr int16_t SemaphoreSignal = 22;
}  // namespace ThreadCalls

constexpr int16_t kThreadEventWait = 2;
constexpr int16_t kParentsPriority = -1;
constexpr int16_t kHighestPriority = 1;
constexpr int16_t kLowestPriority = 6;
constexpr int16_t kLastThreadSuffix = 1000;
constexpr int16_t kLastProcessNo = 999;

}  // namespace

void OSUserForm::ThreadServiceCall(int16_t Call, int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  switch (Call) {
    case ThreadCalls::CreateThread: {
      const int16_t start = Cpu.PopFromStack();
      const int16_t priority = Cpu.PopFromStack();
      const RecordIdentity creator = IdentityOfRecord(Sim.ProcessTable, Pid);
      // The thread's pages and its walk to READY let events run: the creator may have gone.
      if (ThreadServiceRequest(CPUNo, Pid, start, priority) != -1 && RecordStillInUse(Sim.ProcessTable, creator)) {
        ProcessRecord& caller = Sim.ProcessTable[Pid];
        caller.ChildThreadCount = CountedUp(caller.ChildThreadCount);
      }
      break;
    }
    case ThreadCalls::BlockedWait:
      BlockedWaitCall(Cpu, Pid);
      break;
    case ThreadCalls::EnterCriticalRegion:
      EnterCriticalRegion(CPUNo, Pid);
      break;
    case ThreadCalls::LeaveCriticalRegion:
      LeaveCriticalRegion(Pid);
      break;
    case ThreadCalls::SemaphoreWait:
    case ThreadCalls::SemaphoreSignal:
      SemaphoreCall(Call, CPUNo, Cpu, Pid);
      break;
    default:
      break;
  }
}

int16_t OSUserForm::ThreadServiceRequest(int16_t CPUNo, int16_t Pid, int16_t StartAddr, int16_t Priority) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return -1;
  // The READY view's priority key is one digit: an explicit priority stays within 1 to 6.
  if (Priority != kParentsPriority) Priority = std::clamp(Priority, kHighestPriority, kLowestPriority);
  const std::string name = Sim.ProcessTable[Pid].ProcessName + "T" + std::to_string(ThreadNameCounter);
  const int16_t thread = CreateThreadedProgramCode(Sim, Pid, name, StartAddr, Priority, CPUNo);
  StartThreadPages(Sim.ProcessTable[thread]);
  if (SimForm* cpu = CPUWindowOf(CPUNo)) cpu->ProgramInfoListViewClickProg();
  Sim.ProcessTable[thread].ProcessName = name;
  ThreadNameCounter = ThreadNameCounter < kLastThreadSuffix ? static_cast<int16_t>(ThreadNameCounter + 1) : int16_t{0};
  // Its pages pause between them: a thread removed meanwhile (its program removed, its
  // family ended) is admitted nowhere.
  const RecordIdentity made = IdentityOfRecord(Sim.ProcessTable, thread);
  SwapProcessIn(thread);
  if (!RecordStillInUse(Sim.ProcessTable, made)) return -1;
  AdmitToReadyQueue(thread);
  NextProcessNo = NextProcessNo < kLastProcessNo ? static_cast<int16_t>(NextProcessNo + 1) : int16_t{1};
  ProcessNameTextBox.SetText("P" + std::to_string(NextProcessNo));
  return thread;
}

// A synchronised thread that found its family's lock word taken waits until a synchronised
// thread ends, and then starts again from the address it gave, where it tests the lock.
// The holder may have ended between that test and this call, on another CPU or while the
// thread was off its CPU, and woken nobody then: once the thread stands among the blocked
// waiters, where any later end wakes it, the word is read again.
void OSUserForm::BlockedWaitCall(SimForm& Cpu, int16_t Pid) {
  const int16_t resume = Cpu.PopFromStack();
  Cpu.SaveProgramContext(Pid, ProcessStates::BlockedWaiting, resume);
  WriteProcessLog(Pid, "STOP_BLOCKED_WAITCMD", 2);
  Sim.ProcessTable[Pid].StopReason = StopReasons::BlockedWait;
  const RecordIdentity waiter = IdentityOfRecord(Sim.ProcessTable, Pid);
  RunningToWaitingState(Pid, 0, kThreadEventWait);
  Cpu.StopRun = true;
  WakeWhenLockFree(waiter);
}

bool OSUserForm::InBlockedWait(int16_t Pid) const {
  return IsValidPid(Sim.ProcessTable, Pid) && Sim.ProcessTable[Pid].StopReason == StopReasons::BlockedWait &&
         Waiting.Find(Pid) >= 0;
}

// The move into WAITING may have waited (its walk, a stop on the change of state), and so
// does the read: the waiter is woken only while it still waits where it was put. A wake-up
// it did not need only makes it test the lock once more.
void OSUserForm::WakeWhenLockFree(const RecordIdentity& Waiter) {
  if (!RecordStillInUse(Sim.ProcessTable, Waiter) || !InBlockedWait(Waiter.Pid)) return;
  MemoryPageForm* memory = Sim.ProcessTable[Waiter.Pid].DataMemoryWindow;
  if (!memory || memory->Memory.ReadMemoryWord(0, 0, false) != 0) return;
  if (RecordStillInUse(Sim.ProcessTable, Waiter) && InBlockedWait(Waiter.Pid)) WaitingToReadyState(Waiter.Pid);
}

void OSUserForm::ReleaseFamilyLock(int16_t Pid) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return;
  const ProcessRecord& thread = Sim.ProcessTable[Pid];
  if (!thread.IsThread || !thread.DataMemoryWindow) return;
  thread.DataMemoryWindow->Memory.WriteMemoryWord(0, 0, 0, false);
}

void OSUserForm::MemoryLockUpdatedNotification() {
  // Each wake takes one entry out of WAITING, so there are no more wakes than entries.
  for (int wakes = Waiting.Count(); wakes > 0; --wakes) {
    int16_t blocked = -1;
    for (const QueueEntry& entry : Waiting.Entries()) {
      if (InBlockedWait(entry.Pid)) {
        blocked = entry.Pid;
        break;
      }
    }
    if (blocked < 0) return;
    WaitingToReadyState(blocked);
  }
}

// ---------------------------------------------------------------------------
// The critical region of a family

void OSUserForm::EnterCriticalRegion(int16_t CPUNo, int16_t Pid) {
  const ProcessRecord& caller = Sim.ProcessTable[Pid];
  if (!caller.IsThread || !IsParentOf(Sim.ProcessTable, caller.ParentIndex, Pid)) return;
  ProcessRecord& parent = Sim.ProcessTable[caller.ParentIndex];
  if (parent.LockHeld) {
    WaitForLock(CPUNo, Pid, LockWait{});
    return;
  }
  parent.LockHeld = true;
  parent.LockOwner = Pid;
}

// The holder hands the lock straight to the waiter it wakes, which goes on inside the region
// when it runs again: no other thread can take the lock in between.
void OSUserForm::LeaveCriticalRegion(int16_t Pid) {
  const ProcessRecord& caller = Sim.ProcessTable[Pid];
  if (!caller.IsThread || !IsParentOf(Sim.ProcessTable, caller.ParentIndex, Pid)) return;
  ProcessRecord& parent = Sim.ProcessTable[caller.ParentIndex];
  if (!parent.LockHeld || parent.LockOwner != Pid) return;
  const int16_t next = FirstLockWaiter(LockWait{}, caller.ParentIndex);
  if (next < 0) {
    parent.LockHeld = false;
    return;
  }
  parent.LockOwner = next;
  WakeLockWaiter(next);
}

// ---------------------------------------------------------------------------
// Semaphores

// The count is a word in the caller's data memory, read and written through the data cache;
// it stays within the 16-bit range. An address outside the caller's pages is the data
// memory's error, which reaches the run step.
void OSUserForm::SemaphoreCall(int16_t Call, int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t address = Cpu.PopFromStack();
  const DataLocation at = Cpu.Data.Translate(address);
  // The count's read and write wait the memory delay: a caller gone meanwhile (another
  // record perhaps in its slot) neither waits nor wakes anybody.
  const RecordIdentity caller = IdentityOfRecord(Sim.ProcessTable, Pid);
  const bool wasStopped = Cpu.StopRun;
  const int32_t count = Cpu.Data.ReadWord(address);
  if (Cpu.StopRun && !wasStopped) return;  // the read failed and was reported
  const int32_t step = Call == ThreadCalls::SemaphoreWait ? -1 : 1;
  const auto value = static_cast<int16_t>(std::clamp<int32_t>(count + step, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
  Cpu.Data.WriteWord(address, value);
  if (!RecordStillInUse(Sim.ProcessTable, caller) || !Sim.ProcessTable[Pid].IsThread) return;
  const LockWait semaphore{&Cpu.Data.Memory(address), at.PageNo, at.Offset};
  if (Call == ThreadCalls::SemaphoreWait) {
    if (value < 0) WaitForLock(CPUNo, Pid, semaphore);
    return;
  }
  if (value > 0) return;
  if (const int16_t waiter = FirstLockWaiter(semaphore, -1); waiter >= 0) WakeLockWaiter(waiter);
}

// ---------------------------------------------------------------------------
// Waiting for a lock or a semaphore

// What the thread waits for is noted before its move, which may wait (its walk, a stop on the
// change of state): a wake-up meanwhile finds it, and nothing is set after the move on a
// record that may have gone and left its slot to another.
void OSUserForm::WaitForLock(int16_t CPUNo, int16_t Pid, const LockWait& What) {
  Sim.ProcessTable[Pid].WaitingForLock = true;
  if (LockWaits_.size() <= static_cast<size_t>(Pid)) LockWaits_.resize(static_cast<size_t>(Pid) + 1);
  LockWaits_[static_cast<size_t>(Pid)] = What;
  PutRunningProcessToWait(CPUNo, Pid, 0, kThreadEventWait, AfterCallingInstruction(*CPUWindowOf(CPUNo)));
}

int16_t OSUserForm::FirstLockWaiter(const LockWait& What, int16_t Parent) const {
  const int16_t known = static_cast<int16_t>(std::min(LockWaits_.size(), Sim.ProcessTable.size()));
  for (int16_t pid = 0; pid < known; ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (!record.InUse || record.ProcessState != ProcessStates::Waiting || !record.WaitingForLock) continue;
    if (!(LockWaits_[static_cast<size_t>(pid)] == What) || Waiting.Find(pid) < 0) continue;
    if (What.Memory == nullptr && !IsParentOf(Sim.ProcessTable, Parent, pid)) continue;
    return pid;
  }
  return -1;
}

void OSUserForm::WakeLockWaiter(int16_t Pid) {
  Sim.ProcessTable[Pid].WaitingForLock = false;
  WaitingToReadyState(Pid);
}

}  // namespace pentavore
