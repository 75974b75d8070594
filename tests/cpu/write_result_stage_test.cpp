// The write-result stage: what it writes, when it must wait, the flags, the program
// counter and the reservations it frees.

#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

class WriteResultTest : public RunningFixture {
 protected:
  // Decodes, reads and executes; the write result is left to the test.
  void UpToWrite(const std::string& Instruction) {
    ASSERT_TRUE(Cpu0.InstDecoder(Instruction));
    Cpu0.CurrentDecoded().StatusPending = Sim.OpcodeTable[Cpu0.CurrentDecoded().OpcodeIndex].UpdatesStatusFlags;
    ASSERT_EQ(Cpu0.InstReadOperands(0, 0), 0);
    Cpu0.InstExecute(0);
  }
};

TEST_F(WriteResultTest, ARegisterStillToBeReadByAnEarlierInstructionIsNotWrittenYet) {
  UpToWrite("ADD #4, R02");
  Cpu0.Registers.MarkRegisterAccessStatus(2, 1, true);
  Cpu0.Registers.SetAccessWord(2, 1);  // only the read is pending
  EXPECT_FALSE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(Reg(2), 0);
  Cpu0.Registers.SetAccessWord(2, 2 + 32);
  EXPECT_TRUE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(Reg(2), 4);
}

TEST_F(WriteResultTest, FlagsAreSetAndOlderFlagSettersAreDone) {
  Cpu0.Registers.PCRegisterVirtual = 10;
  // Older means fetched earlier: the entry at address 4 fetched after this one stays.
  Cpu0.PendingStatusTable[0] = {true, 0, 4, 3};
  Cpu0.PendingStatusTable[1] = {true, 0, 10, 5};
  Cpu0.PendingStatusTable[2] = {true, 0, 16, 6};
  Cpu0.PendingStatusTable[3] = {true, 0, 4, 7};
  Cpu0.Registers.SetSpecialRegisterValue(kStatusRegister, 6);
  UpToWrite("SUB R01, R01");
  Cpu0.CurrentDecoded().FetchNumber = 5;
  EXPECT_TRUE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(SR(), 1);
  EXPECT_FALSE(Cpu0.PendingStatusTable[0].InUse);
  EXPECT_FALSE(Cpu0.PendingStatusTable[1].InUse);
  EXPECT_TRUE(Cpu0.PendingStatusTable[2].InUse);
  EXPECT_TRUE(Cpu0.PendingStatusTable[3].InUse);
}

TEST_F(WriteResultTest, TheProgramCounterMovesOnOrToTheJumpTarget) {
  Cpu0.Registers.PCRegisterVirtual = 10;
  UpToWrite("ADD #1, R01");
  Cpu0.Registers.PCRegisterVirtual = 30;
  EXPECT_TRUE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(Cpu0.PCRegister, 10 + Cpu0.CurrentDecoded().ByteSize);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 30);

  UpToWrite("JMP 50");
  EXPECT_TRUE(Pipeline().JumpDecisionPending);
  EXPECT_TRUE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(Cpu0.PCRegister, 50);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 50);
  EXPECT_FALSE(Pipeline().JumpDecisionPending);
}

TEST_F(WriteResultTest, AStackUserFreesTheStackForTheNext) {
  UpToWrite("PSH #3");
  EXPECT_EQ(Cpu0.StackListView.Tag(), "1");
  EXPECT_TRUE(Cpu0.InstWriteResult(0));
  EXPECT_EQ(Cpu0.StackListView.Tag(), "0");
}

// A byte keeps the low 8 bits; an auto-increment through "@cell" moves the pointer in the cell.
TEST_F(WriteResultTest, StoresKeepTheLowByteAndMoveThePointerInItsCell) {
  SetReg(1, 300);
  Execute("STB R01, 40");
  EXPECT_EQ(Memory().PeekByte(0, 40), 44);
  EXPECT_EQ(Pipeline().Registers.MemWritePendingAtAddrValueOf(40), -1);

  Memory().WriteMemoryWord(0, 10, 50, false);
  SetReg(2, 7);
  Execute("STWI R02, @10");
  EXPECT_EQ(Memory().ReadMemoryWord(0, 50, false), 7);
  EXPECT_EQ(Memory().ReadMemoryWord(0, 10, false), 53);
  Execute("STBI R02, @10");
  EXPECT_EQ(Memory().PeekByte(0, 53), 7);
  EXPECT_EQ(Memory().ReadMemoryWord(0, 10, false), 54);
}

}  // namespace
}  // namespace pentavore
