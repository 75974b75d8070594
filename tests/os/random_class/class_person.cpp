// What a person of the random class does: draws the next action and takes it the way the
// windows hand it on, each click a task of its own (Form::Perform), and nothing pressed that
// the screen shows disabled.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/sim_form.h"
#include "cache/inst_cache_form.h"
#include "os/kernel/os_user_form.h"
#include "memory/memory_page_form.h"
#include "memory/page_table_form.h"
#include "os/monitor/pcb_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_states_picture.h"
#include "os/monitor/prog_profile_form.h"
#include "os/monitor/resources_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "os/monitor/ready_queue_form.h"
#include "os/random_class/class_corpus.h"
#include "os/random_class/random_class.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"
#include "support/program_code.h"

namespace pentavore::random_class {
namespace {

// How often the person does each thing, out of the sum of the weights.
struct Habit {
  ActionKind Kind;
  int Weight;
  int Args;  // the argument is drawn below this (Advance draws its own)
};

constexpr std::array<Habit, 33> kHabits{{
    {ActionKind::Advance, 300, 0},
    {ActionKind::StartNewCpu, 25, 2},
    {ActionKind::CloseCpu, 15, 1},
    {ActionKind::WriteProgram, 10, 5},
    {ActionKind::ChooseProgram, 60, 16},
    {ActionKind::Run, 45, 1},
    {ActionKind::Step, 25, 1},
    {ActionKind::Stop, 30, 1},
    {ActionKind::ResetProgram, 20, 1},
    {ActionKind::RemoveProgram, 8, 2},
    {ActionKind::AddNewInstruction, 10, 1},
    {ActionKind::ApplyInstruction, 10, 2},
    {ActionKind::Undo, 10, 1},
    {ActionKind::DemoKey, 4, 1},
    {ActionKind::RamSpeed, 20, 4},
    {ActionKind::CreateProcess, 80, 16},
    {ActionKind::StartOS, 50, 1},
    {ActionKind::SuspendOrResume, 30, 1},
    {ActionKind::StepOS, 30, 1},
    {ActionKind::Kill, 30, 4},
    {ActionKind::WaitCommand, 20, 4},
    {ActionKind::QueueCommand, 20, 4},
    {ActionKind::ResumeWaiting, 20, 4},
    {ActionKind::RemoveReady, 10, 4},
    {ActionKind::ClearReady, 10, 1},
    {ActionKind::ClearWaiting, 10, 1},
    {ActionKind::Drop, 30, 32 * 7},
    {ActionKind::Policy, 20, 15},
    {ActionKind::Animate, 20, 2},
    {ActionKind::AutoRun, 8, 2},
    {ActionKind::SingleCpu, 8, 2},
    {ActionKind::Affinity, 8, 2},
    {ActionKind::OSSpeed, 10, 100},
}};

// The roads added since: breakpoints, the pipeline's settings and the monitoring windows.
// The seeds kept as rows before them draw from the habits above alone, so that they still
// walk the road they found.
constexpr std::array<Habit, 3> kWiderHabits{{
    {ActionKind::TickBreakpoint, 30, 64},
    {ActionKind::PipelineSettings, 20, 16},
    {ActionKind::ViewWindow, 30, 16},
}};

// With the service programs in: the time slice, a new process's priority and the deadlock
// handling.
// And now and then the person watches a long while, so that the programs of the services
// get to their end.
constexpr std::array<Habit, 4> kServiceHabits{{
    {ActionKind::TimeSlice, 15, 48},
    {ActionKind::ProcessPriority, 20, 6},
    {ActionKind::DeadlockHandling, 10, 48},
    {ActionKind::Advance, 8, 0},
}};

// The whole class: a key typed, a sender made, the compiler's LOAD IN MEMORY and RUN,
// service programs on a loose CPU, deadlock cycles formed on purpose, the data cache changed.
constexpr std::array<Habit, 6> kWholeHabits{{
    {ActionKind::TypeKey, 12, 1},
    {ActionKind::MakeSender, 12, 8},
    {ActionKind::CompilerLoad, 8, 4},
    {ActionKind::LooseProgram, 15, 32},
    {ActionKind::Cycle, 10, 2},
    {ActionKind::DataCache, 10, 4},
}};

// Mostly a moment, sometimes a while: actions land inside every kind of wait.
int DrawPause(std::mt19937_64& Person) {
  const int kind = static_cast<int>(Person() % 10);
  if (kind < 6) return 1 + static_cast<int>(Person() % 30);
  if (kind < 9) return 30 + static_cast<int>(Person() % 400);
  return 400 + static_cast<int>(Person() % 4000);
}

// Pages of a new process: mostly few, now and then enough to make the memory thrash.
int DrawPages(std::mt19937_64& Person) {
  const int kind = static_cast<int>(Person() % 10);
  return kind < 7 ? 1 + static_cast<int>(Person() % 3) : 1 + static_cast<int>(Person() % 10);
}

// The instruction the dialog composes: its page and its row there.
std::pair<int, int> PlaceOfInstruction(const NewInstructionForm& Dialog, const std::string& Mnemonic) {
  for (size_t group = 0; group < Dialog.Groups.size(); ++group) {
    const std::vector<std::string>& rows = Dialog.Groups[group].InstructionList.List();
    for (size_t row = 0; row < rows.size(); ++row)
      if (rows[row] == Mnemonic) return {static_cast<int>(group), static_cast<int>(row)};
  }
  return {-1, -1};
}

// The records a removal asked of program Pid on Cpu takes away: the program, and for a root
// program the copy that each CPU sharing the code lists (the loader makes one record a CPU,
// of the same name at the same base), since the code leaves the memory they all run from.
std::vector<RunIdentity> RecordsRemovedWith(const Simulator& Sim, const SimForm& Cpu, int16_t Pid) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return {};
  const ProcessRecord& program = Sim.ProcessTable[Pid];
  std::vector<RunIdentity> uses{program.Use};
  if (program.RecordKind != RecordKinds::RootProgram) return uses;
  const auto coupled = [&Sim](int Number) { return Sim.CPUTable[static_cast<size_t>(Number)].LooselyCoupled == 0; };
  for (int number = 0; number < kMaxCPUs; ++number) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(number)];
    if (!entry.InUse || !entry.CPUWindow || number == Cpu.MyProcessorNo || !coupled(number) ||
        !coupled(Cpu.MyProcessorNo))
      continue;
    const ListView& list = entry.CPUWindow->ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row) {
      const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
      if (!IsValidPid(Sim.ProcessTable, pid)) continue;
      const ProcessRecord& copy = Sim.ProcessTable[pid];
      if (copy.RecordKind == RecordKinds::RootProgram && copy.BaseAddress == program.BaseAddress &&
          copy.ProgramName == program.ProgramName)
        uses.push_back(copy.Use);
    }
  }
  return uses;
}

}  // namespace

