// OPTIMIZE in the CPU window: a program in memory goes through the compiler's optimiser
// and comes back as plain instruction rows, on every CPU that holds it, doing what it did
// before. A re-lay that cannot be finished leaves the program as it was.

#include <gtest/gtest.h>

#include <cstdlib>

#include "compiler/sample_programs.h"
#include "compiler/structured_programs.h"
#include "compiler/window/compiler_user_form.h"
#include "programs/program_optimisation.h"
#include "shell/number_text.h"
#include "support/compiled_program_runner.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

class ProgramOptimisation : public SimulatorFixture {
 protected:
  CompilerUserForm& Window = *Sim.CompilerUserFrm;

  // "Enable optimizer" and the option rows ticked as a person ticks them.
  void TickOptions(std::initializer_list<int> Rows) {
    Window.OptimizeCheck.SetValue(1);
    ListView& options = Window.OptimiserOptionsListView;
    for (int row : Rows) {
      options.SetChecked(row, true);
      options.ItemCheck(row);
    }
  }

  // The program's STARTADDRESS cell on Cpu.
  static std::string StartCell(const SimForm& Cpu, int16_t Pid) {
    const ListView& list = Cpu.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (std::atoi(list.Item(row).Tag.c_str()) == Pid) return list.Cell(row, "STARTADDRESS");
    return "none";
  }

  // What a person sees of a program and what it keeps, to compare before and after.
  struct Seen {
    std::vector<std::string> Rows0, Rows1;
    std::string Start0, Start1;
    int16_t StartAddress = 0;
    std::vector<std::string> Stored;
    bool operator==(const Seen&) const = default;
  };
  Seen Look(SimForm& Cpu1, int16_t Pid) {
    Seen seen{MemoryRows(Cpu0), MemoryRows(Cpu1), StartCell(Cpu0, Pid), StartCell(Cpu1, Pid),
              Sim.ProcessTable[Pid].StartAddress, {}};
    for (const StoredInstruction& row : Sim.ProcessTable[Pid].StoredInstructions) seen.Stored.push_back(row.Instruction);
    return seen;
  }
};

TEST_F(ProgramOptimisation, WithoutTheOptimizerEnabledItAsksForOptions) {
  CreateProgram(Cpu0, "P", 0);
  AppendCode(Cpu0, {"MOV #1, R01", "MOV #1, R01", "HLT"});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  Cpu0.OptimizeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"You need to select optimization options", 64}));
  EXPECT_EQ(MemoryRows(Cpu0), rows);
}

