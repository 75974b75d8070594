#include <gtest/gtest.h>

#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using Guards = StructuredFixture;

TEST_F(Guards, ABlockSetsTheHandlerCellAndRestoresItAfterwards) {
  const Lines code = Program({"REGVAR A INTEGER", "GUARD", "A = 1", "ON EXCEPTION (E)", "WRITE(E)", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  ASSERT_EQ(S.GuardBlockCount, 1);
  const GuardBlock& block = S.GuardBlockTable[0];
  EXPECT_EQ(block.StartAddress, 0);
  const std::string t = Entry(2).Op2;
  EXPECT_EQ(Slice(0, 3), (Lines{"LDW 3, R00", "PSH R00", "MOV SP, " + t, "STW #" + std::to_string(block.HandlerAddress) + ", 3"}));
  EXPECT_EQ(Entry(3).Comment, "Address of end of exception block");
  EXPECT_EQ(block.StoreIndex, 3);
  // The handler takes the number into E (made an INTEGER) and resets the stack pointer.
  const int handler = Find("POP " + Var("E").Location);
  ASSERT_GT(handler, 0);
  EXPECT_EQ(AddressOf(handler), block.HandlerAddress);
  EXPECT_EQ(Var("E").Type, VariableType::Integer);
  EXPECT_EQ(Slice(handler + 1, handler + 1), (Lines{"MOV " + t + ", SP"}));
  EXPECT_EQ(Entry(handler - 1).Mnemonic, "JMP");
  // After the block (and its handler) the enclosing handler is back in the cell.
  EXPECT_EQ(Slice(block.RestoreIndex - 1, block.RestoreIndex), (Lines{"POP R00", "STW R00, 3"}));
  EXPECT_EQ(Entry(handler - 1).Op1, Entry(block.RestoreIndex - 1).Address);
  // The exception epilogue leads to the handler in the cell, or stops without one.
  const int epilogue = FindComment("Exception handler code");
  ASSERT_GT(epilogue, block.RestoreIndex);
  EXPECT_EQ(S.CompiledVectorTable[2], AddressOf(epilogue));
  EXPECT_EQ(Slice(epilogue, epilogue + 4),
            (Lines{"LDW 3, R00", "CMP #0, R00", "JEQ " + Entry(epilogue + 4).Address, "JMP R00", "HLT"}));
  EXPECT_EQ(code.back(), "HLT");
}

TEST_F(Guards, TheExceptionNumberGoesWhereTheBracketsSay) {
  Program({"GUARD", "ON EXCEPTION ()", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int16_t handler = S.GuardBlockTable[0].HandlerAddress;
  int at = 0;
  while (at < S.CodeCount && AddressOf(at) != handler) ++at;
  EXPECT_EQ(Entry(at).Mnemonic, "MOV");  // nothing popped: the stack pointer is reset

  Program({"GUARD", "ON EXCEPTION", "END GUARD"});
  EXPECT_GE(FindComment("Unused exception number"), 0);

  Program({"VAR E STRING(5)", "GUARD", "ON EXCEPTION (E)", "END GUARD"});
  ExpectError(1125, "Exception variable must be byte or integer");

  // A variable in data memory gets the number through R00.
  Program({"VAR N INTEGER", "GUARD", "ON EXCEPTION (N)", "END GUARD"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int pop = FindComment("Get the exception number");
  ASSERT_GT(pop, 0);
  EXPECT_EQ(Slice(pop, pop + 1), (Lines{"POP R00", "STW R00, " + std::to_string(Var("N").Address)}));

  Program({"GUARD", "WRITE(1)", "END GUARD"});
  EXPECT_EQ(LastError.Number, 1094);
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
