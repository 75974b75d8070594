#pragma once
// A class of impatient students at one simulator: up to four CPUs, a few programs written by
// hand and compiled from the teaching language, OS sessions under every policy, and at
// random moments every button a person may press, each as a task started the way the
// application starts it (Form::Perform), while notices stay open for random times and
// questions are answered Yes or No at random. After every action the rules that must hold
// whatever a person does are checked; at the end the person acts no more while the processes
// get a while to end (each nobody disturbed must), then stops (answers every box, stops every
// run, kills what runs) and every wait must end and every OS stop. Each rule has a control
// (random_class_controls_test.cpp) that plants its fault through the hooks below.
//
// Everything follows from the seed: the person's choices from one generator, the reading of
// boxes from another. A list of actions can be replayed as it stands, with the seed for the
// reading, so that a failing list can be shortened action by action.

#include <array>
#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/simulator.h"
#include "os/random_class/class_actions.h"
#include "os/random_class/class_oracle.h"
#include "shell/run_identity.h"
#include "support/fake_platform.h"
#include "support/random_seeds.h"
#include "support/scratch_folder.h"

namespace pentavore {
class SimForm;
class OSUserForm;
class Control;
class Form;
class ProcessQueue;
}  // namespace pentavore

namespace pentavore::random_class {

// The roads a class walks, each with those before it. A seed kept from an earlier class plays
// with the roads that class had, so that it still walks the road it found.
enum class Roads {
  // The CPUs, the hand-written and compiled programs, OS sessions and every button of them.
  Classic,
  // And breakpoints ticked, the pipeline's settings changed, the monitoring windows opened.
  Breakpoints,
  // And the programs of the OS's services, their output checked; the time slice, the
  // priority of a new process and the deadlock handling set.
  Services,
  // And messages, a key typed for READ, NOBLOCK, BUSYWAIT, library calls in a loop and beside
  // a REGVAR, service programs on a loose CPU's own OS, deadlock cycles formed on purpose, the
  // compiler's LOAD IN MEMORY and RUN, the data cache's policy; every process undisturbed
  // must end or wait for what can still come, and the data a program leaves is its own.
  Whole,
};

class RandomClass {
 public:
  explicit RandomClass(uint64_t Seed, Roads PlayedWith = Roads::Whole);
  ~RandomClass();
  RandomClass(const RandomClass&) = delete;
  RandomClass& operator=(const RandomClass&) = delete;

  // Draws and takes Count actions, checking the rules after each, then lets the person stop.
  // The first fault found, empty when none.
  std::string Play(int Count);
  // Takes these actions instead of drawn ones, then lets the person stop.
  std::string Replay(const std::vector<Action>& Actions);

  uint64_t Seed() const { return Seed_; }
  // The end of the OS log and the last boxes shown, for the report of a fault.
  std::string Trail() const;
  // What the class sees after an action, on one line (RANDOM_CLASS_VERBOSE prints it).
  std::string Scene(const Action& What);
  const std::vector<Action>& Taken() const { return Taken_; }

  // ---- Planted faults: a control plants the fault a rule is there for and the rule fires ----
  // What the class expects of the class's program Name, changed (a wrong expected result).
  void PlantResult(const std::string& Name, const std::function<void(ProgramResult&)>& Change);
  // What the class expects a process of service program Name to write, changed.
  void PlantOutput(const std::string& Name, std::string Output);
  // A change to the machine (a register or data word, a resource kept, a waiter left), and
  // what puts it back once the rule has been asked (none: it stays).
  struct Planted {
    std::function<void(Simulator&, FakePlatform&)> Change;
    std::function<void(Simulator&, FakePlatform&)> Undo;
  };
  // Once action Index (from 0) has been taken, before the rules are checked; Index past the
  // last action plants it before the processes are given time to end.
  void PlantAfter(size_t Index, Planted What);
  // Inside action Index, before the check the action makes of itself (a choice, RUN, STEP,
  // RESET, REMOVE, SUSPEND or an OS's STEP).
  void PlantAtCheck(size_t Index, Planted What);
  // As the first box whose text holds Text comes up, before the person reads the CPU window.
  void PlantAtBox(std::string Text, Planted What);
  // As the class first reads the data a process of program Program leaves at its HLT (its
  // end under way, or a stop there).
  void PlantAtHalt(std::string Program, Planted What);

