// Keyboard input under the OS: a process that reads with no key waits until one comes.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/io_device_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

constexpr int16_t kIOWait = 0;

}  // namespace

bool OSUserForm::ServesCPUs() const { return OSCycleTimer.Enabled() || StepRun; }

// The process stays at its IN instruction, which runs again once it is back on a CPU.
void OSUserForm::InputDataRequestNotification(int16_t ProcNo) {
  if (!ServesCPUs()) return;
  SimForm* cpu = CPUWindowOf(ProcNo);
  if (!cpu) return;
  const int16_t pid = Sim.CPUTable[static_cast<size_t>(ProcNo)].CurrentProcess;
  if (pid < 0 || !IsValidPid(Sim.ProcessTable, pid) || Running.Find(pid) < 0) return;
  if (Sim.IODeviceFrm) Sim.IODeviceFrm->BlockingPid = pid;
  cpu->SaveProgramContext(pid, ProcessStates::Waiting, cpu->CurrentDecoded().Address);
  WriteProcessLog(pid, "STOP_WAITIOEVENT", 2);
  Sim.ProcessTable[pid].StopReason = StopReasons::WaitsForInput;
  RunningToWaitingState(pid, 0, kIOWait);
  cpu->StopRun = true;
}

// Every OS hears of each key and looks for the same reader: the first process of the table
// that waits for input. Only the OS whose WAITING holds it moves it; threads are left waiting.
void OSUserForm::InputDataAvailableNotification() {
  if (!ServesCPUs()) return;
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (!record.InUse || record.RecordKind != RecordKinds::SharedInstance ||
        record.ProcessState != ProcessStates::Waiting || record.WaitReason != kIOWait)
      continue;
    const RecordIdentity reader = IdentityOfRecord(Sim.ProcessTable, pid);
    ResumeNextWaitingProcess(pid);
    // The wake-up may have waited: the key is for the reader, not a record in its slot since.
    if (SlotStillHolds(Sim.ProcessTable, reader)) Sim.ProcessTable[pid].InputAvailable = true;
    return;
  }
}

}  // namespace pentavore