// Labels go, a label jump carries its label's address, redundant code is gone, folded
// constants are one move, a breakpoint is gone, and UNDO has nothing left to take back.
TEST_F(ProgramOptimisation, AHandMadeProgramComesBackAsPlainOptimisedRows) {
  SimForm& cpu1 = *Sim.StartCpu();  // shares CPU 0's memory
  const int16_t first = CreateProgram(Cpu0, "First", 0);
  AppendCode(Cpu0, {"NOP", "HLT"});
  const int16_t last = CreateProgram(Cpu0, "Last", 200);
  AppendCode(Cpu0, {"HLT"});
  const int16_t pid = CreateProgram(Cpu0, "Sums", 100);
  AppendCode(Cpu0,
             {"MOV #1, R01", "MOV #1, R01", "ADD #2, R01", "MOV #3, R02", "again:", "SUB #1, R02", "JNE $again", "HLT"});
  ClickMemoryRow(Cpu0, 3);
  Cpu0.MemoryListView.SetChecked(2, true);  // a breakpoint on the first MOV
  Cpu0.MemoryListView.ItemCheck(2);
  ASSERT_GT(Sim.UndoStackCount, 0);
  ASSERT_TRUE(Platform.Boxes.empty());
  TickOptions({CompilerOption::RemoveRedundantCode, CompilerOption::ConstantFolding});

  Cpu0.OptimizeCommand.RaiseClick();

  const std::vector<std::string> expected{"0000 0000 NOP",         "0001 0001 HLT",         "0100 0000 MOV #3, R01",
                                          "0106 0006 MOV #3, R02", "0112 0012 SUB #1, R02", "0118 0018 JNE 12",
                                          "0122 0022 HLT",         "0200 0000 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), expected);
  EXPECT_EQ(MemoryRows(cpu1), expected);
  EXPECT_EQ(StartCell(Cpu0, pid), "0000");
  EXPECT_EQ(StartCell(cpu1, pid), "0000");
  EXPECT_FALSE(Cpu0.MemoryListView.Item(2).Checked);
  EXPECT_EQ(Sim.ProcessTable[pid].CodeSize, 23);
  EXPECT_EQ(Sim.ProcessTable[pid].StoredInstructions.size(), 5u);
  EXPECT_EQ(Sim.ProcessTable[first].CodeSize, 2);
  EXPECT_EQ(Sim.ProcessTable[last].BaseAddress, 200);
  EXPECT_TRUE(Platform.Boxes.empty());

  // UNDO has nothing of the rows that are gone to take back.
  Cpu0.UndoCommand.RaiseClick();
  const std::vector<std::string> after = MemoryRows(Cpu0);
  ASSERT_GE(after.size(), 7u);
  EXPECT_EQ(std::vector<std::string>(after.begin() + 2, after.begin() + 7),
            std::vector<std::string>(expected.begin() + 2, expected.begin() + 7));
}

// Compiled without the optimiser, each program runs to the same output after OPTIMIZE,
// with the passes of several options; the guarded program's handler stores and exception
// vector follow its code, since the compiler's tables are that program's own.
TEST_F(ProgramOptimisation, AnOptimisedProgramRunsAsBefore) {
  std::vector<std::pair<std::string, std::string>> programs;
  for (const testing::StructuredProgram& program : testing::StructuredPrograms())
    programs.emplace_back(program.Name, program.Source);
  for (const testing::SampleProgram& program : testing::SamplePrograms())
    programs.emplace_back(program.Name, testing::SourceOf(program));
  const std::vector<std::vector<int>> optionSets{
      {CompilerOption::RemoveRedundantCode, CompilerOption::ConstantFolding, CompilerOption::StrengthReduction},
      {CompilerOption::RemoveRedundantCode, CompilerOption::RelativeJumps, CompilerOption::InsertNops,
       CompilerOption::OptimiseDependencies}};
  for (const auto& [name, source] : programs) {
    for (const auto& options : optionSets) {
      SCOPED_TRACE(name);
      FakePlatform platform;
      Simulator sim(platform);
      SimForm& cpu = *sim.StartCpu();
      const CompiledRun before = CompileLoadAndRun(sim, platform, source);
      ASSERT_TRUE(before.Stopped);
      CompilerUserForm& window = *sim.CompilerUserFrm;
      window.OptimizeCheck.SetValue(1);
      for (int row : options) {
        window.OptimiserOptionsListView.SetChecked(row, true);
        window.OptimiserOptionsListView.ItemCheck(row);
      }
      platform.Boxes.clear();

      cpu.OptimizeCommand.RaiseClick();
      EXPECT_TRUE(platform.Boxes.empty());
      bool stopped = false;
      EXPECT_EQ(RunSelectedProgram(sim, platform, {}, stopped), before.Console);
      EXPECT_TRUE(stopped);
    }
  }
}

// The start address follows the main program's first instruction, in the record and in
// the STARTADDRESS column.
TEST_F(ProgramOptimisation, TheStartAddressMovesWithTheCodeBeforeIt) {
  const CompiledRun run = CompileLoadAndRun(
      Sim, Platform, "PROGRAM EARLY\r\nSUB TWO\r\nREGVAR A INTEGER\r\nA = 2 + 0\r\nWRITE(A)\r\nEND SUB\r\n"
                     "CALL TWO\r\nWRITE(3)\r\nEND\r\n");
  ASSERT_EQ(run.Console, "23");
  const int16_t pid = static_cast<int16_t>(std::atoi(Cpu0.ProgramInfoListView.Item(Cpu0.ProgramInfoListView.SelectedIndex()).Tag.c_str()));
  const int16_t start = Sim.ProcessTable[pid].StartAddress;
  ASSERT_GT(start, 0);
  TickOptions({CompilerOption::RemoveRedundantCode, CompilerOption::ConstantFolding});

  Cpu0.OptimizeCommand.RaiseClick();

  const int16_t moved = Sim.ProcessTable[pid].StartAddress;
  EXPECT_LT(moved, start);
  EXPECT_EQ(StartCell(Cpu0, pid), SupportModule::PaddedNumber(moved, 4));
  bool stopped = false;
  EXPECT_EQ(RunSelectedProgram(Sim, Platform, {}, stopped), "23");

}

// A program swapped out holds its code only in its stored rows: it comes back first.
TEST_F(ProgramOptimisation, ASwappedOutProgramComesBackBeforeItIsOptimised) {
  const int16_t pid = CreateProgram(Cpu0, "Away", 0);
  AppendCode(Cpu0, {"MOV #1, R01", "MOV #1, R01", "HLT"});
  Cpu0.SwapProgramOut(pid);
  ASSERT_TRUE(MemoryRows(Cpu0).empty());
  TickOptions({CompilerOption::RemoveRedundantCode});

  ReloadOptimizedProgram(Cpu0, pid);
  EXPECT_EQ(MemoryRows(Cpu0), (std::vector<std::string>{"0000 0000 MOV #1, R01", "0006 0006 HLT"}));
  EXPECT_FALSE(Sim.ProcessTable[pid].SwappedOut);
}

// A re-lay that cannot be finished changes nothing a person sees or the program keeps,
// on either CPU.
TEST_F(ProgramOptimisation, ARefusedRelayLeavesTheProgramAsItWas) {
  SimForm& cpu1 = *Sim.StartCpu();
  // Each jump by a distance becomes a jump to an address, one byte longer, so the
  // optimised program no longer fits below the next one.
  const int16_t pid = CreateProgram(Cpu0, "Grows", 0);
  AppendCode(Cpu0, {"JMP +9", "JMP +6", "INC R01", "HLT"});
  ASSERT_GE(CreateProgram(Cpu0, "Next", 11), 0);
  AppendCode(Cpu0, {"HLT"});
  ClickMemoryRow(Cpu0, 1);
  TickOptions({CompilerOption::RemoveRedundantCode});
  const Seen before = Look(cpu1, pid);
  Sim.Compiler.ProgramName = "Compiled";

  Cpu0.OptimizeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Title, "Error 1010");
  EXPECT_EQ(Platform.LastNotice().Text, "Cannot find space for Grows");
  EXPECT_EQ(Look(cpu1, pid), before);
  EXPECT_EQ(Sim.Compiler.ProgramName, "Compiled");  // the compiler's tables are back too

  // The read-back stops where the bytes cannot be decoded: error 2040, nothing changed.
  const int16_t other = CreateProgram(Cpu0, "Other", 300);
  AppendCode(Cpu0, {"MOV #1, R01", "MOV #1, R01", "NOP", "HLT"});
  const Seen kept = Look(cpu1, other);
  OptimisedCodeReader reader = BinaryWindowCodeReader(Sim);
  const auto read = reader.Read;
  reader.Read = [read](int16_t& Address, int16_t& Length) {
    if (Address > 0) {
      Address = -1;
      return std::string();
    }
    return read(Address, Length);
  };
  try {
    ReloadOptimizedProgram(Cpu0, other, reader);
    ADD_FAILURE() << "the re-lay went on";
  } catch (const SimError& error) {
    EXPECT_EQ(error.Number, 2040);
  }
  EXPECT_EQ(Look(cpu1, other), kept);
}

