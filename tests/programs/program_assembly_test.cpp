// Assembling a program through the compiler's emitter: ASSEMBLE, the code bytes, size and
// CRC-32 the program keeps, and the conversion of jumps by a distance into jumps to an
// address.

#include <gtest/gtest.h>

#include "compiler/window/compiler_user_form.h"
#include "cpu/instruction_encoding.h"
#include "programs/new_instruction_form.h"
#include "programs/program_assembly.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class ProgramAssembly : public SimulatorFixture {
 protected:
  ProcessRecord& Program(int16_t Pid) { return Sim.ProcessTable[Pid]; }
  std::string Code(int16_t Pid) { return HexBytes(Program(Pid).CodeBytes); }
  CompilerState& S = Sim.Compiler;

  // The buffer entries as "address mnemonic op1, op2".
  std::vector<std::string> Buffer() const {
    std::vector<std::string> rows;
    for (int i = 0; i < S.CodeCount; ++i) {
      const CodeEntry& e = S.CodeBuffer[static_cast<size_t>(i)];
      std::string row = e.Address + " " + e.Mnemonic;
      if (!e.Op1.empty()) row += " " + e.Op1;
      if (!e.Op2.empty()) row += ", " + e.Op2;
      rows.push_back(row);
    }
    return rows;
  }

  // The bytes the CPU's own encoder gives the program's rows, one after the other.
  std::string CpuBytes(std::initializer_list<std::string> Lines) {
    std::vector<uint8_t> all, bytes;
    int16_t size = 0;
    DecodedInstruction decoded;
    for (const std::string& line : Lines) {
      AssembleInstruction(line, size, bytes, decoded, Cpu0.DecodingContext());
      all.insert(all.end(), bytes.begin(), bytes.end());
    }
    return HexBytes(all);
  }
};

TEST_F(ProgramAssembly, AssembleStoresTheBytesTheirSizeAndCrcAndShowsTheCompiler) {
  const int16_t pid = CreateProgram(Cpu0, "Sums", 0);
  AppendCode(Cpu0, {"NOP", "JMP 0", "INC R01"});  // 1, 4 and 3 bytes
  Program(pid).CodeCRC = 0;
  S.ProgramName = "Other";
  Cpu0.AssembleCommand.RaiseClick();

  EXPECT_EQ(Code(pid), "34 1D 02 00 00 16 01 01");
  EXPECT_EQ(Program(pid).CodeSize, 8);
  EXPECT_EQ(Program(pid).CodeCRC, static_cast<uint32_t>(Sim.CompilerUserFrm->GetCRC32OfCode()));
  EXPECT_EQ(Program(pid).CodeCRC, static_cast<uint32_t>(Sim.CompilerUserFrm->GetCRC32OfCodeData(Program(pid).CodeBytes)));
  // The compiler's tables hold the program now.
  EXPECT_EQ(Buffer(), (std::vector<std::string>{"0 NOP", "1 JMP 0", "5 INC R01"}));
  EXPECT_EQ(S.ProgramName, "Sums");
  EXPECT_EQ(S.NextDataAddress, 6);
  EXPECT_EQ(Platform.Foreground, Sim.CompilerUserFrm.get());
  EXPECT_TRUE(Platform.Boxes.empty());
}

TEST_F(ProgramAssembly, AssembleNeedsAProgramWithCode) {
  Cpu0.AssembleCommand.RaiseClick();  // no program at all: nothing to say
  EXPECT_TRUE(Platform.Boxes.empty());
  CreateProgram(Cpu0, "Empty", 0);
  S.ProgramName = "Compiled";
  Cpu0.AssembleCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Text, "Cannot assemble empty program");
  EXPECT_EQ(Platform.LastNotice().Style, MessageStyle::Exclamation);
  EXPECT_EQ(S.ProgramName, "Compiled");
}

// While a compilation holds the compiler's tables, neither ASSEMBLE nor an edit (which
// assembles) may fill them; the edit is refused before anything changes.
TEST_F(ProgramAssembly, ACompilationInProgressRefusesAssemblyAndEdits) {
  const int16_t pid = CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  const std::vector<uint8_t> bytes = Program(pid).CodeBytes;
  Sim.CompilerWorkspaceBusy = true;

  Cpu0.AssembleCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Title, "Error 1299");
  ClickMemoryRow(Cpu0, 1);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Title, "Error 1299");
  AppendCode(Cpu0, {"NOP"});
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(Program(pid).CodeBytes, bytes);
  EXPECT_EQ(Sim.UndoStackCount, 2);

  Sim.CompilerWorkspaceBusy = false;
  Cpu0.AssembleCommand.RaiseClick();
  EXPECT_FALSE(Sim.CompilerWorkspaceBusy);  // assembly gives the tables back
}

// Each form of operand the CPU knows comes out of the emitter as the CPU encodes it:
// labels, "H" numbers and the predict-taken mark included, and the two forms the emitter
// has no text for (a distance in memory at a register, a jump to a label that is gone).
TEST_F(ProgramAssembly, EveryOperandFormAssemblesToTheCpusOwnBytes) {
  const int16_t pid = CreateProgram(Cpu0, "Forms", 100);
  AppendCode(Cpu0, {"top:", "MOV #-1, R05", "MOV #H1F, R01", "LDW @R03, R01", "LDW @100, R02", "STW R01, @-2",
                    "PSH SP", "JNE &+5", "JMP -R03", "JMP +@R02", "JMP $top", "LOOP $top, R01", "LOOP -3, R02",
                    "gone:", "JEQ $gone", "HLT"});
  ClickMemoryRow(Cpu0, 14);  // the label "gone"
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  Platform.Boxes.clear();
  Cpu0.AssembleCommand.RaiseClick();

  EXPECT_EQ(Code(pid), CpuBytes({"MOV #-1, R05", "MOV #H1F, R01", "LDW @R03, R01", "LDW @100, R02", "STW R01, @-2",
                                 "PSH SP", "JNE +5", "JMP -R03", "JMP +@R02", "JMP 0", "LOOP 0, R01", "LOOP -3, R02",
                                 "JEQ $gone", "HLT"}));
  EXPECT_EQ(Code(pid).substr(0, 17), "00 00 FF FF 01 05");  // MOV #-1, R05
  const std::vector<std::string> buffer = Buffer();
  ASSERT_EQ(buffer.size(), 14u);
  EXPECT_EQ(buffer[8], "39 JMP +@R2");  // as the disassembly shown after ASSEMBLE writes it
  EXPECT_EQ(buffer[9], "43 JMP 0");
  EXPECT_EQ(buffer[12], "58 JEQ -1");
  EXPECT_TRUE(Platform.Boxes.empty());
}

