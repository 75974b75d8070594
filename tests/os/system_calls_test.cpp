// The system calls a program makes under a running OS: what each takes off the stack, what
// it leaves there and what it does.

#include "app/simulator.h"
#include "cpu/interrupt_vectors_form.h"
#include "loader/program_records.h"
#include "memory/memory_page_form.h"
#include "os/os_session_fixture.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// Runs short assembly programs as processes under a started OS session and checks what a system
// call leaves on the stack and in the process record, memory, log and notices. Most tests go
// through RunCall, which builds the program, creates the process, starts the session and runs it
// past the call; the others build their own programs because they need a different stack, a second
// process or a halt. CPU 0 and the process table are shared state, so programs and processes are
// created before Start and the results are read after the run.
class SystemCalls : public OSSession {
 protected:
  // A process that pushes 99, then Pushes in order, makes call Call, sets R09 to 1 and
  // loops; run until R09 is 1 or the session has ended. Returns the pid.
  int16_t RunCall(int16_t Call, const std::vector<int16_t>& Pushes) {
    // The 99 lies under the arguments as a marker: a call that takes one value too many removes
    // it, and one that takes too few leaves something above it.
    std::vector<std::string> code{"PSH #99"};
    for (const int16_t value : Pushes) code.push_back("PSH #" + std::to_string(value));
    // The MOV is reached only if the process gets past the call. The endless loop then keeps it
    // alive, so its stack and record can still be read.
    code.insert(code.end(), {"SWI " + std::to_string(Call), "MOV #1, R09", "L:", "NOP", "JMP $L"});
    CreateProgram(Cpu0, "A", 0);
    for (const std::string& line : code) AppendCode(Cpu0, {line});
    const int16_t pid = CreateProcess("P1");
    Start();
    // The result of RunUntil is not checked here, so a caller that needs the call to have returned
    // must test R09 or StopOS itself.
    RunUntil([this] { return OS.StopOS || Cpu0.Registers.RegisterValueText(9, false) == "1"; });
    return pid;
  }
  std::vector<int16_t> Stack() const { return Cpu0.StackValues; }
};

struct CallCase {
  int16_t Call;
  std::vector<int16_t> Pushes;
  std::vector<int16_t> Left;  // the stack after the call, 99 pushed first
};

// The last value in Pushes is on top when the call is made. For call 11 with {5, 2}, the 2 is
// taken and the 5 stays above the marker, giving {99, 5}.
class CallTable : public SystemCalls, public ::testing::WithParamInterface<CallCase> {};

TEST_P(CallTable, TakesItsArgumentsAndLeavesItsResults) {
  const CallCase& c = GetParam();
  RunCall(c.Call, c.Pushes);
  EXPECT_EQ(Cpu0.Registers.RegisterValueText(9, false), "1");
  EXPECT_EQ(Stack(), c.Left);
  EXPECT_FALSE(OS.StopOS);
}

// A case fits here only if its caller survives and runs on, since the test demands R09 at 1 and a
// session still going. Calls 6 and 8 have tests of their own below.
INSTANTIATE_TEST_SUITE_P(
    Calls, CallTable,
    ::testing::Values(CallCase{9, {}, {99, 0}},                     // the CPU number
                      CallCase{7, {}, {99}},                        // no threads: nothing to wait for
                      CallCase{11, {5, 2}, {99, 5}},                // neither START nor STOP
                      CallCase{12, {6}, {99}},                      // the resource index alone
                      CallCase{13, {6}, {99}}, CallCase{14, {6}, {99}},
                      CallCase{5, {40, 3}, {99}},                   // start address and priority
                      CallCase{15, {0, 2, 0}, {99}},                // OPEN: port and direction
                      CallCase{18, {}, {99}}, CallCase{19, {}, {99}},
                      CallCase{20, {10, 30}, {99, 0}},              // size and array address; served
                      CallCase{21, {30}, {99}}, CallCase{22, {30}, {99}}));

class UnknownCall : public SystemCalls, public ::testing::WithParamInterface<int16_t> {};

TEST_P(UnknownCall, RaisesExceptionZeroAndEndsTheCaller) {
  SetLogDetail(2);
  const int16_t pid = RunCall(GetParam(), {});
  EXPECT_TRUE(OS.StopOS);
  EXPECT_EQ(Platform.LastNotice().Text, "Unknown exception 0");
  EXPECT_GE(LogLineAt(Named("P1", pid) + " STOP_KILL"), 0);
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
}

