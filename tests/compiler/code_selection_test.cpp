/*
 * Checks the exact instructions emitted for loading and storing operands, copying and comparing
 * strings, and applying operations to variables. A test places its variables in registers or data
 * memory by hand, calls the selector or an emitter, and compares the listing. Read("") starts a
 * new listing at address 0 but keeps variables, registers and options, so later steps in a test
 * build on earlier ones. Register numbers in the expected code therefore depend on what is still
 * taken, and jump targets are absolute addresses counted from the start of the listing.
 */
#include <gtest/gtest.h>

#include "code_fixture.h"
#include "compiler/back/operand_texts.h"

namespace pentavore::testing {
namespace {

using Lines = std::vector<std::string>;

class CodeSelection : public CodeFixture {
 protected:
  // Starts with no code and address 0, so a test may call the selector at once without its own
  // Read.
  CodeSelection() { Read(""); }
  CodeSelector& Selection = Compiler.Selection;
  OperationEmitters& Operations = Compiler.Operations;
  // An option stays on for the rest of the test; there is no call here that turns it off, so steps
  // without it must come first.
  void Option(int Index) { S.CompilerOptions[static_cast<size_t>(Index)] = true; }
  // A pooled literal of Length characters at Address.
  int16_t Literal(int16_t Address, int16_t Length) {
    // The address is part of the name, so two literals at different addresses never collide in the
    // variable table.
    const int16_t index = StringVariable("_$Lit" + std::to_string(Address) + "$", Address, Length);
    Var(index).IsTemp = true;
    // The new literal becomes entry 0 and moves the others back. Its stored length includes the
    // NUL: five characters are recorded as 6.
    S.StringLiteralPool.insert(S.StringLiteralPool.begin(), StringLiteral{Address, static_cast<int16_t>(Length + 1),
                                                                          std::string(static_cast<size_t>(Length), 'x') + '\0',
                                                                          index});
    ++S.StringLiteralCount;
    return index;
  }
  // Detects a register temporary that an emitter forgot to free. Strings are left out because
  // Literal marks its pooled variables as temporary too, and those are meant to stay.
  bool TemporariesLeft() const {
    for (int i = 1; i <= kLastVariableEntry; ++i)
      if (S.VariableTable[static_cast<size_t>(i)].InUse && S.VariableTable[static_cast<size_t>(i)].IsTemp &&
          S.VariableTable[static_cast<size_t>(i)].Type != VariableType::String)
        return true;
    return false;
  }
};

TEST_F(CodeSelection, AConstantIsLoadedAndStoredAndKnown) {
  SkipRegisters(2);
  const int16_t x = MemoryVariable("X", VariableType::Integer, 40);
  // The returned text names the register the value passed through. With R01 and R02 taken by
  // fillers, that is R03, and it is already free again by the time the call returns.
  EXPECT_EQ(Selection.SelectOperandCode(OperandKind::Immediate, VariableType::Integer, 5, {}, x), "R03");
  EXPECT_EQ(Instructions(), (Lines{"MOV #5, R03", "STW R03, 40"}));
  EXPECT_TRUE(Var(x).HasKnownValue);
  EXPECT_EQ(Var(x).KnownValue, 5);
  EXPECT_FALSE(S.RegisterTable[3].InUse);

  // The fillers take R03 to R06, which puts R in R07. Freeing R03 afterwards gives the temporary a
  // lower register than the destination, so the two cannot be confused in the listing.
  SkipRegisters(4);
  const int16_t r = RegisterVariable("R");  // R07
  Compiler.Variables.FreeVariable(Compiler.Variables.VariableOfOperand("R03"));
  Read("");
  Selection.SelectOperandCode(OperandKind::Immediate, VariableType::Integer, 5, {}, r);
  EXPECT_EQ(Instructions(), (Lines{"MOV #5, R03", "MOV R03, R07"}));

  // A value that is not a constant makes the destination's known value stale.
  Read("");
  // X itself is known to hold 5, but a copy from memory still does not count as a constant.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Integer, x, {}, r);
  EXPECT_FALSE(Var(r).HasKnownValue);
}

TEST_F(CodeSelection, EachKindIsLoadedByWhereItsVariableLives) {
  const int16_t byte = MemoryVariable("B", VariableType::Byte, 30);
  const int16_t word = MemoryVariable("W", VariableType::Integer, 33);
  const int16_t byteMember = ObjectWithMember(VariableType::Byte, 45);
  const int16_t text = StringVariable("T", 200, 10);
  // The two register variables take R01 and R02, so every load below lands in R03.
  const int16_t byReference = RegisterVariable("V");  // R01
  Var(byReference).ByReference = true;
  const int16_t call = RegisterVariable("F");  // R02
  Var(call).HoldsCallResult = true;
  struct Case {
    int16_t Kind, Type, Var;
    Lines Code;
  };
  // The width follows the type: LDB for a byte, LDW for an integer. A string is loaded as its
  // address, not its characters. A member's slot and a by-reference register hold the address of
  // the value, so these loads go through @.
  const std::vector<Case> cases = {
      {OperandKind::Direct, VariableType::Byte, byte, {"LDB 30, R03"}},
      {OperandKind::Direct, VariableType::Integer, word, {"LDW 33, R03"}},
      {OperandKind::Direct, VariableType::String, text, {"MOV #200, R03"}},
      {OperandKind::MemoryIndirect, VariableType::Byte, byteMember, {"LDB @45, R03"}},
      {OperandKind::RegisterIndirect, VariableType::Integer, byReference, {"LDW @R01, R03"}},
      {OperandKind::Register, VariableType::Integer, call, {"MOV R02, R03"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Code.front());
    Read("");
    EXPECT_EQ(Selection.SelectOperandCode(c.Kind, c.Type, c.Var, {}), "R03");
    EXPECT_EQ(Instructions(), c.Code);
    // The temporary takes over its source's type, which later code needs to choose between byte,
    // word and string handling.
    EXPECT_EQ(Var(Compiler.Variables.VariableOfOperand("R03")).Type, Var(c.Var).Type);
    // Without this the next case would get R04 and its expected listing would no longer match.
    Compiler.Variables.FreeVariableAtLocation("R03");
  }
}

TEST_F(CodeSelection, ElementsAreAddressedThroughTheArrayHeader) {
  SkipRegisters(8);
  const int16_t index = RegisterVariable("I");  // R09, a scratch index register
  const int16_t words = ArrayVariable("A", VariableType::Integer, 50, 4);
  const int16_t bytes = ArrayVariable("C", VariableType::Byte, 50, 4);
  (void)index;
  // The header at 50 holds the address of the elements. The index is scaled by the element size,
  // the header's address is added, and the element is loaded through the sum, so R09 no longer
  // holds the index afterwards.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Integer, words, "R09");
  EXPECT_EQ(Instructions(), (Lines{"MUL #3, R09", "LDW 50, R11", "ADD R11, R09", "LDW @R09, R10"}));
  Read("");
  // Byte elements need no scaling. The result is in R11 because R10 still holds the element loaded
  // before and nothing has freed it.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Byte, bytes, "R09");
  EXPECT_EQ(Instructions(), (Lines{"LDW 50, R12", "ADD R12, R09", "LDB @R09, R11"}));

  Read("");
  const int16_t y = MemoryVariable("Y", VariableType::Integer, 40);
  // Here the array is the destination and its index comes last. The value is loaded into R12
  // before the element address is worked out, and R13 holds the header's address.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Integer, y, {}, words, "R09");
  EXPECT_EQ(Instructions(), (Lines{"LDW 40, R12", "MUL #3, R09", "LDW 50, R13", "ADD R13, R09", "STW R12, @R09"}));
  // A known value describes a whole variable, so a store to one element must not leave one behind.
  EXPECT_FALSE(Var(words).HasKnownValue);
}

TEST_F(CodeSelection, StoresFollowTheWidthOfTheDestination) {
  const int16_t byte = MemoryVariable("B", VariableType::Byte, 30);
  const int16_t word = MemoryVariable("W", VariableType::Integer, 45);
  // Each side uses its own width: a byte is read with LDB and then stored as a word. The opposite
  // direction below reads a word and stores only a byte.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Byte, byte, {}, word);
  EXPECT_EQ(Instructions(), (Lines{"LDB 30, R01", "STW R01, 45"}));
  Read("");
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Integer, word, {}, byte);
  EXPECT_EQ(Instructions(), (Lines{"LDW 45, R01", "STB R01, 30"}));
  const int16_t member = ObjectWithMember(VariableType::Byte, 48);
  Read("");
  // The member's slot at 48 holds an address, so the constant goes through a register and is
  // stored with @48.
  Selection.SelectOperandCode(OperandKind::Immediate, VariableType::Integer, 7, {}, member);
  EXPECT_EQ(Instructions(), (Lines{"MOV #7, R01", "STB R01, @48"}));
}

TEST_F(CodeSelection, TheDestinationTakesTheTypeAndClassOfItsValue) {
  const int16_t any = RegisterVariable("X", VariableType::Any);
  const int16_t byte = MemoryVariable("B", VariableType::Byte, 30);
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Byte, byte, {}, any);
  EXPECT_EQ(Var(any).Type, VariableType::Byte);
  // An object carries its class and visibility along in an assignment, so that later member
  // accesses through the target are resolved against the right class.
  const int16_t source = MemoryVariable("O1", VariableType::Object, 60);
  Var(source).ObjectClass = 2;
  Var(source).Visibility = 1;
  const int16_t target = MemoryVariable("O2", VariableType::Object, 63);
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::Object, source, {}, target);
  EXPECT_EQ(Var(target).ObjectClass, 2);
  EXPECT_EQ(Var(target).Visibility, 1);
}

