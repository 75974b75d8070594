// The system calls a program makes with SWI (and HLT, call 1) under a running OS.

#include <cstdio>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

namespace Calls {
// Programs push these numbers themselves, so changing one changes what existing programs ask for.
inline constexpr int16_t End = 1;
inline constexpr int16_t EndSynchronisedThread = 2;
inline constexpr int16_t CreateThread = 5;
inline constexpr int16_t TimedWait = 6;
inline constexpr int16_t ChildWait = 7;
inline constexpr int16_t Date = 8;
inline constexpr int16_t CPUNumber = 9;
inline constexpr int16_t BlockedWait = 10;
inline constexpr int16_t IntervalTimer = 11;
inline constexpr int16_t AllocateResource = 12;
inline constexpr int16_t AllocateResourceNoBlock = 13;
inline constexpr int16_t FreeResource = 14;
inline constexpr int16_t MessagePassing = 15;
inline constexpr int16_t LibraryCall = 16;
inline constexpr int16_t LibraryReturn = 17;
inline constexpr int16_t EnterCriticalRegion = 18;
inline constexpr int16_t LeaveCriticalRegion = 19;
inline constexpr int16_t AllocateMemory = 20;
inline constexpr int16_t SemaphoreWait = 21;
inline constexpr int16_t SemaphoreSignal = 22;
}  // namespace Calls

constexpr int16_t kUnknownCallException = 0;
// This and the child wait's reason go into the record's StopReason and must stay equal to
// StopReasons::WaitCommand and StopReasons::WaitsForThreads.
constexpr int16_t kTimedWaitReason = 5;
constexpr int16_t kChildWaitReason = 7;
constexpr int16_t kEventWait = 2;
constexpr int16_t kTrue = -1;
constexpr int16_t kFalse = 0;

// Day and month are padded to two digits, so day 5 of month 3 starts "05/03/". A four-digit year
// makes ten characters, which fit the buffer with their terminator.
std::string DateText(const CalendarDate& Today) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", Today.Day, Today.Month, Today.Year);
  return text;
}

}  // namespace

// Where a caller goes on after its wait: a call at address 120 that takes 2 bytes gives 122.
// Saving the call's own address instead would make the process repeat the call when it runs again.
int16_t OSUserForm::AfterCallingInstruction(const SimForm& Cpu) {
  const DecodedInstruction& call = Cpu.CurrentDecoded();
  return static_cast<int16_t>(call.Address + call.ByteSize);
}

bool OSUserForm::ProgramIsValid(int16_t Pid) const { return IsValidPid(Sim.ProcessTable, Pid); }

// The call number is popped first and each handler then pops its own arguments, so a program
// pushes the arguments before the number. The result is kTrue on every path but a library call
// that reports failure; a CPU without a window or a valid process returns before its stack is
// touched.
int16_t OSUserForm::InvokeSystemCall(int16_t CPUNo) {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs || !Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow) return kTrue;
  const int16_t pid = Sim.CPUTable[static_cast<size_t>(CPUNo)].CurrentProcess;
  if (!IsValidPid(Sim.ProcessTable, pid)) return kTrue;
  SimForm& cpu = *Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow;
  const int16_t call = cpu.PopFromStack();
  switch (call) {
    case Calls::End:
    case Calls::EndSynchronisedThread:
      EndCaller(CPUNo, pid, call);
      break;
    case Calls::TimedWait:
      TimedWaitCall(cpu, pid);
      break;
    case Calls::ChildWait:
      ChildWaitCall(cpu, pid);
      break;
    case Calls::Date:
      DateCall(CPUNo, cpu, pid);
      break;
    case Calls::CPUNumber:
      cpu.PushToStack(CPUNo);
      break;
    case Calls::IntervalTimer:
      IntervalTimerCall(CPUNo, cpu, pid);
      break;
    case Calls::AllocateResource:
    case Calls::AllocateResourceNoBlock:
    // The index is popped here for all three calls, so the stack comes out the same even when
    // there is no resources window to serve them.
    case Calls::FreeResource:
      ResourceCall(call, pid, cpu.PopFromStack());
      break;
    case Calls::CreateThread:
    case Calls::BlockedWait:
    case Calls::EnterCriticalRegion:
    case Calls::LeaveCriticalRegion:
    case Calls::SemaphoreWait:
    case Calls::SemaphoreSignal:
      ThreadServiceCall(call, CPUNo, cpu, pid);
      break;
    case Calls::MessagePassing:
      MessageServiceCall(CPUNo, cpu, pid);
      break;
    case Calls::LibraryCall:
      return LibraryCall(CPUNo, cpu, pid) ? kTrue : kFalse;
    case Calls::LibraryReturn:
      LibraryReturnCall(CPUNo, cpu, pid);
      break;
    case Calls::AllocateMemory:
      AllocMemCall(CPUNo, cpu, pid);
      break;
    default:
      // A number with no case, such as 3, raises the exception; it has already left the stack by
      // then.
      GenerateException(kUnknownCallException, CPUNo);
      break;
  }
  return kTrue;
}

