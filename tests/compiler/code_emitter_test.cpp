/*
 * Drives the code emitter directly, with mnemonics and operand texts instead of source programs.
 * Each accepted instruction becomes an entry in the code buffer with its bytes, address and size,
 * and advances the next free address. The tests prepare the compiler state by hand, emit, and then
 * read the buffer back. They also cover the work done on code already emitted: filling in jump
 * targets, shifting recorded addresses and emitting the program again. An instruction on a
 * variable kept in memory grows into several entries, so one call does not always mean one entry.
 */
#include "compiler/back/code_emitter.h"

#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace pentavore::testing {
namespace {

class CodeEmitterTest : public CompilerFixture {
 protected:
  // Without this flag EmitInstruction returns -1 instead of an index and jumps are not patched.
  CodeEmitterTest() { S.GeneratingCode = true; }
  CodeEmitter& Emitter = Compiler.Emitter;

  // A variable in data memory that wanted a register: reached as "P<i>".
  void PlaceInMemory(int16_t index, int16_t address, int16_t saveAddress) {
    // Address is the cell of the variable itself. SaveAddress is a second cell that keeps the old
    // contents of the register borrowed to work on the variable.
    VariableEntry& v = S.VariableTable[static_cast<size_t>(index)];
    v.InUse = true;
    v.Name = "V" + std::to_string(index);
    v.InMemory = true;
    v.Address = address;
    v.SaveAddress = saveAddress;
    // The location is P and four digits, so index 7 gives P0007 and 12 gives P0012. The padding is
    // right for indexes 0 to 99.
    v.Location = "P" + std::string(index < 10 ? "000" : "00") + std::to_string(index);
  }
};

struct EncodingCase {
  const char* Mnemonic;
  const char* Op1;
  const char* Op2;
  const char* Bytes;
};

TEST_F(CodeEmitterTest, OperandTextsBecomeTheCpusBytes) {
  // An opcode byte is followed by a mode byte and a value for each operand. Immediates and
  // addresses take two bytes, high byte first, and a register takes one. In MOV #-1, R05 these are
  // 00, then 00 FF FF, then 01 05. The target "?" is encoded as an immediate 0, which has the size
  // of a real address. A relative jump holds one signed byte, so -5 is FB, and a distance in a
  // register carries its sign in the register number, so -R03 is FF FD.
  const std::vector<EncodingCase> cases = {
      {"MOV", "#-1", "R05", "00 00 FF FF 01 05"},
      {"MOV", "#H10", "R01", "00 00 00 10 01 01"},
      {"JMP", "?", "", "1D 00 00 00"},
      {"JEQ", "-5", "", "1E 05 FB"},
      {"JEQ", "+5", "", "1E 05 05"},
      {"JMP", "-R03", "", "1D 06 FF FD"},
      {"JMP", "+R03", "", "1D 06 00 03"},
      {"LDW", "@R03", "R01", "05 03 03 01 01"},
      {"LDW", "@100", "R02", "05 04 00 64 01 02"},
      {"LDW", "100", "R02", "05 02 00 64 01 02"},
      {"MOV", "R01", "PC", "00 01 01 01 FF"},
      {"PSH", "SP", "", "0E 01 FD"},
      {"THR", "#5", "", "0E 00 00 05"},
      {"HLT", "", "", "2F"},
  };
  // Adds up the sizes to predict each address. The two MOV instructions take 6 bytes each, so the
  // first JMP has to start at 12.
  int address = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const EncodingCase& c = cases[i];
    SCOPED_TRACE(std::string(c.Mnemonic) + " " + c.Op1 + " " + c.Op2);
    EXPECT_EQ(Emitter.EmitInstruction(c.Mnemonic, c.Op1, c.Op2, "note"), static_cast<int16_t>(i));
    const CodeEntry& e = Entry(static_cast<int>(i));
    EXPECT_EQ(Hex(e.Code.View()), c.Bytes);
    EXPECT_EQ(e.Mnemonic, c.Mnemonic);
    EXPECT_EQ(e.Address, std::to_string(address));
    EXPECT_EQ(e.Size, std::to_string(e.Code.Count));
    address += e.Code.Count;
  }
  EXPECT_EQ(S.NextCodeAddress, address);
  EXPECT_EQ(S.CodeCount, static_cast<int16_t>(cases.size()));
}

