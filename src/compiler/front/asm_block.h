#pragma once
// ASM ... END: instructions of the simulated CPU written in a program. A block is read
// word by word: labels ("name:"), mnemonics and operands (commas between operands are
// optional). Each instruction is checked by the CPU's verifier and emitted like compiled
// code. An operand may name a variable or be an expression; a jump may lead to a label of
// its block ("$name", also one defined further on) or a distance from the jump ("+n", "-n")
// that stays inside the block. Labels and the block's end are the code pass's own
// addresses, so code laid out differently before the block never misleads a jump.

#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

class SourceCompiler;

class AsmBlock {
 public:
  explicit AsmBlock(SourceCompiler& compiler) : C(compiler) {}
  // The cursor stands on ASM; it is left on the block's END. True when no error was found.
  bool CompileAsmBlock();
  // The operand text for the operand whose first token is the current one.
  std::string CompileAsmOperand(const std::string& Text);

 private:
  struct Label {
    std::string Name;
    int16_t Address = 0;
  };
  struct Pending {
    std::string Mnemonic;
    int16_t Token = -1;
    std::string Op1, Op2;
    int State = 0;  // 0 none, 1 mnemonic read, 2 first operand read, 3 both read
    std::string ForwardLabel;  // a "$label" not yet met
  };
  struct Block {
    int16_t Start = 0;
    std::vector<Label> Labels;
    std::vector<std::string> Names;  // every label the block defines
    std::vector<std::pair<int16_t, std::string>> ForwardJumps;  // entry and label
    std::vector<int16_t> ForwardTargets;  // "+n" targets, checked against the block's end
    bool Ok = true;
  };
  // Emits the pending instruction; false when the verifier refuses it.
  bool Assemble(Block& B, Pending& P);
  bool ReadJumpTarget(Block& B, Pending& P);
  void Fail(Block& B, int16_t Number, const std::string& Text);
  const Label* FindLabel(const Block& B, const std::string& Name) const;
  std::vector<std::string> LabelsAhead() const;
  bool IsJump(const std::string& Mnemonic) const;
  SourceCompiler& C;
};

}  // namespace pentavore
