#pragma once
// Whole programs with subroutines, classes, GUARD blocks, OS statements and ASM blocks,
// compiled as the compile driver does, read back as code rows and table entries.

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "compiler_fixture.h"

namespace pentavore::testing {

using Lines = std::vector<std::string>;

class StructuredFixture : public CompilerFixture {
 protected:
  StructuredFixture() { S.FastCompile = true; }

  void Option(int Index, bool On = true) { S.CompilerOptions[static_cast<size_t>(Index)] = On; }

  // Compiles "PROGRAM P", the lines and "END"; the instructions (without comments) of the
  // whole buffer, the final HLT included.
  Lines Program(std::initializer_list<std::string_view> Statements, bool DisplayAll = false) {
    std::string text = "PROGRAM P\r\n";
    for (const auto line : Statements) (text += line) += "\r\n";
    LastError = Compile(text + "END\r\n", DisplayAll);
    return Instructions();
  }

  // The entry of the subroutine whose key is Key; fails the test when there is none.
  const SubroutineEntry& Sub(const std::string& Key) const {
    for (int i = 0; i < S.SubroutineCount; ++i)
      if (S.SubroutineTable[static_cast<size_t>(i)].Name == Key) return S.SubroutineTable[static_cast<size_t>(i)];
    ADD_FAILURE() << "no subroutine " << Key;
    static const SubroutineEntry none;
    return none;
  }

  // The variable of that name still in use (else the last of that name).
  const VariableEntry& Var(const std::string& Name) const {
    const VariableEntry* found = nullptr;
    for (const VariableEntry& v : S.VariableTable)
      if (v.Name == Name && (!found || v.InUse)) found = &v;
    if (!found) ADD_FAILURE() << "no variable " << Name;
    static const VariableEntry none;
    return found ? *found : none;
  }

  // The index of the first row at or after From that equals Row ("MNEMONIC op1, op2"), -1
  // when none does.
  int Find(const std::string& Row, int From = 0) const {
    const Lines code = Instructions();
    const auto at = std::find(code.begin() + std::min<int>(From, static_cast<int>(code.size())), code.end(), Row);
    return at == code.end() ? -1 : static_cast<int>(at - code.begin());
  }
  // The index of the first row whose comment is Comment.
  int FindComment(const std::string& Comment) const {
    for (int i = 0; i < S.CodeCount; ++i)
      if (Entry(i).Comment == Comment) return i;
    return -1;
  }
  int16_t AddressOf(int Index) const { return static_cast<int16_t>(std::stoi(Entry(Index).Address)); }
  // Rows From to To (inclusive) of the instructions.
  Lines Slice(int From, int To) const {
    const Lines code = Instructions();
    return Lines(code.begin() + From, code.begin() + To + 1);
  }
  // The rows with every register but R00 written "R?" and every "{NAME}" of Expected
  // replaced by that variable's data address, so that a test does not depend on which
  // registers and cells the compiler chose.
  static std::string AnyRegister(const std::string& Row) {
    std::string text;
    for (size_t i = 0; i < Row.size(); ++i) {
      const bool reg = Row[i] == 'R' && i + 2 < Row.size() + 0 && std::isdigit(static_cast<unsigned char>(Row[i + 1])) &&
                       std::isdigit(static_cast<unsigned char>(Row[i + 2])) && Row.compare(i, 3, "R00") != 0;
      if (reg) {
        text += "R?";
        i += 2;
      } else {
        text += Row[i];
      }
    }
    return text;
  }
  Lines Loosely(const Lines& Rows) const {
    Lines out;
    for (const std::string& row : Rows) out.push_back(AnyRegister(row));
    return out;
  }
  Lines Expected(const Lines& Rows) const {
    Lines out;
    for (std::string row : Rows) {
      for (size_t open; (open = row.find('{')) != std::string::npos;) {
        const size_t close = row.find('}', open);
        row.replace(open, close - open + 1, std::to_string(Var(row.substr(open + 1, close - open - 1)).Address));
      }
      out.push_back(row);
    }
    return out;
  }

  void ExpectError(int16_t Number, const std::string& Text) const {
    EXPECT_EQ(LastError.Number, Number) << LastError.Description;
    EXPECT_EQ(LastError.Description, Text);
  }
};

}  // namespace pentavore::testing
