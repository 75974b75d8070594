// The rule of liveness: a process nobody disturbed ends, or waits for something that can
// still come — a timer, a holder that runs or can run, a thread of its family that can
// release its lock, a sender or receiver alive, a key the person may type. At every check
// each such process of an OS that runs its session is asked what it waits for; at the end of
// a seed the person acts no more, the processes get a while to end, and each that has not is
// a fault, named with its state and what it waits for.

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <tuple>

#include "app/sim_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "os/monitor/resources_form.h"
#include "os/random_class/class_corpus.h"
#include "os/random_class/random_class.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"

namespace pentavore::random_class {
namespace {

constexpr int16_t kResourcePending = 1;

bool Alive(const ProcessRecord& Record) {
  return Record.InUse && (Record.ProcessState == ProcessStates::Ready || Record.ProcessState == ProcessStates::Running ||
                          Record.ProcessState == ProcessStates::Waiting ||
                          Record.ProcessState == ProcessStates::BlockedWaiting);
}

std::string NameOf(const ProcessRecord& Record, int16_t Pid) {
  return Record.ProcessName + "(" + std::to_string(Pid) + ")";
}

// The family a process or thread belongs to: "P3" for "P3" and "P3T1".
std::string FamilyOf(const std::string& Name) { return Name.substr(0, Name.find('T', 1)); }

// How long the processes get to end once the person stops acting (virtual ms): a while for
// the slowest OS speed, and more for each process still there. A family of many threads
// under a short time slice, a long program on a slow machine ahead of the others, or
// families whose pages are swapped at every dispatch take longer than that and yet go on:
// while the processes judged move (one of them or of their threads changes state, ends or
// is made, completes an instruction, or has its pages swapped out) each move gives them a
// while more, up to a bound that a family moving for ever without an end still trips, well
// before the class's own limit of virtual time.
constexpr int64_t kEndingWhile = 30 * 1000, kEndingWhileEach = 15 * 1000, kEndingWhileMost = 4 * 60 * 1000;
constexpr int64_t kMovingWhileMost = 6 * 60 * 1000;
constexpr int kEndingStep = 500;

// Where each record stands: its slot, its use, its state, the instructions it has completed
// and the times its pages were swapped out.
using Standing = std::vector<std::tuple<int16_t, RunIdentity, int16_t, int16_t, int16_t>>;

}  // namespace

bool RandomClass::RunsItsSession(int16_t OSNo) const {
  if (OSNo < 0 || OSNo >= kMaxCPUs) return false;
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(OSNo)];
  return entry.InUse && entry.OSWindow && !entry.OSWindow->StopOS && !entry.OSWindow->SuspendRun;
}

bool RandomClass::DisturbedByThePerson(int16_t Pid) const {
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  const std::string family = FamilyOf(record.ProcessName);
  for (const auto& [os, name] : Disturbed_)
    if (os == record.OSNo && FamilyOf(name) == family) return true;
  return false;
}

// Every 300 ms the generator may send a running process of its OS to an I/O wait of up to
// 8 s, by the road a person's WAIT takes, and it fills the OS with processes of its own: a
// process that stood in the OS while the generator was ticked was disturbed as by a person.
void RandomClass::NoteUnderTheGenerator() {
  for (const CPUTableEntry& entry : Sim->CPUTable) {
    if (!entry.InUse || !entry.OSWindow || !entry.OSWindow->AutoRunCheckBox.Ticked()) continue;
    const int16_t os = entry.OSWindow->OSNo();
    for (const ProcessRecord& record : Sim->ProcessTable)
      if (Alive(record) && record.OSNo == os) UnderTheGenerator_.insert(record.Use);
  }
}

bool RandomClass::DisturbedByTheGenerator(int16_t Pid) const {
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  if (UnderTheGenerator_.contains(record.Use)) return true;
  return record.IsThread && IsValidPidSlot(record.ParentIndex) &&
         UnderTheGenerator_.contains(Sim->ProcessTable[record.ParentIndex].Use);
}

