/*
 * Checks the English sentences that explain instructions, from the operand descriptions up to the
 * comments stored with emitted code. ExplainInstruction builds a sentence from a mnemonic and two
 * operand texts, with notes on the operand forms when asked for detail. DescribeOperand first
 * turns raw operands into readable names, using the variables and symbol table of the compiler at
 * hand. The last test runs both together through the emitter, so a change in the wording or
 * spacing of either shows up there too.
 */
#include <gtest/gtest.h>

#include "code_fixture.h"
#include "compiler/back/instruction_explanations.h"
#include "compiler/back/system_call_names.h"
#include "programs/new_instruction_form.h"

namespace pentavore::testing {
namespace {

// Op1 is the source and Op2 the destination, so ADD with B and A reads A=A+B.
struct SentenceCase {
  const char* Mnemonic;
  const char* Op1;
  const char* Op2;
  const char* Sentence;
};

// Operands go into the sentence unchanged, including a leading space, which is why the MOV of " 5"
// reads "to  5" with two spaces. A system call is recognised with or without that space, but not
// with a # in front, and a number without a name is shown as it is. STW and STB word a register
// source differently from a value. Unlisted or lower-case mnemonics give an empty sentence.
const std::vector<SentenceCase> kSentences = {
    {"PSH", "X", "", "Push the value of X on top of stack"},
    {"MOV", " 5", "X", "Set the value of register X to  5 i.e X =  5"},
    {"POP", "X", "", "Pop the value from top of stack into register X"},
    {"SWI", " 3", "", "OS system call: Write Console"},
    {"SWI", "3", "", "OS system call: Write Console"},
    {"SWI", " 1", "", "OS system call: Program Exit"},
    {"SWI", " 2", "", "OS system call:  2"},
    {"SWI", "#3", "", "OS system call: #3"},
    {"SWI", "20", "", "OS system call: Allocate memory bytes"},
    {"ADD", "B", "A", "Add: A=A+B"},
    {"SUB", "B", "A", "Subtract: A=A-B"},
    {"SUBU", "B", "A", "Subtract unsigned: A=| A-B |"},
    {"MUL", "B", "A", "Multiply: A=A*B"},
    {"DIV", "B", "A", "Divide: A=A\\B"},
    {"CMP", "B", "A", "Compare A with B"},
    {"JMP", "100", "", "Jump unconditionally"},
    {"JEQ", "100", "", "Jump to code at address 100 if the status flag Z = 1"},
    {"JNE", "100", "", "Jump to code at address 100 if status flag Z = 0"},
    {"JGT", "100", "", "Jump to code at address 100 if status flags Z = 0 & N = 0"},
    {"JLT", "100", "", "Jump to code at address 100 if status flag N = 1"},
    {"JLE", "100", "", "Jump to code at address 100 if status flags Z = 1 or N = 1"},
    {"JGE", "100", "", "Jump to code at address 100 if status flag N = 0"},
    {"JZR", "100", "", "Jump to code at address 100 if status flag Z=1"},
    {"JNZ", "100", "", "Jump to code at address 100 if status flag Z=0"},
    {"LDW", "A", "R01", "Load word into register R01 from memory at data address location A"},
    {"LDBI", "A", "R01", "Load byte into register R01 from memory at data address location A"},
    {"STW", "R01", "A", "Store word from register R01 into memory at data address location A"},
    {"STW", "X", "A", "Store one word value X into memory at data address location A"},
    {"STB", "SP", "A", "Store one byte from register SP into memory at data address location A"},
    {"STBI", " 7", "A", "Store one byte value  7 into memory at data address location A"},
    {"MVS", "A", "B", "Copy string from A into B"},
    {"CPS", "A", "B", "Compare strings A and B"},
    {"LOOP", "100", "R02", "Decrement register R02 and jump to code at address 100 while the result is not zero"},
    {"RET", "", "", "Return from the currently executing Sub or Fun"},
    {"IRET", "", "", "Return from interrupt routine"},
    {"OUT", "X", " 1", "Output data from X to a specified external device"},
    {"IN", " 1", "X", "Input data from a specified external device into X"},
    {"MSF", "", "", "Mark stack frame for Sub or Fun - Used for calls to subroutines"},
    {"CAL", "Square", "", "Call Sub or Fun in address location Square"},
    {"HLT", "", "", "Halt the CPU and the simulator\r\n"},
    {"NOP", "", "", ""},
    {"INC", "R01", "", ""},
    {"ret", "", "", ""},
};

TEST(InstructionExplanations, EveryMnemonicHasItsSentence) {
  for (const SentenceCase& c : kSentences)
    EXPECT_EQ(ExplainInstruction(c.Mnemonic, c.Op1, c.Op2), c.Sentence) << c.Mnemonic << " " << c.Op1;
}

TEST(InstructionExplanations, DetailedNotesExplainTheOperandForms) {
  EXPECT_EQ(ExplainInstruction("MOV", "#5", "R01", true),
            "Set the value of register R01 to #5 i.e R01 = #5\r\n#5 means literal value 5 and is part of this instruction");
  EXPECT_EQ(ExplainInstruction("HLT", "", "", true),
            "Halt the CPU and the simulator\r\nIMPORTANT: Must be the last instruction in a program");
  // The line break belongs to the note, so it stays in front even when the mnemonic has no
  // sentence.
  EXPECT_EQ(ExplainInstruction("INC", "#1", "", true), "\r\n#1 means literal value 1 and is part of this instruction");
  EXPECT_EQ(ExplainInstruction("LDW", "@R02", "@100", true),
            "Load word into register @100 from memory at data address location @R02\r\n"
            "@R02 means required data memory address location is in register 02\r\n"
            "Register values are shown in the \"CPU REGISTERS\" view\r\n"
            "@100 means required data memory address location is in memory location 100");
  // As the first operand, @100 also brings the hint about the data memory button; as the second
  // operand in the case above it does not.
  EXPECT_EQ(ExplainInstruction("LDW", "@100", "R01", true),
            "Load word into register R01 from memory at data address location @100\r\n"
            "@100 means required data memory address location is in memory location 100\r\n"
            "Click on the \"SHOW PROGRAM DATA MEMORY...\" button to see the memory data");
  EXPECT_EQ(ExplainInstruction("JMP", "+3", "", true),
            "Jump unconditionally\r\n+3 refers to code address 3 bytes higher than the current address");
  EXPECT_EQ(ExplainInstruction("JNE", "-20", "", true),
            "Jump to code at address -20 if status flag Z = 0\r\n"
            "-20 refers to code address 20 bytes lower than the current address");
  // Without the fourth argument the note on #5 is left out.
  EXPECT_EQ(ExplainInstruction("MOV", "#5", "R01"), "Set the value of register R01 to #5 i.e R01 = #5");
}

class OperandDescriptions : public CodeFixture {
 protected:
  std::string Describe(const std::string& Text, const std::string& Scope = {}) {
    return DescribeOperand(Compiler, Text, Scope);
  }
};

// The sign of a jump operand gives its direction and the rest its distance, either as a number or
// as the register that holds it. Labels, the open target "?" and an empty operand give an empty
// text and no error.
TEST_F(OperandDescriptions, NumbersAddressesAndJumpsAreNamedForAReader) {
  EXPECT_EQ(Describe("-20"), "Jump backward 20 bytes");
  EXPECT_EQ(Describe("+3"), "Jump forward 3 bytes");
  EXPECT_EQ(Describe("+R05"), "Jump forward by reg value bytes");
  EXPECT_EQ(Describe("-R05"), "Jump backward by reg value bytes");
  // Literals are shown as unsigned 16-bit values, so -1 becomes 65536 - 1 = 65535. The leading
  // space marks a number and reaches the finished sentence.
  EXPECT_EQ(Describe("#-1"), " 65535");
  EXPECT_EQ(Describe("#5"), " 5");
  // No variable lives at 100 yet, so nothing follows "in", whereas the plain address below falls
  // back to its number.
  EXPECT_EQ(Describe("@100"), " address in ");
  EXPECT_EQ(Describe("@R02"), " address in R02");
  EXPECT_EQ(Describe("100"), " 100");
  EXPECT_EQ(Describe("R01"), "R01");
  EXPECT_EQ(Describe("SP"), "SP");
  EXPECT_EQ(Describe("PC"), "PC");
  EXPECT_EQ(Describe("$L1"), "");
  EXPECT_EQ(Describe("?"), "");
  EXPECT_EQ(Describe(""), "");
  // From here on address 100 has a name, so the checks without one have to come before this line.
  MemoryVariable("TOTAL", VariableType::Integer, 100);
  EXPECT_EQ(Describe("100"), "TOTAL");
  EXPECT_EQ(Describe("@100"), " address in TOTAL");
}

TEST_F(OperandDescriptions, MalformedOperandsAreProgramErrors) {
  // After @, + or - a number or a register has to follow. X is neither, and each prefix reports
  // its own program error under the common number 1999.
  for (const auto& [text, description] : {std::pair{"@X", "Program Error 1"}, std::pair{"+X", "Program Error 8"},
                                          std::pair{"-X", "Program Error 9"}}) {
    const SimError error = ErrorOf([&] { Describe(text); });
    EXPECT_EQ(error.Number, 1999) << text;
    EXPECT_EQ(error.Description, description) << text;
  }
}

// A register is named by the symbol table's row that lists it in the operand's scope.
TEST_F(OperandDescriptions, RegistersAreNamedFromTheSymbolTable) {
  const std::string source = Source({"PROGRAM MAIN", "REGVAR COUNT INTEGER", "COUNT = 5", "END"});
  ASSERT_EQ(Compile(source).Number, 0);
  // The register is read from the symbol table because the compiler chooses it; the test depends
  // on no fixed register number.
  const std::string reg = SymbolCell("COUNT", "REGISTER");
  ASSERT_EQ(reg.substr(0, 1), "R");
  EXPECT_EQ(Describe(reg, "MAIN"), "COUNT");
  EXPECT_EQ(Describe("@" + reg, "MAIN"), " address in COUNT");
  // COUNT belongs to MAIN, so in another scope or without one the register keeps its plain name.
  EXPECT_EQ(Describe(reg, "ELSEWHERE"), reg);
  EXPECT_EQ(Describe(reg, ""), reg);
}

// The system-call list of the instruction dialog holds calls 3 to 20 by their sentences.
TEST_F(OperandDescriptions, TheInstructionDialogListsTheCallsByTheirSentences) {
  ASSERT_NE(Cpu0.NewInstructionFrm, nullptr);
  const std::vector<std::string>& calls = Cpu0.NewInstructionFrm->SWIValListCombo.List();
  // Calls 3 to 20 make 20 - 3 + 1 = 18 entries. Entry k stands for call k + 3, so entry 0 is call
  // 3, Write Console.
  ASSERT_EQ(calls.size(), 18u);
  EXPECT_EQ(calls.front(), "OS system call: Write Console");
  EXPECT_EQ(calls.back(), "OS system call: Allocate memory bytes");
  for (size_t k = 0; k < calls.size(); ++k) EXPECT_EQ(calls[k], ExplainInstruction("SWI", std::to_string(k + 3), ""));
}

// The emitter's comment is the sentence of the operands' descriptions; a system call is
// named by its number even where a variable lives at that address.
TEST_F(OperandDescriptions, EmittedInstructionsCarryTheirSentences) {
  // Address 8 is chosen to equal the number of a named system call, so that the two meanings of
  // the operand 8 can be told apart.
  MemoryVariable("FLAG", VariableType::Integer, 8);
  Read("");
  // The literal is described as " 7" and the address as FLAG, which gives the two spaces before
  // the 7 in the comment expected below.
  Compiler.Emitter.EmitInstruction("STW", "#7", "8");
  Compiler.Emitter.EmitInstruction("SWI", "8");
  Compiler.Emitter.EmitInstruction("HLT");
  EXPECT_EQ(Entry(0).Comment, "Store one word value  7 into memory at data address location FLAG");
  EXPECT_EQ(Entry(1).Comment, "OS system call: Get Date");
  EXPECT_EQ(Entry(2).Comment, "Halt the CPU and the simulator\r\n");
}

}  // namespace
}  // namespace pentavore::testing