TEST_F(CodeSelection, AStringThatFitsIsCopiedToItsNulAndWithOption8Moved) {
  const int16_t literal = Literal(120, 5);
  const int16_t text = StringVariable("T", 200, 10);
  // The loop starts at 17: two MOV with a constant take 6 bytes each and the register MOV takes 5.
  // It copies first and tests afterwards, so the NUL is copied too.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::String, literal, {}, text);
  EXPECT_EQ(Instructions(), (Lines{"MOV #120, R01", "MOV #200, R04", "MOV R01, R02", "LDB @R02, R03", "ADD #1, R02",
                                   "STB R03, @R04", "ADD #1, R04", "CMP #0, R03", "JNE 17"}));
  Option(CompilerOption::AutoIncrementLoadStore);
  Read("");
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::String, literal, {}, text);
  // The first three instructions are unchanged, so the comparison starts at the loop. Its target
  // stays 17 because the shorter loads and stores come after it.
  EXPECT_EQ(Instructions(3), (Lines{"LDBI @R02, R03", "STBI R03, @R04", "CMP #0, R03", "JNE 17"}));
  Option(CompilerOption::StringMoveInstructions);
  Read("");
  // Both options are on now, and the string move instruction takes precedence over the loop.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::String, literal, {}, text);
  EXPECT_EQ(Instructions(), (Lines{"MOV #120, R01", "MVS @R01, 200"}));
  EXPECT_FALSE(TemporariesLeft());
}