void RandomClass::NoteTakenOff(int16_t Pid) {
  if (!IsValidPidSlot(Pid) || !Sim->ProcessTable[Pid].InUse) return;
  NoteDisturbed(Pid);
  const ProcessRecord& record = Sim->ProcessTable[Pid];
  if (!IsValidPidSlot(record.RootIndex)) return;
  // Its partner in messages: the receiver of a sender, the sender of a receiver.
  const std::string program = Sim->ProcessTable[record.RootIndex].ProgramName;
  if (const auto receiver = ReceiverOf_.find(program); receiver != ReceiverOf_.end()) {
    if (RecordStillInUse(Sim->ProcessTable, receiver->second)) NoteDisturbed(receiver->second.Pid);
    return;
  }
  for (const auto& [sender, receiver] : ReceiverOf_) {
    if (receiver.Pid != Pid || receiver.Use != record.Use) continue;
    for (int16_t other = 0; other < ProcessTableSize(Sim->ProcessTable); ++other) {
      const ProcessRecord& candidate = Sim->ProcessTable[other];
      if (candidate.InUse && candidate.OSNo >= 0 && IsValidPidSlot(candidate.RootIndex) &&
          Sim->ProcessTable[candidate.RootIndex].ProgramName == sender)
        NoteDisturbed(other);
    }
  }
}

void RandomClass::NoteQueueTakenOff(const ProcessQueue& Queue) {
  for (const QueueEntry& entry : Queue.Entries()) NoteTakenOff(entry.Pid);
}

std::string RandomClass::StuckOn(int16_t Pid, std::set<int16_t>& Seen) const {
  const ProcessTableType& table = Sim->ProcessTable;
  const ProcessRecord& record = table[Pid];
  if (record.ProcessState == ProcessStates::Ready || record.ProcessState == ProcessStates::Running) return {};
  // A holder or a thread asked about on the way: the question is already being answered.
  if (!Seen.insert(Pid).second) return {};
  if (record.ProcessState == ProcessStates::Waiting && record.WaitReason == kResourcePending && Sim->ResourcesFrm) {
    const ResourceTable& resources = Sim->ResourcesFrm->Table;
    for (int16_t index = 0; index < resources.ResourceCount(); ++index) {
      const ResourceSlot& slot = resources.Slot(index);
      if (std::find(slot.WaitingList.begin(), slot.WaitingList.end(), Pid) == slot.WaitingList.end()) continue;
      const std::string what = "waits for resource " + std::to_string(index);
      const int16_t holder = slot.HolderPid;
      if (holder < 0) return what + ", which is free";
      if (!IsValidPidSlot(holder) || !Alive(table[holder]))
        return what + ", held by record " + std::to_string(holder) + ", which has ended";
      if (std::string inner = StuckOn(holder, Seen); !inner.empty())
        return what + ", held by " + NameOf(table[holder], holder) + ", which " + inner;
      return {};
    }
    return "waits for a resource it no longer asks for";
  }
  switch (record.StopReason) {
    case StopReasons::BlockedWait: {
      // The lock is released when a synchronised thread of the family ends: one that is not
      // itself blocked, and can go on, will release it.
      for (int16_t other = 0; other < ProcessTableSize(table); ++other) {
        const ProcessRecord& sibling = table[other];
        const bool blocked = sibling.ProcessState == ProcessStates::BlockedWaiting ||
                             (sibling.ProcessState == ProcessStates::Waiting && sibling.StopReason == StopReasons::BlockedWait);
        if (other == Pid || !sibling.IsThread || sibling.ParentIndex != record.ParentIndex || !Alive(sibling) || blocked)
          continue;
        if (StuckOn(other, Seen).empty()) return {};
      }
      return "waits in BLOCKED WAITING for its family's lock, and no thread of its family is left to release it";
    }
    case StopReasons::WaitsForThreads: {
      std::string because;
      for (int16_t other = 0; other < ProcessTableSize(table); ++other) {
        const ProcessRecord& child = table[other];
        if (!child.IsThread || child.ParentIndex != Pid || !Alive(child)) continue;
        because = StuckOn(other, Seen);
        if (because.empty()) return {};
        because = ": " + NameOf(child, other) + " " + because;
      }
      return "waits for its threads" + (because.empty() ? std::string(", and none is left") : because);
    }
    case StopReasons::WaitsToReceive:
      for (size_t port = 0; port < record.IpcPorts.size(); ++port)
        if (record.IpcPorts[port].Open && record.IpcPorts[port].Direction == 0 && record.IpcPorts[port].MessagePending)
          return "waits to receive though a message waits on its port " + std::to_string(port);
      return {};
    default:
      // A timed wait, a key, a sender's receipt: each can still come.
      return {};
  }
}