bool Pressable(const Control& Which) {
  if (Which.Owner() && Which.Owner()->Closed()) return false;
  // A person presses only what is enabled, its frames included, and never a button the
  // window keeps hidden.
  if (!Which.Visible()) return false;
  for (const Control* c = &Which; c; c = c->Parent())
    if (!c->Enabled()) return false;
  return true;
}

Action RandomClass::DrawAction() {
  std::vector<const Habit*> habits;
  for (const Habit& habit : kHabits) habits.push_back(&habit);
  if (Widened_)
    for (const Habit& habit : kWiderHabits) habits.push_back(&habit);
  if (Services_)
    for (const Habit& habit : kServiceHabits) habits.push_back(&habit);
  if (Whole_)
    for (const Habit& habit : kWholeHabits) habits.push_back(&habit);
  int total = 0;
  for (const Habit* habit : habits) total += habit->Weight;
  int pick = static_cast<int>(Person_() % static_cast<uint64_t>(total));
  const Habit* chosen = habits[0];
  for (const Habit* habit : habits) {
    if (pick < habit->Weight) {
      chosen = habit;
      break;
    }
    pick -= habit->Weight;
  }
  Action next{chosen->Kind, 0, 0};
  if (next.Kind == ActionKind::Advance) {
    next.Arg = chosen == &kServiceHabits.back() ? 5000 + static_cast<int>(Person_() % 15000) : DrawPause(Person_);
    return next;
  }
  std::vector<int> cpus;
  for (int number = 0; number < kMaxCPUs; ++number)
    if (Sim->CPUTable[static_cast<size_t>(number)].InUse && (number != 0 || next.Kind != ActionKind::CloseCpu))
      cpus.push_back(number);
  if (cpus.empty() || next.Kind == ActionKind::DemoKey) return {next.Kind, 0, 0};
  next.Target = cpus[Person_() % cpus.size()];
  next.Arg = static_cast<int>(Person_() % static_cast<uint64_t>(chosen->Args));
  // The whole class lists more programs than sixteen: its rows are drawn from 32.
  if (next.Kind == ActionKind::CreateProcess)
    next.Arg = Whole_ ? static_cast<int>(Person_() % 32) + 32 * (DrawPages(Person_) - 1)
                      : next.Arg + 16 * (DrawPages(Person_) - 1);
  // "Auto Random Run" is ticked now and then, unticked more often, so sessions also end.
  if (next.Kind == ActionKind::AutoRun && Person_() % 3 != 0) next.Arg = 0;
  if (next.Kind == ActionKind::OSSpeed) next.Arg += 1;
  return next;
}

