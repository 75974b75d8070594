// The operand-read stage: operand values, data-page translation, and the waits for
// registers, memory, the stack and the flags that earlier instructions still hold.

#include "cache/data_cache_form.h"
#include "cpu/running_fixture.h"

namespace pentavore {
namespace {

class OperandReadTest : public RunningFixture {
 protected:
  int16_t Read(const std::string& Instruction) {
    EXPECT_TRUE(Cpu0.InstDecoder(Instruction)) << Instruction;
    return Cpu0.InstReadOperands(0, 0);
  }
  const DecodedInstruction& D() { return Cpu0.CurrentDecoded(); }
};

TEST_F(OperandReadTest, AConditionalJumpWaitsForAnOlderFlagSetterAndCountsItsStalls) {
  Cpu0.PendingStatusTable[0] = {true, 0, 4, 6};
  Cpu0.Registers.PCRegisterVirtual = 10;
  // The jump is the seventh instruction fetched.
  const auto readJump = [&] {
    EXPECT_TRUE(Cpu0.InstDecoder("JEQ 40"));
    Cpu0.CurrentDecoded().FetchNumber = 7;
    return Cpu0.InstReadOperands(0, 0);
  };
  EXPECT_EQ(readJump(), 1);
  EXPECT_EQ(readJump(), 1);
  EXPECT_EQ(Cpu0.PendingStatusTable[0].StallCount, 2);
  // An entry of an instruction fetched later is no reason to wait, though its address is
  // lower (the loop's start, fetched again behind a jump followed backwards).
  Cpu0.PendingStatusTable[0].FetchNumber = 8;
  EXPECT_EQ(readJump(), 0);
}

TEST_F(OperandReadTest, ARegisterStillToBeWrittenIsWaitedForOrForwarded) {
  SetReg(1, 5);
  Cpu0.Registers.MarkRegisterAccessStatus(1, 2, true);
  EXPECT_EQ(Read("ADD R01, R02"), 2);
  Pipeline().OpndFwdCheck.SetValue(1);
  EXPECT_EQ(Read("ADD R01, R02"), 2);  // no result yet
  Cpu0.Registers.ForwardEntry(1) = {true, 9, false};
  EXPECT_EQ(Read("ADD R01, R02"), 0);
  EXPECT_EQ(D().Opnd1.Value, 9);
  // A register never waits for itself: INC reads R03 and only then reserves it.
  EXPECT_EQ(Read("INC R03"), 0);
  EXPECT_EQ(Cpu0.Registers.GetRegisterAccessStatus(3), 2);
  // "Do not insert bubbles" sees no pending write at all.
  Pipeline().NoBubblesCheck.SetValue(1);
  Pipeline().OpndFwdCheck.SetValue(0);
  EXPECT_EQ(Read("ADD R01, R02"), 0);
  EXPECT_EQ(D().Opnd1.Value, 5);
}

TEST_F(OperandReadTest, RelativeTargetsCountFromTheJumpsOwnAddress) {
  SetReg(3, 4);
  Cpu0.Registers.PCRegisterVirtual = 40;
  EXPECT_EQ(Read("JMP -R03"), 0);
  EXPECT_EQ(D().Opnd1.Value, 36);
  EXPECT_EQ(Read("JMP +R03"), 0);
  EXPECT_EQ(D().Opnd1.Value, 44);
  EXPECT_EQ(Read("JMP +6"), 0);
  EXPECT_EQ(D().Opnd1.Value, 46);
}

TEST_F(OperandReadTest, LoadsReadTheirDataAndKeepTheAddress) {
  Memory().WriteMemoryWord(0, 20, -300, false);
  Memory().StoreMemoryByte(0, 30, 200);
  SetReg(1, 30);
  EXPECT_EQ(Read("LDB @R01, R02"), 0);
  EXPECT_EQ(Cpu0.GetOpnd1Val(), "200");
  EXPECT_EQ(D().Opnd1.Value, 30);
  SetReg(1, 20);
  EXPECT_EQ(Read("LDW @R01, R03"), 0);
  EXPECT_EQ(Cpu0.GetOpnd1Val(), "-300");
  EXPECT_EQ(Read("LDWI @R01, R04"), 0);
  EXPECT_EQ(D().Opnd1.Increment, 3);
  EXPECT_EQ(Cpu0.Registers.GetRegisterAccessStatus(1), 2);
}

TEST_F(OperandReadTest, AMemoryWriteStillToBeMadeIsWaitedForOrTakenWithForwarding) {
  // An older store to the word at 20, past its operand read, in stage register 1.
  EXPECT_EQ(Read("STW #77, 20"), 0);
  PipelineStageRecord& store = Pipeline().Registers.Stages[1];
  store.InstDataFields = D();
  store.InstDataFields.FetchNumber = 1;
  store.Empty = false;
  store.NextStatus = StageStatus::Execute;
  const auto readLater = [&](const std::string& Instruction) {
    EXPECT_TRUE(Cpu0.InstDecoder(Instruction));
    Cpu0.CurrentDecoded().FetchNumber = 2;
    return Cpu0.InstReadOperands(0, 0);
  };
  EXPECT_EQ(readLater("LDW 20, R02"), 2);
  Pipeline().OpndFwdCheck.SetValue(1);
  EXPECT_EQ(readLater("LDW 20, R02"), 0);
  EXPECT_EQ(Cpu0.GetOpnd1Val(), "77");
  // Only a store that covers exactly the bytes read is forwarded: a byte of the word waits.
  EXPECT_EQ(readLater("LDB 21, R02"), 2);
  EXPECT_EQ(readLater("LDW 100, R05"), 0);
  // Under the None policy a store that misses is lost: nothing is forwarded.
  Cpu0.DataCacheFrm->NoneOption.RaiseClick();
  EXPECT_EQ(readLater("LDW 20, R02"), 2);
  EXPECT_EQ(readLater("LDW 100, R06"), 2);
  store.Empty = true;
  // A store announces its own write; a byte store keeps the low 8 bits of its value.
  SetReg(1, 300);
  EXPECT_EQ(Read("STB R01, 40"), 0);
  int16_t value = 0;
  EXPECT_TRUE(Pipeline().IsMemWritePendingAtAddr(40, value));
  EXPECT_EQ(value, 44);
}

TEST_F(OperandReadTest, OneStackUserAtATimePassesTheStage) {
  EXPECT_EQ(Read("PSH #1"), 0);
  EXPECT_EQ(Cpu0.StackListView.Tag(), "1");
  EXPECT_EQ(Read("PSH #2"), 2);
  EXPECT_EQ(Read("CAL 40"), 1);
  Cpu0.StackListView.SetTag("0");
  EXPECT_EQ(Read("CAL 40"), 0);
}

TEST_F(OperandReadTest, DataAddressesBecomePagesAndOffsetsOfTheRunningProcess) {
  struct Case {
    int16_t Process, Address, Page, Offset;
  };
  for (const Case& c : {Case{-1, 300, 1, 44}, Case{-1, -1, 0, 255}, Case{0, 300, 1, 44}}) {
    Sim.CPUTable[0].CurrentProcess = c.Process;
    int16_t page = 0, offset = 0;
    Cpu0.GetActivePageNumber(c.Address, page, offset);
    EXPECT_EQ(page, c.Page);
    EXPECT_EQ(offset, c.Offset);
  }
  int16_t page = 0, offset = 0;
  try {
    Cpu0.GetActivePageNumber(600, page, offset);
    ADD_FAILURE() << "page 2 of a two-page process was reached";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 4000);
    EXPECT_EQ(error.Description, "Memory page access violation at address 600 (Page 2 offset 88)");
  }
}

}  // namespace
}  // namespace pentavore