// The destination's size bounds the copy: the type tag and its characters, then its NUL.
TEST_F(CodeSelection, ALongerStringIsCutAtTheDestinationsSize) {
  const int16_t longer = StringVariable("L", 100, 20);
  const int16_t shorter = StringVariable("S", 200, 4);
  Option(CompilerOption::StringMoveInstructions);
  // The move option is on, but a source that may be too long still gets the counting loop. R05
  // starts at 5, the type tag plus four characters. If the NUL is copied in time, JEQ 71 skips the
  // final STB; if the count runs out first, that STB writes the NUL.
  Selection.SelectOperandCode(OperandKind::Direct, VariableType::String, longer, {}, shorter);
  EXPECT_EQ(Instructions(), (Lines{"MOV #100, R01", "MOV #200, R04", "MOV R01, R02", "MOV #5, R05", "LDB @R02, R03",
                                   "ADD #1, R02", "STB R03, @R04", "ADD #1, R04", "CMP #0, R03", "JEQ 71",
                                   "SUB #1, R05", "JNE 23", "STB #0, @R04"}));
  EXPECT_FALSE(TemporariesLeft());

  // A literal's length is known at compile time, so five characters for a string of four are an
  // error instead of being cut.
  const int16_t literal = Literal(150, 5);
  Read("");
  const SimError error =
      ErrorOf([&] { Selection.SelectOperandCode(OperandKind::Direct, VariableType::String, literal, {}, shorter); });
  EXPECT_EQ(error.Number, 1305);
  EXPECT_EQ(error.Description, "String literal is longer than S can hold (4 characters)");
}