bool RandomClass::Press(Form& Window, Control& Which) {
  if (!Pressable(Which)) return false;
  Perform(Window, [&Which] { Which.RaiseClick(); });
  return true;
}

// A press on CPU Number that leaves every other CPU the record it holds, when it ends at once.
bool RandomClass::PressKeepingOtherCpus(Form& Window, Control& Which, int Number, const std::string& What) {
  const size_t waiting = Platform.Tasks().WaitingCount();
  const HeldRecords held = HeldByOtherCpus(Number);
  const bool pressed = Press(Window, Which);
  if (pressed && Fault_.empty() && Platform.Tasks().WaitingCount() == waiting)
    Fault_ = ActionCheck([&] { return OtherCpusKeptTheirs(Number, What, held); });
  return pressed;
}

// A click on a row of a list: the row is selected, then its click and the list's follow.
void RandomClass::ClickRow(Form& Window, ListView& List, int Row) {
  if (!Pressable(List) || Row < 0 || Row >= List.Count()) return;
  Perform(Window, [&List, Row] {
    List.SetSelectedIndex(Row);
    if (List.ItemClick) List.ItemClick(Row);
    List.RaiseClick();
  });
}

void RandomClass::Perform(Form& Window, std::function<void()> Action) {
  Window.Perform(&Platform.Tasks(), std::move(Action));
}

void RandomClass::Advance(int Milliseconds) { Platform.Advance(Milliseconds); }

void RandomClass::Take(const Action& What) {
  if (What.Kind == ActionKind::Advance) return Advance(What.Arg);
  // A box is application-modal: while one is open the person reads it and can click
  // nothing else (time passes, the timers tick and the other tasks go on).
  if (Platform.BoxesOpen() > 0) return;
  if (What.Target < 0 || What.Target >= kMaxCPUs) return;
  const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(What.Target)];
  if (!entry.InUse || !entry.CPUWindow || !entry.OSWindow) return;
  switch (What.Kind) {
    case ActionKind::CreateProcess:
    case ActionKind::StartOS:
    case ActionKind::SuspendOrResume:
    case ActionKind::StepOS:
    case ActionKind::Kill:
    case ActionKind::WaitCommand:
    case ActionKind::QueueCommand:
    case ActionKind::ResumeWaiting:
    case ActionKind::RemoveReady:
    case ActionKind::ClearReady:
    case ActionKind::ClearWaiting:
    case ActionKind::Drop:
    case ActionKind::Policy:
    case ActionKind::Animate:
    case ActionKind::AutoRun:
    case ActionKind::SingleCpu:
    case ActionKind::Affinity:
    case ActionKind::OSSpeed:
    case ActionKind::ViewWindow:
    case ActionKind::TimeSlice:
    case ActionKind::ProcessPriority:
    case ActionKind::DeadlockHandling:
      return TakeOnOS(What, *entry.OSWindow);
    case ActionKind::TypeKey:
    case ActionKind::MakeSender:
    case ActionKind::CompilerLoad:
    case ActionKind::LooseProgram:
    case ActionKind::Cycle:
    case ActionKind::DataCache:
      return TakeForTheWholeClass(What, *entry.CPUWindow, *entry.OSWindow);
    default:
      return TakeOnCpu(What, *entry.CPUWindow);
  }
}