// Only while nothing is under way (a walk, a notice, a wake-up given on), and only for an OS
// that runs its session: a stopped or suspended one waits for the person.
std::string RandomClass::EveryProcessCanGoOn() {
  if (!Whole_ || Skipped("liveness") || Platform.Tasks().WaitingCount() != 0 || Platform.BoxesOpen() > 0) return {};
  const ProcessTableType& table = Sim->ProcessTable;
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
    const ProcessRecord& record = table[pid];
    if (!Alive(record) || !RunsItsSession(record.OSNo)) continue;
    if (DisturbedByThePerson(pid) || Edited_.contains(record.Use)) continue;
    std::set<int16_t> seen;
    if (std::string stuck = StuckOn(pid, seen); !stuck.empty())
      return "process " + NameOf(record, pid) + " of OS " + std::to_string(record.OSNo) + " " + stuck;
  }
  return {};
}

int16_t RandomClass::HolderOfWhatItWaitsFor(int16_t Pid) const {
  if (!Sim->ResourcesFrm) return -1;
  const ResourceTable& resources = Sim->ResourcesFrm->Table;
  for (int16_t index = 0; index < resources.ResourceCount(); ++index) {
    const ResourceSlot& slot = resources.Slot(index);
    if (std::find(slot.WaitingList.begin(), slot.WaitingList.end(), Pid) != slot.WaitingList.end())
      return slot.HolderPid;
  }
  return -1;
}

bool RandomClass::InADeadlock(int16_t Pid) const {
  std::set<int16_t> on;
  for (int16_t at = Pid; IsValidPidSlot(at) && on.insert(at).second;) {
    at = HolderOfWhatItWaitsFor(at);
    if (at < 0) return false;
  }
  return true;
}

// A holder stands still while the person keeps its OS suspended or stopped: its timed wait
// counts down no more and it runs no instruction, so whoever waits behind it waits for the
// person's RESUME or START, however long that takes.
bool RandomClass::WaitsBehindAHeldOS(int16_t Pid) const {
  std::set<int16_t> on;
  for (int16_t at = Pid; IsValidPidSlot(at) && on.insert(at).second;) {
    at = HolderOfWhatItWaitsFor(at);
    if (!IsValidPidSlot(at) || !Alive(Sim->ProcessTable[at])) return false;
    if (!RunsItsSession(Sim->ProcessTable[at].OSNo)) return true;
  }
  return false;
}

// Detection is on and a recovery chosen: a cycle of waits does not stand for ever.
bool RandomClass::DeadlocksRecovered() const {
  if (!Sim->ResourcesFrm) return false;
  const ResourcesForm& window = *Sim->ResourcesFrm;
  return !window.DetectFlagCheck.Ticked() && (window.AbortProcessesCheck.Ticked() || window.PreemptResourceCheck.Ticked());
}

