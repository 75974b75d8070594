// Interrupt vectors, requests and their servicing: handler entry and IRET, the exception
// interrupt and its guarded ranges, the software interrupt, the user timer and the
// interrupt window's own controls.

#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

class InterruptsTest : public RunningFixture {
 protected:
  InterruptVectorsForm& Window() { return *Cpu0.IntVectorsFrm; }
  // A program of NOPs, so that every address from 0 to Count - 1 holds a row.
  void NopsUpTo(int Count) { LoadCode(std::vector<std::string>(Count, "NOP")); }
};

// MOV #1,R01 at 0, MOV #2,R02 at 6, HLT at 12; the INT2 handler at 13, the INT5 one at 26.
const std::vector<std::string> kTwoHandlers = {
    "MOV #1, R01", "MOV #2, R02", "HLT",         "MOV #7, R03", "STB R03, 50", "IRET",
    "MOV #8, R03", "STB R03, 51", "IRET"};

TEST_F(InterruptsTest, HandlersAreEnteredOneAtATimeAndIRETReturnsWithTheRegisters) {
  Program().InterruptVectors[1] = 13;
  Program().InterruptVectors[4] = 26;
  LoadCode(kTwoHandlers);
  EXPECT_EQ(Window().IntVectorTextBox[1].Text(), "13");
  Window().TriggerInt2(0);
  Window().TriggerInt5(0);
  Window().WatchInt[4].SetValue(1);
  Run();
  // INT2 ran after the first instruction; INT5 waited for its IRET.
  EXPECT_EQ(WithoutTime(Platform.LastNotice().Text),
            "CPU 0: Run time =  - Stopped at interrupt routine entry (Addr=0026)");
  EXPECT_EQ(Memory().PeekByte(0, 50), 7);
  EXPECT_EQ(Memory().PeekByte(0, 51), 0);
  ASSERT_EQ(Cpu0.StackValues.size(), 34u);  // R00 to R31, the frame mark, the return address
  EXPECT_EQ(StackTopFirst()[0], 6);
  EXPECT_EQ(StackTopFirst()[1], -1);
  EXPECT_EQ(StackTopFirst()[32], 1);  // R01, under R31 to R02
  EXPECT_TRUE(Cpu0.InterruptInProgress);

  Run();
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Memory().PeekByte(0, 51), 8);
  EXPECT_EQ(Reg(3), 0);  // the handlers' registers are the program's again
  EXPECT_EQ(Reg(2), 2);
  EXPECT_TRUE(Cpu0.StackValues.empty());
  EXPECT_EQ(Cpu0.StackFrameReg, -1);
  EXPECT_FALSE(Cpu0.InterruptInProgress);
}

// A vector typed into the window reaches the running program through TRIGGER.
TEST_F(InterruptsTest, AVectorTypedIntoTheWindowIsServedForTheRunningProgram) {
  LoadCode(kTwoHandlers);
  Window().IntVectorTextBox[5].SetText("26");
  Window().IntVectorTextBoxChange(5);
  EXPECT_TRUE(Window().TrigCommandButton[5].Enabled());
  Window().TrigCommandButton[5].RaiseClick();
  Run();
  EXPECT_TRUE(Cpu0.HaltInstruction);
  EXPECT_EQ(Memory().PeekByte(0, 51), 8);
  EXPECT_TRUE(Cpu0.StackValues.empty());
}

TEST_F(InterruptsTest, ARequestWhoseHandlerRowIsGoneIsDroppedForTheNextOne) {
  NopsUpTo(20);
  Program().InterruptVectors[0] = 99;  // no row there
  Program().InterruptVectors[1] = 10;
  Program().PendingInterrupts[0] = 1;
  Program().PendingInterrupts[1] = 1;
  bool suspend = false;
  Window().ServiceIntRequests(0, suspend);
  EXPECT_EQ(Program().PendingInterrupts[0], 0);
  EXPECT_EQ(Program().PendingInterrupts[1], 0);
  EXPECT_EQ(Cpu0.PCRegister, 10);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 10);
}