TEST_F(CodeEmitterTest, OperandsOfNoKnownFormAreProgramErrorsThatLeaveTheBufferAlone) {
  const std::vector<std::tuple<const char*, const char*, const char*, const char*>> cases = {
      {"LDW", "@X", "R01", "Program Error 1"}, {"MOV", "X", "R01", "Program Error 2"},
      {"MOV", "#X", "R01", "Program Error 2"}, {"LDW", "R01", "@X", "Program Error 3"},
      {"MOV", "R01", "X", "Program Error 4"},  {"JMP", "+X", "", "Program Error 8"},
      {"JMP", "+@R01", "", "Program Error 8"}, {"JMP", "-X", "", "Program Error 9"},
  };
  // One entry of one byte goes in first. Both counters must still read 1 after each failure, which
  // shows that a refused instruction leaves nothing half written.
  Emitter.EmitInstruction("NOP");
  for (const auto& [mnemonic, op1, op2, description] : cases) {
    SCOPED_TRACE(std::string(mnemonic) + " " + op1 + " " + op2);
    const SimError error = ErrorOf([&] { Emitter.EmitInstruction(mnemonic, op1, op2); });
    EXPECT_EQ(error.Number, kProgramError);
    EXPECT_EQ(error.Description, description);
    EXPECT_EQ(S.CodeCount, 1);
    EXPECT_EQ(S.NextCodeAddress, 1);
  }
  EXPECT_LT(ErrorOf([&] { Emitter.EmitInstruction("FOO"); }).Number, 1000);  // a fault of the run time
  EXPECT_EQ(S.CodeCount, 1);
}

TEST_F(CodeEmitterTest, OutsideCodeGenerationSlotsFillButNoIndexComesBack) {
  S.GeneratingCode = false;
  EXPECT_EQ(Emitter.EmitInstruction("JMP", "?"), -1);
  EXPECT_EQ(S.CodeCount, 1);
  EXPECT_EQ(S.NextCodeAddress, 4);
  // Entry 0 exists, but outside code generation it is not patched. Index -1 is what
  // EmitInstruction has just returned, and passing it on has no effect, so callers need not test
  // for it.
  Emitter.BackpatchJump(0, 24);
  Emitter.BackpatchJump(-1, 24);
  EXPECT_EQ(Hex(Entry(0).Code.View()), "1D 00 00 00");

  // Suppression goes further than the flag above: not even a slot is filled.
  S.EmissionSuppressed = true;
  EXPECT_EQ(Emitter.EmitInstruction("NOP"), -1);
  EXPECT_EQ(S.CodeCount, 1);
}

TEST_F(CodeEmitterTest, BackpatchedJumpsGetTheirTargetButKeepTheirComment) {
  const int16_t jump = Emitter.EmitInstruction("JMP", "?", {}, "Jump unconditionally");
  const int16_t second = Emitter.EmitInstruction("JNE", "?");
  Emitter.BackpatchJump(jump, 24);
  // The mode changes from immediate to address and 24 becomes 00 18. The size stays at 4 bytes, so
  // nothing behind the jump moves.
  EXPECT_EQ(Hex(Entry(jump).Code.View()), "1D 02 00 18");
  EXPECT_EQ(Entry(jump).Op1, "24");
  EXPECT_EQ(Entry(jump).Comment, "Jump unconditionally");

  // The first element is the number of jumps that follow, not an index. The target 300 is 01 2C,
  // and it also replaces the 24 already patched into the first jump.
  const int16_t list[] = {2, jump, second};
  Emitter.BackpatchJumpList(list, 300);
  EXPECT_EQ(Hex(Entry(second).Code.View()), "1F 02 01 2C");
  EXPECT_EQ(Entry(jump).Op1, "300");
}

TEST_F(CodeEmitterTest, MissingSourcePositionsComeFromTheTokenAtTheCursor) {
  // The token's offset 40 and length 5 are used when the caller gives no position. An explicit
  // position, as in the second call, takes precedence.
  S.TokenTable[3] = {40, 5, "WHILE"};
  S.TokenCursor = 3;
  Emitter.EmitInstruction("NOP");
  Emitter.EmitInstruction("NOP", {}, {}, {}, 7, 2);
  EXPECT_EQ(Entry(0).SourceOffset, 40);
  EXPECT_EQ(Entry(0).SourceLength, 5);
  EXPECT_EQ(Entry(1).SourceOffset, 7);
  EXPECT_EQ(Entry(1).SourceLength, 2);
}

TEST_F(CodeEmitterTest, TheBufferTakesOneInstructionBeyondItsLimitAndSaysSoOnce) {
  // Setting the count directly avoids filling the buffer. The entry at index kCodeBufferLimit must
  // exist, since the next instruction is still stored there.
  S.CodeCount = kCodeBufferLimit;
  EXPECT_EQ(Emitter.EmitInstruction("NOP"), kCodeBufferLimit);
  EXPECT_EQ(Emitter.EmitInstruction("HLT"), -1);
  EXPECT_EQ(S.CodeCount, kCodeBufferLimit + 1);
  EXPECT_EQ(Entry(kCodeBufferLimit).Mnemonic, "NOP");
  EXPECT_TRUE(S.CompileErrorFlag);
  // Two instructions were emitted at the limit, but a single error is reported.
  EXPECT_EQ(S.CompileErrorCount, 1);
  EXPECT_EQ(Progress(), "Error 1296: Syntax error - Compiler limitation: Code size exceeded maximum size  [1] \r\n");
}

