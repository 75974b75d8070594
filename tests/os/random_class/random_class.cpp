#include "os/random_class/random_class.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "loader/program_loader.h"
#include "memory/memory_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/random_class/class_corpus.h"
#include "shell/cooperative_tasks.h"
#include "shell/message_form.h"
#include "support/program_code.h"

namespace pentavore::random_class {
namespace {

// How long a person reads a box: mostly a glance, sometimes a while, now and then long
// enough for several OS cycles and walks to pass under it.
int ReadingTime(std::mt19937_64& Reader) {
  const int kind = static_cast<int>(Reader() % 10);
  if (kind < 4) return static_cast<int>(Reader() % 50);
  if (kind < 8) return 50 + static_cast<int>(Reader() % 950);
  return 1000 + static_cast<int>(Reader() % 7000);
}

constexpr int64_t kVirtualTimeLimit = 10 * 60 * 1000;

}  // namespace

RandomClass::RandomClass(uint64_t Seed, Roads PlayedWith)
    : Seed_(Seed),
      Widened_(PlayedWith >= Roads::Breakpoints),
      Whole_(PlayedWith >= Roads::Whole),
      Person_(Seed), Reader_(Seed ^ 0x5EEDF00DCAFEULL), Sim(std::make_unique<Simulator>(Platform)) {
  // What the programs compute was found before the room was made (see MakeRoom).
  (void)ResultOf("");
  Services_ = PlayedWith >= Roads::Services;
  FailuresAtStart_ = FailuresSoFar();
  Platform.BoxReader = [this](const Notice& Box) -> std::function<bool()> {
    // The person reads the CPU window as the box comes up.
    WithPlants(Moment::AtBox, 0, Box.Text, [this, &Box] {
      CheckStopShown(Box);
      return std::string();
    });
    const int64_t until = Platform.TickCount() + ReadingTime(Reader_);
    return [this, until] { return Stopping_ || Platform.TickCount() >= until; };
  };
  Platform.Answerer = [this](const Notice& Box) { return random_seeds::RandomAnswer(Reader_, Box.Style); };
  // The demo's notes: mostly read on, now and then cancelled; cancelled once the person stops.
  Platform.ModalResponder = [this](Form& Window) {
    if (auto* note = dynamic_cast<MessageForm*>(&Window)) {
      if (Stopping_ || Reader_() % 5 == 0)
        note->CancelCommandClick();
      else
        note->ContinueCommandClick();
    }
    Window.Hide();
  };
  SetUpClassRoom();
  // A class plays a few virtual minutes: far beyond that a loop never ends.
  Platform.TimeLimit = Platform.TickCount() + kVirtualTimeLimit;
  random_seeds::PlayingNow::Begin(
      this, [this] { return random_seeds::EndedInside(kClassNames, Seed_, Taken_.size(), ActionsText(Taken_)); });
}

RandomClass::~RandomClass() {
  if (LogWatch_ != 0 && Sim->OSLogFrm) Sim->OSLogFrm->LogTextBox.Unsubscribe(LogWatch_);
  if (ConsoleWatch_ != 0 && Sim->IODeviceFrm) Sim->IODeviceFrm->OutputTextBox.Unsubscribe(ConsoleWatch_);
  if (MemoryWatch_ != 0 && Sim->MemoryFrm) Sim->MemoryFrm->MemFreeTextBox.Unsubscribe(MemoryWatch_);
  Sim.reset();
  random_seeds::PlayingNow::End(this);
}

void RandomClass::SetUpClassRoom() {
  Sim->RecoveryFolder = RecoveryScratch.Path().string();
  SimForm& cpu0 = *Sim->StartCpu();
  cpu0.Show();
  cpu0.SpeedSlider.SetValue(1);
  OSUserForm& os = *cpu0.OSUserFrm;
  os.Show();
  os.ReadyQueueFrm->Show();
  os.SpeedSlider.SetValue(static_cast<int>(1 + Person_() % 60));
  Sim->OSLogFrm->LogDetailCombo.SetListIndex(1);
  WatchTheLog();
  WatchTheMemory();
  for (const HandProgram& program : HandPrograms()) {
    CreateProgram(cpu0, std::string(program.Name), program.Base);
    for (const std::string& line : program.Code) AppendCode(cpu0, {line});
  }
  LoadCompiledPrograms();
  if (Services_) LoadServicePrograms();
  Platform.Boxes.clear();
  NoteListedPrograms();
}

// The compiled programs come in as a person loads them: COMPILE, then the loader.
void RandomClass::LoadCompiledPrograms() {
  CompilerUserForm& compiler = *Sim->CompilerUserFrm;
  for (const std::string_view source : CompiledSources()) {
    compiler.CurrentSourceBox().SetText(std::string(source));
    if (!compiler.CompileCurrentSource()) {
      ADD_FAILURE() << "the class's program does not compile:\n" << source;
      continue;
    }
    int16_t base = -1;
    if (UploadProgram(*Sim, UploadRequest{.ProgBaseAddress = &base, .NoNotUploadedMsg = true,
                                          .CPUNumber = int16_t{0}}) != UploadOutcome::Loaded)
      ADD_FAILURE() << "the class's program was not loaded:\n" << source;
  }
}

int RandomClass::FailuresSoFar() const {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  int failures = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    if (test->result()->GetTestPartResult(i).failed()) ++failures;
  return failures;
}

std::string RandomClass::Play(int Count) {
  for (int i = 0; i < Count; ++i) {
    const Action next = DrawAction();
    if (std::string fault = TakeAndCheck(next); !fault.empty()) return fault;
  }
  return EndOfTheSeed();
}

std::string RandomClass::Replay(const std::vector<Action>& Actions) {
  for (const Action& next : Actions)
    if (std::string fault = TakeAndCheck(next); !fault.empty()) return fault;
  return EndOfTheSeed();
}

// The processes are given time to end before the person stops them.
std::string RandomClass::EndOfTheSeed() {
  if (std::string fault = WithPlants(Moment::AfterAction, Taken_.size(), {}, [this] { return CheckRules(); });
      !fault.empty())
    return fault;
  if (std::string fault = LetThemEnd(); !fault.empty()) return fault;
  return WindDown();
}

void RandomClass::PlantResult(const std::string& Name, const std::function<void(ProgramResult&)>& Change) {
  if (const ProgramResult* found = ResultOf(Name)) {
    ProgramResult& planted = PlantedResults_[Name] = *found;
    Change(planted);
  }
}

void RandomClass::PlantOutput(const std::string& Name, std::string Output) { PlantedOutputs_[Name] = std::move(Output); }

void RandomClass::PlantAfter(size_t Index, Planted What) {
  Plants_.push_back({Moment::AfterAction, Index, {}, std::move(What)});
}

void RandomClass::PlantAtCheck(size_t Index, Planted What) {
  Plants_.push_back({Moment::AtActionCheck, Index, {}, std::move(What)});
}

void RandomClass::PlantAtBox(std::string Text, Planted What) {
  Plants_.push_back({Moment::AtBox, 0, std::move(Text), std::move(What)});
}

void RandomClass::PlantAtHalt(std::string Program, Planted What) {
  Plants_.push_back({Moment::AtHalt, 0, std::move(Program), std::move(What)});
}

std::string RandomClass::WithPlants(Moment When, size_t Index, const std::string& Text,
                                    const std::function<std::string()>& Check) {
  std::vector<Plant*> planted;
  for (Plant& plant : Plants_) {
    const bool now = plant.When == When && !plant.Done &&
                     (When == Moment::AtBox    ? Text.find(plant.Text) != std::string::npos
                      : When == Moment::AtHalt ? Text == plant.Text
                                               : plant.Index == Index);
    if (!now) continue;
    plant.Done = true;
    if (plant.What.Change) plant.What.Change(*Sim, Platform);
    planted.push_back(&plant);
  }
  std::string fault = Check();
  for (Plant* plant : planted)
    if (plant->What.Undo) plant->What.Undo(*Sim, Platform);
  return fault;
}

std::string RandomClass::ActionCheck(const std::function<std::string()>& Check) {
  return WithPlants(Moment::AtActionCheck, Taken_.empty() ? 0 : Taken_.size() - 1, {}, Check);
}

const ProgramResult* RandomClass::Expected(const std::string& Name) const {
  const auto planted = PlantedResults_.find(Name);
  return planted != PlantedResults_.end() ? &planted->second : ResultOf(Name);
}

std::string RandomClass::Trail() const {
  // RANDOM_CLASS_TRAIL sets how many lines of the log the report shows.
  const char* lines = std::getenv("RANDOM_CLASS_TRAIL");
  const size_t kLines = lines ? std::strtoul(lines, nullptr, 10) : 25, kBoxes = 6;
  const std::string& log = Sim->OSLogFrm->LogTextBox.Text();
  size_t from = log.size();
  for (size_t line = 0; line <= kLines && from != std::string::npos && from > 0; ++line)
    from = log.rfind("\r\n", from - 1);
  std::string trail = "the log ends:\n" + log.substr(from == std::string::npos || from == 0 ? 0 : from + 2);
  trail += "the last boxes:\n";
  const size_t boxes = Platform.Boxes.size();
  for (size_t i = boxes > kBoxes ? boxes - kBoxes : 0; i < boxes; ++i) trail += "  " + Platform.Boxes[i].Text + "\n";
  return trail;
}

std::string RandomClass::TakeAndCheck(const Action& What) {
  Taken_.push_back(What);
  if (std::getenv("RANDOM_CLASS_VERBOSE")) std::fprintf(stderr, "> %s\n", ActionText(What).c_str());
  if (std::string fault = random_seeds::FaultOfTaking([&] { Take(What); }); !fault.empty()) return fault;
  if (FailuresSoFar() > FailuresAtStart_) return "the test failed inside the action (see above)";
  if (std::getenv("RANDOM_CLASS_VERBOSE")) std::fprintf(stderr, "%s\n", Scene(What).c_str());
  return WithPlants(Moment::AfterAction, Taken_.size() - 1, {}, [this] { return CheckRules(); });
}

// One line of what the class sees after an action: each CPU's state and its OS's queues.
std::string RandomClass::Scene(const Action& What) {
  std::string scene = "[" + std::to_string(Platform.TickCount()) + " ms] " + ActionText(What) + " |";
  for (int number = 0; number < kMaxCPUs; ++number) {
    const SimForm* cpu = Sim->Cpu(number);
    if (!cpu) continue;
    const CPUTableEntry& entry = Sim->CPUTable[static_cast<size_t>(number)];
    const OSUserForm& os = *cpu->OSUserFrm;
    scene += " CPU" + std::to_string(number) + (entry.InUse ? "" : "(closing)") + (cpu->StopRun ? "" : " running") +
             (entry.TakenOver ? " taken" : "") + " drv" + std::to_string(cpu->CurrentOSNo) + " cur" +
             std::to_string(entry.CurrentProcess) + " base" + std::to_string(cpu->BaseAddress) + " sel" +
             (cpu->ProgramInfoListView.SelectedIndex() < 0
                  ? std::string("-")
                  : cpu->ProgramInfoListView.Item(cpu->ProgramInfoListView.SelectedIndex()).Text()) +
             " OS" +
             (os.StopOS ? "stopped" : os.SuspendRun ? "suspended" : "runs");
    for (const ProcessQueue* queue : {&os.Running, &os.Ready, &os.Waiting}) {
      scene += queue == &os.Running ? " R[" : queue == &os.Ready ? " Q[" : " W[";
      for (const QueueEntry& entry : queue->Entries()) scene += std::to_string(entry.Pid) + " ";
      scene += "]";
    }
  }
  return scene + " waits=" + std::to_string(Platform.Tasks().WaitingCount());
}

// The person stops: every box is read at once, every run stopped, the generator switched
// off; an OS with queued processes is suspended, its READY and WAITING cleared and resumed,
// and every running process killed; one that stopped with processes left running is
// started (or stepped) again to end them. Every wait must then end, and every OS stop,
// within bounded virtual time.
std::string RandomClass::WindDown() {
  Stopping_ = true;
  constexpr int kRounds = 240, kRoundTime = 250;
  const auto quiet = [this] {
    if (Platform.Tasks().WaitingCount() != 0) return false;
    for (const CPUTableEntry& entry : Sim->CPUTable) {
      if (!entry.InUse || !entry.CPUWindow) continue;
      const OSUserForm& os = *entry.OSWindow;
      if (!entry.CPUWindow->StopRun || !os.StopOS || !os.Running.Empty() || !os.Ready.Empty() || !os.Waiting.Empty())
        return false;
    }
    return true;
  };
  try {
    for (int round = 0; round < kRounds && !quiet(); ++round) {
      for (const CPUTableEntry& entry : Sim->CPUTable) {
        if (!entry.InUse || !entry.CPUWindow || !entry.OSWindow) continue;
        SimForm& cpu = *entry.CPUWindow;
        OSUserForm& os = *entry.OSWindow;
        Press(cpu, cpu.StopCommandButton);
        // Every breakpoint unticked, or a program in a loop stops again at each RESUME.
        for (int row = 0; row < cpu.MemoryListView.Count(); ++row)
          if (cpu.MemoryListView.Item(row).Checked) TickBreakpoint(cpu, row);
        if (os.AutoRunCheckBox.Ticked()) Take({ActionKind::AutoRun, os.OSNo(), 0});
        const bool queued = !os.Ready.Empty() || !os.Waiting.Empty();
        // READY and WAITING are cleared while the cycles stand still: a suspended OS, or a
        // stopped one (a process that cannot be swapped in stays in READY after the
        // thrashing stop).
        if ((os.SuspendRun || os.StopOS) && queued) {
          if (!os.Ready.Empty()) Press(os, os.ClearCommand);
          if (!os.Waiting.Empty()) Press(os, os.WClearCommand);
        }
        if (os.SuspendRun) {
          Press(os, os.SuspendCommand);
        } else if (!os.StopOS) {
          for (int row = 0; row < os.Running.Count(); ++row) {
            ClickRow(os, os.RProcessListView, row);
            Press(os, os.KillCommandButton);
          }
          if (queued) Press(os, os.SuspendCommand);
        } else if (!os.Running.Empty()) {
          for (int row = 0; row < os.Running.Count(); ++row) {
            ClickRow(os, os.RProcessListView, row);
            Press(os, os.KillCommandButton);
          }
          if (!Press(os, os.StartCommandButton) || os.StopOS) Press(os, os.StepCommand);
        }
      }
      Advance(kRoundTime);
      if (std::getenv("RANDOM_CLASS_VERBOSE")) std::fprintf(stderr, "stopping %s\n", Scene({}).c_str());
      if (!Fault_.empty()) return Fault_;
    }
  } catch (const FakePlatform::StalledWait&) {
    return "a loop or a wait never ended while the person stopped (see the failure above)";
  } catch (const std::exception& error) {
    return std::string("an exception left the person's stop: ") + error.what();
  }
  if (FailuresSoFar() > FailuresAtStart_) return "the test failed while the person stopped (see above)";
  if (std::string fault = EveryWaitEnded(); !fault.empty()) return fault;
  for (const CPUTableEntry& entry : Sim->CPUTable) {
    if (!entry.InUse || !entry.OSWindow) continue;
    const OSUserForm& os = *entry.OSWindow;
    const std::string name = "OS " + std::to_string(os.OSNo());
    if (!os.StopOS) return name + " still runs after the person stopped";
    if (!os.Running.Empty() || !os.Ready.Empty() || !os.Waiting.Empty())
      return name + " keeps " + std::to_string(os.Running.Count()) + " running, " + std::to_string(os.Ready.Count()) +
             " ready and " + std::to_string(os.Waiting.Count()) +
             " waiting processes that neither START, STEP, RESUME nor KILL ends";
    if (!entry.CPUWindow->StopRun) return "CPU " + std::to_string(os.OSNo()) + " still runs after the person stopped";
  }
  if (std::string fault = NothingLeftBehind(); !fault.empty()) return fault;
  return CheckRules();
}

namespace {

// What the programs compute is found once, on a machine of its own, before the first room
// is made: that machine's scratch folder is the room's own (one per test and process), and
// made or removed during a seed it would take the room's files with it, so that a seed
// replayed alone would play otherwise than the same seed after others.
RandomClass MakeRoom(uint64_t Seed, Roads PlayedWith) {
  (void)ResultOf("");
  return RandomClass(Seed, PlayedWith);
}

}  // namespace

SeedRun PlaySeed(uint64_t Seed, int Actions, Roads PlayedWith) {
  return random_seeds::PlayedRun(
      Seed, [&] { return MakeRoom(Seed, PlayedWith); }, [&](RandomClass& Room) { return Room.Play(Actions); },
      ActionsText);
}

SeedRun ReplaySeed(uint64_t Seed, const std::string& Actions, Roads PlayedWith) {
  return random_seeds::PlayedRun(
      Seed, [&] { return MakeRoom(Seed, PlayedWith); },
      [&](RandomClass& Room) { return Room.Replay(ParseActions(Actions)); }, ActionsText);
}

}  // namespace pentavore::random_class
