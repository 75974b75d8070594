// "Auto Random Run": the OS makes its own workload of arriving processes, and disturbs the
// running ones with I/O waits and resource requests. Every draw takes a fresh value, so the
// order of the draws below is part of the behaviour.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resources_form.h"
#include "programs/process_table.h"
#include "shell/scoped_value.h"

namespace pentavore {
namespace {

// The percentages of both lists, by position.
constexpr int kLastPercentRow = 4;
// Workload types and the CPU-bound percentage each sets.
constexpr int16_t kComputational = 0, kInteractive = 1;
constexpr int16_t kComputationalCPUBound = 90, kInteractiveCPUBound = 10, kCombinedCPUBound = 70;
// A forced I/O wait lasts 1 to this many seconds.
constexpr int kLongestIOWait = 8;
constexpr int kHighestWorkloadPriority = 4;
constexpr int16_t kIOWaitEvent = 0;

int CountIn(const std::string& Text) { return std::atoi(Text.c_str()); }

int RowOf(const ComboBox& List, int Number) {
  for (int row = 0; row < List.ListCount(); ++row)
    if (CountIn(List.List()[static_cast<size_t>(row)]) == Number) return row;
  return -1;
}

}  // namespace

// ---------------------------------------------------------------------------
// The "Autorun" page

void OSUserForm::BindAutorunPage() {
  AutoRunCheckBox.Click = [this] { AutoRunTimer.SetEnabled(AutoRunCheckBox.Ticked() && !StopOS); };
  AllowResourceAllocCheck.Click = [this] { ResourceReqSlider.SetEnabled(AllowResourceAllocCheck.Ticked()); };
  ResourceReqSlider.SetEnabled(AllowResourceAllocCheck.Ticked());
  WorkloadTypeCombo.Click = [this] { WorkloadTypeComboClick(); };
  CompPercentCombo.Click = [this] { PercentComboClick(CompPercentCombo, IntrPercentCombo, true); };
  IntrPercentCombo.Click = [this] { PercentComboClick(IntrPercentCombo, CompPercentCombo, false); };
}

void OSUserForm::PercentComboClick(ComboBox& Chosen, ComboBox& Other, bool CPUBound) {
  const int row = Chosen.ListIndex();
  if (FollowingPercentList_ || row < 0) return;
  const auto chosen = static_cast<int16_t>(CountIn(Chosen.Text()));
  CPUBoundPercent = CPUBound ? chosen : static_cast<int16_t>(100 - chosen);
  IOBoundPercent = static_cast<int16_t>(100 - CPUBoundPercent);
  ScopedValue following(FollowingPercentList_, true);
  Other.SetListIndex(kLastPercentRow - row);
}

void OSUserForm::WorkloadTypeComboClick() {
  WorkloadType = static_cast<int16_t>(WorkloadTypeCombo.ListIndex());
  const int16_t cpuBound = WorkloadType == kComputational ? kComputationalCPUBound
                           : WorkloadType == kInteractive ? kInteractiveCPUBound
                                                          : kCombinedCPUBound;
  CompPercentCombo.SetListIndex(RowOf(CompPercentCombo, cpuBound));
  const bool ownMix = WorkloadType != kComputational && WorkloadType != kInteractive;
  CompPercentCombo.SetEnabled(ownMix);
  IntrPercentCombo.SetEnabled(ownMix);
}

// ---------------------------------------------------------------------------
// The workload timer's tick

// A tick counts once it has ended, with whatever process it made (START waits for one).
void OSUserForm::AutoRunTimerTick() {
  struct CountedAtEnd {
    int32_t& Ticks;
    ~CountedAtEnd() { ++Ticks; }
  } counted{WorkloadTicks};
  // Creating a process may yield to the event loop, where the next tick can fall due.
  if (AutoRunBusy) return;
  ScopedValue busy(AutoRunBusy, true);
  // A CPU that has left the CPU table gets no more processes.
  if (SuspendRun || CPUClosing || !Sim.Cpu(ProcessorNo)) return;
  DisturbRunningProcess();
  WorkloadArrival();
}

int16_t OSUserForm::DrawUniform(int Scale, int Offset, int Low, int High) {
  const double drawn = std::floor(UniformVariates->Draw() * Scale + Offset);
  // A value at the very end of the interval may round up to the next whole number.
  return static_cast<int16_t>(std::clamp(drawn, static_cast<double>(Low), static_cast<double>(High)));
}

void OSUserForm::DisturbRunningProcess() {
  const int16_t u = DrawUniform(100, 0, 0, 99);
  if (Running.Empty()) return;
  const int count = Running.Count();
  const int16_t k = DrawUniform(count, 1, 1, count);
  Running.Select(k - 1);
  const int16_t pid = Running.Entry(k - 1).Pid;
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  ProcessRecord& target = Sim.ProcessTable[pid];

  if (u < IOBoundPercent) {
    const int16_t seconds = DrawUniform(kLongestIOWait, 1, 1, kLongestIOWait);
    // A wait already asked for (a queued resource request) is not replaced by this one.
    if (target.ForceWaitPending) return;
    target.ForceWaitPending = true;
    target.ForceWaitTime = seconds;
    target.ForceWaitEvent = kIOWaitEvent;
    return;
  }
  if (!AllowResourceAllocCheck.Ticked()) return;
  const int level = ResourceReqSlider.Value();
  if (DrawUniform(100, 0, 0, 99) >= level) return;
  const int16_t w = DrawUniform(100, 0, 0, 99);
  ResourcesForm* resources = Sim.ResourcesFrm.get();
  if (w < level) {
    const int16_t resourceCount = resources ? resources->GetResourceCount() : ResourcesForm::ResourceCount;
    const int16_t r = DrawUniform(resourceCount, 0, 0, resourceCount - 1);
    if (resources) resources->AllocateResource(pid, r, false, false);
  } else if (resources) {
    resources->ReleaseAllocatedProcessResources(pid, false);
  }
}

void OSUserForm::WorkloadArrival() {
  const int inQueues = Running.Count() + Ready.Count() + Waiting.Count();
  if (CountIn(MaxProcsCombo.Text()) <= inQueues || ProgramsListView.Count() == 0) return;
  // START waits on this tick with nothing to run: the first process comes now, so that
  // START knows at once whether the generator can make one.
  if (StartWaitsForArrival_ && inQueues == 0) {
    ArrivalCountdown = 0;
  } else if (ArrivalCountdown > 0) {
    --ArrivalCountdown;
  } else {
    const double ticks = std::floor(ExponentialVariates->Draw() * 10);
    ArrivalCountdown = static_cast<int16_t>(std::clamp(ticks, 0.0, 32767.0));
  }
  if (ArrivalCountdown == 0) CreateWorkloadProcess();
}

void OSUserForm::CreateWorkloadProcess() {
  const int programs = ProgramsListView.Count();
  const int16_t j = DrawUniform(programs, 1, 1, programs);
  const int16_t programPid = ProgramPidAt(j - 1);
  const int maxPages = std::max(CountIn(MaxAutoPagesComboBox.Text()), 1);
  int16_t pages = DrawUniform(maxPages, 1, 1, maxPages);
  const int16_t priority = DrawUniform(kHighestWorkloadPriority, 1, 1, kHighestWorkloadPriority);

  // Only a program that can run becomes a process, and its code must be in memory as for
  // CREATE NEW PROCESS.
  ArrivalRefusal.clear();
  if (!CanBecomeProcess(programPid)) return;
  const ProcessRecord& program = Sim.ProcessTable[programPid];
  const std::string name = program.ProgramName;
  pages = std::max(pages, program.AllocatedPages);
  // The process belongs to this session: one that ends while the creation waits gets none,
  // nor does a session begun since.
  const CreationGround ground = GroundNow(programPid, true);
  const bool swappedIn = SimFrm && SimFrm->SwapProgramIn(programPid, false);
  if (!CreationMayGoOn(ground)) return;
  if (!swappedIn) {
    ArrivalRefusal = "program " + name + " cannot be swapped into memory";
    return;
  }

  const int16_t pid = CreateProcess(programPid, priority, pages, 0, false, ground);
  if (pid == kCreationGivenUp) return;
  if (pid == -1) {
    ArrivalRefusal = "there is not enough memory space for a process of program " + name + " with " +
                     std::to_string(pages) + (pages == 1 ? " page" : " pages");
    return;
  }
  FirstProcessCreated = true;
}

int16_t OSUserForm::ProgramPidAt(int Row) const {
  return static_cast<int16_t>(CountIn(ProgramsListView.Item(Row).Tag));
}

bool OSUserForm::AnyProgramCanBecomeProcess() const {
  for (int row = 0; row < ProgramsListView.Count(); ++row)
    if (CanBecomeProcess(ProgramPidAt(row))) return true;
  return false;
}

bool OSUserForm::CanBecomeProcess(int16_t ProgramPid) const {
  if (!IsValidPid(Sim.ProcessTable, ProgramPid)) return false;
  const ProcessRecord& program = Sim.ProcessTable[ProgramPid];
  return program.IsLibrary == 0 && (program.CodeSize != 0 || program.SwappedOut);
}

}  // namespace pentavore
