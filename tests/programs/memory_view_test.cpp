// The memory view as a person and the CPU use it: the current instruction, the PC's row
// and its marker, clicks, the arrow keys and GO TO.

#include <gtest/gtest.h>

#include "os/kernel/os_user_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

constexpr int kUp = 38;
constexpr int kDown = 40;

// Program A at base 0 (rows 1 to 5) and program B at base 100 (rows 6 to 9).
class MemoryView : public SimulatorFixture {
 protected:
  MemoryView() {
    CreateProgram(Cpu0, "A", 0);
    AppendCode(Cpu0, {"NOP", "L:", "PSH R01", "POP R02", "HLT"});
    CreateProgram(Cpu0, "B", 100);
    AppendCode(Cpu0, {"ADD #1, R01", "NOP", "M:", "HLT"});
    Platform.Boxes.clear();
  }
  ListView& View() { return Cpu0.MemoryListView; }
  void Select(int Row) { View().SetSelectedIndex(Row - 1); }
  void Click(int Row) {
    Select(Row);
    View().RaiseClick();
  }
  std::string Icon(int Row) { return View().Item(Row - 1).IconKey; }
  // The error the fetch's lookup raises, as number and text.
  std::string LocateError() {
    try {
      Cpu0.Code.LocateInstAtPCAddress();
    } catch (const SimError& error) {
      return std::to_string(error.Number) + " " + error.Description;
    }
    return "none";
  }
  void SetPC(int16_t Base, int16_t PC) {
    Cpu0.BaseAddress = Base;
    Cpu0.Registers.PCRegisterVirtual = PC;
  }
};

TEST_F(MemoryView, SelectingARowMakesItsInstructionCurrent) {
  Cpu0.EditCommand.SetEnabled(false);
  Select(3);
  ASSERT_TRUE(Cpu0.SelectMemoryEntry());
  EXPECT_EQ(Cpu0.Code.SelectedInstPtr, 2);
  EXPECT_EQ(Cpu0.Code.SelectedInstType, 0);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 1);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "1");
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "0");
  EXPECT_EQ(Cpu0.InstIndexText.Text(), "2");
  EXPECT_TRUE(Cpu0.EditCommand.Enabled());
  EXPECT_TRUE(Cpu0.FetchCommand.Enabled());
  EXPECT_FALSE(Cpu0.DecodeCommand.Enabled());
  // The dialog shows the instruction's group.
  EXPECT_EQ(Cpu0.NewInstructionFrm->CurrentTab, 0);

  // A label row enables the commands but leaves the current instruction and the PC.
  Select(8);
  EXPECT_TRUE(Cpu0.SelectMemoryEntry());
  EXPECT_EQ(Cpu0.BaseRegTextBox.Text(), "100");
  EXPECT_EQ(Cpu0.Code.SelectedInstPtr, 2);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 1);

  // Nothing is made current while the CPU window is in its running state.
  Cpu0.EnableSimControls(false);
  Select(6);
  EXPECT_FALSE(Cpu0.SelectMemoryEntry());
  EXPECT_EQ(Cpu0.Code.SelectedInstPtr, 2);
}

TEST_F(MemoryView, ClickingARowOfAnotherProgramSwitchesToIt) {
  Click(2);
  EXPECT_EQ(Cpu0.ProgramInfoListView.SelectedIndex(), 0);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  EXPECT_EQ(View().SelectedIndex(), 1);
  EXPECT_EQ(Icon(2), "RED_RIGHT_ARROW");
  EXPECT_EQ(Cpu0.NewInstructionFrm->BaseAddressText.Text(), "0");

  // While the CPU runs, or its OS steps, a click does nothing.
  Cpu0.StopRun = false;
  Click(6);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  Cpu0.StopRun = true;
  Cpu0.OSUserFrm->StepRun = true;
  Click(6);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 0);
  Cpu0.OSUserFrm->StepRun = false;
  Click(6);
  EXPECT_EQ(Sim.CPUTable[0].CurrentProcess, 1);
  EXPECT_EQ(Cpu0.BaseAddress, 100);
}

TEST_F(MemoryView, FindingThePCsRow) {
  struct Case {
    int16_t Base, PC;
    int Selected;  // from 1, 0 none
    bool StopRun;
    bool Found;
    int Row;  // from 1
    bool EndOfInst;
  };
  for (const Case& c : {
           Case{0, 4, 1, true, true, 4, false},     // POP R02
           Case{0, 1, 1, true, true, 2, false},     // the label row itself while stopped
           Case{0, 1, 1, false, true, 3, false},    // the instruction after it while running
           Case{0, 4, 0, true, false, 9, true},     // no selected row: no row found
           Case{100, 8, 6, true, false, 9, true},   // just behind the last instruction
           Case{100, 50, 6, true, false, 9, false},
           Case{0, 8, 1, true, false, 9, true},     // the last row is another program's
       }) {
    SetPC(c.Base, c.PC);
    Select(c.Selected);
    Cpu0.StopRun = c.StopRun;
    int row = -2;
    bool end = false;
    EXPECT_EQ(Cpu0.Code.FindInstAtPCAddress(row, end), c.Found) << c.Base << "+" << c.PC;
    EXPECT_EQ(row + 1, c.Row) << c.Base << "+" << c.PC;
    EXPECT_EQ(end, c.EndOfInst) << c.Base << "+" << c.PC;
  }
  Cpu0.StopRun = true;
}