TEST_F(CodeSelection, AnUnknownKindIsAProgramError) {
  const SimError error = ErrorOf([&] { Selection.SelectOperandCode(7, VariableType::Integer, 0, {}); });
  EXPECT_EQ(error.Number, 3999);
  EXPECT_EQ(error.Description, "Program error in compiling expression!");
}

TEST(OperandTexts, AreToldApartByTheirFirstCharacters) {
  using namespace SupportModule;
  for (const char* text : {"R05", "SP", "PC", "SR"}) EXPECT_TRUE(IsRegisterOperand(text)) << text;
  // The test is on the first characters only and is case-sensitive: "@R05" names a register but is
  // an indirect operand, and "r05" is not accepted.
  for (const char* text : {"r05", "#5", "@R05", "45", ""}) EXPECT_FALSE(IsRegisterOperand(text)) << text;
  EXPECT_TRUE(IsNumericOperand("45"));
  for (const char* text : {"#45", "@45", ""}) EXPECT_FALSE(IsNumericOperand(text)) << text;
  EXPECT_TRUE(IsImmediateOperand("#45"));
  for (const char* text : {"45", "R45", ""}) EXPECT_FALSE(IsImmediateOperand(text)) << text;
}

using OperationEmitterTest = CodeSelection;

TEST_F(OperationEmitterTest, MemoryVariablesAreLoadedOperatedOnAndStoredBack) {
  const int16_t byte = MemoryVariable("B", VariableType::Byte, 45);
  Operations.EmitOperationWithImmediate("ADD", "#5", byte);
  EXPECT_EQ(Instructions(), (Lines{"LDB 45, R01", "ADD #5, R01", "STB R01, 45"}));
  // The member uses the same address as the byte above but is reached through it, which shows as
  // @45 in place of 45.
  const int16_t member = ObjectWithMember(VariableType::Integer, 45);
  Read("");
  Operations.EmitOperationOnVariable("ADD", "#5", member);
  EXPECT_EQ(Instructions(), (Lines{"LDW @45, R01", "ADD #5, R01", "STW R01, @45"}));
  const int16_t word = MemoryVariable("W", VariableType::Integer, 50);
  Read("");
  Operations.EmitMoveImmediateToVariable("#7", word);
  EXPECT_EQ(Instructions(), Lines{"STW #7, 50"});
  Read("");
  Operations.EmitMoveBetweenVariables(byte, word);
  EXPECT_EQ(Instructions(), (Lines{"LDB 45, R01", "STW R01, 50"}));
  Read("");
  // The result goes back to the second variable, in that variable's own width, so a word
  // subtracted from a byte ends in STB.
  Operations.EmitOperationBetweenVariables("SUB", word, byte);
  EXPECT_EQ(Instructions(), (Lines{"LDW 50, R01", "LDB 45, R02", "SUB R01, R02", "STB R02, 45"}));
  Read("");
  // The last argument marks an operation with a single operand, so the variable is loaded once and
  // its register is given for both operands.
  Operations.EmitOperationBetweenVariables("NOT", word, word, true);
  EXPECT_EQ(Instructions(), (Lines{"LDW 50, R01", "NOT R01, R01", "STW R01, 50"}));
  EXPECT_FALSE(TemporariesLeft());
}

