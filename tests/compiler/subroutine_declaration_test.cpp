/*
 * Compiles small programs that declare subroutines and checks the outcome in the subroutine table,
 * the generated code and the reported error. Program compiles a list of source lines and leaves
 * its result in LastError, S and the code list, which Sub, Entry, Row, Slice and Find then read.
 * Another Program call replaces that result, so indexes and addresses have to be read before the
 * next one. The library test also puts a linker into Window.StaticLinker, which stays there for
 * later compilations until it is reset.
 */
#include <gtest/gtest.h>

#include "app/simulator.h"
#include "compiler/front/static_library_linker.h"
#include "compiler/window/subroutine_list_form.h"
#include "structured_fixture.h"

namespace pentavore::testing {
namespace {

using SubDeclarations = StructuredFixture;

// The table tells subroutines apart by name and number of parameters, written as NAME/COUNT. F(A,
// B) and F(A) can therefore stand side by side as F/2 and F/1, while F(A, B) and F(X, Y) clash
// because parameter names play no part.
TEST_F(SubDeclarations, NameAndParameterCountMakeTheKey) {
  Program({"SUB F(A, B)", "END SUB", "SUB F(A)", "END SUB", "CALL F(1, 2)", "CALL F(3)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(Sub("F/2").ParameterCount, 2);
  EXPECT_EQ(Sub("F/1").ParameterCount, 1);
  EXPECT_EQ(Sub("F/2").BareName, "F");
  // Each call reaches its own subroutine, patched with its start address.
  EXPECT_GE(Find("CAL " + std::to_string(Sub("F/2").StartAddress)), 0);
  EXPECT_GE(Find("CAL " + std::to_string(Sub("F/1").StartAddress)), 0);

  Program({"SUB F(A, B)", "END SUB", "WRITE(1)", "SUB F(X, Y)", "END SUB"});
  ExpectError(1106, "Duplicate subroutine name F/2");
  // The error stands at the first declaration.
  EXPECT_LT(S.TokenCursor, 8);
}

TEST_F(SubDeclarations, NamesAndLimitsAreChecked) {
  Program({"SUB WHILE", "END SUB"});
  ExpectError(1100, "A keyword cannot be used as a subroutine name");
  Program({"SUB T INTR 7", "END SUB"});
  ExpectError(1101, "T/0 interrupt number 7 is not valid");
  Program({"SUB T INTR X", "END SUB"});
  ExpectError(1102, "T/0 interrupt number must be numeric");
  Program({"FUN T INTR 2", "END FUN"});
  ExpectError(1104, "Functions cannot be declared as interrupt handlers: T/0");
  Program({"SUB T IS CONSTRUCTOR", "END SUB"});
  ExpectError(1119, "Only class methods can be constructors");
  Program({"SUB T EXPORT", "END SUB"});
  ExpectError(1116, "Only allowed in a library");
  Program({"INLINE FUN T", "END FUN"});
  // Number 1106 also stands for a duplicate name, so the text is what tells the two errors apart.
  ExpectError(1106, "Functions cannot be inlined");
  Program({"INLINE SUB T(A)", "WRITE(A)", "END SUB", "CALL T(1)"});
  ExpectError(1114, "Inline subroutines cannot have parameters");
  Program({"SUB A", "SUB B", "END SUB", "END SUB"});
  ExpectError(1200, "Nested SUB/FUN statements not allowed");

  std::string many = "SUB F(";
  // Builds P0 to P17, eighteen parameters with a comma before each but the first: one more than
  // the limit.
  for (int i = 0; i < 18; ++i) many += (i ? ", P" : "P") + std::to_string(i);
  Program({many + ")", "END SUB"});
  ExpectError(1117, "F/18 has too many parameters (at most 17)");

  // The 33rd subroutine is listed, and the table keeps 32.
  std::vector<std::string> lines;
  for (int i = 0; i < 33; ++i) {
    lines.push_back("SUB S" + std::to_string(i));
    lines.push_back("END SUB");
  }
  std::string text = "PROGRAM P\r\n";
  for (const auto& line : lines) text += line + "\r\n";
  LastError = Compile(text + "END\r\n");
  // This limit is listed in the progress text rather than raised, so the error number stays 0 and
  // CompileErrorFlag marks the failure.
  EXPECT_EQ(LastError.Number, 0);
  EXPECT_TRUE(S.CompileErrorFlag);
  EXPECT_NE(Progress().find("Error 1095: Syntax error - Compiler limitation: Too many subroutines"), std::string::npos);
  EXPECT_EQ(S.SubroutineCount, 32);
}

TEST_F(SubDeclarations, EachKindReturnsItsOwnWay) {
  Program({"FUN F", "END FUN", "FUN G(X)", "END FUN = X + 1", "SUB T INTR 3", "END SUB",
           "SUB W AS THREAD PRIORITY 4", "END SUB"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(Row(0), "MOV #0, R00 ; Default return value is 0");
  EXPECT_EQ(Row(1), "RET ; Return from F/0(Value in R00)");
  EXPECT_EQ(Sub("F/0").ReturnType, VariableType::Integer);
  const int g = FindComment("Return from G/1(Value in R00)");
  ASSERT_GT(g, 0);
  // The result may sit in whichever register the compiler chose, so the comment is compared with
  // the operand instead of a fixed register name.
  EXPECT_EQ(Entry(g - 1).Mnemonic, "MOV");
  EXPECT_EQ(Entry(g - 1).Op2, "R00");
  EXPECT_EQ(Entry(g - 1).Comment, "Return value = " + Entry(g - 1).Op1);
  EXPECT_EQ(Entry(FindComment("Return from interrupt T/0")).Mnemonic, "IRET");
  // Interrupt numbers count from 1 and the table from 0, so INTR 3 fills slot 2.
  EXPECT_EQ(S.CompiledVectorTable[2], Sub("T/0").StartAddress);
  EXPECT_EQ(Row(FindComment("Terminate thread process W/0")), "SWI 1 ; Terminate thread process W/0");
  EXPECT_EQ(Sub("W/0").ThreadPriority, 4);
  // The program starts after the last subroutine.
  EXPECT_EQ(S.ProgramStartAddress, AddressOf(S.CodeCount - 1));
}

TEST_F(SubDeclarations, SynchronisedThreadsTakeTheLockFirst) {
  Program({"SUB W AS THREAD SYNCHRONISE BUSYWAIT", "END SUB"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const std::string t = Entry(0).Op2;
  // With BUSYWAIT the thread spins: JNE goes back to address 0, where TAS stands, until the
  // compare finds 0. The body is empty, so SWI 2 follows at once; a thread without SYNCHRONISE
  // ends with SWI 1.
  EXPECT_EQ(Slice(0, 3), (Lines{"TAS 0, " + t, "CMP #0, " + t, "JNE 0", "SWI 2"}));
  EXPECT_EQ(Entry(0).Comment, "Test and set");
  EXPECT_EQ(Entry(3).Comment, "Terminate sync thread process W/0");

  // The WRITE puts code ahead of the thread, so its start address is not 0 and a wrong target
  // would show.
  Program({"WRITE(1)", "SUB W AS THREAD SYNCHRONISE", "END SUB"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const int tas = FindComment("Test and set");
  ASSERT_GT(tas, 0);
  const int16_t top = AddressOf(tas);
  const std::string lock = Entry(tas).Op2;
  // Without BUSYWAIT, JEQ skips two entries to reach tas + 5 when the compare finds 0. Otherwise
  // the thread's own start address is pushed and SWI 10 follows, instead of a jump back.
  EXPECT_EQ(Slice(tas + 1, tas + 4),
            (Lines{"CMP #0, " + lock, "JEQ " + std::to_string(AddressOf(tas + 5)), "PSH #" + std::to_string(top),
                   "SWI 10"}));
  EXPECT_EQ(Entry(tas + 3).Comment, "Push thread start address");
  // In the text the pushed value looks like any other constant. These fields mark it as a code
  // address and say which operand holds it.
  EXPECT_TRUE(Entry(tas + 3).HasCodeAddressOperand);
  EXPECT_EQ(Entry(tas + 3).CodeAddressOperand, 1);
}

TEST_F(SubDeclarations, MainCodeBeforeASubroutineRunsFirstAndJumpsOverIt) {
  const Lines code = Program({"VAR L ARRAY(3) INTEGER", "WRITE(1)", "SUB F", "WRITE(2)", "END SUB", "CALL F"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(S.ProgramStartAddress, 0);
  // The array's header is set where the program starts.
  EXPECT_EQ(Entry(0).Mnemonic, "STW");
  // The main code ahead of F has to pass over it, so the jump aims at the address right after F's
  // last one.
  const int jump = Find("JMP " + std::to_string(Sub("F/0").EndAddress + 1));
  ASSERT_GT(jump, 0);
  EXPECT_EQ(AddressOf(jump + 1), Sub("F/0").StartAddress);
  EXPECT_EQ(Find("CAL " + std::to_string(Sub("F/0").StartAddress)), jump + 5);

  // Subroutines first: the program starts after them and nothing jumps.
  Program({"SUB F", "END SUB", "WRITE(1)"});
  // RET takes one address, 0, so the main code starts at 1.
  EXPECT_EQ(S.ProgramStartAddress, 1);
  EXPECT_EQ(Entry(0).Mnemonic, "RET");
}

TEST_F(SubDeclarations, RedundantSubroutinesLoseTheirCodeButHandlersKeepIt) {
  Option(CompilerOption::RemoveRedundantCode);
  // UNUSED and QUICK have no call and lose their code, which a start address of -1 records. TICK
  // has no call either, but an interrupt can enter it at run time, so its code stays.
  Program({"SUB UNUSED", "WRITE(1)", "END SUB", "SUB USED", "END SUB", "SUB TICK INTR 2", "END SUB",
           "INLINE SUB QUICK", "END SUB", "CALL USED"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(Sub("UNUSED/0").StartAddress, -1);
  EXPECT_EQ(Sub("UNUSED/0").EndAddress, -1);
  EXPECT_EQ(Sub("QUICK/0").StartAddress, -1);
  // USED starts at 0 because nothing of UNUSED is left ahead of it.
  EXPECT_EQ(Sub("USED/0").StartAddress, 0);
  EXPECT_NE(Sub("TICK/0").StartAddress, -1);
  EXPECT_EQ(Find("OUT R01, 0"), -1);
  // The subroutine list shows the routines that have code, with their calls.
  SubFunListForm& list = Sim.SubFunListWindow();
  list.DisplaySubList();
  ASSERT_EQ(list.SubListView.Count(), 2);
  EXPECT_EQ(list.SubListView.Item(0).Text(), "USED/0");
  EXPECT_EQ(list.SubListView.Cell(0, "REFCOUNT"), "1");
  EXPECT_EQ(list.SubListView.Cell(1, "INTERRUPTNO"), "2");
}

// A stand-in linker: the routine is one instruction, appended where the declaration stands.
class OneInstructionLinker : public StaticLibraryLinker {
 public:
  // Records the request first, so that a refused one is noted as well. A failure is reported
  // through ErrNo and ErrMsg with a false result, before the table or the code is touched. On
  // success the row must already exist under SubName, which includes the parameter count as in
  // H/0. Its start is taken before RET is emitted, so it is the address of that RET.
  bool LoadStaticLibCode(SourceCompiler& Compiler, const std::string& SubName, const std::string& LibName,
                         int16_t& ErrNo, std::string& ErrMsg) override {
    Requests.push_back(LibName + ":" + SubName);
    if (LibName == "MISSING") {
      ErrNo = 4000;
      ErrMsg = "Subroutine " + SubName + " is not in library";
      return false;
    }
    const int16_t index = Compiler.Subroutines.FindSubroutineIndex(SubName, true);
    Compiler.Subroutines.Entry(index).StartAddress = Compiler.S.NextCodeAddress;
    Compiler.Emitter.EmitInstruction("RET");
    return true;
  }
  std::vector<std::string> Requests;
};

TEST_F(SubDeclarations, LibrarySubroutinesAreCalledThroughTheOsOrLinkedIn) {
  Program({"SUB G(A) FROM \"MATHS\" LIB END SUB", "CALL G(5)"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  const SubroutineEntry& g = Sub("G/1");
  EXPECT_TRUE(g.IsLibrary);
  EXPECT_EQ(g.LibraryName, "MATHS");
  const int call = FindComment("Enter library code");
  ASSERT_GT(call, 1);
  EXPECT_EQ(Slice(call - 2, call),
            (Lines{"PSH #" + std::to_string(g.LibraryNameAddress), "PSH #" + std::to_string(g.NameLiteralAddress),
                   "SWI 16"}));

  auto linker = std::make_shared<OneInstructionLinker>();
  // The test keeps its own shared pointer so that it can read Requests after compiling.
  Window.StaticLinker = linker;
  Program({"SUB H FROM \"TOOLS\" STATIC LIB END SUB", "CALL H"});
  ASSERT_EQ(LastError.Number, 0) << LastError.Description;
  EXPECT_EQ(linker->Requests, (std::vector<std::string>{"TOOLS:H/0"}));
  EXPECT_EQ(Find("CAL " + std::to_string(Sub("H/0").StartAddress)), 2);

  Program({"SUB H FROM \"MISSING\" STATIC LIB END SUB"});
  // The linker's number comes through unchanged, and its text follows a prefix that names the
  // library file.
  ExpectError(4000, "Failed to link library MISSING.lib: Subroutine H/0 is not in library");
  // With no linker installed, a static library is reported as a file that was not found.
  Window.StaticLinker.reset();
  Program({"SUB H FROM \"NOWHERE\" STATIC LIB END SUB"});
  ExpectError(53, "Failed to link library NOWHERE.lib: File not found");

  Program({"SUB H FROM 5 LIB END SUB"});
  ExpectError(1115, "Library name should be a string literal");
  Program({"SUB H FROM \"MATHS\" LIB", "WRITE(1)", "END SUB"});
  ExpectError(1094, "Missing keyword END: Library subroutine declaration does not require a body");
}

TEST_F(SubDeclarations, LibraryNamesStayInsideTheLibraryFolder) {
  // These hold a parent folder, a slash, backslashes, a drive colon and a bare double dot. The
  // name becomes part of a file name ending in .lib, so it must not lead to another folder.
  for (const char* name : {"../secret", "sub/lib", "a\\\\b", "C:lib", ".."}) {
    Program({std::string("SUB H FROM \"") + name + "\" STATIC LIB END SUB"});
    EXPECT_EQ(LastError.Number, 1115) << name;
    // Searching at position 0 tests that the text begins this way. The number is not enough,
    // because 1115 also covers a name that is not a string literal.
    EXPECT_EQ(LastError.Description.rfind("Library name must be a plain file name", 0), 0u) << name;
  }
}

}  // namespace
}  // namespace pentavore::testing
