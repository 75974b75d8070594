/*
 * Turns instructions into English sentences. ExplainInstruction picks a sentence by mnemonic and
 * quotes the two operand phrases it is given; in detailed mode it also appends what the written
 * form of each operand means. ExplainEntry puts a step in front of that: DescribeOperand first
 * replaces the entry's registers and addresses by variable names where the symbol table window or
 * the emitter knows one, and the results are then quoted. SplitInstructionText stands apart and
 * cuts a written instruction into the pieces the others take. Nothing is remembered between calls,
 * so a description reflects the symbol table as it is at that moment.
 */
#include "compiler/back/instruction_explanations.h"

#include <array>
#include <cstdint>
#include <cstdlib>

#include "app/simulator.h"
#include "compiler/back/code_emitter.h"
#include "compiler/back/operand_texts.h"
#include "compiler/back/system_call_names.h"
#include "compiler/front/source_compiler.h"
#include "compiler/window/symbol_table_form.h"
#include "cpu/instruction_decoder.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

const std::string kLineBreak = "\r\n";

struct Sentence {
  std::string_view Mnemonic, Before, Between, After;
  bool SecondFirst;  // the phrases go in as O2 then O1
};

// The sentences that quote at most two phrases, each once: Before, a phrase, Between, the
// other phrase, After.
constexpr std::array<Sentence, 20> kSentences{{
    {"PSH", "Push the value of ", "", " on top of stack", false},
    {"POP", "Pop the value from top of stack into register ", "", "", false},
    {"CMP", "Compare ", " with ", "", true},
    {"JMP", "Jump unconditionally", "", "", false},
    {"JEQ", "Jump to code at address ", "", " if the status flag Z = 1", false},
    {"JNE", "Jump to code at address ", "", " if status flag Z = 0", false},
    {"JGT", "Jump to code at address ", "", " if status flags Z = 0 & N = 0", false},
    {"JLT", "Jump to code at address ", "", " if status flag N = 1", false},
    {"JLE", "Jump to code at address ", "", " if status flags Z = 1 or N = 1", false},
    {"JGE", "Jump to code at address ", "", " if status flag N = 0", false},
    {"JZR", "Jump to code at address ", "", " if status flag Z=1", false},
    {"JNZ", "Jump to code at address ", "", " if status flag Z=0", false},
    {"MVS", "Copy string from ", " into ", "", false},
    {"CPS", "Compare strings ", " and ", "", false},
    {"RET", "Return from the currently executing Sub or Fun", "", "", false},
    {"IRET", "Return from interrupt routine", "", "", false},
    {"OUT", "Output data from ", "", " to a specified external device", false},
    {"MSF", "Mark stack frame for Sub or Fun - Used for calls to subroutines", "", "", false},
    {"CAL", "Call Sub or Fun in address location ", "", "", false},
    {"LOOP", "Decrement register ", " and jump to code at address ", " while the result is not zero", true},
}};

bool OneOf(std::string_view Mnemonic, std::initializer_list<std::string_view> Names) {
  for (const auto name : Names)
    if (name == Mnemonic) return true;
  return false;
}

// The phrases that a sentence template takes: how many it quotes (0 to 2).
int PhrasesIn(const Sentence& S) {
  // These four rows have an empty Between, just like the rows that quote one phrase, so their
  // shape alone cannot tell them apart. A new row that quotes nothing must be named here too, or
  // its first operand would be appended to the sentence.
  if (S.Before.empty()) return 0;
  if (OneOf(S.Mnemonic, {"JMP", "RET", "IRET", "MSF"})) return 0;
  return S.Between.empty() ? 1 : 2;
}

// The second operand is both the left side and the result, so O1 "#5" and O2 "R01" with "+" give
// "Add: R01=R01+#5".
std::string Arithmetic(std::string_view Name, std::string_view Sign, std::string_view O1, std::string_view O2) {
  std::string text(Name);
  return text.append(": ").append(O2).append("=").append(O2).append(Sign).append(O1);
}

