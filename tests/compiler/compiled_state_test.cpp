// Each source tab keeps its own compiled program while others use the compiler's tables.

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "compiler/window/binary_code_form.h"
#include "source_tab_fixture.h"
#include "support/program_code.h"

namespace pentavore::testing {
namespace {

// Compiles programs in several source tabs and checks that switching tabs puts each tab's own
// program back into the compiler state they share, S, and into the windows that show it. A tab's
// copy belongs to its last good compilation, so a test changes S by another tab, a failed compile,
// a CPU window assembly or by hand, then clicks away and back and compares. ClickSourceTab counts
// tabs from 1, while Tab, SaveCompiledState and RestoreCompiledState count from 0. NEW opens a
// further tab and makes it current, which is why a return to the first tab needs an explicit
// click.
class CompiledState : public SourceTabFixture {
 protected:
  // Puts the source into the current tab's box and presses COMPILE.
  void PressCompile(const std::string& source) {
    Window.CurrentSourceBox().SetText(source);
    Window.CompileCommandButton.RaiseClick();
  }
  // Looks the list up by CurrentCodeIndex on each call, so it must be called again after a tab
  // switch; a reference kept from before would still show the other tab's list.
  const ListView& CurrentCodeList() { return *Window.CodeListView[static_cast<size_t>(Window.CurrentCodeIndex)]; }
};

// A tab keeps its last successful compilation through a failed one: the tables, the code
// list, "Code Size" and LOAD IN MEMORY come back with it.
TEST_F(CompiledState, PressingCompileOnAFailingSourceKeepsTheTabsLastProgram) {
  PressCompile(Source({"PROGRAM GOOD", "VAR X INTEGER", "X = 3", "END"}));
  ASSERT_EQ(S.ProgramName, "GOOD");
  const std::string size = Window.CodeSizeTextBox.Text();
  // An empty tab shows "0", so this guard keeps the later comparison of sizes from passing on a
  // program that produced no code.
  ASSERT_NE(size, "0");
  const int listed = CurrentCodeList().Count();
  ASSERT_GT(listed, 0);
  Window.NewCommand.RaiseClick();
  ClickSourceTab(1);
  // The zero-length array makes the compilation fail. The tab is current and already holds GOOD,
  // so the failure happens on top of a saved program.
  PressCompile(Source({"PROGRAM WORSE", "VAR B ARRAY(0) BYTE", "END"}));
  ASSERT_NE(Window.CurrentProgressBox().Text().find("Compile failed..."), std::string::npos);
  // Leaving and coming back makes the window refill S from the tab's copy, which is what the
  // checks below look at.
  ClickSourceTab(2);
  ClickSourceTab(1);

  EXPECT_EQ(S.ProgramName, "GOOD");
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), size);
  EXPECT_EQ(CurrentCodeList().Count(), listed);
  EXPECT_TRUE(Window.TransferCommandButton.Enabled());
  EXPECT_EQ(Sim.BinaryCodeWindow().Caption(), "Binary Code for GOOD");
  // rfind with position 0 tests for a prefix: a scope passes only if it begins with GOOD. Entries
  // not in use may hold old text and are skipped.
  for (const VariableEntry& v : S.VariableTable)
    if (v.InUse) EXPECT_EQ(v.Scope.rfind("GOOD", 0), 0u) << v.Name;
}