 private:
  // ---- Set-up (random_class.cpp) ----
  void SetUpClassRoom();
  void LoadCompiledPrograms();
  void WatchTheLog();
  // ---- The service programs (class_services.cpp) ----
  void LoadServicePrograms();
  bool CompileAndLoad(const std::string& Source, int16_t Cpu);
  void WatchTheConsole();
  // A process's end line: a normal end of a service program's process checks what it wrote.
  void NoteServiceEnd(int16_t Pid, const std::string& Name, int16_t OS, bool Normal);
  // A process the person's RESUME or drag may have let past its wait, or whose record the
  // person ran or stepped on a CPU by hand: its family's result no longer counts.
  void NoteDisturbed(int16_t Pid);
  // RUN or STEP of a CPU runs the record chosen in its program list by hand: a process's
  // record so run writes as that process, outside its OS.
  void NoteRunByHand(const SimForm& Cpu);
  // Whose the console item of CPU Cpu tagged Name is: its OS and name, or OS -1 when
  // processes of two OSes go by that name (each of their families is then disturbed).
  std::pair<int16_t, std::string> WriterOf(int Cpu, const std::string& Name);
  void SetTimeSlice(OSUserForm& OS, int Arg);
  void SetDeadlockHandling(int Arg);
  // Once every process has ended: no resource held or waited for, nobody marked deadlocked.
  std::string NothingLeftBehind() const;
  bool Services_ = true;
  ScratchFolder WorkScratch;
  // What each process wrote on the console since it began, by its OS and name (each OS
  // names its processes P1, P2... of its own); the processes whose family a person disturbed.
  std::map<std::pair<int16_t, std::string>, std::string> Written_;
  std::set<std::pair<int16_t, std::string>> Disturbed_;
  // The families (by OS and the name of their process) two of whose threads have run
  // interleaved: at once, on two CPUs, or one while another had left its CPU part-way (a
  // wait, the time slice, a pre-emption) and not yet ended.
  std::set<std::pair<int16_t, std::string>> Interleaved_;
  // The threads of each family seen RUNNING, by slot and name, until they end.
  std::map<std::pair<int16_t, std::string>, std::set<std::pair<int16_t, std::string>>> ThreadsBegun_;
  void NoteThreadsInterleaved();
  size_t ConsoleRead_ = 0;
  int ConsoleWatch_ = 0;

  // ---- Acting (class_person.cpp) ----
  Action DrawAction();
  // Takes one action and checks the rules after it; the fault, empty none.
  std::string TakeAndCheck(const Action& What);
  void Take(const Action& What);
  void TakeOnCpu(const Action& What, SimForm& Cpu);
  void TakeOnOS(const Action& What, OSUserForm& OS);
  void Drop(OSUserForm& OS, int Arg);
  void TickBreakpoint(SimForm& Cpu, int Arg);
  void SetPipeline(SimForm& Cpu, int Arg);
  void View(OSUserForm& OS, int Arg);
  // The person presses the control, when a person could (it and its containers enabled).
  bool Press(Form& Window, Control& Which);
  bool PressKeepingOtherCpus(Form& Window, Control& Which, int Number, const std::string& What);
  void ClickRow(Form& Window, ListView& List, int Row);
  void Perform(Form& Window, std::function<void()> Action);
  void Advance(int Milliseconds);
  // The person stops: every box answered, every run stopped, every process killed.
  std::string WindDown();
  std::string EndOfTheSeed();

  // ---- The whole class's roads (class_whole.cpp) ----
  void TakeForTheWholeClass(const Action& What, SimForm& Cpu, OSUserForm& OS);
  void CreateProcessOf(OSUserForm& OS, const std::string& ProgramName);
  void MakeSender(int Arg);
  // Whether a process of the program stands in the table.
  bool ProcessOfProgramStands(const std::string& ProgramName) const;
  void PressInCompiler(SimForm& Cpu, int Arg);
  void RunOnLooseCpu(SimForm& Cpu, OSUserForm& OS, int Arg);
  void FormCycles(OSUserForm& OS, int Arg);
  void SetDataCache(SimForm& Cpu, int Arg);
  // A process seen RUNNING on a CPU whose data cache has no write policy may have lost a
  // store: its family is disturbed.
  void NoteRunsWithoutWritePolicy();
  // The key's echo in the console while the person types it.
  bool TypingKey_ = false;
  // The senders made, each for one receiver (by its record's use), and each sender's
  // receiver by the sender's program name.
  int SendersMade_ = 0;
  std::set<RunIdentity> SenderMadeFor_;
  std::map<std::string, RecordIdentity> ReceiverOf_;