// The call number at the start of a phrase or text, leading blanks skipped; 0 when it does
// not begin with a number.
int CallNumber(std::string_view Op) {
  // DescribeOperand puts a blank before a plain number, so a phrase such as " 5" must still read
  // as 5.
  size_t at = 0;
  while (at < Op.size() && Op[at] == ' ') ++at;
  // No digit is taken once the number has reached 100000, so it never exceeds 999999 and cannot
  // overflow an int, however long the digits run.
  int number = 0;
  while (at < Op.size() && Op[at] >= '0' && Op[at] <= '9' && number < 100000) number = number * 10 + (Op[at++] - '0');
  return number;
}

// Mnemonics whose sentence repeats a phrase or depends on the operand are handled by the tests at
// the top; the others fall through to the table, and an unknown mnemonic gives an empty string.
// From here on the plain name Sentence means this function, and the table's type can be named only
// as "struct Sentence".
std::string Sentence(std::string_view M, std::string_view O1, std::string_view O2, bool Detailed) {
  std::string text;
  if (M == "MOV")
    return text.append("Set the value of register ").append(O2).append(" to ").append(O1).append(" i.e ").append(O2).append(
        " = ").append(O1);
  if (M == "ADD") return Arithmetic("Add", "+", O1, O2);
  if (M == "SUB") return Arithmetic("Subtract", "-", O1, O2);
  if (M == "MUL") return Arithmetic("Multiply", "*", O1, O2);
  if (M == "DIV") return Arithmetic("Divide", "\\", O1, O2);
  if (M == "SUBU")
    return text.append("Subtract unsigned: ").append(O2).append("=| ").append(O2).append("-").append(O1).append(" |");
  if (M == "SWI") {
    // A call number without a name falls back to quoting the operand as it was given.
    const std::string name = SystemCallName(CallNumber(O1));
    return "OS system call: " + (name.empty() ? std::string(O1) : name);
  }
  if (OneOf(M, {"LDW", "LDWI", "LDB", "LDBI"}))
    return text.append(M.substr(0, 3) == "LDW" ? "Load word" : "Load byte")
        .append(" into register ")
        .append(O2)
        .append(" from memory at data address location ")
        .append(O1);
  if (OneOf(M, {"STW", "STWI", "STB", "STBI"})) {
    const bool word = M.substr(0, 3) == "STW";
    // The wording follows the text of O1 as passed in: "R05" is announced as a register, while
    // "#5" is announced as a value.
    const bool fromRegister = SupportModule::IsRegisterOperand(O1);
    text = word ? (fromRegister ? "Store word from register " : "Store one word value ")
                : (fromRegister ? "Store one byte from register " : "Store one byte value ");
    return text.append(O1).append(" into memory at data address location ").append(O2);
  }
  if (M == "IN") return text.append("Input data from a specified external device into ").append(O2);
  // The line break is part of the result even without Detailed, so callers get a text that ends in
  // one.
  if (M == "HLT")
    return "Halt the CPU and the simulator" + kLineBreak +
           (Detailed ? "IMPORTANT: Must be the last instruction in a program" : "");
  for (const auto& s : kSentences) {
    if (s.Mnemonic != M) continue;
    // Puts the phrases in reading order where the result operand comes first: CMP with O1 "#5" and
    // O2 "R01" reads "Compare R01 with #5". Only two-phrase rows use this order; a one-phrase row
    // quotes O1 whatever SecondFirst says.
    const std::string_view first = s.SecondFirst ? O2 : O1, second = s.SecondFirst ? O1 : O2;
    switch (PhrasesIn(s)) {
      case 0:
        return std::string(s.Before);
      case 1:
        return text.append(s.Before).append(O1).append(s.After);
      default:
        return text.append(s.Before).append(first).append(s.Between).append(second).append(s.After);
    }
  }
  return {};
}