// 0, 3 and 4 lie below the lowest number in the table above, 23 is one past its highest, and -1
// covers a negative number.
INSTANTIATE_TEST_SUITE_P(Numbers, UnknownCall, ::testing::Values(0, 3, 4, 23, -1));

// The cell starts at the pushed address: its type byte is at 10 and the ten characters follow at
// 11 to 20.
TEST_F(SystemCalls, DateWritesTheDayAsAStringCellInPageZero) {
  const int16_t pid = RunCall(8, {10});
  EXPECT_EQ(Stack(), std::vector<int16_t>{99});
  MemoryPageForm* memory = Sim.ProcessTable[pid].DataMemoryWindow;
  ASSERT_NE(memory, nullptr);
  std::string text;
  for (int16_t addr = 11; addr <= 20; ++addr) text += static_cast<char>(memory->Memory.PeekByte(0, addr));
  EXPECT_EQ(memory->Memory.PeekByte(0, 10), 3);  // a string cell
  EXPECT_EQ(text, "07/03/2024");
}

// With the same layout, a cell at 250 would need addresses 250 to 260, which runs over the page.
TEST_F(SystemCalls, ADateThatDoesNotFitEndsTheCallerWithTheMemoryError) {
  const int16_t pid = RunCall(8, {250});
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
  bool reported = false;
  for (const std::string& text : NoticeTexts()) reported = reported || text.find("page violation") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());  // the session ended with its last process
}

// A memory error of one process stops its run; the session goes on with the next process,
// its START never offered meanwhile (a second START would count one session twice).
TEST_F(SystemCalls, AProcessesMemoryErrorLeavesStartDisabledWhileTheSessionGoesOn) {
  // BAD stores a byte at 20 and then loads a word from there, so the error arises while it runs,
  // not when it is created.
  CreateProgram(Cpu0, "BAD", 0);
  AppendCode(Cpu0, {"MOV #3, R01", "STB R01, 20", "LDW 20, R02", "HLT"});
  const int16_t bad = CreateProcess("P1");
  CreateProgram(Cpu0, "LOOP", 100);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  const int16_t loop = CreateProcess("P2");
  ASSERT_GE(bad, 0);
  ASSERT_GE(loop, 0);
  Start();
  // Waits until the program counter has left 0, so the 30 cycles that follow are spent in a
  // session already executing code.
  ASSERT_TRUE(RunUntil([this] { return Cpu0.PCRegTextBox.Text() != "0" || OS.StopOS; }));
  RunCycles(30);
  ASSERT_FALSE(OS.StopOS);
  EXPECT_FALSE(OS.StartCommandButton.Enabled());
  EXPECT_FALSE(OS.StepCommand.Enabled());
  // Starting again must change nothing: the scheduler count stays at 1, not 2.
  Start();
  EXPECT_EQ(Sim.ActiveSchedulerCount, 1);
}

// RunCall would not do here, because its 99 would be taken as the missing argument. The program
// therefore makes the call on an empty stack.
TEST_F(SystemCalls, AMissingArgumentIsTheStacksError) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"SWI 6", "HLT"});
  const int16_t pid = CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunToTheEnd());
  bool reported = false;
  for (const std::string& text : NoticeTexts())
    reported = reported || text.find("Stack underflow, i.e. the stack is empty!") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
}

// The 1 on top asks for a start and the 3 beneath it is the period, so both are taken. The
// countdown begins at the full period.
TEST_F(SystemCalls, TheIntervalTimerRunsUntilNoProcessUsesIt) {
  const int16_t pid = RunCall(11, {3, 1});
  EXPECT_EQ(Stack(), std::vector<int16_t>{99});
  const ProcessRecord& record = Sim.ProcessTable[pid];
  EXPECT_TRUE(record.TimerEnabled);
  EXPECT_EQ(record.TimerPeriod, 3);
  EXPECT_EQ(record.TimerCountdown, 3);
  EXPECT_TRUE(Cpu0.IntVectorsFrm->UserTimer.Enabled());
}

TEST_F(SystemCalls, TheLastEndSwitchesTheUserTimerOff) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"PSH #3", "PSH #1", "SWI 11", "NOP", "HLT"});
  CreateProcess("P1");
  Start();
  // The timer must be seen running first; otherwise the final check would also pass if it had
  // never been switched on.
  ASSERT_TRUE(RunUntil([this] { return Cpu0.IntVectorsFrm->UserTimer.Enabled(); }));
  ASSERT_TRUE(RunToTheEnd());
  EXPECT_FALSE(Cpu0.IntVectorsFrm->UserTimer.Enabled());
}

