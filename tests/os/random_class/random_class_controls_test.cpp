// The controls of the random class: for each rule, a short play of the class with the fault
// the rule is there for planted through the class's own hooks (a wrong expected result, a
// register or data word changed, a resource kept, a waiter left), and the same play without
// it. The rule must fire with its message on the planted fault, and nothing on the plain play.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/sim_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/kernel/stop_reasons.h"
#include "os/monitor/resources_form.h"
#include "os/random_class/class_oracle.h"
#include "os/random_class/random_class.h"
#include "programs/process_table.h"
#include "shell/cooperative_tasks.h"

namespace pentavore::random_class {
namespace {

// The first live process of OS OS whose program is Program, -1 none (a program loaded for a
// loose CPU's own OS is that OS's too: it is its own root).
int16_t ProcessOfProgram(const Simulator& Sim, const std::string& Program, int16_t OS = 0) {
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && record.OSNo == OS && !record.IsThread && pid != record.RootIndex && IsValidPid(Sim.ProcessTable, record.RootIndex) &&
        Sim.ProcessTable[record.RootIndex].ProgramName == Program)
      return pid;
  }
  return -1;
}

// The record of the program Name as CPU 0 lists it, -1 none.
int16_t ProgramRecord(const Simulator& Sim, const std::string& Name) {
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && record.RecordKind == RecordKinds::RootProgram && record.OSNo < 0 && record.ProgramName == Name)
      return pid;
  }
  return -1;
}

// A control: the actions played (rows of CPU 0's program list: COUNT 0, STORE 1, NAP 2, HALT 3,
// LOOP 4; of OS 0's list the same, RESA 11), the fault planted and the words the rule fires with.
struct RuleControl {
  const char* Rule;
  const char* Actions;
  std::function<void(RandomClass&)> Plant;
  const char* Fires;
};