// Editing a program in a CPU window, ASSEMBLE and OPTIMIZE assemble it through the
// compiler's tables; the compiled tab keeps its own program all the same.
TEST_F(CompiledState, AnAssemblyInACpuWindowLeavesTheCompiledTabItsProgram) {
  // The three actions run in this order on the same HAND program, so ASSEMBLE and OPTIMIZE also
  // work on the INC R01 that the edit appended.
  const std::vector<std::pair<std::string, std::function<void()>>> assemblies{
      {"edit", [&] { AppendCode(Cpu0, {"INC R01"}); }},
      {"ASSEMBLE", [&] { Cpu0.AssembleCommand.RaiseClick(); }},
      {"OPTIMIZE",
       [&] {
         Window.OptimizeCheck.SetValue(1);
         Cpu0.OptimizeCommand.RaiseClick();
       }},
  };
  PressCompile(Source({"PROGRAM GOOD", "VAR X INTEGER", "X = 3", "END"}));
  const std::string size = Window.CodeSizeTextBox.Text();
  Window.NewCommand.RaiseClick();
  // The compiled tab must be current while the CPU window assembles; otherwise the test would not
  // show that its program survives having S overwritten beneath it.
  ClickSourceTab(1);
  CreateProgram(Cpu0, "HAND", 0);
  AppendCode(Cpu0, {"MOV #5, R01", "INC R01", "NOP"});
  for (const auto& [name, assemble] : assemblies) {
    assemble();
    // Proves that the action really went through S. Each round ends with GOOD restored, so HAND
    // can only be here because this round's action put it there.
    ASSERT_EQ(S.ProgramName, "HAND") << name;
    ClickSourceTab(2);
    ClickSourceTab(1);
    EXPECT_EQ(S.ProgramName, "GOOD") << name;
    EXPECT_EQ(Window.CodeSizeTextBox.Text(), size) << name;
    EXPECT_EQ(Sim.BinaryCodeWindow().Caption(), "Binary Code for GOOD") << name;
    EXPECT_TRUE(Window.TransferCommandButton.Enabled()) << name;
  }
}

// A tab without a compilation must clear what the previous tab left in S and in the buttons, not
// merely keep quiet about having nothing to restore.
TEST_F(CompiledState, ANeverCompiledTabRestoresToNoCode) {
  ASSERT_EQ(CompileTab(Program("FIRST")).Number, 0);
  // As the compile driver leaves a listed program.
  for (Button* on : {&Window.TransferCommandButton, &Window.ShowCodeCommand, &Window.SaveCodeCommand,
                     &Window.PrintCodeCommand, &Window.SymbolTableCommand, &Window.ASTCommand})
    on->SetEnabled(true);
  Window.NewCommand.RaiseClick();
  // Tab 1 fills S with FIRST again, so the empty state checked after the next click has to be
  // produced by that click and cannot be left over from NEW.
  ClickSourceTab(1);
  ClickSourceTab(2);

  EXPECT_EQ(S.CodeCount, 0);
  EXPECT_EQ(S.ProgramName, "");
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), "0");
  EXPECT_EQ(Window.StartAddressTextBox.Text(), "0");
  // Six of these eight buttons were switched on by hand above, so finding them off shows that
  // entering the empty tab disabled them.
  for (const Button* off :
       {&Window.TransferCommandButton, &Window.ShowCodeCommand, &Window.SaveCodeCommand, &Window.PrintCodeCommand,
        &Window.SymbolTableCommand, &Window.ASTCommand, &Window.SubDetailsCommand, &Window.ClassMapCommand})
    EXPECT_FALSE(off->Enabled()) << off->Name();
  EXPECT_FALSE(Cpu0.TransferCommandButton.Enabled());
  EXPECT_TRUE(SymbolRows().empty());
}

TEST_F(CompiledState, ATabGetsBackItsProgramWithItsSymbolRows) {
  ASSERT_EQ(CompileTab(Program("FIRST")).Number, 0);
  const std::vector<std::string> firstRows = SymbolRows();
  ASSERT_FALSE(firstRows.empty());
  const int16_t firstCode = S.CodeCount;
  const std::string firstSize = Window.CodeSizeTextBox.Text();
  Window.NewCommand.RaiseClick();
  ASSERT_EQ(CompileTab(Source({"PROGRAM SECOND", "VAR X INTEGER", "VAR Y INTEGER", "END"})).Number, 0);
  // SECOND declares two variables so that its rows differ from those of FIRST; with equal rows the
  // comparison after the switch would prove nothing.
  ASSERT_NE(SymbolRows(), firstRows);

  ClickSourceTab(1);
  EXPECT_EQ(S.ProgramName, "FIRST");
  EXPECT_EQ(S.CodeCount, firstCode);
  EXPECT_EQ(SymbolRows(), firstRows);
  EXPECT_EQ(Window.CodeSizeTextBox.Text(), firstSize);
  EXPECT_TRUE(Window.TransferCommandButton.Enabled());
  EXPECT_TRUE(Window.PrintCodeCommand.Enabled());
  EXPECT_TRUE(Window.SymbolTableCommand.Enabled());
  EXPECT_EQ(Sim.SymbolTableWindow().SymbolTableFrame.Caption(), "FIRST");
  // Only the tab's own variables are in use.
  for (int i = 0; i <= kLastVariableEntry; ++i) {
    const VariableEntry& v = S.VariableTable[static_cast<size_t>(i)];
    if (v.InUse) EXPECT_EQ(v.Scope.rfind("FIRST", 0), 0u) << v.Name;
  }
  ClickSourceTab(2);
  EXPECT_EQ(S.ProgramName, "SECOND");
}

