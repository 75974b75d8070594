// The execute stage on one instruction at a time: results, flags, jumps, the stack and
// strings, the faults that become exceptions and those that stop the run.

#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

using ExecuteStageTest = RunningFixture;

// R1 and R2 are loaded into R01 and R02 before the instruction runs, and Register says which of
// the two is read back: INC, DEC and SWP are checked in R01, the others in R02. In ExpectedSR, 1
// goes with a zero outcome and 2 with a negative one.
struct ResultCase {
  std::string Instruction;
  int16_t R1, R2;
  int16_t Register;  // where the result goes
  int16_t Expected;
  int16_t ExpectedSR;
};

// The second operand is the left-hand side: SUB with R01=3 and R02=4 gives 4 - 3 = 1. DIV cuts
// toward zero, so 7 / -2 gives -3, while SHR rounds halves to the even number: 5 / 2 = 2.5 gives
// 2, 7 / 2 = 3.5 gives 4 and -1 / 2 = -0.5 gives 0. SHL by 0 and SHR by -1 leave R02 as it is.
TEST_F(ExecuteStageTest, ArithmeticAndLogicGiveOperandTwoOpOperandOne) {
  const std::vector<ResultCase> cases{
      {"ADD R01, R02", 3, 4, 2, 7, 0},         {"SUB R01, R02", 3, 4, 2, 1, 0},
      {"SUB R01, R02", 5, 4, 2, -1, 2},        {"SUBU R01, R02", 5, 3, 2, 2, 0},
      {"MUL R01, R02", -3, 4, 2, -12, 2},      {"DIV R01, R02", -2, 7, 2, -3, 2},
      {"INC R01", 9, 0, 1, 10, 0},             {"DEC R01", 1, 0, 1, 0, 1},
      {"AND R01, R02", 12, 10, 2, 8, 0},       {"OR R01, R02", 12, 10, 2, 14, 0},
      {"NOT R01, R02", 3, 0, 2, -4, 2},        {"SHL R01, R02", 2, 3, 2, 12, 0},
      {"SHL R01, R02", 0, 3, 2, 3, 0},         {"SHR R01, R02", 1, 3, 2, 2, 0},
      {"SHR R01, R02", 1, 5, 2, 2, 0},         {"SHR R01, R02", 1, 7, 2, 4, 0},
      {"SHR R01, R02", 1, -1, 2, 0, 1},        {"SHR R01, R02", 1, -3, 2, -2, 2},
      {"SHR R01, R02", -1, 3, 2, 3, 0},        {"MOV R01, R02", -5, 0, 2, -5, 2},
      {"CMP R01, R02", 5, 5, 2, 5, 1},  // CMP sets the flags only
      {"SWP R01, R02", 1, 2, 1, 2, 0},
  };
  for (const ResultCase& c : cases) {
    SCOPED_TRACE(c.Instruction + " with R01=" + std::to_string(c.R1) + ", R02=" + std::to_string(c.R2));
    SetReg(1, c.R1);
    SetReg(2, c.R2);
    // The flags start at 0 so that a case is judged on the flags its own instruction sets, not on
    // those the row before it left.
    Cpu0.Registers.SetSpecialRegisterValue(kStatusRegister, 0);
    Execute(c.Instruction);
    EXPECT_EQ(Reg(c.Register), c.Expected);
    EXPECT_EQ(SR(), c.ExpectedSR);
    EXPECT_EQ(Cpu0.SRRegTextBox.Text(), std::to_string(c.ExpectedSR));
  }
  EXPECT_TRUE(Platform.Boxes.empty()) << ::testing::PrintToString(NoticeTexts());
}

