// Console input and output under the OS: a compiled READ waits for a key, and a key typed into
// the console wakes the reader.

#include "os/compiled_process_fixture.h"
#include "support/compiled_program_runner.h"

namespace pentavore {
namespace {

class ConWaits : public CompiledProcesses {
 protected:
  // READ(B) waits for a key; the program then writes the key's code.
  void LoadReader() { CompileAndLoad({"PROGRAM READER", "VAR B BYTE", "READ(B)", "WRITE(B)", "END"}); }
  bool WaitsForInput(int16_t Pid) const {
    return Holds(OS.Waiting, Pid) && Sim.ProcessTable[Pid].StopReason == 4 && Sim.ProcessTable[Pid].WaitReason == 0;
  }
  IODeviceForm& Device() { return *Sim.IODeviceFrm; }
};

struct ConRequest {
  int16_t Device;
  int16_t Direction;
};

class ConRefused : public ConWaits, public ::testing::WithParamInterface<ConRequest> {};

TEST_P(ConRefused, AnotherDeviceOrDirectionGetsMinusOneAndLeavesTheConsoleAlone) {
  TypeKey('k');
  EXPECT_EQ(OS.IOServiceRequest(0, 0, GetParam().Device, GetParam().Direction, 0, 7, true, true), -1);
  EXPECT_TRUE(Device().InputDataValid);
  EXPECT_EQ(OS.IOServiceRequest(0, 0, 0, 0), 'k');  // the key was still there
  EXPECT_EQ(Device().OutputTextBox.Text(), "k");   // its echo, and nothing else
}

INSTANTIATE_TEST_SUITE_P(Requests, ConRefused,
                         ::testing::Values(ConRequest{1, 0}, ConRequest{1, 2}, ConRequest{0, 3}, ConRequest{0, -1}));

TEST_F(ConWaits, OutputIsServedWithZeroEvenWhenTheConsoleShowsNothing) {
  Device().StopDisplayCheck.SetValue(1);  // "No output display"
  EXPECT_EQ(OS.IOServiceRequest(0, 0, 0, 2, 0, 7, true, true), 0);
  EXPECT_EQ(Device().OutputTextBox.Text(), "");
}

TEST_F(ConWaits, AReadWithoutAKeyWaitsAndTheKeyTypedWakesIt) {
  SetLogDetail(2);
  LoadReader();
  const int16_t pid = CreateProcess("P1");
  Start();
  ASSERT_TRUE(RunLongUntil([&] { return WaitsForInput(pid); }));
  EXPECT_EQ(Device().BlockingPid, pid);
  EXPECT_GE(LogLineAt(Named("P1", pid) + " STOP_WAITIOEVENT"), 0);
  RunCycles(3);
  EXPECT_TRUE(WaitsForInput(pid));  // no key, no wake
  TypeKey('A');
  EXPECT_TRUE(Holds(OS.Ready, pid));
  ASSERT_TRUE(RunLongToTheEnd());
  EXPECT_EQ(Console(), "A65");  // the echo, then the code it read
}

TEST_F(ConWaits, OneKeyWakesOnlyTheLowerPidOfTwoReaders) {
  LoadReader();
  const int16_t first = CreateProcess("P1");
  const int16_t second = CreateProcess("P2");
  Start();
  ASSERT_TRUE(RunLongUntil([&] { return WaitsForInput(first) && WaitsForInput(second); }));
  TypeKey('x');
  EXPECT_TRUE(Holds(OS.Ready, first));
  EXPECT_TRUE(WaitsForInput(second));
  TypeKey('y');
  EXPECT_FALSE(Holds(OS.Waiting, second));
  ASSERT_TRUE(RunLongToTheEnd());
}

// QUICK ends first and frees its slot, which the thread then takes: the thread lies before
// the reader in the table, and a key still goes to the reader.
TEST_F(ConWaits, AThreadWaitingForInputIsPassedBy) {
  CompileAndLoad({"PROGRAM QUICK", "END"});
  const int16_t quick = CreateProcess("P1");
  CompileAndLoad({"PROGRAM TREAD", "VAR B BYTE", "SUB R AS THREAD", "READ(B)", "END SUB", "CALL R", "WAIT", "END"});
  const int16_t parent = CreateProcess("P2");
  LoadReader();
  const int16_t reader = CreateProcess("P3");
  Start();
  ASSERT_TRUE(RunLongUntil([&] { return ThreadsOf(parent).size() == 1 && WaitsForInput(reader); }));
  const int16_t thread = ThreadsOf(parent)[0];
  ASSERT_EQ(thread, quick);
  ASSERT_TRUE(RunLongUntil([&] { return WaitsForInput(thread); }));
  TypeKey('z');
  EXPECT_TRUE(Holds(OS.Ready, reader));
  EXPECT_TRUE(WaitsForInput(thread));
}

TEST_F(ConWaits, WithoutTheOSNoProcessIsMadeToWait) {
  SetLogDetail(3);
  const CompiledRun run =
      CompileLoadAndRun(Sim, Platform, "PROGRAM ALONE\r\nVAR B BYTE\r\nREAD(B)\r\nEND\r\n", {.MaxTicks = 300});
  ASSERT_TRUE(run.Loaded);
  EXPECT_EQ(Device().BlockingPid, -1);
  EXPECT_TRUE(OS.Waiting.Empty());
  for (const std::string& line : LogTexts()) EXPECT_EQ(line.find("STOP_WAITIOEVENT"), std::string::npos);
}

}  // namespace
}  // namespace pentavore