  // ---- Liveness (class_liveness.cpp) ----
  // Every process nobody disturbed, of an OS that runs its session, runs, can run or waits for
  // what can still come; the fault names the first that waits for nothing that can.
  std::string EveryProcessCanGoOn();
  // What process Pid waits for, when that can no longer come; empty when it can go on.
  // Seen holds the processes asked about on the way (a holder waiting in turn).
  std::string StuckOn(int16_t Pid, std::set<int16_t>& Seen) const;
  // Whether the process's family, or its partner, was disturbed by the person.
  bool DisturbedByThePerson(int16_t Pid) const;
  // The processes, by their record's use, that stood in an OS while its workload generator
  // was ticked: it may have sent any of them to an I/O wait, as a person's WAIT does. Their
  // results and their end are not judged; what they wait for still is, at every check.
  std::set<RunIdentity> UnderTheGenerator_;
  void NoteUnderTheGenerator();
  // Whether the process, or the parent of a thread, stood in its OS under the generator.
  bool DisturbedByTheGenerator(int16_t Pid) const;
  // Whether the process waits, through the holders of what it asks for, on a cycle of
  // processes that wait for each other's resources.
  bool InADeadlock(int16_t Pid) const;
  // The holder of the resource process Pid waits for, -1 none.
  int16_t HolderOfWhatItWaitsFor(int16_t Pid) const;
  // Whether a holder of what the process waits for, directly or down the chain of holders
  // waiting in turn, is a process of an OS that does not run its session (suspended, stopped).
  bool WaitsBehindAHeldOS(int16_t Pid) const;
  // Whether OS OSNo is there and runs its session: neither stopped nor suspended.
  bool RunsItsSession(int16_t OSNo) const;
  bool DeadlocksRecovered() const;
  // The end of the seed, before the person stops: the person acts no more and the processes
  // get time to end; each nobody disturbed that is still there, and may be judged, is a fault.
  std::string LetThemEnd();
  // A process the person takes off its road (WAIT, QUEUE, KILL, REMOVE, CLEAR, drag): it and
  // its family, and its partner in messages, are not judged.
  void NoteTakenOff(int16_t Pid);
  void NoteQueueTakenOff(const ProcessQueue& Queue);

  // ---- Planted faults ----
  std::map<std::string, ProgramResult> PlantedResults_;
  std::map<std::string, std::string> PlantedOutputs_;
  enum class Moment { AfterAction, AtActionCheck, AtBox, AtHalt };
  struct Plant {
    Moment When;
    size_t Index = 0;
    // The box's text (AtBox) or the program's name (AtHalt).
    std::string Text;
    Planted What;
    bool Done = false;
  };
  std::vector<Plant> Plants_;
  // The plants of this moment changed, then the check made, then their changes undone.
  std::string WithPlants(Moment When, size_t Index, const std::string& Text, const std::function<std::string()>& Check);
  // An action's check of itself, with the plants of that moment.
  std::string ActionCheck(const std::function<std::string()>& Check);
  // What the class expects of its program Name (planted or found), nullptr for none.
  const ProgramResult* Expected(const std::string& Name) const;

  // ---- The rules (class_rules.cpp) ----
  std::string CheckRules();
  std::string NoHoldWithoutSession() const;
  std::string ProgramsStayListed();
  std::string ProcessesStandOnce() const;
  std::string EndsLoggedOnce();
  std::string EveryWaitEnded();
  // The chosen program came in on CPU Number, whose state before the action allowed it.
  std::string ChosenProgramCameIn(int Number, bool Ran) const;
  // A choice, RUN, STEP, RESET or removal on one CPU leaves every other CPU the record it
  // holds, while that record lasts: what each other CPU held before the action, and the check.
  using HeldRecords = std::vector<std::pair<int, RecordIdentity>>;
  HeldRecords HeldByOtherCpus(int Number) const;
  std::string OtherCpusKeptTheirs(int Number, const std::string& What, const HeldRecords& Before) const;
  bool NoSessionUnderWay() const;
  // What programs compute (class_results.cpp): a program of the class whose RUN ended at
  // its HLT left what it leaves run alone; a process ending normally left it on its CPU; at
  // a stop the registers are those of an arrival at the row, and the CPU window shows them.
  std::string ResultsAtHalt(int Number) const;
  void CheckStopShown(const Notice& Box);
  void CheckProcessEnd(int16_t Pid);
  // The registers of CPU Cpu compared with Expected, by the registers the program sets;
  // empty when they agree.
  std::string RegistersDiffer(const SimForm& Cpu, const std::vector<int16_t>& Compared,
                              const std::vector<int16_t>& Expected) const;
  bool RegistersAmong(const SimForm& Cpu, const ProgramResult& Result, int16_t Address) const;
  // The data of record Pid, as the program reads it on Cpu, compared with the bytes Expected.
  std::string DataDiffer(const SimForm& Cpu, int16_t Pid, const std::vector<std::pair<int16_t, uint8_t>>& Expected) const;
  std::string HaltsAfterSteps();
  // The data of each process standing at its HLT, by its record's use, for its end.
  void NoteDataAtHalt();
  void WatchTheMemory();
  int MemoryWatch_ = 0;
  std::map<RunIdentity, std::map<int16_t, uint8_t>> DataAtHalt_;
  // Per CPU: whether its halt has been judged.
  std::array<bool, kMaxCPUs> HaltJudged_{};
  // The CPU window shows the model's PC and registers.
  std::string WindowShowsState(const SimForm& Cpu) const;
  std::string ShownAtOSStop(const std::string& Stop, int16_t Address) const;
  void NoteWhereProgramsStand();
  bool OnItsRoad(int Number, int16_t Pid) const;
  bool FindsItsStartData(int16_t Pid, const ProgramResult& Result) const;
  // RANDOM_CLASS_SKIP names rules to leave out ("results", "window", "takeover", "endline",
  // "output", "leftover", "liveness"),
  // to look past a fault already known while it is being mended.
  static bool Skipped(const char* Rule);
  // The program of the class that record Pid runs, unless it was edited; nullptr none. An
  // ending process has let its record go as its end is logged: its record still says what
  // it ran (Ending).
  const ProgramResult* UneditedResult(int16_t Pid, std::string& Name, bool Ending = false) const;
  void NoteEdits();
  std::string TakeOverHolds();
  std::set<RunIdentity> Edited_;
  // Per CPU: whether its program, as it last stood idle, stood on its road from its start
  // (and which program that was). A click on a row moves the PC,
  // and a program comes back where it was left: a run from elsewhere computes other things.
  std::array<bool, kMaxCPUs> StandsOnItsRoad_{};
  std::array<RunIdentity, kMaxCPUs> RoadProgram_{};