// The 4 pushed as the argument must reappear as the seconds in the log line.
TEST_F(SystemCalls, ATimedWaitSavesTheContextAndNamesItsSeconds) {
  SetLogDetail(2);
  const int16_t pid = RunCall(6, {4});
  EXPECT_EQ(Sim.ProcessTable[pid].StopReason, 5);
  EXPECT_GE(LogLineAt(Named("P1", pid) + " STOP_WAITCMD: 4"), 0);
}

TEST_F(SystemCalls, AThreadThatEndsStopsAloneAndItsParentGoesOn) {
  SetLogDetail(2);
  Sim.StartCpu();
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L", "T:", "MOV #2, R03", "HLT"});
  const int16_t p = CreateProcess("P");
  // The thread enters P's code at the instruction after T:, which P never reaches because it loops
  // at L.
  const int16_t t = CreateThreadedProgramCode(Sim, p, "T", AddressOf("MOV #2, R03"), -1, 0);
  Sim.ProcessTable[t].ProcessName = "T";
  // The thread is not made by a system call here, so the test itself sets the parent's count and
  // queues the thread. The count of 1 is what the thread's end must bring back to 0.
  Sim.ProcessTable[p].ChildThreadCount = 1;
  OS.AdmitToReadyQueue(t);
  Start();
  ASSERT_TRUE(RunUntil([&] { return !Sim.ProcessTable[t].InUse; }));
  EXPECT_GE(LogLineAt(Named("T", t) + " STOP_CHILD"), 0);
  EXPECT_GE(LogLineAt(Named("T", t) + "  stopped"), 0);
  EXPECT_EQ(Sim.ProcessTable[t].StopReason, 12);
  EXPECT_EQ(Sim.ProcessTable[p].ChildThreadCount, 0);
  EXPECT_TRUE(Sim.ProcessTable[p].InUse);
  EXPECT_EQ(Pids(OS.Running), std::vector<int16_t>{p});
}

TEST_F(SystemCalls, AnExceptionAtDispatchWithoutHandlerLeavesTheCPUStoppedForTheHandBack) {
  CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"L:", "NOP", "JMP $L"});
  const int16_t pid = CreateProcess("P1");
  // Set by hand on a process that has never waited, so the first dispatch already finds the
  // timeout and raises exception 12.
  Sim.ProcessTable[pid].WaitTimeoutState = 2;  // its timed message wait ran out
  Start();
  RunCycles(1);
  EXPECT_EQ(Platform.LastNotice().Text, "Unknown exception 12");
  EXPECT_FALSE(Sim.ProcessTable[pid].InUse);
  EXPECT_GE(LogLineAt(Named("P1", pid) + "  killed"), 0);
  EXPECT_FALSE(Sim.CPUTable[0].Busy);
  EXPECT_TRUE(OS.Running.Empty());
  // The first cycle ends the process and leaves the CPU idle; the end of the session and the
  // hand-back are checked after this second one.
  RunCycles(1);
  EXPECT_TRUE(OS.StopOS);
  EXPECT_TRUE(Cpu0.RunCommand.Enabled());  // handed back
  EXPECT_EQ(Cpu0.CurrentOSNo, -1);
}

TEST_F(SystemCalls, ProgramIsValidOnlyForRecordsInUse) {
  const int16_t program = CreateProgram(Cpu0, "A", 0);
  AppendCode(Cpu0, {"HLT"});
  const int16_t ended = CreateProcess("P1");
  EXPECT_TRUE(OS.ProgramIsValid(ended));
  Start();
  ASSERT_TRUE(RunToTheEnd());
  // The program has a record of its own, which stays in use after the process made from it has
  // ended.
  EXPECT_TRUE(OS.ProgramIsValid(program));
  EXPECT_FALSE(OS.ProgramIsValid(ended));  // its slot is free
  EXPECT_FALSE(OS.ProgramIsValid(-1));
  // The table size is one past the last index, so this and -1 test both bounds.
  EXPECT_FALSE(OS.ProgramIsValid(ProcessTableSize(Sim.ProcessTable)));
}

}  // namespace
}  // namespace pentavore
