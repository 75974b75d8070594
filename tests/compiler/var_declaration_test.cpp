/*
 * Compiles short declaration programs and checks what a VAR or REGVAR leaves behind: an error, a
 * row in the symbol table, data space and the instructions that set up arrays. NextDataAddress
 * keeps growing from one compiler pass to the next, so the expected addresses include space taken
 * more than once. The last test skips the full compilation and calls the statement compiler
 * directly, after setting up the state by hand.
 */
#include <gtest/gtest.h>

#include "compiler/window/symbol_table_form.h"
#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class VarDeclarationTest : public CompilerFixture {
 protected:
  // With displayAll set, errors are listed in the progress text and the returned number stays 0,
  // so such tests have to look there.
  SimError CompileDeclarations(std::initializer_list<std::string_view> lines, bool displayAll = false) {
    std::string source = "PROGRAM P\r\n";
    for (const auto line : lines) (source += line) += "\r\n";
    return Compile(source + "END\r\n", displayAll);
  }
};

TEST_F(VarDeclarationTest, DeclarationsThatBreakTheRulesAreRefused) {
  const std::vector<std::tuple<std::vector<std::string_view>, int16_t, std::string>> cases = {
      {{"VAR S STRING(65)"}, 1300, "String variable size must not be more than 64"},
      {{"VAR S STRING(X)"}, 1301, "String variable requires a numeric size"},
      {{"VAR X"}, 1302, "Variable type is required!"},
      {{"VAR X INTEGER IS PUBLIC"}, 1304, "Keyword \"IS\" allowed only in a class variable declaration"},
      {{"VAR A ARRAY(129) INTEGER"}, 1310, "Array variable size must not be more than 128"},
      {{"VAR A ARRAY(N) INTEGER"}, 1311, "Array variable requires a numeric size"},
      {{"VAR A ARRAY(0) BYTE"}, 1312, "Array size must be a positive integer > 0"},
      {{"VAR A ARRAY(5) STRING"}, 1314, "Array element type is not valid!"},
      {{"VAR X INTEGER", "VAR X BOOLEAN"}, 1320, "Variable X is already declared"},
      {{"VAR WHILE INTEGER"}, 1100, "A keyword cannot be used as a variable name"},
      {{"VAR 1A INTEGER"}, 1102, "Variable is not a valid variable name"},
      {{"VAR S STRING 5"}, 1094, "Missing keyword ("},
  };
  for (const auto& [lines, number, description] : cases) {
    SCOPED_TRACE(lines.front());
    // The cases hold vectors, which do not convert to the initializer_list that
    // CompileDeclarations takes, so the program text is put together here.
    std::string source = "PROGRAM P\r\n";
    for (const auto line : lines) (source += line) += "\r\n";
    const SimError error = Compile(source + "END\r\n");
    EXPECT_EQ(error.Number, number);
    EXPECT_EQ(error.Description, description);
  }
}

TEST_F(VarDeclarationTest, EachFormTakesItsTypeSizeAndPlace) {
  EXPECT_EQ(CompileDeclarations({"VAR I INTEGER", "VAR S STRING(64)", "VAR B BOOLEAN", "VAR O OBJECT",
                                 "REGVAR R INTEGER", "REGVAR T STRING(10)", "VAR A ARRAY(4) BYTE"})
                .Number,
            0);
  // A string's size is its length plus 2, so STRING(64) gives 66. An array's is its elements plus
  // 1, with 1 byte for a BYTE and 3 for an INTEGER, so ARRAY(4) BYTE gives 5. T is declared with
  // REGVAR but, as a string, stays in memory.
  const std::vector<std::tuple<std::string, std::string, std::string, std::string>> rows = {
      // name, TYPE, SIZE, REGISTER
      {"I", "INTEGER", "2", ""}, {"S", "STRING", "66", ""},  {"B", "BOOLEAN", "2", ""}, {"O", "OBJECT", "2", ""},
      {"R", "INTEGER", "2", "R01"}, {"T", "STRING", "12", ""}, {"A", "ARRAY: BYTE", "5", ""},
  };
  for (const auto& [name, type, size, reg] : rows) {
    SCOPED_TRACE(name);
    EXPECT_EQ(SymbolCell(name, "TYPE"), type);
    EXPECT_EQ(SymbolCell(name, "SIZE"), size);
    EXPECT_EQ(SymbolCell(name, "REGISTER"), reg);
    EXPECT_EQ(SymbolCell(name, "ADDRESS").empty(), !reg.empty());
    EXPECT_EQ(SymbolCell(name, "CONTEXT"), "P");
  }
}