// A fault of the arithmetic goes to the program's exception handler; without one the
// program is told and stopped. The result is not produced.
TEST_F(ExecuteStageTest, OverflowAndDivisionByZeroRaiseExceptionsInsteadOfAResult) {
  struct FaultCase {
    std::string Instruction;
    int16_t R1, R2;
    std::string Notice;
    int16_t SR;
  };
  // The overflow rows leave the range of a signed word: 32767 + 1, 300 * 300 = 90000, 1 shifted
  // left by 15 = 32768, and -32768 / -1 = 32768. SUBU differs: -32767 - 1 = -32768 would still
  // fit, yet it is expected to overflow. Overflow leaves 4 in SR, division by zero leaves it at 0.
  for (const FaultCase& c : {FaultCase{"ADD R01, R02", 1, 32767, "Exception: Integer overflow", 4},
                             FaultCase{"MUL R01, R02", 300, 300, "Exception: Integer overflow", 4},
                             FaultCase{"SUBU R01, R02", 1, -32767, "Exception: Integer overflow", 4},
                             FaultCase{"SHL R01, R02", 15, 1, "Exception: Integer overflow", 4},
                             FaultCase{"DIV R01, R02", -1, -32768, "Exception: Integer overflow", 4},
                             FaultCase{"DIV R01, R02", 0, 7, "Exception: Integer divide by 0", 0}}) {
    SCOPED_TRACE(c.Instruction);
    SetReg(1, c.R1);
    SetReg(2, c.R2);
    Cpu0.Registers.Flags.WriteSR(0);
    // StopRun is lowered for each row, because the row before left it raised and the last check
    // would then prove nothing.
    Cpu0.StopRun = false;
    ASSERT_TRUE(Cpu0.InstDecoder(c.Instruction));
    ASSERT_EQ(Cpu0.InstReadOperands(0, 0), 0);
    Cpu0.InstExecute(0);
    // Result stays at the 0 a fresh decode gives it, so no wrapped or partial value is left for a
    // later step to write back.
    EXPECT_EQ(Cpu0.CurrentDecoded().Result, 0);
    EXPECT_EQ(SR(), c.SR);
    EXPECT_EQ(Platform.LastNotice(), (Notice{c.Notice, 16}));
    EXPECT_TRUE(Cpu0.StopRun);
  }
}

// The decoder accepts these texts; the refusal comes only in InstExecute. IN itself can be
// executed, as #0 and #1 show in the console test, so here it is the operand #2 that makes it
// illegal.
TEST_F(ExecuteStageTest, UnexecutableInstructionsAreIllegalOpCodesThatStopTheRun) {
  DrivenByOS();
  for (const std::string instruction : {"TABE 10", "TABI 10, #1", "IN #2, R01"}) {
    // The stop flag, the notices and the OS calls are emptied per instruction, so that LastNotice
    // and Calls.back() belong to this one.
    Cpu0.StopRun = false;
    Platform.Boxes.clear();
    OS.Calls.clear();
    ASSERT_TRUE(Cpu0.InstDecoder(instruction));
    Cpu0.InstReadOperands(0, 0);
    Cpu0.InstExecute(0);
    const std::string mnemonic = instruction.substr(0, instruction.find(' '));
    EXPECT_EQ(Platform.LastNotice(), (Notice{"Illegal op code " + mnemonic, 16, "Error 2005 - CPU 0: Runtime Error"}));
    EXPECT_EQ(OS.Calls.back(), "EndOfRun 0 kill");
    EXPECT_TRUE(Cpu0.StopRun);
  }
}

TEST_F(ExecuteStageTest, ConditionalJumpsTestTheFlagsOrWithForwardingTheForwardedOnes) {
  // For R1=3 and R2=5 the CMP works out 5 - 3 = 2, which is neither zero nor negative, so JGT is
  // taken and JLE would not be.
  struct JumpCase {
    std::string Jump;
    int16_t R1, R2;  // CMP R01, R02 sets the flags from R02 - R01
    bool Taken;
  };
  const std::vector<JumpCase> cases{
      {"JGT", 3, 5, true},  {"JGT", 5, 5, false}, {"JEQ", 5, 5, true},  {"JZR", 4, 5, false},
      {"JNE", 4, 5, true},  {"JNZ", 5, 5, false}, {"JGE", 5, 5, true},  {"JGE", 6, 5, false},
      {"JLT", 6, 5, true},  {"JLT", 5, 5, false}, {"JLE", 5, 5, true},  {"JLE", 4, 5, false},
  };
  for (const bool forwarding : {false, true}) {
    Pipeline().OpndFwdCheck.SetValue(forwarding ? 1 : 0);
    for (const JumpCase& c : cases) {
      SCOPED_TRACE(c.Jump + (forwarding ? " forwarded" : ""));
      SetReg(1, c.R1);
      SetReg(2, c.R2);
      Execute("CMP R01, R02");
      Execute(c.Jump + " 100");
      // A jump not taken must leave PCRegister just behind the jump itself, which is its address
      // plus its size.
      EXPECT_EQ(Cpu0.PCRegister, c.Taken ? 100 : Cpu0.CurrentDecoded().Address + Cpu0.CurrentDecoded().ByteSize);
    }
  }
  // With forwarding the jump follows the last flag-setting instruction executed, whatever
  // the flag boxes show meanwhile.
  Execute("CMP R01, R01");
  // Forwarding is still on from the loop's last pass. CMP R01, R01 gave zero and this line wipes
  // that from the status register, so a jump that read the register would fall through; reaching
  // 200 proves it used the forwarded flags.
  Cpu0.Registers.Flags.WriteSR(0);
  Execute("JEQ 200");
  EXPECT_EQ(Cpu0.PCRegister, 200);
}