TEST_F(MemoryView, TheMarkerMovesOnlyWhileStepping) {
  Select(1);
  SetPC(0, 4);
  Cpu0.Code.ShowInstAtPCAddress(true);
  EXPECT_EQ(View().SelectedIndex(), 3);
  EXPECT_EQ(Icon(4), "");
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), std::to_string(Cpu0.PCRegister));  // no pipeline: the completed PC

  Cpu0.StepRun = true;
  SetPC(0, 7);
  Cpu0.Code.ShowInstAtPCAddress();
  EXPECT_EQ(Icon(5), "RED_RIGHT_ARROW");
  SetPC(100, 0);
  Cpu0.Code.ShowInstAtPCAddress();
  EXPECT_EQ(Icon(5), "");
  EXPECT_EQ(Icon(6), "RED_RIGHT_ARROW");
  Cpu0.StepRun = false;
}

TEST_F(MemoryView, TheFetchLookupReportsTheEndOfCodeAndBadAddresses) {
  Select(9);
  SetPC(100, 8);
  Cpu0.Code.LocateInstAtPCAddress();  // on the last row: the next call reports the end
  EXPECT_TRUE(Cpu0.EndOfInstructions);
  EXPECT_EQ(LocateError(), "2012 End of code reached at address 8");
  Select(1);
  SetPC(0, 2);  // inside PSH R01
  EXPECT_EQ(LocateError(), "2001 Bad instruction at address 2");
  SetPC(100, 0);
  Cpu0.Code.LocateInstAtPCAddress();
  EXPECT_EQ(View().SelectedIndex(), 5);
}

TEST_F(MemoryView, TheArrowKeysStayInsideTheCurrentProgram) {
  Click(4);
  View().PressKey(kDown);
  EXPECT_EQ(Icon(4), "");
  EXPECT_EQ(Cpu0.Code.SelectedInstPtr, 4);
  EXPECT_EQ(Icon(5), "RED_RIGHT_ARROW");
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, std::stoi(View().Cell(4, "LOGICALADDR")));

  View().PressKey(kDown);
  EXPECT_EQ(Platform.LastNotice(),
            (Notice{"Current program code boundary at base address 0000 is reached. Please first select a new program "
                    "from the program list.",
                    48}));
  EXPECT_EQ(View().SelectedIndex(), 4);
  View().PressKey(kUp);
  EXPECT_EQ(View().SelectedIndex(), 3);
  EXPECT_EQ(Icon(4), "RED_RIGHT_ARROW");
  EXPECT_EQ(Icon(5), "");

  Platform.Boxes.clear();
  Click(1);
  View().PressKey(kUp);  // the first row: left to the list
  EXPECT_EQ(View().SelectedIndex(), 0);
  Click(9);
  View().PressKey(kDown);
  EXPECT_EQ(View().SelectedIndex(), 8);
  EXPECT_TRUE(Platform.Boxes.empty());
}

// Enter on the view steps one instruction, as a double click does.
TEST_F(MemoryView, EnterStepsOneInstruction) {
  Click(1);
  const int16_t pc = Cpu0.Registers.PCRegisterVirtual;
  View().PressKey(13);
  Platform.Advance(100);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, pc + 1);  // past the one-byte NOP
  EXPECT_EQ(Icon(1), "");
  EXPECT_TRUE(Platform.Boxes.empty()) << Platform.LastNotice().Text;
}

TEST_F(MemoryView, GoToSelectsTheRowOfTheIndex) {
  struct Case {
    std::string Text;
    int Row;  // from 1; 0 for a notice
    std::string Notice;
  };
  for (const Case& c : {Case{"2.5", 2, ""}, Case{"3.5", 4, ""}, Case{"0", 0, "No instruction at specified index"},
                        Case{"10", 0, "No instruction at specified index"},
                        Case{"abc", 0, "Numeric instruction index is required"},
                        Case{"99999", 0, "No instruction at specified index"}}) {
    Platform.Boxes.clear();
    Select(9);
    Cpu0.InstIndexText.SetText(c.Text);
    Cpu0.GOToCommand.RaiseClick();
    if (c.Row > 0) {
      EXPECT_EQ(View().SelectedIndex(), c.Row - 1) << c.Text;
      EXPECT_TRUE(Platform.Boxes.empty()) << c.Text;
    } else {
      EXPECT_EQ(Platform.LastNotice(), (Notice{c.Notice, 48})) << c.Text;
    }
  }
}

TEST_F(MemoryView, RowsTellWhatTheyHoldUnderThePointer) {
  EXPECT_EQ(View().Item(1).ToolTipText, "This is program code address label and represents address 1");
  EXPECT_EQ(View().Item(0).ToolTipText.rfind("NOP: ", 0), 0u);
  EXPECT_NE(View().ToolTipText.find("Currently there is program code loaded"), std::string::npos);
}

TEST_F(MemoryView, TheCodeSpaceMapFollowsTheLayoutWhenAskedAndFindsTheFirstFit) {
  EXPECT_EQ(Cpu0.Code.CodeSpace.Entries().size(), 1u);  // not rebuilt yet: the whole memory
  Cpu0.Code.UpdateCodeSpaceInfo();
  // A ends at 8, B at 108.
  ASSERT_EQ(Cpu0.Code.CodeSpace.Entries().size(), 2u);
  EXPECT_EQ(Cpu0.Code.CodeSpace.Entries()[0].Start, 8);
  EXPECT_EQ(Cpu0.Code.CodeSpace.Entries()[0].Size, 92);
  EXPECT_EQ(Cpu0.Code.CodeSpace.Entries()[1].Start, 108);
  EXPECT_EQ(Cpu0.Code.FindCodeSpace(92), 8);
  EXPECT_EQ(Cpu0.Code.FindCodeSpace(93), 108);
}

}  // namespace
}  // namespace pentavore