struct ConversionCase {
  const char* Name;
  std::vector<std::string> Lines;
  int16_t Start;
  std::vector<std::string> Buffer;
  const char* Bytes;
  int16_t NewStart;
};

// OPTIMIZE lays a program out with jumps to addresses: every one-operand jump by a
// distance becomes a jump to where its target lies once those jumps have grown a byte.
TEST_F(ProgramAssembly, ConversionMakesJumpsByADistanceJumpsToAnAddress) {
  const std::vector<ConversionCase> cases = {
      {"forward", {"JMP +7", "NOP", "INC R01", "HLT"}, 0,
       {"0 JMP 8", "4 NOP", "5 INC R01", "8 HLT"}, "1D 02 00 08 34 16 01 01 2F", 0},
      {"start moves with its instruction", {"JMP +4", "NOP", "NOP", "NOP"}, 4,
       {"0 JMP 5", "4 NOP", "5 NOP", "6 NOP"}, "1D 02 00 05 34 34 34", 5},
      {"backward, two of them", {"NOP", "JNE -1", "JMP -3"}, 0,
       {"0 NOP", "1 JNE 0", "5 JMP 1"}, "34 1F 02 00 00 1D 02 00 01", 0},
      // A register's distance, an address and the loop's second operand stay as they are.
      {"others stay", {"JMP +R01", "JMP 6", "LOOP -3, R01", "HLT"}, 0,
       {"0 JMP +R01", "4 JMP 6", "8 LOOP -3, R01", "13 HLT"}, "1D 06 00 01 1D 02 00 06 27 05 FD 01 01 2F", 0},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const int16_t pid = CreateProgram(Cpu0, c.Name, static_cast<int16_t>(1000 + 200 * (&c - cases.data())));
    for (const std::string& line : c.Lines) AppendCode(Cpu0, {line});
    Program(pid).StartAddress = c.Start;
    const std::vector<std::string> rows = MemoryRows(Cpu0);

    Cpu0.AssembleProgramInstructions(pid, true);
    EXPECT_EQ(Buffer(), c.Buffer);
    EXPECT_EQ(Code(pid), c.Bytes);
    EXPECT_EQ(Program(pid).CodeSize, static_cast<int16_t>(Program(pid).CodeBytes.size()));
    EXPECT_EQ(Program(pid).StartAddress, c.NewStart);
    EXPECT_EQ(S.ProgramStartAddress, c.NewStart);
    EXPECT_EQ(MemoryRows(Cpu0), rows);  // the rows are the re-lay's to replace
  }
}

TEST_F(ProgramAssembly, AJumpIntoTheMiddleOfAnInstructionCannotBeConverted) {
  const int16_t pid = CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"JMP +4", "INC R01"});
  const std::vector<uint8_t> bytes = Program(pid).CodeBytes;
  try {
    Cpu0.AssembleProgramInstructions(pid, true);
    ADD_FAILURE() << "converted";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, kUnconvertibleJumpError);
    EXPECT_EQ(error.Description, "Cannot convert the jump at address 0: its target 4 is not the start of an "
                                 "instruction of the program");
  }
  EXPECT_EQ(Program(pid).CodeBytes, bytes);
  EXPECT_FALSE(Sim.CompilerWorkspaceBusy);
}

TEST_F(ProgramAssembly, EditsKeepTheBytesAndLabelAddressesCurrent) {
  const int16_t pid = CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"NOP", "top:", "HLT", "JMP $top"});
  EXPECT_EQ(Code(pid), "34 2F 1D 02 00 01");
  const uint32_t crc = Program(pid).CodeCRC;
  ClickMemoryRow(Cpu0, 1);
  Cpu0.InsertAboveCommand.RaiseClick();
  Cpu0.NewInstructionFrm->DecodeInstruction("INC R02");
  Cpu0.NewInstructionFrm->ApplyCommand.RaiseClick();
  EXPECT_EQ(Code(pid), "16 01 02 34 2F 1D 02 00 04");
  EXPECT_NE(Program(pid).CodeCRC, crc);
  EXPECT_EQ(Program(pid).CodeSize, 9);
}

TEST_F(ProgramAssembly, DisectInstructionSplitsLikeTheCompiler) {
  const InstructionParts two = DisectInstruction("LOOP  -3 ,  R01 ");
  EXPECT_EQ(two.OpCode, "LOOP");
  EXPECT_EQ(two.Opnd1, " -3 ");  // before a comma the operand stays as written
  EXPECT_EQ(two.Opnd2, "R01");
  const InstructionParts none = DisectInstruction("HLT");
  EXPECT_EQ(none.OpCode, "HLT");
  EXPECT_EQ(none.Opnd1, "");
  EXPECT_EQ(DisectInstruction("PSH #5").Opnd2, "");
}

}  // namespace
}  // namespace pentavore