TEST_F(OperationEmitterTest, AnySourceReachesTheDestination) {
  SkipRegisters(2);
  const int16_t d = RegisterVariable("D");  // R03
  SkipRegisters(5);
  RegisterVariable("I");  // R09
  // The cases refer to the array and the member only by operand text. The variables still have to
  // exist, since the emitter finds the element size or indirection from what is declared there.
  const int16_t array = ArrayVariable("A", VariableType::Integer, 60, 4);
  const int16_t member = ObjectWithMember(VariableType::Byte, 45);
  const int16_t byReference = RegisterVariable("V");  // R10
  Var(byReference).ByReference = true;
  RegisterVariable("E");  // R11
  struct Case {
    std::string Source;
    int16_t Type;
    std::string Index;
    Lines Code;
  };
  // Constants and registers are used as they are. The others are loaded first into R12, the lowest
  // register still free; the array case uses it for the header's address and then again for the
  // element.
  const std::vector<Case> cases = {
      {"#7", 2, "", {"ADD #7, R03"}},
      {"R11", 2, "", {"ADD R11, R03"}},
      {"SP", -1, "", {"ADD SP, R03"}},
      {"60", 2, "R09", {"MUL #3, R09", "LDW 60, R12", "ADD R12, R09", "LDW @R09, R12", "ADD R12, R03"}},
      {"@45", VariableType::Byte, "", {"LDB @45, R12", "ADD R12, R03"}},
      {"@R10", 2, "", {"LDW @R10, R12", "ADD R12, R03"}},
  };
  (void)array;
  (void)member;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Source);
    Read("");
    Operations.EmitWithSourceOperand("ADD", c.Source, c.Type, c.Index, d);
    EXPECT_EQ(Instructions(), c.Code);
  }
  EXPECT_FALSE(TemporariesLeft());
}

class StringComparison : public CodeSelection {
 protected:
  StringComparison() {
    First = StringVariable("S", 100, 10);
    Second = StringVariable("T", 200, 10);
  }
  int16_t First = 0, Second = 0;
};

TEST_F(StringComparison, ComparesByteByByteUpToADifferenceOrTheNul) {
  // Both pointers start one byte past the type tag, at 101 and 201, and the loop begins at 12.
  // Address 57 is just behind the last jump. On a difference it is reached with the last CMP
  // unequal, and at a common NUL with it equal, so the code after it can test the result.
  Selection.CompileStringOperation(First, Second);
  EXPECT_EQ(Instructions(), (Lines{"MOV #101, R03", "MOV #201, R01", "LDB @R01, R02", "ADD #1, R01", "LDB @R03, R04",
                                   "ADD #1, R03", "CMP R02, R04", "JNE 57", "CMP #0, R02", "JEQ 57", "JMP 12"}));
  Option(CompilerOption::AutoIncrementLoadStore);
  Read("");
  // The two ADD of 6 bytes each disappear from the loop, which moves its end from 57 to 45.
  Selection.CompileStringOperation(First, Second);
  EXPECT_EQ(Instructions(2), (Lines{"LDBI @R01, R02", "LDBI @R03, R04", "CMP R02, R04", "JNE 45", "CMP #0, R02",
                                    "JEQ 45", "JMP 12"}));
  Option(CompilerOption::StringCompareInstructions);
  Read("");
  Selection.CompileStringOperation(First, Second);
  EXPECT_EQ(Instructions(), (Lines{"MOV #101, R03", "MOV #201, R01", "CPS @R03, @R01"}));
  EXPECT_FALSE(TemporariesLeft());
}

TEST_F(StringComparison, MembersAndRegistersHoldTheStringsAddress) {
  // The member's type is Integer, but its string size of 12 makes it count as a string; its slot
  // holds the string's address.
  const int16_t member = ObjectWithMember(VariableType::Integer, 60, 12);
  SkipRegisters(5);
  const int16_t held = RegisterVariable("H", VariableType::String);  // R06
  Option(CompilerOption::StringCompareInstructions);
  // The address in H is copied to R07 before the tag is skipped, so H itself still points to the
  // start of its string.
  Selection.CompileStringOperation(member, held);
  EXPECT_EQ(Instructions(), (Lines{"LDW 60, R09", "ADD #1, R09", "MOV R06, R07", "ADD #1, R07", "CPS @R09, @R07"}));
  Read("");
  // An integer without a string size is not a string operand, so the call emits nothing and raises
  // no error.
  Selection.CompileStringOperation(First, MemoryVariable("N", VariableType::Integer, 300));
  EXPECT_TRUE(Instructions().empty());
}

}  // namespace
}  // namespace pentavore::testing