void RandomClass::TakeOnCpu(const Action& What, SimForm& Cpu) {
  const int number = Cpu.MyProcessorNo;
  switch (What.Kind) {
    case ActionKind::StartNewCpu: {
      OptionButton& coupling = What.Arg == 0 ? Cpu.CouplingTightOption : Cpu.CouplingLooseOption;
      if (Pressable(coupling)) Perform(Cpu, [&coupling] { coupling.SetValue(true); });
      std::array<RunIdentity, kMaxCPUs> before{};
      for (size_t n = 0; n < kMaxCPUs; ++n) before[n] = Sim->CPUTable[n].InUse ? Sim->CPUTable[n].Start : kNoIdentity;
      if (!Press(Cpu, Cpu.NewCPUCommand)) return;
      // The person opens the new CPU's windows, as the class does with every CPU.
      for (size_t n = 0; n < kMaxCPUs; ++n) {
        const CPUTableEntry& started = Sim->CPUTable[n];
        if (!started.InUse || started.Start == before[n] || !started.CPUWindow) continue;
        SimForm& newcomer = *started.CPUWindow;
        Perform(newcomer, [&newcomer] {
          newcomer.Show();
          newcomer.SpeedSlider.SetValue(1);
          newcomer.OSUserFrm->Show();
          newcomer.OSUserFrm->ReadyQueueFrm->Show();
        });
      }
      NoteListedPrograms();
      return;
    }
    case ActionKind::CloseCpu:
      if (number == 0) return;
      // Closing a CPU ends its OS's processes.
      for (const ProcessQueue* queue : {&Cpu.OSUserFrm->Running, &Cpu.OSUserFrm->Ready, &Cpu.OSUserFrm->Waiting})
        NoteQueueTakenOff(*queue);
      Perform(Cpu, [&Cpu] { Cpu.QueryClose(); });
      return;
    case ActionKind::WriteProgram: {
      const HandProgram& program = HandPrograms()[static_cast<size_t>(What.Arg) % HandPrograms().size()];
      for (int row = 0; row < Cpu.ProgramInfoListView.Count(); ++row)
        if (Cpu.ProgramInfoListView.Item(row).Text() == program.Name) return;
      if (!Pressable(Cpu.AddNewProgCommand)) return;
      Perform(Cpu, [&Cpu, &program] {
        if (CreateProgram(Cpu, std::string(program.Name), program.Base) < 0) return;
        for (const std::string& line : program.Code) AppendCode(Cpu, {line});
      });
      NoteListedPrograms();
      return;
    }
    case ActionKind::ChooseProgram: {
      const int count = Cpu.ProgramInfoListView.Count();
      if (count == 0 || !Pressable(Cpu.ProgramInfoListView)) return;
      // The choice is checked when it has ended: a choice that waits (a swap-in's pauses)
      // is not over yet.
      const bool free = IdleAndFree(Cpu);
      const size_t waiting = Platform.Tasks().WaitingCount();
      const HeldRecords held = HeldByOtherCpus(number);
      ClickRow(Cpu, Cpu.ProgramInfoListView, What.Arg % count);
      if (Fault_.empty() && Platform.Tasks().WaitingCount() == waiting)
        Fault_ = ActionCheck([&] {
          std::string fault = OtherCpusKeptTheirs(number, "a choice", held);
          return fault.empty() && free ? ChosenProgramCameIn(number, false) : fault;
        });
      return;
    }
    case ActionKind::Run: {
      if (Pressable(Cpu.RunCommand)) NoteRunByHand(Cpu);
      const bool free = IdleAndFree(Cpu) && Pressable(Cpu.RunCommand);
      const size_t waiting = Platform.Tasks().WaitingCount();
      const HeldRecords held = HeldByOtherCpus(number);
      const bool pressed = Press(Cpu, Cpu.RunCommand);
      if (Fault_.empty() && Platform.Tasks().WaitingCount() == waiting)
        Fault_ = ActionCheck([&] {
          std::string fault = OtherCpusKeptTheirs(number, "RUN", held);
          return fault.empty() && pressed && free ? ChosenProgramCameIn(number, true) : fault;
        });
      return;
    }
    case ActionKind::Step:
      if (Pressable(Cpu.StepCommand)) NoteRunByHand(Cpu);
      PressKeepingOtherCpus(Cpu, Cpu.StepCommand, number, "STEP");
      return;
    case ActionKind::Stop:
      Press(Cpu, Cpu.StopCommandButton);
      return;
    case ActionKind::ResetProgram:
      PressKeepingOtherCpus(Cpu, Cpu.ResetCommandButton, number, "RESET PROGRAM");
      return;
    case ActionKind::RemoveProgram: {
      Button& remove = What.Arg == 0 ? Cpu.RemoveCommandButton : Cpu.RemProgCommand;
      if (!Pressable(remove)) return;
      // The program selected now, or chosen while the question waits, is the one asked for.
      if (const int row = Cpu.ProgramInfoListView.SelectedIndex(); row >= 0 && std::getenv("RANDOM_CLASS_VERBOSE"))
        std::fprintf(stderr, "removal asked of %s (%s, %s)\n", Cpu.ProgramInfoListView.Item(row).Text().c_str(),
                     Cpu.ProgramInfoListView.Item(row).Tag.c_str(), Cpu.ProgramInfoListView.Cell(row, "CODETYPE").c_str());
      if (const int row = Cpu.ProgramInfoListView.SelectedIndex(); row >= 0)
        for (const RunIdentity use : RecordsRemovedWith(
                 *Sim, Cpu, static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()))))
          RemovalsAsked_.insert(use);
      PressKeepingOtherCpus(Cpu, remove, number, "REMOVE PROGRAM");
      return;
    }
    case ActionKind::AddNewInstruction:
      Press(Cpu, Cpu.AddNewCommand);
      return;
    case ActionKind::ApplyInstruction: {
      NewInstructionForm& dialog = *Cpu.NewInstructionFrm;
      if (!dialog.Visible() || dialog.Closed()) return;
      NoteEdits();
      const auto [group, row] = PlaceOfInstruction(dialog, What.Arg == 0 ? "NOP" : "HLT");
      if (group < 0) return;
      Perform(dialog, [&dialog, group = group] { dialog.TabStrip1.SelectTab(group + 1); });
      Perform(dialog, [&dialog, group = group, row = row] {
        dialog.Groups[static_cast<size_t>(group)].InstructionList.SetListIndex(row);
      });
      Press(dialog, dialog.ApplyCommand);
      return;
    }
    case ActionKind::Undo:
      NoteEdits();
      Press(Cpu, Cpu.UndoCommand);
      return;
    case ActionKind::DemoKey:
      if (number != 0) return;
      // The demo's first question is whether every program may go.
      // Removing every program removes their processes too, without a word in the log: what
      // stands in the lists until the question is answered may go.
      RemoveAllAsked_ = true;
      NoteEdits();
      Perform(Cpu, [&Cpu] { Cpu.FormKeyDown(120); });
      return;
    case ActionKind::TickBreakpoint:
      return TickBreakpoint(Cpu, What.Arg);
    case ActionKind::PipelineSettings:
      return SetPipeline(Cpu, What.Arg);
    case ActionKind::RamSpeed: {
      InstCacheForm& cache = *Cpu.InstCacheFrm;
      std::array<OptionButton*, 4> speeds{&cache.Option1, &cache.FastRAMOption, &cache.NormalRAMOption,
                                          &cache.SlowRAMOption};
      OptionButton& speed = *speeds[static_cast<size_t>(What.Arg) % speeds.size()];
      if (Pressable(speed)) Perform(cache, [&speed] { speed.SetValue(true); });
      return;
    }
    default:
      return;
  }
}