// The compiler's guard table belongs to the program it compiled last: another program's
// instructions at the table's indices keep their operands.
TEST_F(ProgramOptimisation, AnotherProgramsGuardTableIsLeftAlone) {
  const testing::StructuredProgram guarded = testing::StructuredPrograms().back();
  ASSERT_EQ(guarded.Name, "GuardedDivision");
  ASSERT_TRUE(CompileLoadAndRun(Sim, Platform, guarded.Source).Stopped);
  ASSERT_GT(Sim.Compiler.GuardBlockCount, 0);
  CreateProgram(Cpu0, "Plain", 1000);
  AppendCode(Cpu0, {"MOV #1, R01", "MOV #2, R02", "MOV #3, R03", "MOV #4, R04", "MOV #5, R05", "MOV #6, R06",
                    "MOV #7, R07", "MOV #8, R08", "MOV #9, R09", "MOV #10, R10", "MOV #11, R11", "MOV #12, R12",
                    "HLT"});
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  TickOptions({CompilerOption::RemoveRedundantCode});

  Platform.Boxes.clear();
  Cpu0.OptimizeCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// A guarded program whose compilation the compiler no longer holds: its handler stores and
// vectors would not follow its code, so it is refused and stays as it was.
TEST_F(ProgramOptimisation, AProgramWithHandlersNeedsItsOwnCompilation) {
  const std::vector<testing::StructuredProgram> programs = testing::StructuredPrograms();
  ASSERT_TRUE(CompileLoadAndRun(Sim, Platform, programs.back().Source).Stopped);
  const int guardedRow = Cpu0.ProgramInfoListView.SelectedIndex();
  ASSERT_TRUE(CompileLoadAndRun(Sim, Platform, programs.front().Source).Stopped);
  Cpu0.ProgramInfoListView.SetSelectedIndex(guardedRow);
  Cpu0.ProgramInfoListViewClickProg();
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  TickOptions({CompilerOption::RemoveRedundantCode, CompilerOption::InsertNops});

  Cpu0.OptimizeCommand.RaiseClick();
  EXPECT_EQ(Platform.LastNotice().Title, "Error 3061");
  EXPECT_EQ(Platform.LastNotice().Text, "Cannot optimize SAFE: its handlers are known only to its own compilation");
  EXPECT_EQ(MemoryRows(Cpu0), rows);
}

}  // namespace
}  // namespace pentavore