void OSUserForm::EndCaller(int16_t CPUNo, int16_t Pid, int16_t Call) {
  // Read before the caller is ended, so that the later test does not depend on what ending it
  // leaves in the record.
  const bool thread = Sim.ProcessTable[Pid].IsThread;
  if (Call == Calls::EndSynchronisedThread) ReleaseFamilyLock(Pid);
  if (thread)
    HandleChildrenOnExit(Pid, false);
  else
    EndOfRunNotification(CPUNo, false);
  // The family lock is released before the thread ends, but the notification waits until the
  // thread's exit has been handled.
  if (thread && Call == Calls::EndSynchronisedThread) MemoryLockUpdatedNotification();
  StopUserTimerWhenUnused(CPUNo);
  Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow->StopRun = true;
  ResetNameWhenIdle();
}

void OSUserForm::TimedWaitCall(SimForm& Cpu, int16_t Pid) {
  // The argument comes off before the context is saved, so the saved state is that of a call which
  // has consumed its input.
  const int16_t seconds = Cpu.PopFromStack();
  Cpu.SaveProgramContext(Pid, ProcessStates::Waiting, AfterCallingInstruction(Cpu));
  WriteProcessLog(Pid, "STOP_WAITCMD: " + std::to_string(seconds), 2);
  Sim.ProcessTable[Pid].StopReason = kTimedWaitReason;
  RunningToWaitingState(Pid, seconds, kEventWait);
  Cpu.StopRun = true;
}

void OSUserForm::ChildWaitCall(SimForm& Cpu, int16_t Pid) {
  // Without child threads there is nothing to wait for: the caller stays in RUNNING and goes on
  // with its next instruction.
  if (Sim.ProcessTable[Pid].ChildThreadCount < 1) return;
  Cpu.SaveProgramContext(Pid, ProcessStates::Waiting, AfterCallingInstruction(Cpu));
  WriteProcessLog(Pid, "STOP_CHILD_WAITCMD", 2);
  Sim.ProcessTable[Pid].StopReason = kChildWaitReason;
  // The time is 0 because no number of seconds bounds this wait; the timed wait passes its count
  // here with the same event.
  RunningToWaitingState(Pid, 0, kEventWait);
  Cpu.StopRun = true;
}

// The date goes into the caller's data memory as a string cell at an offset in page 0. A
// cell that does not fit is the data memory's error, which ends the caller but not the OS.
void OSUserForm::DateCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t address = Cpu.PopFromStack();
  MemoryPageForm* window = Sim.ProcessTable[Pid].DataMemoryWindow;
  if (!window) return;
  const std::string text = DateText(Sim.Host().Today());
  // Added in 32 bits, as an address near the top of the 16-bit range would overflow. Ten
  // characters at address 100 give 110, the byte after the last character, which is then split
  // into a page and an offset for the check.
  const int32_t lastByte = static_cast<int32_t>(address) + static_cast<int32_t>(text.size());
  const bool fits = address >= 0 && window->Memory.Contains(static_cast<int16_t>(lastByte / kDataPageSize),
                                                            static_cast<int16_t>(lastByte % kDataPageSize));
  // Taken before the write, because the write's error sets StopOS and the earlier value would be
  // lost.
  const bool wasStopped = StopOS;
  // Written even when it does not fit, so that the data memory itself reports the error; the
  // caller is ended only afterwards.
  window->Memory.WriteMemoryString(0, address, text, false);
  if (fits) return;
  // The write's error stopped the OS; the application's end, come meanwhile, still does.
  StopOS = wasStopped || Sim.Ending();
  EndProcessOnCPU(CPUNo, true);
}

void OSUserForm::IntervalTimerCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  // Command 1 takes a second argument, the period, and command 0 takes none. Any other command
  // changes nothing and leaves the rest of the stack alone.
  const int16_t command = Cpu.PopFromStack();
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (command == 1) {
    const int16_t period = Cpu.PopFromStack();
    // The countdown starts at the full period, so starting the timer again while it runs begins a
    // new period.
    process.TimerPeriod = process.TimerCountdown = period;
    process.TimerEnabled = true;
    if (InterruptVectorsForm* interrupts = Sim.CPUTable[static_cast<size_t>(CPUNo)].InterruptsWindow)
      interrupts->UserTimer.SetEnabled(true);
  } else if (command == 0) {
    // Cleared before the check below, which would otherwise find the caller's own record and keep
    // the timer on.
    process.TimerEnabled = false;
    StopUserTimerWhenUnused(CPUNo);
  }
}

// The resources window checks the index and reports the outcome back to the OS, which
// makes the caller wait when a blocking request had to be queued.
void OSUserForm::ResourceCall(int16_t Call, int16_t Pid, int16_t ResourceIndex) {
  ResourcesForm* resources = Sim.ResourcesFrm.get();
  if (!resources) return;
  if (Call == Calls::FreeResource)
    resources->ReleaseResource(Pid, ResourceIndex, false);
  else
    resources->AllocateResource(Pid, ResourceIndex, Call == Calls::AllocateResourceNoBlock, false);
}

void OSUserForm::StopUserTimerWhenUnused(int16_t CPUNo) {
  // The whole process table is searched, not just the processes of this CPU: one record in use
  // with its timer enabled keeps the CPU's user timer as it is.
  for (const ProcessRecord& record : Sim.ProcessTable)
    if (record.InUse && record.TimerEnabled) return;
  if (InterruptVectorsForm* interrupts = Sim.CPUTable[static_cast<size_t>(CPUNo)].InterruptsWindow)
    interrupts->UserTimer.SetEnabled(false);
}


}  // namespace pentavore
