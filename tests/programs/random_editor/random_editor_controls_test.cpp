// Every rule of the random editor can still fail: a short replay at two tightly coupled CPUs
// passes as it is, and with the fault the rule is there for planted through the editor's own
// hooks after its last action (a held text dropped, a row of one CPU left stale, a byte
// changed, a PC put inside an instruction...), the rule names that fault.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "programs/process_table.h"
#include "programs/random_editor/random_editor.h"

namespace pentavore::random_editor {
namespace {

// Two CPUs, both started before the programs are made and the program file is loaded.
constexpr EditorDesk kControlDesk{.Cpus = 2, .StartingAfter = {1, 0, 0, 0}, .CompiledCode = false};
constexpr uint64_t kControlSeed = 1;

using Site = RandomEditor::PlantSite;

SimForm& CpuAt(Site& At, int Number) { return *At.Sim.Cpu(Number); }

// The lowest record of the program Name.
int16_t ProgramNamed(Site& At, const std::string& Name) {
  for (int16_t pid = 0; pid < ProcessTableSize(At.Sim.ProcessTable); ++pid)
    if (IsValidPid(At.Sim.ProcessTable, pid) && At.Sim.ProcessTable[pid].ProgramName == Name) return pid;
  return -1;
}

// The second code byte of program Q (its INC's register) changed.
void ChangeAByteOfQ(Site& At) { At.Sim.ProcessTable[ProgramNamed(At, "Q")].CodeBytes.at(1) ^= 1; }

// The selected row of a CPU's memory view moved Rows further, without a click: whatever
// followed the row stays where it was.
void MoveTheSelection(Site& At, int Cpu, int Rows) {
  ListView& view = CpuAt(At, Cpu).MemoryListView;
  view.SetSelectedIndex(view.SelectedIndex() + Rows);
}

struct EditorControl {
  const char* Name;
  const char* Actions;
  // Plants the fault after the last action (or changes the plain runs).
  std::function<void(RandomEditor&, size_t LastAction)> Plant;
  // What the rule then says.
  const char* Fires;
};

std::function<void(RandomEditor&, size_t)> Planting(std::function<void(Site&)> Planted) {
  return [Planted](RandomEditor& Editor, size_t Last) { Editor.PlantAfter(Last, Planted); };
}

const std::vector<EditorControl>& EditorControls() {
  static const std::vector<EditorControl> controls{
      {"CtrlZGivesBackAHeldText", "type 0,ctrlz 0", Planting([](Site& At) { At.HeldTexts.clear(); }),
       "Ctrl+Z made a text the box never held"},
      {"TheOpenDialogShowsItsRow", "row 3,below 0", Planting([](Site& At) { MoveTheSelection(At, 0, 2); }),
       "the instruction dialog of CPU 0 after below 0 shows"},
      {"AnotherCpusOpenDialogShowsItsRow", "cpu 1,row 3,below 0,cpu 0,row 1",
       Planting([](Site& At) { MoveTheSelection(At, 1, 2); }), "the instruction dialog of CPU 1 after row 1 shows"},
      {"RowsAreTheirCodeBytes", "undo 0", Planting(ChangeAByteOfQ), "INC R07 of Q reads back from its bytes as INC #1809"},
      {"NoEditLandsInAProgramNotActedOn", "row 1", Planting(ChangeAByteOfQ),
       "row 1 changed the code bytes of program Q"},
      {"TheRowButtonsFollowTheSelection", "row 2",
       Planting([](Site& At) { CpuAt(At, 0).DeleteCommand.SetEnabled(false); }), "DELETE on CPU 0 is disabled with row 3 selected"},
      {"EveryCpuShowsTheSameRows", "row 1",
       Planting([](Site& At) { CpuAt(At, 1).MemoryListView.SetCell(0, "JUMPADDRMARKER", "stale"); }),
       "CPU 1 shows row 1 as"},
      {"APcStandsOnARow", "cpu 1,program 1,cpu 0,row 1",
       Planting([](Site& At) { ++CpuAt(At, 1).Registers.PCRegisterVirtual; }), "the PC of CPU 1 stands at 1 (base 400)"},
      {"AnotherCpuKeepsItsProgram", "cpu 1,program 1,cpu 0,row 1",
       Planting([](Site& At) { At.Sim.CPUTable[1].CurrentProcess = ProgramNamed(At, "R"); }),
       "CPU 1 turned from its program Q to R after row 1 on CPU 0"},
      {"AnotherCpusSelectedRowStaysOnItsInstruction", "cpu 1,program 1,cpu 0,row 1",
       Planting([](Site& At) { MoveTheSelection(At, 1, 2); }), "the selected row of CPU 1 went from its INC"},
      {"ARunComputesWhatItsPlainRunComputes", "program 1,run 0",
       [](RandomEditor& Editor, size_t) {
         Editor.PlantOutcome([](ProgramOutcome& Plain) { ++Plain.Registers.at(7); });
       },
       "program Q run alone on CPU 0 left R07=1 where its plain run leaves R07=2"},
  };
  return controls;
}

class RandomEditorControls : public ::testing::TestWithParam<EditorControl> {};

TEST_P(RandomEditorControls, TheRuleFiresExactlyWhenItsFaultIsPlanted) {
  const EditorControl& control = GetParam();
  const std::vector<EditorAction> actions = ParseEditorActions(control.Actions);
  ASSERT_FALSE(actions.empty());
  {
    RandomEditor unplanted(kControlSeed, kControlDesk);
    EXPECT_EQ(unplanted.Replay(actions), "") << "without the planted fault";
  }
  RandomEditor planted(kControlSeed, kControlDesk);
  control.Plant(planted, actions.size() - 1);
  const std::string fault = planted.Replay(actions);
  EXPECT_NE(fault.find(control.Fires), std::string::npos) << "the rule said: " << fault;
}

INSTANTIATE_TEST_SUITE_P(Rules, RandomEditorControls, ::testing::ValuesIn(EditorControls()),
                         [](const ::testing::TestParamInfo<EditorControl>& Info) { return Info.param.Name; });

}  // namespace
}  // namespace pentavore::random_editor