void RandomClass::TakeOnOS(const Action& What, OSUserForm& OS) {
  // A row of a queue is clicked, then the button under it pressed.
  // The process of the row the person acts on, taken off its road.
  const auto onRow = [&](ListView& List, Button& Which) {
    if (List.Count() == 0) return;
    ClickRow(OS, List, What.Arg % List.Count());
    if (const int row = List.SelectedIndex(); row >= 0 && row < List.Count() && Pressable(Which))
      for (const ProcessQueue* queue : {&OS.Running, &OS.Ready})
        if (&List == (queue == &OS.Running ? &OS.RProcessListView : &OS.QProcessListView) &&
            List.Count() == queue->Count())
          NoteTakenOff(queue->Entry(row).Pid);
    Press(OS, Which);
  };
  const auto tick = [&](CheckBox& Box, bool Ticked) {
    if (Box.Ticked() != Ticked && Pressable(Box)) Perform(*Box.Owner(), [&Box] { Box.SetValue(Box.Ticked() ? 0 : 1); });
  };
  const auto choose = [&](OptionButton& Option) {
    if (Pressable(Option)) Perform(OS, [&Option] { Option.SetValue(true); });
  };
  switch (What.Kind) {
    case ActionKind::CreateProcess: {
      const int programs = OS.ProgramsListView.Count();
      if (programs == 0) return;
      const int rows = Whole_ ? 32 : 16;
      const int pages = What.Arg / rows;
      if (Pressable(OS.MemoryPagesComboBox))
        Perform(OS, [&OS, pages] { OS.MemoryPagesComboBox.SetListIndex(pages % 10); });
      ClickRow(OS, OS.ProgramsListView, (What.Arg % rows) % programs);
      Press(OS, OS.LoadProgramButton);
      return;
    }
    case ActionKind::StartOS:
      Press(OS, OS.StartCommandButton);
      return;
    case ActionKind::SuspendOrResume:
    case ActionKind::StepOS: {
      // Once a SUSPEND or an OS's STEP has ended, the CPUs show where its processes are.
      const size_t waiting = Platform.Tasks().WaitingCount();
      if (Press(OS, What.Kind == ActionKind::StepOS ? OS.StepCommand : OS.SuspendCommand) && Widened_ &&
          OS.SuspendRun && Fault_.empty() && Platform.Tasks().WaitingCount() == waiting &&
          Platform.BoxesOpen() == 0)
        Fault_ = ActionCheck([&] { return ShownAtOSStop(What.Kind == ActionKind::StepOS ? "STEP" : "SUSPEND", -1); });
      return;
    }
    case ActionKind::Kill:
      return onRow(OS.RProcessListView, OS.KillCommandButton);
    case ActionKind::WaitCommand:
      return onRow(OS.RProcessListView, OS.WaitCommandButton);
    case ActionKind::QueueCommand:
      return onRow(OS.RProcessListView, OS.QueueCommandButton);
    case ActionKind::ResumeWaiting:
      // A process let past its wait by the person: its family's result no longer counts. (A
      // row of WAITING keeps its wait's timeout in its tag: the queue's entry names the process.)
      if (const int rows = OS.WProcessListView.Count(); rows > 0 && rows == OS.Waiting.Count())
        NoteDisturbed(OS.Waiting.Entry(What.Arg % rows).Pid);
      return onRow(OS.WProcessListView, OS.ResumeCommandButton);
    case ActionKind::RemoveReady:
      return onRow(OS.QProcessListView, OS.RemoveCommand);
    case ActionKind::ClearReady:
      if (Pressable(OS.ClearCommand)) NoteQueueTakenOff(OS.Ready);
      Press(OS, OS.ClearCommand);
      return;
    case ActionKind::ClearWaiting:
      if (Pressable(OS.WClearCommand)) NoteQueueTakenOff(OS.Waiting);
      Press(OS, OS.WClearCommand);
      return;
    case ActionKind::Drop:
      return Drop(OS, What.Arg);
    case ActionKind::Policy: {
      const std::array<OptionButton*, 5> schemes{&OS.FCFSOptionButton, &OS.PriorityOptionButton,
                                                 &OS.DynPriorityOptionButton, &OS.RROptionButton, &OS.SJFOptionButton};
      const std::array<OptionButton*, 3> modes{&OS.NoPriorityOption, &OS.PPEOptionButton, &OS.PNPEOptionButton};
      choose(*schemes[static_cast<size_t>(What.Arg % 5)]);
      choose(*modes[static_cast<size_t>(What.Arg / 5 % 3)]);
      return;
    }
    case ActionKind::Animate:
      return tick(OS.ReadyQueueFrm->AnimateCheck, What.Arg != 0);
    case ActionKind::AutoRun:
      return tick(OS.AutoRunCheckBox, What.Arg != 0);
    case ActionKind::SingleCpu:
      return tick(OS.UseSingleProcCheck, What.Arg != 0);
    case ActionKind::Affinity:
      return tick(OS.CPUAffinityCheck, What.Arg != 0);
    case ActionKind::OSSpeed:
      if (Pressable(OS.SpeedSlider)) Perform(OS, [&OS, speed = What.Arg] { OS.SpeedSlider.SetValue(speed); });
      return;
    case ActionKind::ViewWindow:
      return View(OS, What.Arg);
    case ActionKind::TimeSlice:
      return SetTimeSlice(OS, What.Arg);
    case ActionKind::ProcessPriority:
      if (Pressable(OS.PriorityComboBox))
        Perform(OS, [&OS, index = What.Arg % 6] { OS.PriorityComboBox.SetListIndex(index); });
      return;
    case ActionKind::DeadlockHandling:
      return SetDeadlockHandling(What.Arg);
    default:
      return;
  }
}