// The handler of an exception is the end of the innermost guarded range around the PC.
TEST_F(InterruptsTest, ExceptionsFindTheInnermostGuardedRangeAndStackTheirNumbers) {
  NopsUpTo(46);
  Program().ExceptionHandlers = {{0, 40}, {10, 30}};
  Program().ExceptionHandlerCount = 2;
  Cpu0.PCRegister = 20;
  Window().TriggerInt3(1);
  EXPECT_EQ(Program().InterruptVectors[2], 30);
  Cpu0.PCRegister = 35;
  Window().TriggerInt3(2);
  EXPECT_EQ(Program().InterruptVectors[2], 40);
  EXPECT_EQ(Program().PendingInterrupts[2], 2);
  EXPECT_EQ(Program().ExceptionNumbers[0], 1);
  EXPECT_EQ(Program().ExceptionNumbers[1], 2);
  EXPECT_TRUE(Platform.Boxes.empty());

  // The later exception's number goes with the first entry, on top of the frame.
  bool suspend = false;
  Window().ServiceIntRequests(0, suspend);
  EXPECT_EQ(StackTopFirst()[0], 2);
  EXPECT_EQ(Cpu0.PCRegister, 40);

  // Outside every range there is no handler: the program is told and stopped.
  Cpu0.InterruptInProgress = false;
  Cpu0.PCRegister = 45;
  Cpu0.StopRun = false;
  Window().TriggerInt3(2);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Exception: Integer overflow", 16}));
  EXPECT_TRUE(Cpu0.StopRun);
}

TEST_F(InterruptsTest, ExceptionsWithNowhereToGoEndTheRun) {
  NopsUpTo(10);
  DrivenByOS();
  Program().InterruptVectors[2] = 5;
  Window().IntVectorTextBox[2].SetText("5");
  // Four exception numbers can wait; a fifth has no place.
  for (int i = 0; i < 4; ++i) Window().TriggerInt3(3);
  EXPECT_TRUE(Platform.Boxes.empty());
  Window().TriggerInt3(3);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Exception: No memory", 16}));
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"EndOfRun 0 kill"}));

  Sim.CPUTable[0].CurrentProcess = -1;
  Window().TriggerInt3(7);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Unknown exception 7", 16}));

  Sim.CPUTable[0].CurrentProcess = 0;
  Window().TriggerInt5(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"There is no handler for interrupt 5", 48}));
  // Console input, the timer and SWI without a handler are simply ignored.
  Platform.Boxes.clear();
  Window().TriggerInt1(0);
  Window().TriggerInt2(0);
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(InterruptsTest, TheSoftwareInterruptIsASystemCallUnlessTheWindowHasAVector) {
  NopsUpTo(10);
  EXPECT_EQ(Window().TriggerInt4(), -1);
  DrivenByOS();
  OS.SystemCallResult = 42;
  EXPECT_EQ(Window().TriggerInt4(), 42);
  Window().IntVectorTextBox[3].SetText("4");
  EXPECT_EQ(Window().TriggerInt4(), -1);
  EXPECT_EQ(Sim.InterruptVectorTable[3].Pending, 1);
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"SystemCall 0"}));
}

TEST_F(InterruptsTest, TheUserTimerRaisesINT2EveryPeriodWhileNoHandlerRuns) {
  Program().TimerEnabled = true;
  Program().TimerPeriod = Program().TimerCountdown = 3;
  Program().InterruptVectors[1] = 0;
  Window().UserTimer.SetEnabled(true);
  Platform.Advance(6000);
  EXPECT_EQ(Program().PendingInterrupts[1], 2);
  Cpu0.InterruptInProgress = true;
  Platform.Advance(3000);
  EXPECT_EQ(Program().PendingInterrupts[1], 2);
  Cpu0.InterruptInProgress = false;
  Program().TimerEnabled = false;
  Platform.Advance(1000);
  EXPECT_FALSE(Window().UserTimer.Enabled());
}

TEST_F(InterruptsTest, TheWindowsBoxesButtonsAndNotices) {
  NopsUpTo(10);
  Window().SetInterruptVectorAddress(2, 6);
  EXPECT_EQ(Window().IntVectorTextBox[1].Text(), "6");
  EXPECT_TRUE(Window().WatchInt[1].Enabled());
  Window().ClearAllCommand.RaiseClick();
  for (int i = 0; i < kInterruptVectorCount; ++i) {
    EXPECT_EQ(Window().IntVectorTextBox[i].Text(), "");
    EXPECT_FALSE(Window().WatchInt[i].Enabled());
    EXPECT_FALSE(Window().TrigCommandButton[i].Enabled());
  }

  Window().IntVectorTextBox[0].SetText("x1");
  Window().IntVectorTextBoxChange(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Numeric int address is required", 48}));
  Window().TrigCommandButtonClick(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Numeric interrupt address is expected", 16}));
  Window().IntVectorTextBox[0].SetText("99");
  Window().TrigCommandButtonClick(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Cannot locate interrupt address 99", 16}));
}

}  // namespace
}  // namespace pentavore