// The register is lowered first and tested afterwards. Starting at 1 it becomes 0 and the loop
// ends; starting at 0 it becomes -1 and the jump is taken, so the test is for "not zero", not for
// "above zero".
TEST_F(ExecuteStageTest, LoopCountsDownAndFallsThroughAtZero) {
  SetReg(3, 1);
  Execute("LOOP 50, R03");
  EXPECT_EQ(Reg(3), 0);
  EXPECT_EQ(Cpu0.PCRegister, Cpu0.CurrentDecoded().Address + Cpu0.CurrentDecoded().ByteSize);
  Execute("LOOP 50, R03");
  EXPECT_EQ(Reg(3), -1);
  EXPECT_EQ(Cpu0.PCRegister, 50);
}

// MSF saves the frame mark and leaves a slot that CAL fills with the return address; RET
// takes both back.
TEST_F(ExecuteStageTest, CallFramesAreMarkedFilledAndTakenBack) {
  Cpu0.StackFrameReg = 0;
  Execute("MSF");
  // The top entry is the empty slot and the one below it is the saved frame mark; both happen to
  // be 0 here.
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{0, 0}));
  EXPECT_EQ(Cpu0.StackFrameReg, 0);
  Cpu0.Registers.PCRegisterVirtual = 23;  // the fetch address behind the call
  Execute("CAL 40");
  // CAL overwrites the slot instead of pushing, so the stack is still two entries deep and the
  // mark below is untouched.
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{23, 0}));
  EXPECT_EQ(Cpu0.PCRegister, 40);
  // The 9 spoils the frame register so that the 0 seen after RET can only have come from the mark
  // saved on the stack.
  Cpu0.StackFrameReg = 9;
  Execute("RET");
  EXPECT_TRUE(Cpu0.StackValues.empty());
  EXPECT_EQ(Cpu0.StackFrameReg, 0);
  EXPECT_EQ(Cpu0.PCRegister, 23);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 23);

  // Without a frame there is no slot for the return address.
  Cpu0.StopRun = false;
  // The RET above emptied the stack, which is what makes this CAL frameless; an MSF in between
  // would turn the fault into an ordinary call.
  ASSERT_TRUE(Cpu0.InstDecoder("CAL 40"));
  Cpu0.InstReadOperands(0, 0);
  Cpu0.InstExecute(0);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Call stack frame error!", 16, "Error 3000 - CPU 0: Runtime Error"}));
  EXPECT_TRUE(Cpu0.StopRun);
}

TEST_F(ExecuteStageTest, StringsAreMovedComparedAndConvertedByteByByte) {
  Memory().WriteMemoryBytes(0, 10, std::vector<uint8_t>{'A', 'B', 'C', 0}, false);
  Memory().WriteMemoryBytes(0, 20, std::vector<uint8_t>{'A', 'B', 'D', 0}, false);
  Memory().WriteMemoryBytes(0, 30, std::vector<uint8_t>{'A', 'B', 0}, false);
  // The 9s are filler that shows how far a copy reaches: after MVS 10, 40 the fifth byte must
  // still be 9, because copying ends with the terminating 0.
  Memory().WriteMemoryBytes(0, 40, std::vector<uint8_t>{9, 9, 9, 9, 9}, false);
  struct CompareCase {
    std::string Instruction;
    int16_t Result;
  };
  // The result is the second string's byte minus the first's at the first difference: 'D' - 'C' =
  // 1. Where one string ends earlier its 0 takes part, so "ABC" against "AB" gives 0 - 67 = -67,
  // and the reverse gives 67.
  for (const CompareCase& c : {CompareCase{"CPS 10, 20", 1}, CompareCase{"CPS 10, 10", 0},
                               CompareCase{"CPS 10, 30", -67}, CompareCase{"CPS 30, 10", 67}}) {
    Execute(c.Instruction);
    EXPECT_EQ(Cpu0.CurrentDecoded().Result, c.Result) << c.Instruction;
  }
  Execute("MVS 10, 40");
  for (int16_t i = 0; i < 5; ++i) EXPECT_EQ(Memory().PeekByte(0, 40 + i), (std::vector<uint8_t>{'A', 'B', 'C', 0, 9}[i]));
  Execute("MVS 30, 40");  // an empty copy still ends with one 0
  // Address 42 held the 'C' of the copy before, so a 0 here shows that the terminator was written
  // again.
  EXPECT_EQ(Memory().PeekByte(0, 42), 0);

  struct ConvertCase {
    int16_t Value;
    std::string Text;
  };
  // The first character is kept for the sign: a blank for zero and positive numbers, a minus for
  // negative ones.
  for (const ConvertCase& c : {ConvertCase{0, " 0"}, ConvertCase{-5, "-5"}, ConvertCase{123, " 123"}}) {
    SetReg(1, c.Value);
    Execute("CVS R01, 60");
    EXPECT_EQ(Memory().ReadMemoryString(0, 60, false), c.Text);
  }
  struct NumberCase {
    std::string Text;
    int16_t Value;
  };
  // Text is read as far as it forms a number, so "-7x" gives -7 and "abc" gives 0. Fractions are
  // rounded with halves going to the even number: 2.5 becomes 2 and 3.5 becomes 4.
  for (const NumberCase& c : {NumberCase{" 12", 12}, NumberCase{"2.5", 2}, NumberCase{"3.5", 4},
                              NumberCase{"-7x", -7}, NumberCase{"abc", 0}}) {
    Memory().WriteMemoryString(0, 80, c.Text + std::string(1, '\0'), false);
    Execute("CVI 80, R05");
    EXPECT_EQ(Reg(5), c.Value) << c.Text;
  }
}