// The breakpoint box of a row of the memory view: the row is selected, its box clicked,
// then the row clicked, as a person's click on the box does.
void RandomClass::TickBreakpoint(SimForm& Cpu, int Arg) {
  ListView& view = Cpu.MemoryListView;
  if (view.Count() == 0 || !Pressable(view)) return;
  const int row = Arg % view.Count();
  if (std::getenv("RANDOM_CLASS_VERBOSE"))
    std::fprintf(stderr, "breakpoint of row %d: %s\n", row, view.Item(row).Text().c_str());
  Perform(Cpu, [&view, row] { view.SetSelectedIndex(row); });
  if (row >= view.Count()) return;
  Perform(Cpu, [&view, row] {
    if (row >= view.Count()) return;
    view.SetChecked(row, !view.Item(row).Checked);
    if (view.ItemCheck) view.ItemCheck(row);
  });
  ClickRow(Cpu, view, row);
}

// The pipeline window's settings, changed while the CPU runs nothing and holds no
// instruction in flight (a person changes them between runs). The window offers five stages only; the CPU runs the other depths all the
// same, and the class sets them as the window's own choice would.
void RandomClass::SetPipeline(SimForm& Cpu, int Arg) {
  if (!IdleAndFree(Cpu) || !Cpu.PipelineCtl.NothingInFlight() || !Cpu.Pipelines[0].Window) return;
  InstPipelineForm& window = *Cpu.Pipelines[0].Window;
  if (!window.Visible() && !Press(Cpu, Cpu.ShowPipelineCommand)) return;
  const auto tick = [&](CheckBox& Box, bool Ticked) {
    if (Box.Ticked() != Ticked && Pressable(Box)) Perform(window, [&Box] { Box.SetValue(Box.Ticked() ? 0 : 1); });
  };
  const int depth = Arg % 4;
  tick(window.NoInstPipelineCheck, depth == 0);
  if (depth != 0 && IdleAndFree(Cpu)) window.CurrentPipelineStages = std::array<int16_t, 3>{4, 5, 7}[depth - 1];
  tick(window.OpndFwdCheck, Arg / 4 % 2 != 0);
  tick(window.JumpPredCheck, Arg / 8 % 2 != 0);
}