struct ExpansionCase {
  const char* Mnemonic;
  const char* Op1;
  const char* Op2;
  std::vector<std::string> Rows;
};

// Variable 7 lives at 100 (its save cell at 103), variable 3 at 200 (save cell 203).
TEST_F(CodeEmitterTest, VariablesInMemoryAreReachedThroughASavedWorkRegister) {
  // The work register is saved in the variable's save cell, loaded with the variable if its value
  // is needed, used in the instruction, stored back if required, and then restored. The starred
  // numbers name these steps, and a gap is a step left out: MOV R01, P0003 skips 4 because the old
  // value is not read. In these cases the first operand borrows R01 and the second R03. If the
  // other operand already uses that register, the next one is taken, as in ADD P0007, R01, which
  // works in R02.
  PlaceInMemory(7, 100, 103);
  PlaceInMemory(3, 200, 203);
  const std::vector<ExpansionCase> cases = {
      {"ADD",
       "P0007",
       "R02",
       {"STW R01, 103 ; *1*", "LNS 100, R01 ; *2*", "ADD R01, R02 ; *5*", "STW R01, 100 ; *7*",
        "LNS 103, R01 ; *8*"}},
      {"ADD",
       "P0007",
       "R01",
       {"STW R02, 103 ; *1*", "LNS 100, R02 ; *2*", "ADD R02, R01 ; *5*", "STW R02, 100 ; *7*",
        "LNS 103, R02 ; *8*"}},
      // MOV only writes its destination: nothing is loaded into the work register first.
      {"MOV", "R01", "P0003", {"STW R03, 203 ; *3*", "MOV R01, R03 ; *5*", "STW R03, 200 ; *9*", "LNS 203, R03 ; *10*"}},
      {"MOV", "R03", "P0003", {"STW R04, 203 ; *3*", "MOV R03, R04 ; *5*", "STW R04, 200 ; *9*", "LNS 203, R04 ; *10*"}},
      // Instructions that read their destination find the variable's value in the register.
      {"SHL",
       "#1",
       "P0003",
       {"STW R03, 203 ; *3*", "LNS 200, R03 ; *4*", "SHL #1, R03 ; *5*", "STW R03, 200 ; *9*", "LNS 203, R03 ; *10*"}},
      {"CMP",
       "R01",
       "P0003",
       {"STW R03, 203 ; *3*", "LNS 200, R03 ; *4*", "CMP R01, R03 ; *5*", "STW R03, 200 ; *9*", "LNS 203, R03 ; *10*"}},
      // A single operand is loaded when it is read, and not when it is only written.
      {"PSH", "P0007", "", {"STW R01, 103 ; *1*", "LNS 100, R01 ; *2*", "PSH R01 ; *6*", "LNS 103, R01 ; *8*"}},
      {"POP", "P0007", "", {"STW R01, 103 ; *1*", "POP R01 ; *6*", "STW R01, 100 ; *7*", "LNS 103, R01 ; *8*"}},
      // An address held in the variable is always loaded.
      {"STW",
       "R01",
       "@P0003",
       {"STW R03, 203 ; *3*", "LNS 200, R03 ; *4*", "STW R01, @R03 ; *5*", "STW R03, 200 ; *9*",
        "LNS 203, R03 ; *10*"}},
      {"STW", "P0007", "@R05", {"STW R01, 103 ; *1*", "LNS 100, R01 ; *2*", "STW R01, @R05 ; *5*", "LNS 103, R01 ; *8*"}},
  };
  for (const ExpansionCase& c : cases) {
    SCOPED_TRACE(std::string(c.Mnemonic) + " " + c.Op1 + ", " + c.Op2);
    // Each case starts with an empty buffer, so Rows returns its expansion alone.
    S.CodeCount = 0;
    S.NextCodeAddress = 0;
    const int16_t last = Emitter.EmitInstruction(c.Mnemonic, c.Op1, c.Op2);
    EXPECT_EQ(Rows(), c.Rows);
    // The index returned is that of the last row, which restores the work register, not that of
    // the instruction asked for. For a five-row expansion it is 4.
    EXPECT_EQ(last, S.CodeCount - 1);
  }
}