// What the form of one operand means; Op1 tells where to look for its value as well.
std::string OperandNote(std::string_view Op, bool First) {
  if (Op.empty()) return {};
  const std::string_view rest = Op.substr(1);
  std::string note(Op);
  switch (Op.front()) {
    case '#':
      return note.append(" means literal value ").append(rest).append(" and is part of this instruction");
    case '@':
      // The register form must be tested before the memory form, since both begin with "@". For
      // "@R05" the note names register 05, and for "@45" memory location 45.
      if (!rest.empty() && rest.front() == 'R') {
        note.append(" means required data memory address location is in register ").append(rest.substr(1));
        if (First) note.append(kLineBreak).append("Register values are shown in the \"CPU REGISTERS\" view");
        return note;
      }
      note.append(" means required data memory address location is in memory location ").append(rest);
      if (First)
        note.append(kLineBreak).append(
            "Click on the \"SHOW PROGRAM DATA MEMORY...\" button to see the memory data");
      return note;
    case '+':
      return note.append(" refers to code address ").append(rest).append(" bytes higher than the current address");
    case '-':
      return note.append(" refers to code address ").append(rest).append(" bytes lower than the current address");
    // Registers and plain addresses get no note.
    default:
      return {};
  }
}

// Text that is not a number gives no value. A SimError raised by ParseNumber16 is not caught here
// and reaches the caller of DescribeOperand.
std::optional<int16_t> NumberOf(std::string_view Text) {
  int16_t value = 0;
  if (Text.empty() || !SupportModule::ParseNumber16(Text, value)) return std::nullopt;
  return value;
}

std::string Reduced(int16_t Value) { return std::to_string(SupportModule::LowWord(Value)); }

// The name of the variable that the symbol table lists for register text Register in
// Scope: the first row holding Scope in one of its cells whose REGISTER column is Register.
std::string VariableInRegister(const SourceCompiler& Compiler, std::string_view Register, std::string_view Scope) {
  // Without a scope the same register could belong to several variables, so no name is offered and
  // callers fall back to the register text.
  if (Scope.empty()) return {};
  const ListView& list = Compiler.Sim.SymbolTableWindow().SymbolTableListView;
  const int registerColumn = list.ColumnIndex("REGISTER");
  if (registerColumn < 0) return {};
  for (const ListItem& row : list.ListItems()) {
    bool inScope = false;
    // The scope may match in any cell from index 1 on, not in one particular column, so the test
    // does not depend on where the scope is shown.
    for (size_t cell = 1; cell < row.SubItems.size() && !inScope; ++cell) inScope = row.SubItems[cell] == Scope;
    // A row may hold fewer cells than the list has columns, so the index is checked before the
    // register cell is read.
    if (inScope && static_cast<size_t>(registerColumn) < row.SubItems.size() &&
        row.SubItems[static_cast<size_t>(registerColumn)] == Register)
      return row.Text();
  }
  return {};
}

SimError ProgramError(int Number) { return SimError(kProgramError, "Program Error " + std::to_string(Number)); }

// Phrases a relative operand whose sign has been removed: "+12" gives "Jump forward 12 bytes" and
// "-R05" gives "Jump backward by reg value bytes". Error is the number shown when the rest is
// neither, which lets the message tell the two directions apart.
std::string Jump(bool Forward, std::string_view Rest, int Error) {
  const std::string way = Forward ? "forward" : "backward";
  if (NumberOf(Rest)) return "Jump " + way + " " + std::string(Rest) + " bytes";
  if (!Rest.empty() && Rest.front() == 'R') return "Jump " + way + " by reg value bytes";
  throw ProgramError(Error);
}

}  // namespace