TEST_F(CompiledState, TheBinaryCodeWindowFollowsTheTabWithoutCountingItAgain) {
  BinaryCodeForm& binary = Sim.BinaryCodeWindow();
  ASSERT_EQ(CompileTab(Program("FIRST")).Number, 0);
  Window.NewCommand.RaiseClick();
  ASSERT_EQ(CompileTab(Source({"PROGRAM SECOND", "VAR X INTEGER", "X = 3", "END"})).Number, 0);
  // The total is read after both compilations. Showing a tab's code again must not add to it,
  // however often the tabs are switched.
  const int16_t total = binary.TotalInstructionCount;

  ClickSourceTab(1);
  EXPECT_EQ(binary.Caption(), "Binary Code for FIRST");
  const std::string firstBytes = binary.BinaryCodeDataText.Text();
  EXPECT_FALSE(firstBytes.empty());
  ClickSourceTab(2);
  EXPECT_EQ(binary.Caption(), "Binary Code for SECOND");
  // FIRST and SECOND must give different texts, otherwise a window that changed only its caption
  // would pass.
  EXPECT_NE(binary.BinaryCodeDataText.Text(), firstBytes);
  EXPECT_EQ(binary.TotalInstructionCount, total);

  Window.ShowCodeCommand.RaiseClick();
  EXPECT_EQ(Platform.Foreground, &binary);
}

TEST_F(CompiledState, TheSavedCopiesAreTheTabsOwn) {
  ASSERT_EQ(CompileTab(Program("FIRST")).Number, 0);
  const uint8_t opcode = S.CodeBuffer[0].Code.Bytes[0];
  // Adding one gives a different byte whatever the opcode was; the cast wraps 255 to 0. The change
  // comes after the compilation and before the switch, so it would come back if the tab shared
  // storage with S or was saved on leaving.
  S.CodeBuffer[0].Code.Bytes[0] = static_cast<uint8_t>(opcode + 1);
  S.CodeBuffer[0].Mnemonic = "XXX";
  Window.NewCommand.RaiseClick();
  ClickSourceTab(1);
  EXPECT_EQ(S.CodeBuffer[0].Code.Bytes[0], opcode);
  EXPECT_EQ(Row(0), "HLT ; Stop simulation");
}

TEST_F(CompiledState, AFailedCompilationLeavesTheTabsEarlierProgram) {
  ASSERT_EQ(CompileTab(Program("GOOD")).Number, 0);
  const std::vector<std::string> goodRows = SymbolRows();
  ASSERT_NE(CompileTab(Source({"PROGRAM BAD", "VAR B ARRAY(0) BYTE", "END"})).Number, 0);
  // A failed compilation leaves its own name in S. GOOD therefore returns only through the tab's
  // copy, not because S was never touched.
  ASSERT_EQ(S.ProgramName, "BAD");
  Window.NewCommand.RaiseClick();
  ClickSourceTab(1);
  EXPECT_EQ(S.ProgramName, "GOOD");
  EXPECT_EQ(Rows(), std::vector<std::string>{"HLT ; Stop simulation"});
  EXPECT_EQ(SymbolRows(), goodRows);
}