const RuleControl kRuleControls[] = {
    {"ResultsAtHaltAfterRun", "choose 0 0,reset 0 0,run 0 0,advance 0 3000",
     [](RandomClass& Room) { Room.PlantResult("COUNT", [](ProgramResult& Result) { Result.AtHalt.back() += 1; }); },
     "program COUNT halted on CPU 0 with R03=30 where it leaves R03=31 run alone"},
    {"ResultsAtHaltAfterStep", "choose 0 3,reset 0 0,step 0 0,advance 0 300,step 0 0,advance 0 300",
     [](RandomClass& Room) {
       Room.PlantResult("HALT", [](ProgramResult& Result) {
         Result.Compared.push_back(1);
         for (auto& [address, states] : Result.Arrivals)
           for (std::vector<int16_t>& state : states) state.push_back(0);
         Result.AtHalt.push_back(5);
       });
     },
     "program HALT halted on CPU 0 with R01=0 where it leaves R01=5 run alone"},
    {"DataAtHalt", "choose 0 1,reset 0 0,run 0 0,advance 0 3000",
     [](RandomClass& Room) {
       Room.PlantAfter(3, {[](Simulator& Sim, FakePlatform&) {
                             Sim.ProcessTable[ProgramRecord(Sim, "STORE")].DataMemoryWindow->Memory.StoreMemoryByte(0, 20, 99);
                           }});
     },
     "program STORE halted on CPU 0 with byte 20 of its data 99 where it leaves 12 run alone"},
    {"PipelinedProcessEnd", "pipe 0 1,create 0 0,advance 0 200,start 0 0,advance 0 8000",
     [](RandomClass& Room) { Room.PlantResult("COUNT", [](ProgramResult& Result) { Result.AtHalt.back() = 7; }); },
     "of COUNT ended normally on CPU 0 with R03=30 where it leaves R03=7 run alone"},
    {"BreakpointRegisters", "choose 0 0,tick 0 2,reset 0 0,run 0 0,advance 0 2000",
     [](RandomClass& Room) {
       Room.PlantAtBox("Stopped at instruction breakpoint",
                       {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->Registers.SetRegisterValue(3, 99); }});
     },
     "with registers it never holds there run alone"},
    {"BreakpointNeverReached", "choose 0 0,tick 0 2,reset 0 0,run 0 0,advance 0 2000",
     [](RandomClass& Room) {
       Room.PlantResult("COUNT", [](ProgramResult& Result) {
         std::erase_if(Result.Arrivals, [](const auto& Arrival) { return Arrival.first != 0; });
       });
     },
     "a row it never reaches run alone"},
    {"WindowShowsState", "choose 0 0,tick 0 2,reset 0 0,run 0 0,advance 0 2000",
     [](RandomClass& Room) {
       Room.PlantAtBox("Stopped at instruction breakpoint",
                       {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->PCRegTextBox.SetText("77"); }});
     },
     "at the breakpoint stop of CPU 0's own run CPU 0's window shows PC 77"},
    {"ChosenProgramComesIn", "choose 0 1,reset 0 0,advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAtCheck(0, {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->BaseAddress = 7; },
                             [](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->BaseAddress = 100; }});
     },
     "program STORE on CPU 0: the base register is 7, not the program's 100"},
    {"NoHoldWithoutSession", "choose 0 1,reset 0 0,advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) { Sim.ActiveSchedulerCount = 1; },
                           [](Simulator& Sim, FakePlatform&) { Sim.ActiveSchedulerCount = 0; }});
     },
     "no OS runs a session, yet the count of running sessions is 1"},
    {"ProgramsStayListed", "advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(0, {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->ProgramInfoListView.RemoveItem(2); }});
     },
     "program NAP left the list of CPU 0 though nobody removed it"},
    {"ProcessesStandOnce", "create 0 4,advance 0 200,advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) {
                             OSUserForm& os = *Sim.Cpu(0)->OSUserFrm;
                             os.Ready.Remove(os.Ready.Find(ProcessOfProgram(Sim, "LOOP")));
                           }});
     },
     "of OS 0 stands in 0 queues"},
    {"EndsLoggedOnce", "create 0 3,advance 0 200,start 0 0,advance 0 4000",
     [](RandomClass& Room) {
       Room.PlantAfter(3, {[](Simulator& Sim, FakePlatform&) {
                             // The end of the process of HALT, logged a second time.
                             const std::string& log = Sim.OSLogFrm->LogTextBox.Text();
                             const size_t end = log.find(" terminated normally");
                             const size_t from = log.rfind("]: ", end);
                             Sim.OSLogFrm->WriteToLog(0, log.substr(from + 3, end - from - 3) + " terminated normally", 1);
                           }});
     },
     "was logged again, by OS 0"},
    {"TakeOverHolds", "create 0 4,advance 0 200,start 0 0,advance 0 2000",
     [](RandomClass& Room) {
       Room.PlantAfter(3, {[](Simulator& Sim, FakePlatform&) { Sim.CPUTable[0].TakenOver = false; },
                           [](Simulator& Sim, FakePlatform&) { Sim.CPUTable[0].TakenOver = true; }});
     },
     "CPU 0 runs a process of RUNNING without being taken over"},
    {"OutputOfAServiceProgram", "create 0 11,advance 0 200,start 0 0,advance 0 8000",
     [](RandomClass& Room) { Room.PlantOutput("RESA", "9"); },
     "of RESA ended normally having written \"1\" where the program writes \"9\""},
    {"WaiterLeft", "create 0 2,advance 0 200,start 0 0,advance 0 300",
     [](RandomClass& Room) {
       Room.PlantAfter(3, {[](Simulator& Sim, FakePlatform&) {
                             Sim.ProcessTable[ProcessOfProgram(Sim, "NAP")].StopReason = StopReasons::WaitsForThreads;
                           },
                           [](Simulator& Sim, FakePlatform&) {
                             Sim.ProcessTable[ProcessOfProgram(Sim, "NAP")].StopReason = StopReasons::WaitCommand;
                           }});
     },
     "waits for its threads, and none is left"},
    {"NeverEnds", "create 0 4,advance 0 200,start 0 0,advance 0 100",
     [](RandomClass& Room) { Room.PlantResult("LOOP", [](ProgramResult& Result) { Result.Halts = true; }); },
     // It completes instruction after instruction, each a move that gives it a while more,
     // until the bound of a family that moves for ever.
     "of LOOP on OS 0 has not ended 360 s after the person's last action: it stands in RUNNING"},
    {"ResourceKept", "advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) {
         Sim.ResourcesWindow().Table.AllocateResource(ProgramRecord(Sim, "COUNT"), 3, false, true);
       }});
     },
     "resource 3 is still held by record"},
    {"WaitLeftAfterTheStop", "advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator&, FakePlatform& Platform) {
                             Platform.Tasks().Start([&Platform] { Platform.Tasks().Suspend([] { return false; }); });
                           }});
     },
     "tasks still wait after the person stopped"},
    {"DataAtProcessEnd", "pipe 0 1,create 0 1,advance 0 200,start 0 0,advance 0 8000",
     [](RandomClass& Room) {
       Room.PlantAtHalt("STORE", {[](Simulator& Sim, FakePlatform&) {
                          const int16_t pid = ProcessOfProgram(Sim, "STORE");
                          Sim.ProcessTable[pid].DataMemoryWindow->Memory.StoreMemoryByte(0, 20, 99);
                        }});
     },
     "of STORE ended normally on CPU 0 with byte 20 of its data 99 where it leaves 12 run alone"},
    {"OtherCpusKeepTheirs", "newcpu 0 0,choose 1 1,choose 0 0",
     [](RandomClass& Room) {
       Room.PlantAtCheck(
           2, {[](Simulator& Sim, FakePlatform&) { Sim.CPUTable[1].CurrentProcess = ProgramRecord(Sim, "NAP"); },
               [](Simulator& Sim, FakePlatform&) { Sim.CPUTable[1].CurrentProcess = ProgramRecord(Sim, "STORE"); }});
     },
     "a choice on CPU 0 changed CPU 1's record from"},
    {"TakenOverWithoutSession", "advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(0, {[](Simulator& Sim, FakePlatform&) { Sim.CPUTable[0].TakenOver = true; },
                           [](Simulator& Sim, FakePlatform&) { Sim.CPUTable[0].TakenOver = false; }});
     },
     "CPU 0 stays taken over though no session runs"},
    {"RunEnabledWhenChosen", "choose 0 1,advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->RunCommand.SetEnabled(false); },
                           [](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->RunCommand.SetEnabled(true); }});
     },
     "of idle CPU 0 is disabled though a program is chosen"},
    {"QueuesHoldLiveRecords", "create 0 4,advance 0 200",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) {
                             Sim.ProcessTable[ProcessOfProgram(Sim, "LOOP")].ProcessState = ProcessStates::Ended;
                           },
                           [](Simulator& Sim, FakePlatform&) {
                             for (ProcessRecord& record : Sim.ProcessTable)
                               if (record.InUse && record.OSNo == 0 && record.ProcessState == ProcessStates::Ended)
                                 record.ProcessState = ProcessStates::Ready;
                           }});
     },
     "in a queue after its record has ended"},
    {"EndLogged", "create 0 3,advance 0 200,start 0 0,advance 0 4000",
     [](RandomClass& Room) {
       // The log keeps only its least detail from now on: the end's line is lost.
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) { Sim.OSLogFrm->LogDetailLevel = 0; }});
     },
     "of OS 0 has gone without an end in the log"},
    {"EndLoggedByItsOwnOS", "create 0 4,advance 0 200,start 0 0,advance 0 500",
     [](RandomClass& Room) {
       Room.PlantAfter(3, {[](Simulator& Sim, FakePlatform&) {
                         const int16_t pid = ProcessOfProgram(Sim, "LOOP");
                         Sim.OSLogFrm->WriteToLog(
                             1, Sim.ProcessTable[pid].ProcessName + "(" + std::to_string(pid) + ") killed", 1);
                       }});
     },
     "was logged by OS 1"},
    {"OSStopShowsState", "create 0 4,advance 0 200,start 0 0,advance 0 500,suspend 0 0,advance 0 100",
     [](RandomClass& Room) {
       Room.PlantAtCheck(4, {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->PCRegTextBox.SetText("77"); }});
     },
     "at the OS stop SUSPEND CPU 0's window shows PC 77"},
    {"WaiterOfAnEndedHolder", "advance 0 10,create 0 12,advance 0 200,start 0 0,advance 0 4000",
     [](RandomClass& Room) {
       Room.PlantAfter(0, {[](Simulator& Sim, FakePlatform&) {
                         Sim.ResourcesWindow().Table.AllocateResource(ProgramRecord(Sim, "COUNT"), 0, false, true);
                       }});
     },
     "waits for resource 0, held by record"},
    {"WaiterLeftAtTheEnd", "create 0 7,advance 0 200,start 0 0,advance 0 1500",
     [](RandomClass& Room) {
       // A wake-up dropped: the parent counts one thread more than it made.
       Room.PlantAfter(4, {[](Simulator& Sim, FakePlatform&) {
                         ++Sim.ProcessTable[ProcessOfProgram(Sim, "CRIT")].ChildThreadCount;
                       }});
     },
     "waits for its threads, and none is left"},
    {"HeldUpAtTheEnd", "create 0 2,advance 0 200,start 0 0,advance 0 300",
     [](RandomClass& Room) {
       // The timed wait's count of seconds dropped: nothing wakes the process any more.
       Room.PlantAfter(4, {[](Simulator& Sim, FakePlatform&) {
                         OSUserForm& os = *Sim.Cpu(0)->OSUserFrm;
                         os.Waiting.SetTag(os.Waiting.Find(ProcessOfProgram(Sim, "NAP")), "0");
                       }});
     },
     "of NAP on OS 0 has not ended 45 s after the person's last action: it stands in WAITING"},
    // RESA of OS 0 waits for resource 3, which RESB of loose CPU 1's own OS took before the
    // person suspended OS 1 in RESB's timed wait: RESA waits for the person's RESUME. With
    // OS 1 running again and RESB's wake-up dropped, RESA waits behind a holder that never
    // lets go.
    {"WaiterBehindAnOSThatRuns",
     "newcpu 0 1,create 0 11,loose 1 5,advance 0 3300,suspend 1 0,start 0 0,advance 0 4000",
     [](RandomClass& Room) {
       Room.PlantAfter(7, {[](Simulator& Sim, FakePlatform&) {
                         OSUserForm& os = *Sim.Cpu(1)->OSUserFrm;
                         os.Waiting.SetTag(os.Waiting.Find(ProcessOfProgram(Sim, "RESB", 1)), "0");
                         os.ResumeRunningProcess();
                       }});
     },
     "of RESA on OS 0 has not ended 60 s after the person's last action: it stands in WAITING"},
    // KEYS on loose CPU 1's own OS waits for a key the person never types: the processes get
    // their while to end. Meanwhile OS 0's workload generator keeps OS 0 busy, until its cycle
    // stops with its processes ready to run.
    {"StillUnderTheGenerator", "newcpu 0 1,loose 1 9,advance 0 3000,start 1 0,autorun 0 1,start 0 0,advance 0 5000",
     [](RandomClass& Room) {
       Room.PlantAfter(7, {[](Simulator& Sim, FakePlatform&) {
                         OSUserForm& os = *Sim.Cpu(0)->OSUserFrm;
                         os.OSCycleTimer.SetEnabled(false);
                         os.AutoRunTimer.SetEnabled(false);
                       }});
     },
     "the processes of OS 0 under its workload generator have stood still 30 s"},
    {"DeadlockMarkLeft", "advance 0 10",
     [](RandomClass& Room) {
       Room.PlantAfter(1, {[](Simulator& Sim, FakePlatform&) {
                         Sim.DeadlockedPids.assign(1, ProgramRecord(Sim, "COUNT"));
                         Sim.DeadlockedPidCount = 1;
                       }});
     },
     "is still marked deadlocked after every process ended"},
    {"CpuStopsWhenThePersonStops", "choose 0 4,reset 0 0,run 0 0,advance 0 100",
     [](RandomClass& Room) {
       Room.PlantAfter(4, {[](Simulator& Sim, FakePlatform&) { Sim.Cpu(0)->StopCommandButton.SetEnabled(false); }});
     },
     "CPU 0 still runs after the person stopped"},
};

void PrintTo(const RuleControl& Control, std::ostream* Out) { *Out << Control.Rule << ": " << Control.Actions; }

class RandomClassControls : public ::testing::TestWithParam<RuleControl> {};

TEST_P(RandomClassControls, TheRuleFiresOnItsPlantedFaultAndNotWithout) {
  const RuleControl& control = GetParam();
  (void)ResultOf("");
  {
    RandomClass room(1);
    const std::string fault = room.Replay(ParseActions(control.Actions));
    EXPECT_EQ(fault, "") << room.Trail();
  }
  RandomClass room(1);
  control.Plant(room);
  const std::string fault = room.Replay(ParseActions(control.Actions));
  EXPECT_NE(fault.find(control.Fires), std::string::npos) << "the rule said: " << fault << "\n" << room.Trail();
}

INSTANTIATE_TEST_SUITE_P(Rules, RandomClassControls, ::testing::ValuesIn(kRuleControls),
                         [](const ::testing::TestParamInfo<RuleControl>& Info) { return std::string(Info.param.Rule); });

}  // namespace
}  // namespace pentavore::random_class
