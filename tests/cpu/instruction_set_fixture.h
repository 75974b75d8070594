#pragma once
// A CPU's view of the instruction set for tests: the built table, a label table with one
// program at base 100, and a decoded instruction to decode into.

#include <gtest/gtest.h>

#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "cpu/decoded_instruction.h"
#include "cpu/instruction_decoder.h"
#include "cpu/opcode_table.h"
#include "programs/program_label_table.h"
#include "shell/sim_error.h"
#include "support/program_code.h"

namespace pentavore::testing {

// A text and the error it must raise (number 0: none).
struct ErrorCase {
  const char* Instruction;
  int16_t Number;
  const char* Description;
};

class InstructionSetTest : public ::testing::Test {
 protected:
  static constexpr int16_t kBase = 100;

  InstructionSetTest() {
    BuildInstructionSet(Table);
    int16_t slot = 0;
    Labels.AddProgramLabel("loop", 12, kBase, slot);
  }

  DecodeContext Context(int16_t registerCount = 16, bool forwarding = false) {
    return DecodeContext{.OpcodeTable = Table,
                         .RegisterCount = registerCount,
                         .PCRegisterVirtual = 7,
                         .OperandForwarding = forwarding,
                         .Labels = &Labels,
                         .BaseAddress = kBase,
                         .CurrentInstBytes = &CurrentInstBytes};
  }

  // The error a call raises; number 0 when it raises none.
  template <class Action>
  static SimError ErrorOf(Action&& action) {
    try {
      action();
    } catch (const SimError& error) {
      return error;
    }
    return SimError(0, "");
  }

  // Runs each case through Check (which raises for a bad text) and compares the error.
  template <class Check>
  static void ExpectErrors(const std::vector<ErrorCase>& cases, Check&& check) {
    for (const auto& c : cases) {
      SCOPED_TRACE(c.Instruction);
      const SimError error = ErrorOf([&] { check(std::string(c.Instruction)); });
      EXPECT_EQ(error.Number, c.Number);
      EXPECT_EQ(error.Description, c.Description);
    }
  }

  static std::string Hex(std::span<const uint8_t> bytes) { return HexBytes(bytes); }

  OpcodeTableType Table;
  ProgramLabelTable Labels;
  DecodedInstruction Decoded;
  int16_t CurrentInstBytes = 0;
};

}  // namespace pentavore::testing