TEST_F(CompiledState, ClassesAndReferencesKeepTheirLastIndexCounts) {
  ASSERT_EQ(CompileTab(Program("SHAPES")).Number, 0);
  // One class (index 0) and no symbol references (-1).
  S.ClassTable.assign(1, ClassEntry{});
  S.ClassTable[0].Name = "CIRCLE";
  S.ClassCount = 0;
  S.SymbolReferenceCount = -1;
  // The class and reference tables were set by hand after CompileTab, so they have to be saved
  // explicitly to become part of tab 1's copy.
  Window.SaveCompiledState(0);
  Window.NewCommand.RaiseClick();
  // These values go in after NEW, so they are what the click on tab 1 finds and has to replace: -1
  // for no class, and a last index of 2 for three references.
  S.ClassCount = -1;
  S.ClassTable[0].Name = "OTHER";
  S.SymbolReferenceList.assign(3, SymbolReference{"X", "P", 2});
  S.SymbolReferenceCount = 2;
  ClickSourceTab(1);
  EXPECT_EQ(S.ClassCount, 0);
  EXPECT_EQ(S.ClassTable[0].Name, "CIRCLE");
  EXPECT_TRUE(Window.ClassMapCommand.Enabled());
  // The count of -1 comes back but no entries do, so the three references set above stay in the
  // list. The count, not the size of the list, tells which entries are valid.
  EXPECT_EQ(S.SymbolReferenceCount, -1);
  EXPECT_EQ(S.SymbolReferenceList.size(), 3u);  // left as it was
}

TEST_F(CompiledState, CodeForAnOldRegisterSetIsRefusedUntilRecompiled) {
  ASSERT_EQ(CompileTab(Program("CODED")).Number, 0);
  Window.NewCommand.RaiseClick();  // no code
  // Only tabs that hold code are marked: tab 1 is, the new empty tab is not. The load buttons go
  // off at once, without waiting for a tab switch.
  Window.SetAllCompiledCodeDirty(true);
  EXPECT_TRUE(Tab(0).CompiledCodeDirty);
  EXPECT_FALSE(Tab(1).CompiledCodeDirty);
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
  EXPECT_FALSE(Cpu0.TransferCommandButton.Enabled());
  const size_t boxes = Platform.Boxes.size();

  ClickSourceTab(1);
  ASSERT_EQ(Platform.Boxes.size(), boxes + 1);
  EXPECT_EQ(Platform.LastNotice(), (Notice{"This code is not valid. Please re-compile.", MessageStyle::Exclamation}));
  EXPECT_FALSE(Window.TransferCommandButton.Enabled());
  EXPECT_FALSE(Window.ShowCodeCommand.Enabled());
  EXPECT_FALSE(Window.PrintCodeCommand.Enabled());
  // The empty tab is not marked, so entering it adds no notice.
  ClickSourceTab(2);
  EXPECT_EQ(Platform.Boxes.size(), boxes + 1);

  ClickSourceTab(1);
  ASSERT_EQ(CompileTab(Program("CODED")).Number, 0);
  // The mark is cleared here by hand after the recompilation, so the next visit to tab 1 is
  // accepted.
  Window.SetCompiledCodeDirty(0, false);
  ClickSourceTab(2);
  ClickSourceTab(1);
  // Two notices in all: one from the first visit to tab 1 and one from the visit before
  // recompiling. The last visit adds none.
  EXPECT_EQ(Platform.Boxes.size(), boxes + 2);
  EXPECT_TRUE(Window.TransferCommandButton.Enabled());
}

TEST_F(CompiledState, TheTabRecordsEachVariableTheSymbolWindowLists) {
  // Index 3 is given twice on purpose: saving appends without looking for an earlier record, so 3,
  // 3, 5 gives records 0, 1 and 2.
  for (int16_t index : {3, 3, 5}) {
    S.VariableTable[static_cast<size_t>(index)].Name = "V" + std::to_string(index);
    Window.SaveVarTableInfo(index);
  }
  S.VariableTable[3].Name = "CHANGED";
  // Only the first record of entry 3 takes the new name; record 1 keeps V3. An index without a
  // record, such as 7, is ignored and adds nothing.
  Window.UpdateVarTableInfo(3);
  Window.UpdateVarTableInfo(7);  // never recorded
  ASSERT_EQ(Tab(0).SavedSymbolCount, 3);
  EXPECT_EQ(Tab(0).SavedSymbols[0].Entry.Name, "CHANGED");
  EXPECT_EQ(Tab(0).SavedSymbols[1].Entry.Name, "V3");
  // Restoring writes both records of entry 3, the later one last.
  S.VariableTable[3].Name = "";
  Window.RestoreCompiledState(0);
  EXPECT_EQ(S.VariableTable[3].Name, "V3");
  EXPECT_TRUE(S.VariableTable[5].InUse);
  EXPECT_TRUE(Window.SymbolTableCommand.Enabled());
}

}  // namespace
}  // namespace pentavore::testing