std::string ExplainInstruction(std::string_view Mnemonic, std::string_view Op1, std::string_view Op2,
                               bool Detailed) {
  std::string text = Sentence(Mnemonic, Op1, Op2, Detailed);
  if (!Detailed) return text;
  // The flag marks the first operand, whose note may carry the extra line on where to look. Empty
  // notes are skipped so that they leave no blank line.
  for (const std::string& note : {OperandNote(Op1, true), OperandNote(Op2, false)})
    if (!note.empty()) text.append(kLineBreak).append(note);
  return text;
}

// The first character selects the form, and text matching no form gives an empty phrase. Numbers
// come back with a leading blank, names and registers without one.
std::string DescribeOperand(const SourceCompiler& Compiler, std::string_view Text, std::string_view Scope) {
  if (Text.empty()) return {};
  const std::string_view rest = Text.substr(1);
  switch (Text.front()) {
    case '#': {
      const auto value = NumberOf(rest);
      return value ? " " + Reduced(*value) : std::string();
    }
    case '@': {
      if (!rest.empty() && rest.front() == 'R') {
        const std::string name = VariableInRegister(Compiler, rest, Scope);
        return " address in " + (name.empty() ? std::string(rest) : name);
      }
      // Unlike a register, an address that cannot be read as a number is an error here, because
      // there is no operand text that could sensibly be quoted instead.
      const auto address = NumberOf(rest);
      if (!address) throw ProgramError(1);
      return " address in " + Compiler.Emitter.VariableNameAtAddress(*address);
    }
    case '+':
      return Jump(true, rest, 8);
    case '-':
      return Jump(false, rest, 9);
    case 'R': {
      const std::string name = VariableInRegister(Compiler, Text, Scope);
      return name.empty() ? std::string(Text) : name;
    }
    default:
      break;
  }
  // A plain address shows the variable stored there if the emitter has a name for it, and
  // otherwise the number itself.
  if (const auto address = NumberOf(Text)) {
    const std::string name = Compiler.Emitter.VariableNameAtAddress(*address);
    return name.empty() ? " " + Reduced(*address) : name;
  }
  int16_t special = 0;
  // Only the first two characters are looked up, so text that continues after a special register's
  // name still gets that register's name.
  if (Text.size() >= 2 && SupportModule::SpecialRegisterNumber(Text.substr(0, 2), &special))
    return CodeEmitter::SpecialRegisterName(special);
  return {};
}

std::string ExplainEntry(const SourceCompiler& Compiler, const CodeEntry& Entry) {
  std::string first = DescribeOperand(Compiler, Entry.Op1, Entry.Op1Scope);
  // The operand of SWI is a call number, not a data address. Without this line DescribeOperand's
  // result would stand, and a variable that happened to lie at that address would replace the
  // number CallNumber needs.
  if (Entry.Mnemonic == "SWI" && SupportModule::IsNumericOperand(Entry.Op1)) first = " " + Entry.Op1;
  return ExplainInstruction(Entry.Mnemonic, first, DescribeOperand(Compiler, Entry.Op2, Entry.Op2Scope));
}

// "MOV #5, R01" gives "MOV", "#5" and "R01". Text without a blank is all mnemonic, and operands
// without a comma all go to Op1. Only the first comma separates, so a later one stays in Op2.
InstructionTextParts SplitInstructionText(std::string_view Text) {
  Text = SupportModule::TrimBlanks(Text);
  InstructionTextParts parts;
  const size_t blank = Text.find(' ');
  parts.Mnemonic = std::string(Text.substr(0, blank));
  if (blank == std::string_view::npos) return parts;
  const std::string_view operands = SupportModule::TrimBlanks(Text.substr(blank + 1));
  const size_t comma = operands.find(',');
  parts.Op1 = std::string(SupportModule::TrimBlanks(operands.substr(0, comma)));
  if (comma != std::string_view::npos) parts.Op2 = std::string(SupportModule::TrimBlanks(operands.substr(comma + 1)));
  return parts;
}

}  // namespace pentavore
