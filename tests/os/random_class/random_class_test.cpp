// A seeded class of impatient students plays against the simulator (see random_class.h);
// every rule is checked after every action and once the person stops.
//
// The seeds of `make test` run in chunks, one ctest entry each, so that they run side by
// side. A seed that found a fault stays as a row of RandomClassFound. A failing seed prints
// its fault, its actions and the line that replays it:
//   RANDOM_CLASS_SEED=n build/test/core_tests --gtest_filter='RandomClassReplay.*'
// (RANDOM_CLASS_CLASSIC=1 for a row kept from before the class ticked breakpoints, changed
// the pipeline and opened the monitoring windows; RANDOM_CLASS_PLAIN=1 for one kept from
// before the programs of the OS's services) with RANDOM_CLASS_ACTIONS=file to replay a list of actions (one line, as printed) under
// that seed's reading of the boxes instead of the seed's own choices.
// scripts/random-class.sh runs thousands of seeds side by side and shortens a failing one.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "os/random_class/random_class.h"

namespace pentavore::random_class {
namespace {

constexpr int kActionsPerSeed = 300;
constexpr uint64_t kSeedsPerChunk = 15;

// The seeds that found a fault, with what they found. They run here, not among the chunks.
// A seed found since the person also ticks breakpoints, changes the pipeline and opens the
// monitoring windows plays with those roads (Widened); one whose fault is still open is a
// disabled row until the fault is mended.
struct FoundSeed {
  uint64_t Seed;
  const char* Fault;
  bool Widened = false;
  bool Open = false;
  // Found with the service programs in (and the person setting the time slice, a new
  // process's priority and the deadlock handling).
  bool Services = false;
};
constexpr const char* kChosenProgram = "a program chosen after a session does not come in (base register)";
constexpr const char* kThrashingStop = "the thrashing stop leaves a CPU taken over";
constexpr const char* kThrashingStopRunning = "the thrashing stop leaves a CPU running its process, which nothing ends";
constexpr const char* kStoppedOSStep = "STEP of a stopped OS leaves it running with no session and no way out";
constexpr const char* kRemovalAcrossWait = "a READY or WAITING removal that waited acts on a new record in its slot";
constexpr const char* kFreedUnderStore = "REMOVE of a READY process frees the data memory a waiting store stands in";
constexpr const char* kFreedUnderFetch = "REMOVE of a READY process frees the data memory a waiting fetch stands in";
constexpr const char* kEndlessStep = "a CPU's STEP never ends while its own OS starts or runs a session";
constexpr const char* kProcessRowRemoval = "REMOVE PROGRAM on a process's row takes its program off the other CPUs";
constexpr const char* kNewCpuAfterSession = "START NEW CPU... stays disabled after a RUN pressed while the CPU's own OS started a session";
constexpr const char* kErrorFreedUnderNotice =
    "a run-time error was read after another task's error handler freed it, its notice having waited inside the handler";
constexpr const char* kSelectedRowOfOtherProgram =
    "a row of another program selected in the memory view is saved as the current program's base and PC";
constexpr const char* kSlotTakenDuringEnd =
    "a new process took the slot of one whose removal still waited on its shape's walk, and the removal took the new "
    "process out of its queue";
constexpr const char* kF9DuringSession = "F9 cleared CPU 0 while a session held it, which then stayed taken over";
constexpr const char* kMoveOutlivedSession =
    "a move out of RUNNING that walked past the session's end left its CPU taken over";
constexpr const char* kCyclesAfterSessionEnd =
    "a RESUME during the session's last walks left the stopped OS's cycles on, refusing every CLEAR";
constexpr const char* kRunAtAnotherProgramsBase =
    "RUN ran the chosen program at another program's base, where an edit's row selection had put the base register";
constexpr const char* kInstanceRowsAfterClear =
    "clearing a CPU's memory released a process in a lower slot than its program as if it were a program, and its "
    "rows and its program's stayed listed with RUN disabled";
// Mistakes of the class itself, not of the system:
constexpr const char* kEndLineOfOldRecord =
    "the class gave a removal's late end line to the record that had taken the slot since";
constexpr const char* kSwappedOutProgramRun =
    "the class expected RUN enabled for a program swapped out that found no room to come back in";
constexpr const char* kClickOnEmptyProgram =
    "the class expected a click on a program without code to bring it in, which it does not";
// Faults the wider class found that are being mended elsewhere: disabled rows until then.
constexpr const char* kStopShowsNoState =
    "at an OS's stop (a breakpoint, SUSPEND) the CPU window shows PC 0, not the PC and registers of the process it "
    "holds";
constexpr const char* kStepFromSelectedRow =
    "COUNT chosen (no RESET), one STEP: the CPU runs a HLT and stands halted with R03 0, the step seemingly starting "
    "at the memory view's selected row of another program, not at the chosen program's PC";
// Found with the service programs in:
constexpr const char* kRunAfterLibraryCallRun =
    "a second RUN of a program whose own RUN (no OS) called a library function starts with the base register at "
    "16, not at the program's base";
// Found by the long run with the service programs in:
constexpr const char* kSessionCountAfterError =
    "a process's memory error gave a running session's OS its START back; a second START counted the session twice";
constexpr const char* kCurrentProcessDuringLoad =
    "a process stands in RUNNING on a CPU whose current process is a library being loaded for another caller";
constexpr const char* kRunsAfterStop = "a CPU still runs a process after the person stopped its OS and cleared the queues";
constexpr const char* kStoreLostAtThreadEnd =
    "with the pipeline on, a thread's last store still waiting in the pipeline was dropped when its end call handed "
    "it to the OS: PRIO's parent read its count as 0";
constexpr const char* kDeadlockMarkLeft = "a record is still marked deadlocked after every process ended";
constexpr const char* kHeldAfterSecondClear =
    "a second CLEAR during a freed resource's wake-up walk left the resource held by a record that had ended";
constexpr const char* kHaltAfterRun =
    "a RUN stopped part-way after another program's HLT still counted as halted, its pipeline figures left empty";
constexpr const char* kThreadRowsAfterRemoveAll =
    "REMOVE ALL PROGRAMS freed the threads of queued processes but left their rows, one selected, RUN disabled; the "
    "processes' resources stay held";
constexpr const char* kThreadOfRemovedFamily =
    "a thread of a process removed from WAITING ran on, its parent's slot taken by another OS's process, whose kill "
    "ended and logged the thread";
constexpr const char* kStartBeforeStoppingTick =
    "START right after a CPU's STOP, before the tick that carries the STOP out, took the CPU over while its run still "
    "ticked";
constexpr const char* kRequeueAfterHalt =
    "closing a CPU whose pipelined HLT had executed but not written ended the process as the close finished it, then "
    "moved the ended process back to READY";
constexpr const char* kThreadOfFreedParentSlot =
    "a thread that outlived its parent counted as the child of the next record in the parent's slot, another OS's "
    "process, whose removal removed and logged the thread";
constexpr const char* kDispatchDuringEditNotice =
    "APPLY's notice that a program leaves memory to make room waited while a dispatch put that program's process on "
    "a CPU; after the notice the code left under the running process, which could never be killed";
constexpr const char* kLibraryRowAtCallersBase =
    "a library loaded for a running caller was listed at each CPU's own base, so its removal left its rows behind and "
    "F9's removal chose them on idle CPUs";
constexpr const char* kStepOnAfterSuspend =
    "a step that a SUSPEND met in its walk went on after the suspension had shown the CPUs, so the window kept an "
    "older PC, and the cycle stepped the suspended OS's next CPU";
// Mistakes of the class found by the long run with the service programs in:
constexpr const char* kProcessRunByHand =
    "the class did not count a process's instance row run by hand (RUN, STEP) as disturbing the process";
constexpr const char* kUnguardedThreads = "the class expected PRIO's unguarded threads to add up when they ran side by side";
constexpr const char* kNamesOfTwoOSes = "the class kept what two OSes' processes of one name wrote as one";
constexpr const char* kTwinNames =
    "the class kept what two processes of one OS and one name wrote as one (the names start again at P1)";
constexpr const char* kDataOfAnEarlierRun =
    "the class compared a RUN from the start with the run alone though an earlier run of the shared record had left "
    "its sum in the data that SUMS adds to";
constexpr const char* kThreadsInterleavedOnOneCpu =
    "the class expected PRIO's unguarded threads to add up when one, put to wait part-way through its addition, let "
    "the other run on the same CPU";
constexpr const char* kWaitingRowTag = "the class read a WAITING row's tag (its time-out) as the process RESUME acted on";
constexpr FoundSeed kFoundSeeds[] = {
    {5004, kRunAfterLibraryCallRun, true, false, true},  // RUN of TWO on CPU 0 after its own run: base 16, not 231
    {5006, kRunAfterLibraryCallRun, true, false, true},  // TWO chosen on CPU 0 after its own run: base 16, not 231
    {16, kStepFromSelectedRow, true},  // shortest: choose 0 14, step 0 0, advance 0 100
    {1, kStopShowsNoState, true},        // P2 of OS 0 at its breakpoint at 61 on CPU 1: the window shows PC 0
    {4, kStopShowsNoState, true},        // SUSPEND with a process at PC 1 on CPU 0: the window shows PC 0
    {27, kStopShowsNoState, true},  // SUSPEND: CPU 1's window shows PC 0 while the CPU's PC is 44
    {2, kThrashingStop},          // CPU 0 stays taken over after the stop
    {6, kThrashingStop},          // CPU 0 stays taken over after the stop
    {13, kChosenProgram},         // SUMS chosen, the base register still another program's
    {19, kStoppedOSStep},         // OS 1 still runs after the person stopped
    {45, kChosenProgram},         // STORE chosen, the base register still another program's
    {57, kThrashingStop},         // CPU 0 stays taken over after the stop
    {66, kChosenProgram},         // STORE chosen, the base register still another program's
    {82, kChosenProgram},         // RUN of GREET runs at another program's base
    {84, kRemovalAcrossWait},     // a process of OS 0 stands in no queue
    {86, kThrashingStop},         // CPU 0 stays taken over after the stop
    {92, kChosenProgram},         // NAP chosen, the base register still another program's
    {108, kThrashingStop},        // CPU 0 stays taken over after the stop
    {110, kChosenProgram},        // COUNT chosen, the base register still another program's
    {122, kChosenProgram},        // RUN of LOOP runs at another program's base
    {127, kThrashingStop},        // CPU 0 stays taken over after the stop
    {134, kChosenProgram},        // NAP chosen, the base register still another program's
    {158, kChosenProgram},        // NAP chosen, the base register still another program's
    {167, kChosenProgram},        // RUN of SUMS runs at another program's base
    {170, kChosenProgram},        // NAP chosen, the base register still another program's
    {173, kThrashingStop},        // CPU 0 stays taken over after the stop
    {177, kFreedUnderStore},      // the sanitizer's use after free in a store through the cache
    {183, kEndlessStep},          // START, then STEP: virtual time runs out inside the step
    {198, kChosenProgram},        // SUMS chosen, the base register still another program's
    {204, kChosenProgram},        // GREET chosen, the base register still another program's
    {219, kThrashingStop},        // CPU 0 stays taken over after the stop
    {223, kChosenProgram},        // HALT chosen, the base register still another program's
    {235, kChosenProgram},        // LOOP chosen, the base register still another program's
    {272, kEndlessStep},          // a session, CLEAR, then STEP: virtual time runs out inside the step
    {343, kProcessRowRemoval},    // NAP leaves CPU 1's list when a process of it is removed on CPU 0
    {385, kProcessRowRemoval},    // COUNT leaves CPU 0's list when a process of it is removed on CPU 2
    {386, kThrashingStopRunning}, // OS 1 stopped with its process RUNNING on CPU 1, which runs on
    {484, kFreedUnderFetch},      // the sanitizer's use after free in a fetch through the cache
    {487, kNewCpuAfterSession},   // START, RUN, then the session ends: CPU 0 idle, START NEW CPU... disabled
    {23, kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {116, kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {136, kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {10023, kSelectedRowOfOtherProgram},  // UNDO deletes LOOP's last row and selects GREET: LOOP saved at 405
    {10639, kSelectedRowOfOtherProgram},  // HALT on CPU 0 came in at 400, not 300
    {25809, kErrorFreedUnderNotice},  // a run-time error's notice waited while another task's handler ended
    {10178, kSlotTakenDuringEnd},     // CLEAR of WAITING, Animate on, CREATE: P13(7) of OS 0 in no queue
    {10186, kSlotTakenDuringEnd},     // CLEAR of WAITING, Animate on, CREATE: P2(7) of OS 0 in no queue
    {10962, kF9DuringSession},        // CPU 0 stays taken over once every session has ended
    {11032, kEndLineOfOldRecord},     // P1(7)'s removal line came after P6 took slot 7
    {41266, kMoveOutlivedSession},    // RESUME's preemption walked P4 back to READY after the session ended
    {42404, kCyclesAfterSessionEnd},  // SUSPEND and RESUME while the session's end walked: OS 0 cycles on, stopped
    {51414, kRunAtAnotherProgramsBase},  // APPLY on CPU 1 put CPU 0's base on COUNT: RUN ran GREET at 0
    {50071, kRunAtAnotherProgramsBase},  // RUN of GREET on CPU 0 at LOOP's base 400
    {53575, kRunAtAnotherProgramsBase},  // RUN of HALT on CPU 1 at NAP's base 200
    {58240, kRunAtAnotherProgramsBase},  // RUN of LOOP on CPU 0 at SUMS's base 302
    {51141, kInstanceRowsAfterClear},  // F9 with P2(0) of HALT queued: HALT and P2 stay listed, RUN disabled
    {60781, kInstanceRowsAfterClear},  // the same after a CLEAR of READY and REMOVE ALL PROGRAMS
    {56225, kSwappedOutProgramRun},     // SUMS swapped out, no room to bring it back: RUN stays disabled
    {73891, kSwappedOutProgramRun},     // a program swapped out, six failed swap-ins: RUN stays disabled
    {40, kClickOnEmptyProgram},       // LOOP, its rows undone, chosen with another program in
    {55, kClickOnEmptyProgram},       // LOOP, its rows undone, chosen with another program in
    {10479, kClickOnEmptyProgram},    // TestProg of a cancelled demo, chosen with another program in
    {600018, kSessionCountAfterError, true, false, true},
    {600517, kSessionCountAfterError, true, false, true},
    {600056, kCurrentProcessDuringLoad, true, false, true},
    {600485, kCurrentProcessDuringLoad, true, false, true},
    {600057, kRunsAfterStop, true, false, true},
    {600131, kProcessRunByHand, true, false, true},  // PRIO wrote "011" for "11"
    {600468, kProcessRunByHand, true, false, true},  // PRIO wrote "010" for "11"
    {600450, kProcessRunByHand, true, false, true},  // RESB wrote "22" for "2"
    {600438, kUnguardedThreads, true, false, true},  // PRIO wrote "10" for "11"
    {600766, kNamesOfTwoOSes, true, false, true},    // RESB wrote "" for "2"
    {602748, kWaitingRowTag, true, false, true},     // CRIT wrote "23" for "33"
    {600138, kDeadlockMarkLeft, true, false, true},
    {602555, kDeadlockMarkLeft, true, false, true},
    {602371, kHeldAfterSecondClear, true, false, true},
    {600236, kHaltAfterRun, true, false, true},  // GREET halted with R02=3
    {600886, kHaltAfterRun, true, false, true},  // SUMS halted with R03=0
    {601385, kStoreLostAtThreadEnd, true, false, true},
    {601024, kRunsAfterStop, true, false, true},
    {600952, kThreadRowsAfterRemoveAll, true, false, true},
    {602781, kThreadOfRemovedFamily, true, false, true},
    {603492, kTwinNames, true, false, true},
    {604304, kStartBeforeStoppingTick, true, false, true},
    {604348, kStartBeforeStoppingTick, true, false, true},
    {604096, kDataOfAnEarlierRun, true, false, true},  // SUMS halted on CPU 2 with R03=420
    {604022, kRequeueAfterHalt, true, false, true},
    {605054, kThreadOfFreedParentSlot, true, false, true},
    {605506, kThreadOfFreedParentSlot, true, false, true},
    {607238, kThreadOfFreedParentSlot, true, false, true},
    {605485, kDispatchDuringEditNotice, true, false, true},
    {607339, kLibraryRowAtCallersBase, true, false, true},
    {608168, kLibraryRowAtCallersBase, true, false, true},
    {608415, kLibraryRowAtCallersBase, true, false, true},
    {609086, kThreadsInterleavedOnOneCpu, true, false, true},  // PRIO wrote "1" for "11"
    {612221, kThreadsInterleavedOnOneCpu, true, false, true},  // PRIO wrote "1" for "11"
    {609335, kStepOnAfterSuspend, true, false, true},
};

void PlayAndReport(uint64_t Seed, bool Widened = true, bool Services = true) {
  random_seeds::SayTheSeed(kClassNames, Seed);
  random_seeds::ReportFault(kClassNames, PlaySeed(Seed, kActionsPerSeed, Widened, Services));
}

class RandomClassSeeds : public ::testing::TestWithParam<uint64_t> {};

TEST_P(RandomClassSeeds, EveryRuleHoldsAfterEveryAction) {
  const auto [first, end] = random_seeds::ChunkSeeds(GetParam(), kSeedsPerChunk);
  for (uint64_t seed = first; seed < end; ++seed)
    if (!random_seeds::AmongFound(kFoundSeeds, seed)) PlayAndReport(seed);
}

// One suite per chunk: each is a ctest entry of its own.
INSTANTIATE_TEST_SUITE_P(Chunk1, RandomClassSeeds, ::testing::Values(0));
INSTANTIATE_TEST_SUITE_P(Chunk2, RandomClassSeeds, ::testing::Values(1));
INSTANTIATE_TEST_SUITE_P(Chunk3, RandomClassSeeds, ::testing::Values(2));
INSTANTIATE_TEST_SUITE_P(Chunk4, RandomClassSeeds, ::testing::Values(3));
INSTANTIATE_TEST_SUITE_P(Chunk5, RandomClassSeeds, ::testing::Values(4));
INSTANTIATE_TEST_SUITE_P(Chunk6, RandomClassSeeds, ::testing::Values(5));
INSTANTIATE_TEST_SUITE_P(Chunk7, RandomClassSeeds, ::testing::Values(6));
INSTANTIATE_TEST_SUITE_P(Chunk8, RandomClassSeeds, ::testing::Values(7));
INSTANTIATE_TEST_SUITE_P(Chunk9, RandomClassSeeds, ::testing::Values(8));
INSTANTIATE_TEST_SUITE_P(Chunk10, RandomClassSeeds, ::testing::Values(9));

class RandomClassFound : public ::testing::TestWithParam<FoundSeed> {};

TEST_P(RandomClassFound, TheSeedPlaysWithoutAFault) {
  PlayAndReport(GetParam().Seed, GetParam().Widened, GetParam().Services);
}

std::string SeedName(const ::testing::TestParamInfo<FoundSeed>& Info) {
  return (Info.param.Open ? "DISABLED_Seed" : "Seed") + std::to_string(Info.param.Seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomClassFound, ::testing::ValuesIn(kFoundSeeds), SeedName);

// The seed of RANDOM_CLASS_SEED, or the actions of the file RANDOM_CLASS_ACTIONS under it.
TEST(RandomClassReplay, TheSeedGiven) {
  const std::optional<uint64_t> seed = random_seeds::SeedToReplay(kClassNames);
  if (!seed) GTEST_SKIP() << "RANDOM_CLASS_SEED names the seed to replay";
  // RANDOM_CLASS_CLASSIC plays a seed kept from before the wider roads as it was found.
  const bool widened = !random_seeds::Environment("RANDOM_CLASS_CLASSIC");
  // RANDOM_CLASS_PLAIN plays a seed kept from before the service programs as it was found.
  const bool services = widened && !random_seeds::Environment("RANDOM_CLASS_PLAIN");
  if (const std::optional<std::string> actions = random_seeds::ActionsToReplay(kClassNames))
    random_seeds::ReportFault(kClassNames, ReplaySeed(*seed, *actions, widened, services));
  else
    PlayAndReport(*seed, widened, services);
}

// The seeds RANDOM_CLASS_FIRST up to RANDOM_CLASS_FIRST + RANDOM_CLASS_COUNT - 1, for the
// long runs of scripts/random-class.sh.
TEST(RandomClassLongRun, TheSeedsGiven) {
  const auto seeds = random_seeds::LongRunSeeds(kClassNames);
  if (!seeds) GTEST_SKIP() << "RANDOM_CLASS_FIRST and RANDOM_CLASS_COUNT name the seeds";
  for (uint64_t seed = seeds->first; seed < seeds->second; ++seed) PlayAndReport(seed);
}

}  // namespace
}  // namespace pentavore::random_class