// A monitoring window of the OS opened as a person opens it, or closed by its close box.
void RandomClass::View(OSUserForm& OS, int Arg) {
  const int kind = Arg % 8;
  const bool open = Arg / 8 % 2 == 0;
  // A process of this OS's queues: the Arg-th of those listed.
  const auto someProcess = [&]() -> ProcessRecord* {
    std::vector<int16_t> pids;
    for (const ProcessQueue* queue : {&OS.Running, &OS.Ready, &OS.Waiting})
      for (const QueueEntry& entry : queue->Entries()) pids.push_back(entry.Pid);
    if (pids.empty()) return nullptr;
    const int16_t pid = pids[static_cast<size_t>(Arg / 16) % pids.size()];
    return IsValidPidSlot(pid) && Sim->ProcessTable[pid].InUse ? &Sim->ProcessTable[pid] : nullptr;
  };
  const auto close = [&](Form* Window) {
    if (Window && Window->Visible() && !Window->Closed()) Perform(*Window, [Window] { Window->QueryClose(); });
  };
  const std::array<std::pair<ListView*, Button*>, 3> pcbs{{{&OS.RProcessListView, &OS.RPCBCommandButton},
                                                          {&OS.QProcessListView, &OS.QPCBCommandButton},
                                                          {&OS.WProcessListView, &OS.WPCBCommandButton}}};
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      if (!open) {
        if (ProcessRecord* process = someProcess()) close(process->PCBWindow);
        return;
      }
      auto [list, button] = pcbs[static_cast<size_t>(kind)];
      if (list->Count() == 0) return;
      ClickRow(OS, *list, Arg % list->Count());
      Press(OS, *button);
      return;
    }
    case 3: {
      if (!open) {
        if (ProcessRecord* process = someProcess(); process && process->DataMemoryWindow)
          close(process->DataMemoryWindow->PageTableFrm);
        return;
      }
      ListView& list = OS.Ready.Empty() ? OS.RProcessListView : OS.QProcessListView;
      Button& show = OS.Ready.Empty() ? OS.RMemoryCommand : OS.QMemoryCommand;
      if (list.Count() == 0) return;
      ClickRow(OS, list, Arg % list.Count());
      if (!Press(OS, show)) return;
      ProcessRecord* process = nullptr;
      if (const int row = list.SelectedIndex(); row >= 0 && row < list.Count()) {
        const int16_t pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
        if (IsValidPidSlot(pid) && Sim->ProcessTable[pid].InUse) process = &Sim->ProcessTable[pid];
      }
      if (process && process->DataMemoryWindow) Press(*process->DataMemoryWindow, process->DataMemoryWindow->ShowPgTblCommand);
      return;
    }
    case 4:
      if (open)
        Press(OS, OS.ViewResourcesCommand);
      else
        close(&Sim->ResourcesWindow());
      return;
    case 5:
      if (open)
        Press(OS, OS.PTreeCommand);
      else
        close(&Sim->ProcessListWindow());
      return;
    case 6: {
      if (!open) {
        if (ProcessRecord* process = someProcess()) close(process->ProfileWindow);
        return;
      }
      ProcessListForm& list = Sim->ProcessListWindow();
      if (!list.Visible() || list.ProcessListView.Count() == 0) return;
      ClickRow(list, list.ProcessListView, Arg % list.ProcessListView.Count());
      Press(list, list.ProfileCommand);
      return;
    }
    default:
      if (Pressable(OS.DispProfileOnExitCheck))
        Perform(OS, [&OS, open] { OS.DispProfileOnExitCheck.SetValue(open ? 1 : 0); });
      return;
  }
}

