// The code-file decoder: the texts it hands the emitter and the numbered errors it raises
// where the window decoder would show "?" or go on.

#include "compiler/code_files/code_file_decoder.h"

#include <gtest/gtest.h>

#include "shell/sim_error.h"
#include "support/simulator_fixture.h"

namespace pentavore::testing {
namespace {

class CodeFileDecoder : public SimulatorFixture {
 protected:
  // Registers 0 to 7 exist, so 8 is the first number out of range. The error cases below are built
  // around it.
  CodeFileDecoder() { Sim.RegisterCount = 8; }

  // Joins each decoded instruction into one line, mnemonic first and operands separated by commas,
  // so a whole program can be compared at once.
  std::vector<std::string> Texts(const std::vector<uint8_t>& code, CodeModes modes = CodeModes::CompiledCode) {
    std::vector<std::string> texts;
    for (const CodeFileInstruction& i : DecodeCodeFile(code, Sim.OpcodeTable, Sim.RegisterCount, modes)) {
      std::string text = i.Mnemonic;
      for (int k = 0; k < i.OperandCount; ++k) text += (k == 0 ? " " : ", ") + i.Operands[static_cast<size_t>(k)];
      texts.push_back(text);
    }
    return texts;
  }
  SimError ErrorOf(const std::vector<uint8_t>& code, CodeModes modes = CodeModes::CompiledCode) {
    try {
      Texts(code, modes);
    } catch (const SimError& error) {
      return error;
    }
    // Error number 0 means that decoding succeeded. A case that should fail then shows up as a
    // failed comparison.
    return SimError(0, "");
  }
};

TEST_F(CodeFileDecoder, ReadsAProgramToItsLastByte) {
  EXPECT_EQ(Texts({0x16, 0x01, 0x01, 0x1D, 0x05, 0x07, 0x2F}), (std::vector<std::string>{"INC R01", "JMP +7", "HLT"}));
  // Distances are signed: 81 is -127 as one byte and FF FE is -2 as two. The sign is written
  // before the register, so -2 becomes -R2, without a leading zero.
  EXPECT_EQ(Texts({0x1D, 0x05, 0x81, 0x1D, 0x06, 0xFF, 0xFE, 0x1D, 0x06, 0x00, 0x07, 0x1D, 0x06, 0x80, 0x00}),
            (std::vector<std::string>{"JMP -127", "JMP -R2", "JMP +R7", "JMP -R32768"}));
  // The number FD, 253, reads as SP when it is a plain register operand but as R253 behind an @.
  // In JSEL, mode 02 gives the address 10 and mode 00 the immediate 2.
  EXPECT_EQ(Texts({0x00, 0x03, 0xFD, 0x01, 0xFD, 0x28, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x02}),
            (std::vector<std::string>{"MOV @R253, SP", "JSEL 10, #2"}));
  // A CPU's own code may also name a distance held in memory.
  EXPECT_EQ(Texts({0x1D, 0x07, 0xFF, 0xFE}, CodeModes::CpuCode), (std::vector<std::string>{"JMP -@R2"}));
}

TEST_F(CodeFileDecoder, BadBytesRaiseTheirErrors) {
  // A register number equal to the count raises 2022 with the operand text, and a larger one
  // raises 2024 with the address of the register byte. For a bad mode the address is one past the
  // mode byte: in 1D 07 the mode is at 1 and the message says 2. An unknown opcode is reported by
  // number, C8 being 200, a truncated instruction by its mnemonic, and an empty program with
  // neither.
  const std::vector<std::tuple<std::vector<uint8_t>, int, const char*>> cases = {
      {{0x2F, 0x16, 0x01, 0x08}, 2022, "Bad register number in operand R08"},  // the register count itself
      {{0x2F, 0x00, 0x03, 0x08, 0x01, 0x01}, 2022, "Bad register number in operand @R08"},
      {{0x1D, 0x06, 0x00, 0x08}, 2022, "Bad register number in operand +R8"},
      {{0x2F, 0x16, 0x01, 0x09}, 2024, "Bad register number 9 at address 3"},
      {{0x2F, 0x16, 0x01, 0xFC}, 2024, "Bad register number 252 at address 3"},
      {{0x1D, 0x07, 0x00, 0x02}, 2023, "Bad addressing mode 7 at address 2"},
      {{0x2F, 0x00, 0x00, 0x00, 0x05, 0x09, 0x01}, 2023, "Bad addressing mode 9 at address 6"},
      {{0x2F, 0xC8}, 2040, "Dis-assembly failed - bad code format: OpCode = 200"},
      {{0x2F, 0x1D, 0x02, 0x00}, 2040, "Dis-assembly failed - bad code format: OpCode = JMP"},
      {{}, 2040, "Dis-assembly failed - bad code format: OpCode = "},
  };
  for (const auto& [code, number, text] : cases) {
    const SimError error = ErrorOf(code);
    EXPECT_EQ(error.Number, number) << text;
    EXPECT_EQ(error.Description, text);
  }
  // The table above decodes as compiled code, where mode 7 itself is refused. As CPU code the mode
  // is accepted, so the check reaches the register number.
  EXPECT_EQ(ErrorOf({0x1D, 0x07, 0x00, 0x08}, CodeModes::CpuCode).Description, "Bad register number in operand +@R8");
}

}  // namespace
}  // namespace pentavore::testing