TEST_F(CodeEmitterTest, TheProgramCounterIsNoPlaceholder) {
  // PC begins with P like the location of a variable in memory, yet it has to be encoded as
  // register 255. No comment was passed, so the emitter supplies the one shown.
  Emitter.EmitInstruction("MOV", "#0", "PC");
  EXPECT_EQ(Rows(), std::vector<std::string>{"MOV #0, PC ; Set the value of register PC to  0 i.e PC =  0"});
  EXPECT_EQ(Hex(Entry(0).Code.View()), "00 00 00 00 01 FF");
}

TEST_F(CodeEmitterTest, RegistersWrittenInASubroutineAreRecordedOnceEach) {
  S.CurrentSubroutine = 0;
  SubroutineEntry& sub = S.SubroutineTable[0];
  Emitter.EmitInstruction("MOV", "#1", "R05");
  // R05 is written a second time and not recorded again. R07 is only read, so it does not appear
  // in the list at all.
  Emitter.EmitInstruction("ADD", "R07", "R05");
  Emitter.EmitInstruction("INC", "R06");
  Emitter.EmitInstruction("PSH", "R08");  // reads only
  EXPECT_EQ(sub.UsedRegisterCount, 2);
  EXPECT_EQ(sub.UsedRegisters[0], 5);
  EXPECT_EQ(sub.UsedRegisters[1], 6);

  // With the list marked full, a further register raises an error instead of being written past
  // its end.
  sub.UsedRegisterCount = kMaxUsedRegisters;
  const SimError error = ErrorOf([&] { Emitter.EmitInstruction("MOV", "#1", "R30"); });
  EXPECT_EQ(error.Number, kTooManyUsedRegistersError);
}

TEST_F(CodeEmitterTest, ShiftingMovesTheAddressesRecordedOutsideTheBuffer) {
  S.SubroutineCount = 3;
  S.SubroutineTable[0].StartAddress = 50;
  S.SubroutineTable[0].EndAddress = 70;
  S.SubroutineTable[0].InterruptNumber = 2;
  S.SubroutineTable[1].StartAddress = 30;
  S.SubroutineTable[1].EndAddress = 60;
  S.SubroutineTable[2].StartAddress = 20;
  S.SubroutineTable[2].EndAddress = 38;
  S.ProgramStartAddress = 41;
  // Two bytes disappear at address 40, so what lies behind them moves down by 2: 50 becomes 48 and
  // 60 becomes 58, while 30 and 38 stay. Start and end are moved separately, which lets a
  // subroutine around the gap shrink.
  Emitter.ShiftCodeAddresses(40, -2);
  EXPECT_EQ(S.SubroutineTable[0].StartAddress, 48);
  EXPECT_EQ(S.SubroutineTable[0].EndAddress, 68);
  // The vector of interrupt 2 is at index 1 and has to follow the start of its routine.
  EXPECT_EQ(S.CompiledVectorTable[1], 48);
  EXPECT_EQ(S.SubroutineTable[1].StartAddress, 30);
  EXPECT_EQ(S.SubroutineTable[1].EndAddress, 58);
  EXPECT_EQ(S.SubroutineTable[2].EndAddress, 38);
  EXPECT_EQ(S.ProgramStartAddress, 41);
  // Together with 41 above, this pins the boundary for the program start: 41 stays, and 42, the
  // first address behind the two bytes, moves to 40.
  S.ProgramStartAddress = 42;
  Emitter.ShiftCodeAddresses(40, -2);
  EXPECT_EQ(S.ProgramStartAddress, 40);
}

TEST_F(CodeEmitterTest, ReemissionRecomputesAddressesAndKeepsTheMarks) {
  Emitter.EmitInstruction("JMP", "?", {}, "out");
  Emitter.EmitInstruction("PSH", "#12", {}, "thread start");
  // These marks are set by hand after emission. They are not part of the operand texts, so
  // emitting again has to carry them over.
  S.CodeBuffer[1].HasCodeAddressOperand = true;
  S.CodeBuffer[1].CodeAddressOperand = 1;
  S.CodeBuffer[1].DoNotOptimise = true;
  S.CodeBuffer[0].Op1 = "+7";  // as jump shortening leaves it
  Emitter.ReemitProgram(0);
  EXPECT_EQ(Rows(), (std::vector<std::string>{"JMP +7 ; out", "PSH #12 ; thread start"}));
  // JMP ? took 4 bytes, but JMP +7 takes 3, so PSH now starts at 3. With its own 4 bytes the
  // program ends at 7.
  EXPECT_EQ(Entry(1).Address, "3");
  EXPECT_EQ(S.NextCodeAddress, 7);
  EXPECT_TRUE(Entry(1).HasCodeAddressOperand);
  EXPECT_EQ(Entry(1).CodeAddressOperand, 1);
  EXPECT_TRUE(Entry(1).DoNotOptimise);
}

}  // namespace
}  // namespace pentavore::testing
