#include "cpu/register_file.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace pentavore {
namespace {

// The CPU window around the register file: a stack behind SP, a watch table and a record
// of what the register list was told.
class FakeCpu : public RegisterFileHost {
 public:
  int16_t StackPointer() const override { return static_cast<int16_t>(8096 + 2 * Stack.size()); }
  void PushToStack(int16_t Value) override { Stack.push_back(Value); }
  int16_t PopFromStack() override {
    const int16_t value = Stack.back();
    Stack.pop_back();
    return value;
  }
  void ShowInstAtPCAddress() override { ++PCMarkerMoves; }
  bool NoBubbles() const override { return NoBubblesTicked; }
  std::optional<RegisterWatch> WatchOf(int16_t RegNo) const override {
    const auto watch = Watches.find(RegNo);
    return watch == Watches.end() ? std::nullopt : std::optional(watch->second);
  }
  void RegisterWatchFired(int16_t RegNo) override {
    Fired.push_back(RegNo);
    Told.push_back("fired R" + std::to_string(RegNo));
  }
  void RegisterWritten(int16_t RegNo) override { Told.push_back("wrote R" + std::to_string(RegNo)); }
  void RegisterAccessMarked(int16_t RegNo) override { MarkedRows.push_back(RegNo); }

  std::vector<int16_t> Stack;
  int PCMarkerMoves = 0;
  bool NoBubblesTicked = false;
  std::map<int16_t, RegisterWatch> Watches;
  std::vector<int16_t> Fired;
  std::vector<int16_t> MarkedRows;
  std::vector<std::string> Told;  // the register list's news, in order
};

constexpr int16_t kRead = 1;
constexpr int16_t kWrite = 2;

class RegisterFileTest : public ::testing::Test {
 protected:
  int16_t ErrorNumberOf(auto&& action) {
    try {
      action();
    } catch (const SimError& error) {
      LastError = error.Description;
      return error.Number;
    }
    return 0;
  }