TEST_F(VarDeclarationTest, AnArraysHeaderIsWrittenWhenTheCodeIsGenerated) {
  EXPECT_EQ(CompileDeclarations({"VAR A ARRAY(128) INTEGER"}).Number, 0);
  // The array's cell is at 6; the declarations pass lays out its header and elements from
  // 9 and the syntax check lays them out again, from 400 (391 bytes each time).
  EXPECT_EQ(SymbolCell("A", "ADDRESS"), "0400");
  EXPECT_EQ(SymbolCell("A", "SIZE"), "385");
  EXPECT_EQ(S.NextDataAddress, 400 + 391);
  // Each header word takes 3 bytes, so the elements start at 400 + 6 = 406, which the first word
  // holds. The second holds the size, 128 * 3 + 1 = 385.
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"STW #406, 400", "STW #385, 403", "HLT"}));
}

TEST_F(VarDeclarationTest, AByteTakesOneMoreByteInEveryPassThatMeetsIt) {
  EXPECT_EQ(CompileDeclarations({"VAR B BYTE"}).Number, 0);
  EXPECT_EQ(SymbolCell("B", "ADDRESS"), "0006");
  // Two passes take 3 bytes each from 6 on, ending at 12, while the variable keeps the address
  // from the first.
  EXPECT_EQ(S.NextDataAddress, 6 + 3 + 3);
}

// Storage beyond the program's data space is refused, never wrapped around 16 bits.
TEST_F(VarDeclarationTest, DataBeyondItsSpaceIsACompilerLimitation) {
  std::vector<std::string> lines;
  for (int i = 0; i < 40; ++i) lines.push_back("VAR S" + std::to_string(i) + " STRING(64)");
  std::string source = "PROGRAM P\r\n";
  for (const auto& line : lines) source += line + "\r\n";
  EXPECT_EQ(Compile(source + "END\r\n", true).Number, 0);
  EXPECT_TRUE(S.CompileErrorFlag);
  EXPECT_GE(CountInProgress("Error 1095: Syntax error - Compiler limitation - Run out of memory space. "), 1u);
  EXPECT_LE(S.NextDataAddress, kDataMemoryLimit);
  // The compilation stops before a fourth pass begins.
  EXPECT_EQ(CountInProgress("Pass 4"), 0u);
}

TEST_F(VarDeclarationTest, WithEveryErrorListedTheDeclarationGoesOnWithTheValuesItHas) {
  EXPECT_EQ(CompileDeclarations({"VAR S STRING(X)", "VAR T STRING(100)", "VAR U INTEGER"}, true).Number, 0);
  EXPECT_EQ(CountInProgress("Error 1301"), 1u);
  EXPECT_EQ(CountInProgress("Error 1300"), 1u);
  // S has no usable length and is left with the 2 extra bytes. T keeps the 100 it was refused for,
  // giving 102.
  EXPECT_EQ(SymbolCell("S", "SIZE"), "2");
  EXPECT_EQ(SymbolCell("T", "SIZE"), "102");
  EXPECT_EQ(SymbolCell("U", "TYPE"), "INTEGER");
}

// A STRING or ARRAY declared inside a block is declared again when the code is generated;
// it then gets storage of its own, so that its header does not land on other data.
TEST_F(VarDeclarationTest, AnArrayDeclaredInABlockGetsItsOwnStorageWhenTheCodeIsGenerated) {
  Window.CurrentSourceBox().SetText("VAR A ARRAY(3) INTEGER\r\nEND\r\n");
  Compiler.Lexer.Tokenize("VAR A ARRAY(3) INTEGER\r\nEND\r\n");
  // No full compilation runs here, so the register table, both scopes, the data address and the
  // cursor are set by hand. The inner WHILE scope puts the declaration inside a block, and the
  // cursor starts on the VAR token.
  S.RegisterTable.assign(static_cast<size_t>(Sim.RegisterCount) + 1, CompilerRegisterEntry{});
  S.GeneratingCode = true;
  Compiler.Variables.PushScope("P");
  Compiler.Variables.PushScope("WHILE");
  S.NextDataAddress = 100;
  S.TokenCursor = 0;
  bool isRegVar = false;
  Compiler.Statements.CompileVarDeclaration(isRegVar);
  // The cell at 100, then the header and the ten bytes of elements from 103.
  EXPECT_EQ(S.NextDataAddress, 103 + 6 + 10);
  // The elements start at 103 + 6 = 109 and take 3 * 3 + 1 = 10 bytes.
  EXPECT_EQ(Instructions(), (std::vector<std::string>{"STW #109, 103", "STW #10, 106"}));
}

}  // namespace
}  // namespace pentavore::testing
