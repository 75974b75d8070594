#pragma once
// A code buffer filled by hand, instruction by instruction, for the optimiser's passes to
// work on. An operand written with a trailing "*" held a compiler temporary ("MOV R05*,
// R06"), as the emitter marks registers bound to temporaries.

#include <initializer_list>
#include <string>
#include <vector>

#include "code_fixture.h"
#include "compiler/back/instruction_explanations.h"

namespace pentavore::testing {

class OptimiserFixture : public CodeFixture {
 protected:
  OptimiserFixture() { Use({CompilerOption::RemoveRedundantCode, CompilerOption::ConstantFolding}); }

  void Use(std::initializer_list<int> Options) {
    S.CompilerOptions.fill(false);
    for (const int option : Options) S.CompilerOptions[static_cast<size_t>(option)] = true;
  }

  // Replaces the buffer with Lines, from address 0.
  void Emit(std::initializer_list<std::string> Lines) { Emit(std::vector<std::string>(Lines)); }
  void Emit(const std::vector<std::string>& Lines) {
    S.CodeCount = 0;
    S.NextCodeAddress = 0;
    for (const std::string& line : Lines) {
      InstructionTextParts parts = SplitInstructionText(line);
      const bool temp1 = Unmark(parts.Op1), temp2 = Unmark(parts.Op2);
      const int16_t index = Compiler.Emitter.EmitInstruction(parts.Mnemonic, parts.Op1, parts.Op2);
      ASSERT_GE(index, 0) << line;
      S.CodeBuffer[static_cast<size_t>(index)].Op1IsTemp = temp1;
      S.CodeBuffer[static_cast<size_t>(index)].Op2IsTemp = temp2;
    }
  }

  bool Pass(bool Nops = false) { return Compiler.Optimiser.OptimizeCodePass(Nops, 0); }

  // Every entry as "address: instruction".
  std::vector<std::string> Listing() const {
    std::vector<std::string> rows;
    const std::vector<std::string> code = Instructions();
    for (int i = 0; i < S.CodeCount; ++i) rows.push_back(Entry(i).Address + ": " + code[static_cast<size_t>(i)]);
    return rows;
  }

  std::string Bytes(int Index) const { return Hex(Entry(Index).Code.View()); }

 private:
  static bool Unmark(std::string& Operand) {
    if (Operand.empty() || Operand.back() != '*') return false;
    Operand.pop_back();
    return true;
  }
};

}  // namespace pentavore::testing