  FakeCpu Cpu;
  RegisterFile Registers{Cpu, 16};
  std::string LastError;
};

TEST_F(RegisterFileTest, ValuesShowInDecimalOrHexadecimal) {
  Registers.SetRegisterValue(5, -1);
  EXPECT_EQ(Registers.RegisterValueText(5, true), "FFFF");
  EXPECT_EQ(Registers.RegisterValueText(5, false), "-1");
  EXPECT_EQ(Registers.GetRegisterValue(5), -1);
  EXPECT_EQ(RegisterName(7), "R07");
  EXPECT_EQ(RegisterName(31), "R31");
}

TEST_F(RegisterFileTest, AccessWordsCountMarksAndNeverGoBelowZero) {
  EXPECT_EQ(MarkAccessWord(0, kRead, false), 0);
  EXPECT_EQ(MarkAccessWord(0, kWrite, false), 0);
  EXPECT_EQ(MarkAccessWord(2 + 64, kWrite, false), 2 + 32);
  EXPECT_EQ(MarkAccessWord(2 + 32, kWrite, false), 0);
  EXPECT_EQ(MarkAccessWord(1 + 4 + 2 + 32, kRead, false), 2 + 32);
  EXPECT_EQ(MarkAccessWord(99, 0, true), 0);
  // An eighth mark of one kind does not spill into the next field.
  int16_t word = 0;
  for (int i = 0; i < 9; ++i) word = MarkAccessWord(word, kWrite, true);
  EXPECT_EQ(word, 2 + 224);
  for (int i = 0; i < 9; ++i) word = MarkAccessWord(word, kRead, true);
  EXPECT_EQ(word, 1 + 28 + 2 + 224);
}

TEST_F(RegisterFileTest, TwoPendingWritesNeedTwoWriteBacks) {
  Registers.MarkRegisterAccessStatus(3, kWrite, true);
  Registers.MarkRegisterAccessStatus(3, kWrite, true);
  EXPECT_EQ(Registers.AccessWord(3), 66);
  EXPECT_TRUE(Registers.WriteBackRegister(3, 10));
  EXPECT_EQ(Registers.AccessWord(3), 34);
  EXPECT_EQ(Registers.GetRegisterAccessStatus(3), 2);
  EXPECT_TRUE(Registers.WriteBackRegister(3, 11));
  EXPECT_EQ(Registers.GetRegisterAccessStatus(3), 0);
  EXPECT_EQ(Registers.GetRegisterValue(3), 11);
}

TEST_F(RegisterFileTest, WriteBackWaitsOnAPendingReadAndSkipsAnUnmarkedRegister) {
  Registers.MarkRegisterAccessStatus(4, kRead, true);
  EXPECT_FALSE(Registers.WriteBackRegister(4, 9));
  EXPECT_EQ(Registers.PeekRegisterValue(4), 0);

  EXPECT_TRUE(Registers.WriteBackRegister(6, 9));  // no write pending: nothing written
  EXPECT_EQ(Registers.PeekRegisterValue(6), 0);

  // With "Do not insert bubbles" no hazard is seen, but the write-back still reads the marks.
  Cpu.NoBubblesTicked = true;
  Registers.MarkRegisterAccessStatus(7, kWrite, true);
  EXPECT_EQ(Registers.GetRegisterAccessStatus(7), 0);
  EXPECT_TRUE(Registers.WriteBackRegister(7, 5));
  EXPECT_EQ(Registers.PeekRegisterValue(7), 5);
}

TEST_F(RegisterFileTest, ForwardedResultsLiveFromResultToWriteBack) {
  RegisterForwardEntry& entry = Registers.ForwardEntry(2);
  Registers.MarkRegisterAccessStatus(2, kWrite, true);
  EXPECT_TRUE(entry.ResultPending);

  entry = RegisterForwardEntry{true, 42, false};  // the pipeline produced the result
  Registers.SetRegisterValue(2, 42);
  EXPECT_FALSE(entry.ForwardValid);
  EXPECT_TRUE(entry.ResultPending);  // removing the write mark blocks forwarding again

  Registers.MarkRegisterAccessStatus(2, 0, true);  // the pipeline is emptied
  EXPECT_FALSE(entry.ResultPending);
  EXPECT_EQ(Registers.RegisterForwardTable().size(), 17u);
}

// Emptying the pipeline: every register with a mark, a blocked or a forwarded result ends
// with none, its row is told once, and the others are left alone. A large register set
// and a second emptying show that nothing is missed or held over.
TEST_F(RegisterFileTest, EmptyingDropsEveryMarkAndForwardedResult) {
  Registers.Reset(100);
  Registers.MarkRegisterAccessStatus(2, kRead, true);
  Registers.MarkRegisterAccessStatus(70, kWrite, true);
  Registers.SetAccessWord(5, 36);
  Registers.MarkRegisterAccessStatus(6, kWrite, true);
  Registers.SetRegisterValue(6, 1);  // the write is done, but nothing may be forwarded yet
  Registers.ForwardEntry(99) = {true, 8, false};
  Registers.ForwardEntry(100) = {true, 9, false};  // past the registers: not touched
  Cpu.MarkedRows.clear();

  Registers.DropMarksAndForwarding();
  EXPECT_EQ(Cpu.MarkedRows, (std::vector<int16_t>{2, 5, 6, 70, 99}));
  for (int16_t r = 0; r < 100; ++r) {
    EXPECT_EQ(Registers.AccessWord(r), 0) << r;
    EXPECT_FALSE(Registers.RegisterForwardTable()[r].ForwardValid) << r;
    EXPECT_FALSE(Registers.RegisterForwardTable()[r].ResultPending) << r;
  }
  EXPECT_TRUE(Registers.RegisterForwardTable()[100].ForwardValid);

  Registers.MarkRegisterAccessStatus(70, kRead, true);
  Cpu.MarkedRows.clear();
  Registers.DropMarksAndForwarding();
  EXPECT_EQ(Cpu.MarkedRows, (std::vector<int16_t>{70}));
  EXPECT_EQ(Registers.AccessWord(70), 0);
}

TEST_F(RegisterFileTest, SettingSPMovesTheStackByWholeEntries) {
  Registers.SetSpecialRegisterValue(253, 8100);
  EXPECT_EQ(Cpu.Stack, (std::vector<int16_t>{0, 0}));
  Registers.SetSpecialRegisterValue(253, 8096);
  EXPECT_TRUE(Cpu.Stack.empty());
  Registers.SetSpecialRegisterValue(253, 8099);
  EXPECT_EQ(Cpu.Stack.size(), 1u);
  EXPECT_EQ(ErrorNumberOf([&] { Registers.SetSpecialRegisterValue(253, -2); }), 2050);
  EXPECT_EQ(LastError, "Stack underflow");
  EXPECT_EQ(Cpu.Stack.size(), 1u);
  EXPECT_EQ(Registers.GetRegisterValue(253), 8098);
}

TEST_F(RegisterFileTest, SRAndPCWritesReachTheFlagsAndTheMarker) {
  Registers.MarkRegisterAccessStatus(254, kWrite, true);
  Registers.SetRegisterValue(254, 6);
  EXPECT_TRUE(Registers.Flags.IsSet(StatusFlag::OV));
  EXPECT_TRUE(Registers.Flags.IsSet(StatusFlag::N));
  EXPECT_FALSE(Registers.Flags.IsSet(StatusFlag::Z));
  EXPECT_EQ(Registers.AccessWord(254), 0);
  EXPECT_EQ(Registers.GetRegisterValue(254), 6);

  Registers.SetRegisterValue(255, 40);
  EXPECT_EQ(Registers.PCRegisterVirtual, 40);
  EXPECT_EQ(Cpu.PCMarkerMoves, 1);
  EXPECT_EQ(Registers.GetRegisterValue(255), 40);
}

TEST_F(RegisterFileTest, NumbersOutsideTheRegisterFileAreRefused) {
  for (const int16_t number : {16, 17, 200, 252, -1, -3}) {
    SCOPED_TRACE(number);
    EXPECT_EQ(ErrorNumberOf([&] { Registers.GetRegisterValue(number); }), 2060);
    EXPECT_EQ(LastError, "Special register number does not exist: " + std::to_string(number));
    EXPECT_EQ(ErrorNumberOf([&] { Registers.SetRegisterValue(number, 1); }), 2060);
    EXPECT_EQ(ErrorNumberOf([&] { Registers.WriteBackRegister(number, 1); }), 2060);
    Registers.MarkRegisterAccessStatus(number, kWrite, true);  // does nothing
    EXPECT_EQ(Registers.GetRegisterAccessStatus(number), 0);
  }
  EXPECT_NO_THROW(Registers.ForwardEntry(16));
  EXPECT_EQ(ErrorNumberOf([&] { Registers.ForwardEntry(17); }), 2060);
  EXPECT_EQ(ErrorNumberOf([&] { Registers.ForwardEntry(-1); }), 2060);
}

TEST_F(RegisterFileTest, ResetResizesAndClears) {
  Registers.SetRegisterValue(3, 9);
  Registers.MarkRegisterAccessStatus(3, kWrite, true);
  Registers.Reset(8);
  EXPECT_EQ(Registers.RegisterCount(), 8);
  EXPECT_EQ(Registers.PeekRegisterValue(3), 0);
  EXPECT_EQ(Registers.AccessWord(3), 0);
  EXPECT_EQ(ErrorNumberOf([&] { Registers.GetRegisterValue(8); }), 2060);
}

TEST_F(RegisterFileTest, WatchesFireOnTheirCondition) {
  Cpu.Watches[1] = RegisterWatch{7, 2};  // "=R": equal to R02
  Registers.SetRegisterValue(2, 5);
  Registers.SetRegisterValue(1, 4);
  EXPECT_TRUE(Cpu.Fired.empty());
  Registers.MarkRegisterAccessStatus(1, kWrite, true);
  Registers.SetRegisterValue(1, 5);
  EXPECT_EQ(Cpu.Fired, std::vector<int16_t>{1});
  EXPECT_EQ(Registers.PeekRegisterValue(1), 5);  // the value stays written
  EXPECT_EQ(Registers.AccessWord(1), 0);         // and its write mark removed

  Cpu.Fired.clear();
  Cpu.Watches[4] = RegisterWatch{0, 0};  // "* ": every write, the same value included
  Registers.SetRegisterValue(4, 0);
  Registers.SetRegisterValue(4, 0);
  EXPECT_EQ(Cpu.Fired, (std::vector<int16_t>{4, 4}));

  Cpu.Fired.clear();
  Cpu.Watches[5] = RegisterWatch{2, 10};  // "> "
  Registers.SetRegisterValue(5, 10);
  Registers.SetRegisterValue(5, 11);
  EXPECT_EQ(Cpu.Fired, std::vector<int16_t>{5});
  EXPECT_EQ(WatchSuspendedMessage(7), "Suspended due to change of value of register R07");
}

// The row hears of a mark only when its access word or its forwarding block changes.
TEST_F(RegisterFileTest, ARowIsToldOfMarksThatChangeIt) {
  Registers.GetRegisterValue(3);
  EXPECT_TRUE(Cpu.MarkedRows.empty());
  Registers.MarkRegisterAccessStatus(3, kRead, true);
  Registers.GetRegisterValue(3);  // takes the read mark away
  Registers.GetRegisterValue(3);
  EXPECT_EQ(Cpu.MarkedRows, (std::vector<int16_t>{3, 3}));
}

// A context restore writes every register at once: each write is the one SetRegisterValue
// makes, and a watch that fires is heard after the writes before it.
TEST_F(RegisterFileTest, WritingAllRegistersAtOnceIsOneWriteEach) {
  Cpu.Watches[2] = RegisterWatch{0, 0};  // "* ": every write
  Registers.MarkRegisterAccessStatus(3, kWrite, true);
  const std::vector<int16_t> values(20, 9);  // more values than registers
  std::vector<int16_t> first = {1, 2, 3, 4};
  first.resize(16, 0);
  Registers.SetRegisterValues(first);
  EXPECT_EQ(Cpu.Told, (std::vector<std::string>{"wrote R0", "wrote R1", "wrote R2", "fired R2", "wrote R3", "wrote R4",
                                                "wrote R5", "wrote R6", "wrote R7", "wrote R8", "wrote R9", "wrote R10",
                                                "wrote R11", "wrote R12", "wrote R13", "wrote R14", "wrote R15"}));
  EXPECT_EQ(Registers.PeekRegisterValue(3), 4);
  EXPECT_EQ(Registers.AccessWord(3), 0);  // its write mark removed
  EXPECT_FALSE(Registers.ForwardEntry(3).ForwardValid);
  EXPECT_TRUE(Registers.ForwardEntry(3).ResultPending);  // nothing forwarded until a new result

  Cpu.Told.clear();
  Registers.SetRegisterValues(values);
  EXPECT_EQ(Cpu.Told.size(), 17u);  // 16 writes and R02's watch
  EXPECT_EQ(Registers.PeekRegisterValue(15), 9);
}

TEST(AccessStatusIcons, ShowTheStatus) {
  EXPECT_EQ(AccessStatusIconOf(0).IconKey, "");
  EXPECT_EQ(AccessStatusIconOf(2).IconKey, "REG_WRITE_FLAG");
  EXPECT_EQ(AccessStatusIconOf(3).ToolTipText, "Pending reg read/write");
}

}  // namespace
}  // namespace pentavore