// A shape of the process-states view picked up and let go on an area: a CPU, READY,
// WAITING or the bin. The press reaches the picture at once, the drop as a task.
void RandomClass::Drop(OSUserForm& OS, int Arg) {
  ReadyQueueForm& view = *OS.ReadyQueueFrm;
  if (view.Closed()) return;
  std::vector<int16_t> shown;
  for (size_t pid = 0; pid < view.ProcessShapes().size(); ++pid) {
    const ProcessShapeRecord& record = view.ProcessShapes()[pid];
    if (record.Exists && record.Shape && record.Shape->Visible && !record.Shape->IsAlias())
      shown.push_back(static_cast<int16_t>(pid));
  }
  if (shown.empty()) return;
  const int16_t pid = shown[static_cast<size_t>(Arg % 32) % shown.size()];
  NoteTakenOff(pid);
  namespace Picture = ProcessStatesPicture;
  const int area = Arg / 32 % 7;
  const Picture::Area target = area < 4    ? Picture::kRunningStateShape[static_cast<size_t>(area)]
                               : area == 4 ? Picture::kReadyStateShape
                               : area == 5 ? Picture::kWaitingStateShape
                                           : Picture::kBinShape;
  view.ProcessShapeMouseDown(pid, 300, 500);
  if (!view.Dragging()) return;
  const int x = target.Left + target.Width / 2, y = target.Top + target.Height / 2;
  Perform(view, [&view, x, y] { view.PictureDragDrop(x, y); });
}

}  // namespace pentavore::random_class