TEST_F(ExecuteStageTest, SoftwareInterruptsAreSystemCallsOfARunningOS) {
  // With no OS and no vector nothing happens beyond the push.
  Execute("SWI #5");
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{5}));
  EXPECT_EQ(Cpu0.CurrentDecoded().JumpState, 0);

  DrivenByOS();
  OS.SystemCallResult = 0;
  Execute("SWI #9");
  // The 5 of the first SWI is still below the 9, since nothing took it off. OS.Calls holds a
  // single entry because the first SWI ran before the OS was attached.
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{9, 5}));
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"SystemCall 0"}));
}

TEST_F(ExecuteStageTest, ConsoleInputAndOutputGoThroughTheOS) {
  DrivenByOS();
  OS.InputReady = true;
  OS.InputByte = 65;
  Execute("IN #0, R01");
  EXPECT_EQ(Reg(1), 65);
  SetReg(2, 7);
  Execute("OUT R02, #0");
  Execute("OUT 300, #1");
  // For IN, #0 reads without blocking and #1 blocks, as the next step shows. The 7 in the second
  // IO entry is the value held in R02.
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"NotBlocking", "IO 0 0 0 0 0 0 chars typed",
                                                "IO 0 0 0 2 0 7 stream literal", "IO 0 1 0 2 0 44 chars typed"}));

  // A blocking read with no key waiting asks the OS to make the process wait.
  OS.Calls.clear();
  OS.InputReady = false;
  Execute("IN #1, R01");
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"Blocking", "InputRequest 0"}));

  // A string comes in one character per execution, up to a carriage return.
  OS.InputReady = true;
  // The same instruction is executed anew for each key, and the CPU keeps its place in between, so
  // 'I' lands at 101 and not on top of 'H'. The carriage return is not stored: it writes the
  // closing 0 and sets StringInputAddress to -1.
  for (const int16_t key : {int16_t{'H'}, int16_t{'I'}, int16_t{13}}) {
    OS.InputByte = key;
    Execute("IN #1, 100");
  }
  EXPECT_EQ(Memory().PeekByte(0, 100), 'H');
  EXPECT_EQ(Memory().PeekByte(0, 101), 'I');
  EXPECT_EQ(Memory().PeekByte(0, 102), 0);
  EXPECT_EQ(Cpu0.StringInputAddress, -1);
}

TEST_F(ExecuteStageTest, HaltEndsTheProgramAndIsSystemCallOneUnderARunningOS) {
  Cpu0.StopRun = false;
  Execute("HLT");
  EXPECT_TRUE(Cpu0.StopRun);
  EXPECT_TRUE(Cpu0.HaltInstruction);
  // Without an OS, HLT stops the run by itself and pushes nothing; with one, it pushes 1 and
  // leaves the rest to the system call.
  EXPECT_TRUE(Cpu0.StackValues.empty());

  DrivenByOS();
  Execute("HLT");
  EXPECT_EQ(StackTopFirst(), (std::vector<int16_t>{1}));
  EXPECT_EQ(OS.Calls, (std::vector<std::string>{"SystemCall 0"}));
}

}  // namespace
}  // namespace pentavore