std::string RandomClass::LetThemEnd() {
  if (!Whole_ || Skipped("liveness")) return {};
  const ProcessTableType& table = Sim->ProcessTable;
  // The processes judged: of a program that ends, nobody disturbed, under an OS that runs.
  const auto judged = [&](int16_t Pid) {
    const ProcessRecord& record = table[Pid];
    if (!Alive(record) || record.IsThread || !RunsItsSession(record.OSNo)) return false;
    if (DisturbedByThePerson(Pid) || DisturbedByTheGenerator(Pid) || Edited_.contains(record.Use) ||
        !IsValidPidSlot(record.RootIndex))
      return false;
    const ProcessRecord& root = table[record.RootIndex];
    if (Edited_.contains(root.Use)) return false;
    const ProgramResult* result = Expected(root.ProgramName);
    return ServiceProgramNamed(root.ProgramName) != nullptr || (result && result->Halts);
  };
  // A process that holds its CPU for ever, by its program (a loop without end, a busy wait)
  // or because the person took it off its road, keeps those behind it from ever running
  // under a scheme that never takes the CPU away: its OS's processes are not judged.
  const auto endless = [&](int16_t Pid) {
    const ProcessRecord& record = table[Pid];
    const int16_t parent = record.IsThread && IsValidPidSlot(record.ParentIndex) ? record.ParentIndex : Pid;
    const ProcessRecord& family = table[parent];
    return !judged(parent) ||
           (IsValidPidSlot(family.RootIndex) && table[family.RootIndex].ProgramName == "BUSY");
  };
  // Tightly coupled CPUs are shared: a process of another OS may hold the CPU it needs.
  const auto heldUp = [&] {
    for (const CPUTableEntry& entry : Sim->CPUTable) {
      if (!entry.InUse || !entry.OSWindow) continue;
      for (const QueueEntry& running : entry.OSWindow->Running.Entries())
        if (IsValidPidSlot(running.Pid) && Alive(table[running.Pid]) && endless(running.Pid)) return true;
    }
    return false;
  };
  const auto heldByAnotherOS = [&](int16_t OSNo) {
    for (const CPUTableEntry& entry : Sim->CPUTable)
      if (entry.InUse && entry.OSWindow && entry.OSWindow->OSNo() != OSNo && !entry.OSWindow->Running.Empty())
        return true;
    return false;
  };
  // The processes judged and their threads, where each stands.
  const auto standing = [&] {
    Standing now;
    for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
      const ProcessRecord& record = table[pid];
      if (Alive(record) && judged(record.IsThread && IsValidPidSlot(record.ParentIndex) ? record.ParentIndex : pid))
        now.emplace_back(pid, record.Use, record.ProcessState, record.BurstTicks, record.SwapCount);
    }
    return now;
  };
  std::vector<RecordIdentity> ending;
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid)
    if (judged(pid)) ending.push_back(IdentityOfRecord(table, pid));
  const int64_t began = Platform.TickCount();
  int64_t deadline =
      began + std::min(kEndingWhile + kEndingWhileEach * static_cast<int64_t>(ending.size()), kEndingWhileMost);
  const int64_t most = std::min(began + kMovingWhileMost, Platform.TimeLimit - kEndingWhile);
  // The processes the generator disturbed are held to no bound: it goes on sending them to
  // I/O waits and making more as they end. Yet while the others are given their while, an OS
  // of theirs that runs its session does not stand still with one of them ready to run: one
  // of them changes state, ends, is made, completes an instruction or is swapped within a
  // while, unless a process of another OS stands on the CPUs they share. Per OS, where they
  // stood and since when.
  std::map<int16_t, std::pair<Standing, int64_t>> stillSince;
  const auto standsStill = [&]() -> std::string {
    for (int16_t os = 0; os < kMaxCPUs; ++os) {
      Standing now;
      int16_t ready = -1;
      for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
        const ProcessRecord& record = table[pid];
        if (!Alive(record) || record.OSNo != os || !DisturbedByTheGenerator(pid)) continue;
        now.emplace_back(pid, record.Use, record.ProcessState, record.BurstTicks, record.SwapCount);
        if (ready < 0 && (record.ProcessState == ProcessStates::Ready || record.ProcessState == ProcessStates::Running))
          ready = pid;
      }
      if (ready < 0 || !RunsItsSession(os)) {
        stillSince.erase(os);
        continue;
      }
      auto [at, fresh] = stillSince.try_emplace(os, now, Platform.TickCount());
      if (fresh || at->second.first != now || heldByAnotherOS(os)) {
        at->second = {std::move(now), Platform.TickCount()};
      } else if (Platform.TickCount() - at->second.second >= kEndingWhile) {
        return "the processes of OS " + std::to_string(os) + " under its workload generator have stood still " +
               std::to_string((Platform.TickCount() - at->second.second) / 1000) + " s: " + NameOf(table[ready], ready) +
               " stands in " + (table[ready].ProcessState == ProcessStates::Ready ? "READY" : "RUNNING");
      }
    }
    return {};
  };
  Standing stood = standing();
  try {
    while (!ending.empty() && Platform.TickCount() < deadline) {
      Advance(kEndingStep);
      if (!Fault_.empty()) return Fault_;
      if (std::string fault = EveryProcessCanGoOn(); !fault.empty()) return fault;
      if (std::string fault = standsStill(); !fault.empty()) return fault;
      std::erase_if(ending, [&](const RecordIdentity& Process) {
        return !RecordStillInUse(table, Process) || !judged(Process.Pid);
      });
      if (Standing now = standing(); now != stood) {
        stood = std::move(now);
        deadline = std::max(deadline, std::min(Platform.TickCount() + kEndingWhile, most));
      }
    }
  } catch (const FakePlatform::StalledWait&) {
    return "a loop or a wait never ended while the processes were given time to end (see the failure above)";
  }
  for (const RecordIdentity& process : ending) {
    const ProcessRecord& record = table[process.Pid];
    const std::string program = table[record.RootIndex].ProgramName;
    // What waits for the person: a key, a sender not yet made, a holder on an OS the person
    // suspended or stopped; and a cycle of resource waits that no detection with a recovery
    // meets (the programs' own deadlock).
    if (record.StopReason == StopReasons::WaitsForInput && record.ProcessState == ProcessStates::Waiting) continue;
    if (program == "RECV" && !SenderMadeFor_.contains(record.Use)) continue;
    if (const auto receiver = ReceiverOf_.find(program);
        receiver != ReceiverOf_.end() && !RecordStillInUse(table, receiver->second))
      continue;
    if (InADeadlock(process.Pid) && !(DeadlocksRecovered() && HandlingSetAt_ <= SeenSince(process))) continue;
    if (WaitsBehindAHeldOS(process.Pid)) continue;
    if (program == "BUSY" || heldUp()) continue;
    std::set<int16_t> seen;
    std::string stuck = StuckOn(process.Pid, seen);
    if (std::getenv("RANDOM_CLASS_VERBOSE"))
      for (int16_t other = 0; other < ProcessTableSize(table); ++other)
        if (table[other].InUse && table[other].ParentIndex == process.Pid)
          std::fprintf(stderr, "thread %s(%d): state %d, stop reason %d, wait reason %d, thread %d\n",
                       table[other].ProcessName.c_str(), other, table[other].ProcessState, table[other].StopReason,
                       table[other].WaitReason, table[other].IsThread);
    const char* state = record.ProcessState == ProcessStates::Running   ? "RUNNING"
                        : record.ProcessState == ProcessStates::Ready   ? "READY"
                        : record.ProcessState == ProcessStates::Waiting ? "WAITING"
                                                                         : "BLOCKED WAITING";
    return "process " + NameOf(record, process.Pid) + " of " + program + " on OS " + std::to_string(record.OSNo) +
           " has not ended " + std::to_string((Platform.TickCount() - began) / 1000) +
           " s after the person's last action: it stands in " +
           state + (stuck.empty() ? " (stop reason " + std::to_string(record.StopReason) + ")" : " and " + stuck);
  }
  return {};
}

}  // namespace pentavore::random_class
