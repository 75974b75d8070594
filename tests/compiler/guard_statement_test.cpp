#include <gtest/gtest.h>

#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using Guards = StructuredFixture;

// The block keeps the enclosing handler and stack pointer on the stack and puts them back
// on each way out; its own stack pointer waits in a data word, where no routine it calls
// can change it.
TEST_F(Guards, ABlockSetsTheHandlerCellAndRestoresItAfterwards) {
  const Lines code = Program({"REGVAR A INTEGER", "GUARD", "A = 1", "ON EXCEPTION (E)", "WRITE(E)", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  ASSERT_EQ(S.GuardBlockCount, 1);
  const GuardBlock& block = S.GuardBlockTable[0];
  EXPECT_EQ(block.StartAddress, 0);
  const std::string sp = Entry(2).Op1, number = std::to_string(std::stoi(sp) + 3);
  EXPECT_GE(std::stoi(sp), 6);
  const Lines leave{"POP R00", "STW R00, " + sp, "POP R00", "STW R00, 3"};
  EXPECT_EQ(Slice(0, 6), (Lines{"LDW 3, R00", "PSH R00", "LDW " + sp + ", R00", "PSH R00", "MOV SP, R00",
                                "STW R00, " + sp, "STW #" + std::to_string(block.HandlerAddress) + ", 3"}));
  EXPECT_EQ(Entry(6).Comment, "Address of end of exception block");
  EXPECT_EQ(block.StoreIndex, 6);
  // The guarded part ends by leaving the block and jumping over the handler.
  EXPECT_EQ(Slice(block.RestoreIndex - 3, block.RestoreIndex), leave);
  const int skip = block.RestoreIndex + 1;
  EXPECT_EQ(Entry(skip).Mnemonic, "JMP");
  // The handler takes the number into E (made an INTEGER), resets the stack pointer and
  // leaves the block before its statements run.
  const int handler = skip + 1;
  EXPECT_EQ(AddressOf(handler), block.HandlerAddress);
  EXPECT_EQ(Var("E").Type, VariableType::Integer);
  Lines handlerCode{"LDW " + number + ", " + Var("E").Location, "LDW " + sp + ", R00", "MOV R00, SP"};
  handlerCode.insert(handlerCode.end(), leave.begin(), leave.end());
  EXPECT_EQ(Slice(handler, handler + 6), handlerCode);
  EXPECT_EQ(Entry(skip).Op1, Entry(FindComment("Exception handler code") - 1).Address);
  // The exception epilogue keeps the number and returns from the interrupt into the
  // handler in the cell; with none it raises an exception inside the interrupt.
  const int epilogue = FindComment("Exception handler code");
  EXPECT_EQ(S.CompiledVectorTable[2], AddressOf(epilogue));
  EXPECT_EQ(Slice(epilogue, epilogue + 10),
            (Lines{"POP R00", "STW R00, " + number, "LDW 3, R00", "CMP #0, R00", "JEQ " + Entry(epilogue + 9).Address,
                   "POP R00", "LDW 3, R00", "PSH R00", "IRET", "DIV #0, R00", "HLT"}));
  EXPECT_EQ(code.back(), "HLT");
}

TEST_F(Guards, TheExceptionNumberGoesWhereTheBracketsSay) {
  Program({"GUARD", "ON EXCEPTION ()", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int16_t handler = S.GuardBlockTable[0].HandlerAddress;
  int at = 0;
  while (at < S.CodeCount && AddressOf(at) != handler) ++at;
  EXPECT_EQ(Slice(at, at + 1), (Lines{"LDW " + Entry(2).Op1 + ", R00", "MOV R00, SP"}));  // no number taken

  Program({"GUARD", "ON EXCEPTION", "END GUARD"});
  EXPECT_EQ(FindComment("Get the exception number"), -1);

  Program({"VAR E STRING(5)", "GUARD", "ON EXCEPTION (E)", "END GUARD"});
  ExpectError(1125, "Exception variable must be byte or integer");

  // A variable in data memory gets the number through R00.
  Program({"VAR N INTEGER", "GUARD", "ON EXCEPTION (N)", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int take = FindComment("Get the exception number");
  ASSERT_GT(take, 0);
  EXPECT_EQ(Slice(take, take + 1), (Lines{"LDW " + std::to_string(std::stoi(Entry(2).Op1) + 3) + ", R00",
                                          "STW R00, " + std::to_string(Var("N").Address)}));

  Program({"GUARD", "WRITE(1)", "END GUARD"});
  EXPECT_EQ(LastError.Number, 1094);
}

// Every block is left at the end of its guarded part and on entering its handler; BREAK
// and CONTINUE leave as well the blocks opened inside the loop they jump out of, and only
// those (BREAK * every block inside the outermost loop).
TEST_F(Guards, AJumpOutOfABlockLeavesItFirst) {
  const auto leaves = [this] {
    int count = 0;
    for (int at = 0; at < S.CodeCount; ++at) count += Entry(at).Comment == "Handler of the enclosing block again";
    return count;
  };
  const std::vector<std::pair<Lines, int>> cases{
      {{"FOR I = 1 TO 2", "GUARD", "GUARD", "BREAK", "ON EXCEPTION", "END GUARD", "ON EXCEPTION", "END GUARD",
        "NEXT"},
       4 + 2},
      {{"GUARD", "FOR I = 1 TO 2", "CONTINUE", "NEXT", "ON EXCEPTION", "END GUARD"}, 2},
      {{"GUARD", "BREAK", "ON EXCEPTION", "END GUARD"}, 2},  // no loop takes it
      {{"DO", "GUARD", "CONTINUE", "ON EXCEPTION", "BREAK", "END GUARD", "LOOP WHILE I < 3"}, 2 + 1},
      {{"FOR I = 1 TO 2", "GUARD", "FOR J = 1 TO 2", "GUARD", "BREAK *", "ON EXCEPTION", "END GUARD", "NEXT",
        "ON EXCEPTION", "END GUARD", "NEXT"},
       4 + 2},
  };
  for (const auto& [lines, expected] : cases) {
    std::string text = "PROGRAM P\r\nREGVAR I INTEGER\r\nREGVAR J INTEGER\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    LastError = Compile(text + "END\r\n", false);
    ASSERT_EQ(LastError.Number, 0) << LastError.Description;
    EXPECT_EQ(leaves(), expected) << lines[0] << " " << lines[1] << " " << lines[2];
  }
}

TEST_F(Guards, InnerBlocksAreRecordedFirstAndNoProgramWithoutGuardGetsAnEpilogue) {
  Program({"GUARD", "GUARD", "WRITE(1)", "ON EXCEPTION", "END GUARD", "ON EXCEPTION", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  ASSERT_EQ(S.GuardBlockCount, 2);
  EXPECT_GT(S.GuardBlockTable[0].StartAddress, S.GuardBlockTable[1].StartAddress);
  EXPECT_LT(S.GuardBlockTable[0].HandlerAddress, S.GuardBlockTable[1].HandlerAddress);

  Program({"WRITE(1)"});
  EXPECT_EQ(S.GuardBlockCount, 0);
  EXPECT_EQ(FindComment("Exception handler code"), -1);
  EXPECT_EQ(S.CompiledVectorTable[2], -1);
}

TEST_F(Guards, TheBlocksOfARemovedSubroutineGoWithIt) {
  Option(CompilerOption::RemoveRedundantCode);
  Program({"SUB F", "GUARD", "ON EXCEPTION", "END GUARD", "END SUB", "GUARD", "ON EXCEPTION", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  ASSERT_EQ(S.GuardBlockCount, 1);
  EXPECT_EQ(S.GuardBlockTable[0].StartAddress, 0);
}

}  // namespace
}  // namespace pentavore::testing