  bool IdleAndFree(const SimForm& Cpu) const;
  void NoteListedPrograms();
  bool IsValidPidSlot(int16_t Pid) const;
  // A failure of the test framework (a question nobody expected, a stalled wait) since the
  // seed began.
  int FailuresSoFar() const;

  uint64_t Seed_;
  bool Widened_ = true;
  // Every road of the class (Roads::Whole).
  bool Whole_ = true;
  std::mt19937_64 Person_;
  std::mt19937_64 Reader_;
  FakePlatform Platform;
  ScratchFolder RecoveryScratch;
  std::unique_ptr<Simulator> Sim;
  std::vector<Action> Taken_;
  bool Stopping_ = false;
  int FailuresAtStart_ = 0;
  std::string Fault_;  // a fault seen while an action ran (the log's observer)

  // What the person removed or asked to remove, by record use: such a program may leave the
  // lists. The programs each CPU listed, by use, with their names.
  std::set<RunIdentity> RemovalsAsked_;
  // F9 asks whether every program may go: until nothing waits any more, every program and
  // process may go with them.
  bool RemoveAllAsked_ = false;
  void NoteRemoveAllAsked();
  std::map<RunIdentity, std::map<RunIdentity, std::string>> Listed_;
  // Processes seen in a queue, by use: pid, name, OS, the program it runs (by use), and the
  // end lines logged for it.
  struct SeenProcess {
    int16_t Pid = -1;
    std::string Name;
    int16_t OSNo = -1;
    RunIdentity ProgramUse = kNoIdentity;
    int EndLines = 0;
    int RemovalLines = 0;
    bool Gone = false;
    // When the class first saw it gone with no end in the log (virtual ms), -1 not yet.
    int64_t GoneUnloggedSince = -1;
    // When the class first saw it (virtual ms).
    int64_t SeenSince = -1;
  };
  // When the class first saw the process (virtual ms), -1 never.
  int64_t SeenSince(const RecordIdentity& Process) const;
  // When the person last set the deadlock handling (virtual ms).
  int64_t HandlingSetAt_ = 0;
  std::map<RunIdentity, SeenProcess> Seen_;
  // The process in record Pid, noted the first time the class sees it.
  SeenProcess& Sight(int16_t Pid, const std::string& Name);
  SeenProcess& SightOfEndLine(int16_t Pid, const std::string& Name, int16_t OS);
  size_t LogRead_ = 0;
  int LogWatch_ = 0;
};

// Whether the CPU's data cache is on with no write policy: a store there reaches no memory,
// and one that misses the cache is lost.
bool LosesStores(const SimForm& Cpu);

// A person clicks only what the screen shows enabled: the control and every box around it,
// in a window whose CPU has not closed.
bool Pressable(const Control& Which);

// The names the class's runs go by: RANDOM_CLASS_SEED, RandomClassReplay, "random class".
inline constexpr random_seeds::PlayerNames kClassNames{"RANDOM_CLASS", "RandomClass", "random class"};

// The rows of a test of many seeds: the seeds that failed, each with its fault.
using SeedRun = random_seeds::SeedRun;
// Plays one seed with the number of actions the test runs; written to stderr as it goes so
// that a sanitizer's report, which ends the process, still shows what to replay.
SeedRun PlaySeed(uint64_t Seed, int Actions, Roads PlayedWith = Roads::Whole);
// Takes the actions of the line Actions under Seed's reading of the boxes.
SeedRun ReplaySeed(uint64_t Seed, const std::string& Actions, Roads PlayedWith = Roads::Whole);

}  // namespace pentavore::random_class
