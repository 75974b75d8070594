// A seeded class of impatient students plays against the simulator (see random_class.h);
// every rule is checked after every action and once the person stops.
//
// The seeds of `make test` run in chunks, one ctest entry each, so that they run side by
// side. A seed that found a fault stays as a row of RandomClassFound. A failing seed prints
// its fault, its actions and the line that replays it:
//   RANDOM_CLASS_SEED=n build/test/core_tests --gtest_filter='RandomClassReplay.*'
// (RANDOM_CLASS_CLASSIC=1 for a row kept from before the class ticked breakpoints, changed
// the pipeline and opened the monitoring windows; RANDOM_CLASS_PLAIN=1 for one kept from
// before the programs of the OS's services; RANDOM_CLASS_SERVICES=1 for one kept from before
// the whole class) with RANDOM_CLASS_ACTIONS=file to replay a list of actions (one line, as printed) under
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
// Each plays with the roads the class had when it found its fault (Roads), so that it still
// walks the road it found; one whose fault is still open is a disabled row until the fault
// is mended.
enum class Fault { Mended, Open };
struct FoundSeed {
  uint64_t Seed;
  const char* Found;
  Roads PlayedWith = Roads::Classic;
  Fault Is = Fault::Mended;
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
// Found by the whole class (messages, keys, loose CPUs' own OS, deadlock cycles, the compiler,
// the data cache; every process's end judged). Mistakes of the class:
constexpr const char* kConsoleAnswerInRegister =
    "the class compared the registers of a process that writes with its plain run, though the OS's console "
    "service answers OUT with 0 where a plain CPU's device answers otherwise";
constexpr const char* kHeldUpBehindEndless =
    "the class expected a process to end while a process that never ends (LOOP, a busy wait, one the person "
    "disturbed) held the CPU it needs, on its own OS or, on tightly coupled CPUs, another's";
constexpr const char* kLoadedProgramLeftList =
    "the class counted REMOVE PROGRAM of NEWP on CPU 0 as asked of CPU 0's record alone, though the code leaves the "
    "memory CPU 1 shares, and with it CPU 1's copy of NEWP (the loader makes one record a CPU)";
constexpr const char* kStoresWithoutWritePolicy =
    "the class compared what a process computed with its run alone though it ran on a CPU whose data cache had no "
    "write policy, which keeps its stores from memory and drops those that miss";
constexpr const char* kSenderNeverMade =
    "the class counted a receiver's sender as made though the OS refused its CREATE while another create walked to "
    "its queue, and waited for it";
constexpr const char* kEndingWhileOfRootsOnly =
    "the class gave the processes a while to end by the count of those it judged, not of their threads: a SYNC "
    "family of many threads was still moving when the while ran out";
constexpr const char* kEndingWhileOfStatesOnly =
    "the class gave the processes a while more to end for a change of state only, not for the instructions a "
    "running process completes: RESA stood in READY behind SUMS, which ran 45 s on a slow machine under "
    "non-pre-emptive SJF";
constexpr const char* kEndingWhileOfSwappingFamilies =
    "the class gave two SEMS families, whose threads swap pages at every dispatch in too few frames, the while of "
    "four processes, though they moved on to their ends";
constexpr const char* kHolderOnASuspendedOS =
    "the class counted a holder's timed wait as something that can still come though the person had suspended the "
    "holder's OS: the process waiting for its resource waits for the person's RESUME";
constexpr const char* kRegistersOfALeftCpu =
    "the class read a process's end on the first CPU that still named it as its current process, one it had left "
    "for a wait or was only made on, not on the CPU it ended on";
constexpr const char* kGeneratorWaitsUnseen =
    "the class held the processes of an OS whose workload generator was ticked to its bound of ending and to their "
    "run alone, though the generator sends them to I/O waits of up to 8 s as a person's WAIT does";
// Faults of the system, open until mended:
constexpr const char* kLibraryCallOverwritesRegisters =
    "a library function called in a FOR loop or beside a REGVAR overwrites the caller's register: LOOPS never ends, "
    "KEEPS writes \"21\" for \"25\"";
constexpr const char* kLoadDuringSessionRunsCpu =
    "LOAD IN MEMORY pressed in the compiler during a session takes the CPU the session drives for a CPU running its "
    "own program: after the load it starts the CPU's own cycles and brings in the chosen program, so the CPU runs "
    "on its own while taken over, or a process stands in RUNNING on a CPU whose current process is another";
constexpr const char* kEndLoggedByOtherOS =
    "with service programs on a loose CPU's own OS, the end of OS 0's process was logged by OS 1: a load during "
    "a session gave the session's idle CPU the loaded program as its current process, and the CPU its own run";
constexpr const char* kStopDuringLoad =
    "STOP pressed on a CPU paused for a compiler load was never carried out: its controls stayed disabled";
constexpr const char* kRunningBeforeItsCpu =
    "a thread stood in RUNNING on a CPU not yet its while its family's data memory was written back from another "
    "CPU's cache";
constexpr const char* kResourceBackToLeaver =
    "a process that left while refused a free resource was given it by its own release on the way out: the "
    "resource stayed held by a record that had gone";
constexpr const char* kThreadOfLooseCpuInSharedMemory =
    "a thread of a loose CPU's process was counted in the shared memory: F9 on CPU 0 cleared it while it ran on "
    "CPU 1, which stayed taken over with no process";
constexpr const char* kLoadBesideRunStepInRead =
    "LOAD IN MEMORY made its program current on a CPU stopped during the load while the run's last step still "
    "stood in a read of slow memory: the step then came back into the emptied pipeline and held its read unit, "
    "and the next STEP never ended";
constexpr FoundSeed kFoundSeeds[] = {
    {.Seed = 5004, .Found = kRunAfterLibraryCallRun, .PlayedWith = Roads::Services},  // RUN of TWO on CPU 0 after its own run: base 16, not 231
    {.Seed = 5006, .Found = kRunAfterLibraryCallRun, .PlayedWith = Roads::Services},  // TWO chosen on CPU 0 after its own run: base 16, not 231
    {.Seed = 16, .Found = kStepFromSelectedRow, .PlayedWith = Roads::Breakpoints},  // shortest: choose 0 14, step 0 0, advance 0 100
    {.Seed = 1, .Found = kStopShowsNoState, .PlayedWith = Roads::Breakpoints},        // P2 of OS 0 at its breakpoint at 61 on CPU 1: the window shows PC 0
    {.Seed = 4, .Found = kStopShowsNoState, .PlayedWith = Roads::Breakpoints},        // SUSPEND with a process at PC 1 on CPU 0: the window shows PC 0
    {.Seed = 27, .Found = kStopShowsNoState, .PlayedWith = Roads::Breakpoints},  // SUSPEND: CPU 1's window shows PC 0 while the CPU's PC is 44
    {.Seed = 2, .Found = kThrashingStop},          // CPU 0 stays taken over after the stop
    {.Seed = 6, .Found = kThrashingStop},          // CPU 0 stays taken over after the stop
    {.Seed = 13, .Found = kChosenProgram},         // SUMS chosen, the base register still another program's
    {.Seed = 19, .Found = kStoppedOSStep},         // OS 1 still runs after the person stopped
    {.Seed = 45, .Found = kChosenProgram},         // STORE chosen, the base register still another program's
    {.Seed = 57, .Found = kThrashingStop},         // CPU 0 stays taken over after the stop
    {.Seed = 66, .Found = kChosenProgram},         // STORE chosen, the base register still another program's
    {.Seed = 82, .Found = kChosenProgram},         // RUN of GREET runs at another program's base
    {.Seed = 84, .Found = kRemovalAcrossWait},     // a process of OS 0 stands in no queue
    {.Seed = 86, .Found = kThrashingStop},         // CPU 0 stays taken over after the stop
    {.Seed = 92, .Found = kChosenProgram},         // NAP chosen, the base register still another program's
    {.Seed = 108, .Found = kThrashingStop},        // CPU 0 stays taken over after the stop
    {.Seed = 110, .Found = kChosenProgram},        // COUNT chosen, the base register still another program's
    {.Seed = 122, .Found = kChosenProgram},        // RUN of LOOP runs at another program's base
    {.Seed = 127, .Found = kThrashingStop},        // CPU 0 stays taken over after the stop
    {.Seed = 134, .Found = kChosenProgram},        // NAP chosen, the base register still another program's
    {.Seed = 158, .Found = kChosenProgram},        // NAP chosen, the base register still another program's
    {.Seed = 167, .Found = kChosenProgram},        // RUN of SUMS runs at another program's base
    {.Seed = 170, .Found = kChosenProgram},        // NAP chosen, the base register still another program's
    {.Seed = 173, .Found = kThrashingStop},        // CPU 0 stays taken over after the stop
    {.Seed = 177, .Found = kFreedUnderStore},      // the sanitizer's use after free in a store through the cache
    {.Seed = 183, .Found = kEndlessStep},          // START, then STEP: virtual time runs out inside the step
    {.Seed = 198, .Found = kChosenProgram},        // SUMS chosen, the base register still another program's
    {.Seed = 204, .Found = kChosenProgram},        // GREET chosen, the base register still another program's
    {.Seed = 219, .Found = kThrashingStop},        // CPU 0 stays taken over after the stop
    {.Seed = 223, .Found = kChosenProgram},        // HALT chosen, the base register still another program's
    {.Seed = 235, .Found = kChosenProgram},        // LOOP chosen, the base register still another program's
    {.Seed = 272, .Found = kEndlessStep},          // a session, CLEAR, then STEP: virtual time runs out inside the step
    {.Seed = 343, .Found = kProcessRowRemoval},    // NAP leaves CPU 1's list when a process of it is removed on CPU 0
    {.Seed = 385, .Found = kProcessRowRemoval},    // COUNT leaves CPU 0's list when a process of it is removed on CPU 2
    {.Seed = 386, .Found = kThrashingStopRunning}, // OS 1 stopped with its process RUNNING on CPU 1, which runs on
    {.Seed = 484, .Found = kFreedUnderFetch},      // the sanitizer's use after free in a fetch through the cache
    {.Seed = 487, .Found = kNewCpuAfterSession},   // START, RUN, then the session ends: CPU 0 idle, START NEW CPU... disabled
    {.Seed = 23, .Found = kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {.Seed = 116, .Found = kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {.Seed = 136, .Found = kSelectedRowOfOtherProgram},  // LOOP on CPU 0 came in at 405, not 400
    {.Seed = 10023, .Found = kSelectedRowOfOtherProgram},  // UNDO deletes LOOP's last row and selects GREET: LOOP saved at 405
    {.Seed = 10639, .Found = kSelectedRowOfOtherProgram},  // HALT on CPU 0 came in at 400, not 300
    {.Seed = 25809, .Found = kErrorFreedUnderNotice},  // a run-time error's notice waited while another task's handler ended
    {.Seed = 10178, .Found = kSlotTakenDuringEnd},     // CLEAR of WAITING, Animate on, CREATE: P13(7) of OS 0 in no queue
    {.Seed = 10186, .Found = kSlotTakenDuringEnd},     // CLEAR of WAITING, Animate on, CREATE: P2(7) of OS 0 in no queue
    {.Seed = 10962, .Found = kF9DuringSession},        // CPU 0 stays taken over once every session has ended
    {.Seed = 11032, .Found = kEndLineOfOldRecord},     // P1(7)'s removal line came after P6 took slot 7
    {.Seed = 41266, .Found = kMoveOutlivedSession},    // RESUME's preemption walked P4 back to READY after the session ended
    {.Seed = 42404, .Found = kCyclesAfterSessionEnd},  // SUSPEND and RESUME while the session's end walked: OS 0 cycles on, stopped
    {.Seed = 51414, .Found = kRunAtAnotherProgramsBase},  // APPLY on CPU 1 put CPU 0's base on COUNT: RUN ran GREET at 0
    {.Seed = 50071, .Found = kRunAtAnotherProgramsBase},  // RUN of GREET on CPU 0 at LOOP's base 400
    {.Seed = 53575, .Found = kRunAtAnotherProgramsBase},  // RUN of HALT on CPU 1 at NAP's base 200
    {.Seed = 58240, .Found = kRunAtAnotherProgramsBase},  // RUN of LOOP on CPU 0 at SUMS's base 302
    {.Seed = 51141, .Found = kInstanceRowsAfterClear},  // F9 with P2(0) of HALT queued: HALT and P2 stay listed, RUN disabled
    {.Seed = 60781, .Found = kInstanceRowsAfterClear},  // the same after a CLEAR of READY and REMOVE ALL PROGRAMS
    {.Seed = 56225, .Found = kSwappedOutProgramRun},     // SUMS swapped out, no room to bring it back: RUN stays disabled
    {.Seed = 73891, .Found = kSwappedOutProgramRun},     // a program swapped out, six failed swap-ins: RUN stays disabled
    {.Seed = 40, .Found = kClickOnEmptyProgram},       // LOOP, its rows undone, chosen with another program in
    {.Seed = 55, .Found = kClickOnEmptyProgram},       // LOOP, its rows undone, chosen with another program in
    {.Seed = 10479, .Found = kClickOnEmptyProgram},    // TestProg of a cancelled demo, chosen with another program in
    {.Seed = 600018, .Found = kSessionCountAfterError, .PlayedWith = Roads::Services},
    {.Seed = 600517, .Found = kSessionCountAfterError, .PlayedWith = Roads::Services},
    {.Seed = 600056, .Found = kCurrentProcessDuringLoad, .PlayedWith = Roads::Services},
    {.Seed = 600485, .Found = kCurrentProcessDuringLoad, .PlayedWith = Roads::Services},
    {.Seed = 600057, .Found = kRunsAfterStop, .PlayedWith = Roads::Services},
    {.Seed = 600131, .Found = kProcessRunByHand, .PlayedWith = Roads::Services},  // PRIO wrote "011" for "11"
    {.Seed = 600468, .Found = kProcessRunByHand, .PlayedWith = Roads::Services},  // PRIO wrote "010" for "11"
    {.Seed = 600450, .Found = kProcessRunByHand, .PlayedWith = Roads::Services},  // RESB wrote "22" for "2"
    {.Seed = 600438, .Found = kUnguardedThreads, .PlayedWith = Roads::Services},  // PRIO wrote "10" for "11"
    {.Seed = 600766, .Found = kNamesOfTwoOSes, .PlayedWith = Roads::Services},    // RESB wrote "" for "2"
    {.Seed = 602748, .Found = kWaitingRowTag, .PlayedWith = Roads::Services},     // CRIT wrote "23" for "33"
    {.Seed = 600138, .Found = kDeadlockMarkLeft, .PlayedWith = Roads::Services},
    {.Seed = 602555, .Found = kDeadlockMarkLeft, .PlayedWith = Roads::Services},
    {.Seed = 602371, .Found = kHeldAfterSecondClear, .PlayedWith = Roads::Services},
    {.Seed = 600236, .Found = kHaltAfterRun, .PlayedWith = Roads::Services},  // GREET halted with R02=3
    {.Seed = 600886, .Found = kHaltAfterRun, .PlayedWith = Roads::Services},  // SUMS halted with R03=0
    {.Seed = 601385, .Found = kStoreLostAtThreadEnd, .PlayedWith = Roads::Services},
    {.Seed = 601024, .Found = kRunsAfterStop, .PlayedWith = Roads::Services},
    {.Seed = 600952, .Found = kThreadRowsAfterRemoveAll, .PlayedWith = Roads::Services},
    {.Seed = 602781, .Found = kThreadOfRemovedFamily, .PlayedWith = Roads::Services},
    {.Seed = 603492, .Found = kTwinNames, .PlayedWith = Roads::Services},
    {.Seed = 604304, .Found = kStartBeforeStoppingTick, .PlayedWith = Roads::Services},
    {.Seed = 604348, .Found = kStartBeforeStoppingTick, .PlayedWith = Roads::Services},
    {.Seed = 604096, .Found = kDataOfAnEarlierRun, .PlayedWith = Roads::Services},  // SUMS halted on CPU 2 with R03=420
    {.Seed = 604022, .Found = kRequeueAfterHalt, .PlayedWith = Roads::Services},
    {.Seed = 605054, .Found = kThreadOfFreedParentSlot, .PlayedWith = Roads::Services},
    {.Seed = 605506, .Found = kThreadOfFreedParentSlot, .PlayedWith = Roads::Services},
    {.Seed = 607238, .Found = kThreadOfFreedParentSlot, .PlayedWith = Roads::Services},
    {.Seed = 605485, .Found = kDispatchDuringEditNotice, .PlayedWith = Roads::Services},
    {.Seed = 607339, .Found = kLibraryRowAtCallersBase, .PlayedWith = Roads::Services},
    {.Seed = 608168, .Found = kLibraryRowAtCallersBase, .PlayedWith = Roads::Services},
    {.Seed = 608415, .Found = kLibraryRowAtCallersBase, .PlayedWith = Roads::Services},
    {.Seed = 609086, .Found = kThreadsInterleavedOnOneCpu, .PlayedWith = Roads::Services},  // PRIO wrote "1" for "11"
    {.Seed = 612221, .Found = kThreadsInterleavedOnOneCpu, .PlayedWith = Roads::Services},  // PRIO wrote "1" for "11"
    {.Seed = 609335, .Found = kStepOnAfterSuspend, .PlayedWith = Roads::Services},
    {.Seed = 800000, .Found = kConsoleAnswerInRegister, .PlayedWith = Roads::Whole},  // GREET ended with R03=0
    {.Seed = 900024, .Found = kHeldUpBehindEndless, .PlayedWith = Roads::Whole},  // COUNT stood in READY
    {.Seed = 950001, .Found = kHeldUpBehindEndless, .PlayedWith = Roads::Whole},  // NOBL of OS 2 stood in READY
    {.Seed = 15, .Found = kLibraryCallOverwritesRegisters, .PlayedWith = Roads::Whole},
    {.Seed = 900008, .Found = kLibraryCallOverwritesRegisters, .PlayedWith = Roads::Whole},
    {.Seed = 900011, .Found = kLibraryCallOverwritesRegisters, .PlayedWith = Roads::Whole},
    {.Seed = 900047, .Found = kLibraryCallOverwritesRegisters, .PlayedWith = Roads::Whole},
    {.Seed = 900054, .Found = kLibraryCallOverwritesRegisters, .PlayedWith = Roads::Whole},
    {.Seed = 63, .Found = kEndingWhileOfRootsOnly, .PlayedWith = Roads::Whole},  // SYNC's family ended after 241 s
    {.Seed = 11, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 43, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 800005, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 800008, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 800054, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900035, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900044, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900092, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900107, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900142, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900158, .Found = kLoadDuringSessionRunsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 900001, .Found = kEndLoggedByOtherOS, .PlayedWith = Roads::Whole},
    {.Seed = 900069, .Found = kLoadedProgramLeftList, .PlayedWith = Roads::Whole},
    {.Seed = 1400491, .Found = kRunningBeforeItsCpu, .PlayedWith = Roads::Whole},
    {.Seed = 1400010, .Found = kStopDuringLoad, .PlayedWith = Roads::Whole},
    {.Seed = 1300055, .Found = kStoresWithoutWritePolicy, .PlayedWith = Roads::Whole},  // KEEPS wrote "05" for "25"
    {.Seed = 1400207, .Found = kStoresWithoutWritePolicy, .PlayedWith = Roads::Whole},  // GREET left byte 6 at 0, not 2
    {.Seed = 1400494, .Found = kStoresWithoutWritePolicy, .PlayedWith = Roads::Whole},  // GREET left byte 6 at 0, not 2
    {.Seed = 1300223, .Found = kSenderNeverMade, .PlayedWith = Roads::Whole},  // RECV waited for SENDTO1, refused
    {.Seed = 1500328, .Found = kStoresWithoutWritePolicy, .PlayedWith = Roads::Whole},  // GREET on CPU 2: R03=0 for 1
    {.Seed = 1300215, .Found = kResourceBackToLeaver, .PlayedWith = Roads::Whole},  // R1 still held by record 27 at the end
    {.Seed = 1400038, .Found = kEndingWhileOfStatesOnly, .PlayedWith = Roads::Whole},  // SUMS ran to 81 s, RESA after
    {.Seed = 1500446, .Found = kEndingWhileOfStatesOnly, .PlayedWith = Roads::Whole},  // SUMS of OS 2 on CPU 1 ran to 173 s
    {.Seed = 1400050, .Found = kEndingWhileOfSwappingFamilies, .PlayedWith = Roads::Whole},  // ended at 140-150 s
    {.Seed = 1400229, .Found = kHolderOnASuspendedOS, .PlayedWith = Roads::Whole},  // RESA waited for RESB's R3
    {.Seed = 1500009, .Found = kStopDuringLoad, .PlayedWith = Roads::Whole},  // pipeline on, RUN, LOAD IN MEMORY, STOP
    {.Seed = 1500295, .Found = kStoresWithoutWritePolicy, .PlayedWith = Roads::Whole},  // P1T2 of OS 1 blocked on a lock left set
    {.Seed = 1500363, .Found = kRegistersOfALeftCpu, .PlayedWith = Roads::Whole},  // NAP ended on CPU 0 with R03=1, not 3
    {.Seed = 1500385, .Found = kRegistersOfALeftCpu, .PlayedWith = Roads::Whole},  // NAP ended on CPU 0 with R03=0, not 3
    {.Seed = 1500226, .Found = kGeneratorWaitsUnseen, .PlayedWith = Roads::Whole},  // LOOPS of OS 1 stood in READY 360 s
    {.Seed = 1600442, .Found = kThreadOfLooseCpuInSharedMemory, .PlayedWith = Roads::Whole},  // CPU 1 still ran P1T0
    {.Seed = 1600394, .Found = kLoadBesideRunStepInRead, .PlayedWith = Roads::Whole},  // STEP of CALLS on CPU 1 at MSF
};

void PlayAndReport(uint64_t Seed, Roads PlayedWith = Roads::Whole) {
  random_seeds::SayTheSeed(kClassNames, Seed);
  random_seeds::ReportFault(kClassNames, PlaySeed(Seed, kActionsPerSeed, PlayedWith));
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
  PlayAndReport(GetParam().Seed, GetParam().PlayedWith);
}

std::string SeedName(const ::testing::TestParamInfo<FoundSeed>& Info) {
  return (Info.param.Is == Fault::Open ? "DISABLED_Seed" : "Seed") + std::to_string(Info.param.Seed);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomClassFound, ::testing::ValuesIn(kFoundSeeds), SeedName);

// The roads a replayed seed plays: RANDOM_CLASS_CLASSIC for a seed kept from before the
// breakpoints, the pipeline and the monitoring windows, RANDOM_CLASS_PLAIN from before the
// programs of the OS's services, RANDOM_CLASS_SERVICES from before the whole class (messages,
// keys, the loose CPUs' own OS, deadlock cycles, the compiler and the data cache).
Roads RoadsToReplay() {
  if (random_seeds::Environment("RANDOM_CLASS_CLASSIC")) return Roads::Classic;
  if (random_seeds::Environment("RANDOM_CLASS_PLAIN")) return Roads::Breakpoints;
  if (random_seeds::Environment("RANDOM_CLASS_SERVICES")) return Roads::Services;
  return Roads::Whole;
}

// The seed of RANDOM_CLASS_SEED, or the actions of the file RANDOM_CLASS_ACTIONS under it.
TEST(RandomClassReplay, TheSeedGiven) {
  const std::optional<uint64_t> seed = random_seeds::SeedToReplay(kClassNames);
  if (!seed) GTEST_SKIP() << "RANDOM_CLASS_SEED names the seed to replay";
  const Roads roads = RoadsToReplay();
  if (const std::optional<std::string> actions = random_seeds::ActionsToReplay(kClassNames))
    random_seeds::ReportFault(kClassNames, ReplaySeed(*seed, *actions, roads));
  else
    PlayAndReport(*seed, roads);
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
