// What the OS does after each instruction its processes complete, and the ticks of its
// round-robin, READY-time, waiting-timeout and lifetime timers.

#include <cstdlib>
#include <limits>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/opcode_table.h"
#include "cpu/write_result_stage.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "programs/process_table.h"

namespace pentavore {
void OSUserForm::EndOfInstructionCycleNotification(int16_t ProcNo, int16_t ProcessId) {
  if (TickCount < std::numeric_limits<int32_t>::max()) ++TickCount;
  if (ProcessId < 0 || !IsValidPid(Sim.ProcessTable, ProcessId)) return;
  ProcessRecord& process = Sim.ProcessTable[ProcessId];
  process.BurstTicks = CountedUp(process.BurstTicks);
  if (process.Lifetime > 0 && !process.LifetimeInSeconds && --process.Lifetime == 0) {
    if (SelectRunning(ProcessId)) ForceToKillState();
    return;
  }
  SimForm* cpu = CPUWindowOf(ProcNo);
  if (process.ProfilingOn && cpu) ProfileInstruction(ProcessId, *cpu);
  if (CarryOutRequest(ProcessId)) return;
  if (cpu) CountSlice(ProcNo, ProcessId);
}

bool OSUserForm::SelectRunning(int16_t Pid) {
  const int row = Running.Find(GlobalToLocalPid(Pid));
  if (row >= 0) Running.Select(row);
  return row >= 0;
}

// The instruction that completed is the write-result stage's last: with the pipeline the
// CPU's current record may already be a later instruction's, and the virtual PC has moved
// on to later fetches when forwarding took a call at operand read.
void OSUserForm::ProfileInstruction(int16_t Pid, const SimForm& CPU) {
  CompilerUserForm& profiler = *Sim.CompilerUserFrm;
  profiler.IsASubAddress(Pid);
  const WriteResultStage::Finished& done = CPU.WriteStage.LastFinished();
  switch (done.OpcodeIndex) {
    case Opcode::CAL:
      profiler.IsASubCallAddress(done.JumpedTo, Pid, Sim.UpTimeTicks);
      break;
    case Opcode::RET:
    case Opcode::IRET:
    case Opcode::HLT:
      profiler.IsASubReturnAddress(Pid, Sim.UpTimeTicks);
      break;
    default:
      break;
  }
}

// A request that cannot be carried out (its process has no RUNNING entry) stays set.
bool OSUserForm::CarryOutRequest(int16_t Pid) {
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (process.ForceWaitPending) {
    if (SelectRunning(Pid)) ForceToWaitingState(process.ForceWaitTime, process.ForceWaitEvent);
  } else if (process.KillPending) {
    if (process.IsThread)
      HandleChildrenOnExit(Pid, true);
    else if (SelectRunning(Pid))
      ForceToKillState();
  } else if (process.QueuePending) {
    if (!SelectRunning(Pid)) return true;
    process.QueuePending = false;
    ForceToQueueState();
  } else if (process.PreemptPending) {
    const int row = Running.Find(GlobalToLocalPid(Pid));
    if (row < 0) return true;
    const auto cpuNo = static_cast<int16_t>(std::atoi(Running.Entry(row)[kCPUColumn].c_str()));
    RequeueRunning(cpuNo, Pid, "STOP_PEPRIORITY", StopReasons::Preempted);
  } else {
    return false;
  }
  return true;
}

// Slots count instructions while the round-robin timer is off; its tick ends a slice by time.
void OSUserForm::CountSlice(int16_t ProcNo, int16_t Pid) {
  if (!RROptionButton.Value() || Ready.Empty()) return;
  ProcessRecord& process = Sim.ProcessTable[Pid];
  if (!RoundRobinTimer.Enabled()) process.SliceTicks = CountedUp(process.SliceTicks);
  if (process.SliceTicks != SliceSlots && !SliceExpired) return;
  process.SliceTicks = 0;
  SliceExpired = false;
  if (Running.Find(GlobalToLocalPid(Pid)) < 0) return;
  RequeueRunning(ProcNo, Pid, "STOP_RRTIMEOUT", StopReasons::SliceExpired);
}

// ---------------------------------------------------------------------------
// The timers

void OSUserForm::RoundRobinTimerTick() { SliceExpired = true; }

// A READY process gains a millisecond of waiting for each delivered tick while the
// scheduler's cycle runs.
void OSUserForm::ReadyQRSTimerTick() {
  if (!OSCycleTimer.Enabled()) return;
  if (Ready.Empty()) return ReadyQRSTimer.SetEnabled(false);
  for (const QueueEntry& entry : Ready.Entries())
    if (IsValidPid(Sim.ProcessTable, entry.Pid)) ++Sim.ProcessTable[entry.Pid].ReadyWaitTime;
}

// Each timed wait loses a second; a wait whose time runs out ends, unless its process is
// deadlocked, which stays waiting with nothing left to count.
void OSUserForm::WaitingQTimeoutTimerTick() {
  if (Waiting.Empty()) return WaitingQTimeoutTimer.SetEnabled(false);
  for (int row = 0; row < Waiting.Count();) {
    const int16_t pid = Waiting.Entry(row).Pid;
    const int left = std::atoi(Waiting.Entry(row).Tag.c_str());
    if (left <= 0) {
      ++row;
      continue;
    }
    Waiting.SetTag(row, std::to_string(left - 1));
    if (left == 1 && IsValidPid(Sim.ProcessTable, pid) && !Sim.ProcessTable[pid].ResourceStarved) {
      // The time-out is counted before the wake-up, which may stop on the change to READY:
      // a STEP during that stop may dispatch the process, and its exception is due there.
      ++Sim.ProcessTable[pid].WaitTimeoutState;
      ResumeNextWaitingProcess(pid);
      // The woken entry has left: the entry now at this place is the next one.
      if (Waiting.Find(pid) < 0) continue;
    }
    ++row;
  }
}

// At most one process is killed per tick; one whose lifetime also ended waits for the next.
// A process held by the stop on its dispatch has not started: its lifetime does not run yet.
void OSUserForm::LifeTimeTimerTick() {
  if (Running.Empty()) return LifeTimeTimer.SetEnabled(false);
  const int count = Running.Count();
  for (int row = 0; row < count && row < Running.Count(); ++row) {
    const int16_t pid = Running.Entry(row).Pid;
    if (!IsValidPid(Sim.ProcessTable, pid)) continue;
    ProcessRecord& process = Sim.ProcessTable[pid];
    if (process.StartPending || process.Lifetime <= 0 || !process.LifetimeInSeconds || --process.Lifetime > 0)
      continue;
    Running.Select(row);
    ForceToKillState();
    return;
  }
}

}  // namespace pentavore
