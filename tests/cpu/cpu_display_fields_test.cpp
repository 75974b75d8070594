// The CPU window's display fields after a mix of a person's actions: one PC arrow in the
// code, and Execution Unit fields that describe one instruction. Each action is started as
// a task, as the application starts it.

#include <fstream>
#include <functional>
#include <map>

#include "cpu/running_fixture.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"

namespace pentavore {
namespace {

class CpuDisplayFields : public RunningFixture {
 protected:
  CpuDisplayFields() { Cpu0.NewInstructionFrm->MemReadCyclesCombo.SetListIndex(0); }

  void Press(Button& Which) {
    ASSERT_TRUE(Which.Enabled()) << Which.Name();
    Cpu0.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
    for (int ms = 0; ms < 5000 && Platform.Tasks().WaitingCount() > 0; ++ms) Platform.Advance(1);
    ASSERT_EQ(Platform.Tasks().WaitingCount(), 0u) << Which.Name() << " never ended";
  }
  void RunToTheEnd() {
    Press(Cpu0.RunCommand);
    for (int ms = 0; ms < 5000 && !Cpu0.StopRun; ++ms) Platform.Advance(1);
    ASSERT_TRUE(Cpu0.StopRun);
  }
  // The memory-view rows (from 0) that carry the PC arrow.
  std::vector<int> ArrowRows() const {
    std::vector<int> rows;
    for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
      if (Cpu0.MemoryListView.Item(row).IconKey == "RED_RIGHT_ARROW") rows.push_back(row);
    return rows;
  }
  // Instruction, opcode, the two operands and their value boxes.
  std::vector<std::string> ExecutionUnitFields() const {
    return {Cpu0.FetchInstTextBox.Text(), Cpu0.OpCodeTextBox.Text(),  Cpu0.Opnd1TextBox.Text(),
            Cpu0.Opnd1ValTextBox.Text(),  Cpu0.Opnd2TextBox.Text(),   Cpu0.Opnd2ValTextBox.Text()};
  }

  ScratchFolder Folder;
};

// STEP, SAVE..., then LOAD... of the same file: the load is refused with its notice and
// leaves the program where the step left it, with its one PC arrow.
TEST_F(CpuDisplayFields, ARefusedLoadLeavesTheProgramAndItsOnePCArrowAsTheyWere) {
  LoadCode({"MOV #5, R01", "ADD #1, R01", "JMP 0"});
  Press(Cpu0.StepCommand);
  ASSERT_EQ(ArrowRows(), std::vector<int>{1});
  const std::string file = (Folder.Path() / "p.sas").string();
  Platform.ScriptSaveDialog(FileDialogChoice{file, 1});
  Press(Cpu0.SaveCommand);
  Platform.Boxes.clear();

  Platform.FileAnswers.push_back(file);
  Press(Cpu0.LoadCommand);
  ASSERT_EQ(NoticeTexts(), std::vector<std::string>{
                               "Program TEST code is already uploaded [Base Addr = 0, Start Addr = 0]"});
  EXPECT_EQ(ArrowRows(), std::vector<int>{1});
  EXPECT_EQ(Cpu0.MemoryListView.SelectedIndex(), 1);
  EXPECT_EQ(Cpu0.Registers.PCRegisterVirtual, 6);
  EXPECT_EQ(Cpu0.PCRegTextBox.Text(), "6");
  EXPECT_EQ(Reg(1), 5);
  Press(Cpu0.StepCommand);
  EXPECT_EQ(Reg(1), 6);
  EXPECT_EQ(ArrowRows(), std::vector<int>{2});
}

// Steps, clicks on the code and on the program list, a LOAD of a second program, resets
// and runs: the code never shows more than one PC arrow.
TEST_F(CpuDisplayFields, TheCodeShowsOnePCArrowAfterAnyMixOfActions) {
  LoadCode({"MOV #5, R01", "ADD #1, R01", "JMP 0"});
  const std::string file = (Folder.Path() / "test.sas").string();
  Platform.ScriptSaveDialog(FileDialogChoice{file, 1});
  Press(Cpu0.SaveCommand);
  std::ifstream in(file, std::ios::binary);
  std::string second{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  second.replace(second.find("\"TEST\""), 6, "\"SECOND\"");
  std::ofstream((Folder.Path() / "second.sas"), std::ios::binary) << second;

  const std::vector<std::pair<std::string, std::function<void()>>> actions = {
      {"STEP", [this] { Press(Cpu0.StepCommand); }},
      {"a click on row 3", [this] { Cpu0.Perform(&Platform.Tasks(), [this] { ClickMemoryRow(Cpu0, 3); }); }},
      {"LOAD... of a second program",
       [this] {
         Platform.FileAnswers.push_back((Folder.Path() / "second.sas").string());
         Press(Cpu0.LoadCommand);
       }},
      {"STEP", [this] { Press(Cpu0.StepCommand); }},
      {"a click on the first program",
       [this] {
         Cpu0.ProgramInfoListView.SetSelectedIndex(0);
         Cpu0.Perform(&Platform.Tasks(), [this] { Cpu0.ProgramInfoListView.RaiseClick(); });
       }},
      {"STEP", [this] { Press(Cpu0.StepCommand); }},
      {"a double click on the second program",
       [this] {
         Cpu0.ProgramInfoListView.SetSelectedIndex(1);
         Cpu0.Perform(&Platform.Tasks(), [this] { Cpu0.ProgramInfoListView.DblClick(); });
       }},
      {"STEP", [this] { Press(Cpu0.StepCommand); }},
      {"RESET PROGRAM", [this] { Press(Cpu0.ResetCommandButton); }},
  };
  std::string done;
  for (const auto& [name, action] : actions) {
    done += (done.empty() ? "" : ", ") + name;
    action();
    EXPECT_LE(ArrowRows().size(), 1u) << "after " << done;
  }
}

// An edit lays the rows out again: the code that showed the arrow shows one, on the row of
// the PC the PC box shows.
TEST_F(CpuDisplayFields, TheArrowStandsOnTheRowAtThePCAfterAnEdit) {
  NewInstructionForm& dialog = *Cpu0.NewInstructionFrm;
  const auto apply = [this, &dialog](const std::string& Text) {
    ASSERT_TRUE(dialog.DecodeInstruction(Text));
    Press(dialog.ApplyCommand);
  };
  const std::vector<std::pair<std::string, std::function<void()>>> actions = {
      {"ADD NEW... and APPLY",
       [&] {
         Press(Cpu0.AddNewCommand);
         apply("NOP");
       }},
      {"INSERT ABOVE... the PC's row and APPLY",
       [&] {
         Press(Cpu0.InsertAboveCommand);
         apply("INC R03");
       }},
      {"DELETE of the PC's row",
       [&] {
         ClickMemoryRow(Cpu0, 4);
         Platform.ScriptAnswer(Answer::Yes);
         Press(Cpu0.DeleteCommand);
       }},
  };
  for (const auto& [name, action] : actions) {
    SCOPED_TRACE(name);
    LoadCode({"MOV #5, R01", "JMP 16", "ADD #1, R01", "ADD #2, R01", "ADD #3, R01", "JMP 0"});
    Press(Cpu0.StepCommand);
    ASSERT_EQ(ArrowRows(), std::vector<int>{1});
    action();
    const std::vector<int> arrows = ArrowRows();
    ASSERT_EQ(arrows.size(), 1u);
    EXPECT_EQ(Cpu0.MemoryListView.Item(arrows[0]).Text(), SupportModule::PaddedNumber(std::stoi(Cpu0.PCRegTextBox.Text()), 4));
    Cpu0.NewInstructionFrm->Hide();
  }
}

// The fields name one instruction: the opcode is the instruction's mnemonic, and each
// operand shown (a register's name or a value) is written in it. Empty fields name none.
void ExpectOneInstruction(const std::vector<std::string>& Fields, const std::string& After) {
  const std::string& instruction = Fields[0];
  if (instruction.empty()) {
    EXPECT_EQ(Fields, std::vector<std::string>(Fields.size())) << "after " << After;
    return;
  }
  if (Fields[1].empty()) return;
  EXPECT_EQ(instruction.substr(0, instruction.find(' ')), Fields[1]) << "after " << After;
  for (const size_t operand : {size_t{2}, size_t{4}})
    EXPECT_NE(instruction.find(Fields[operand]), std::string::npos) << Fields[operand] << " after " << After;
}

struct ActionMix {
  const char* Name;
  std::vector<std::string> Actions;
};

// Mixes of the phase buttons with RUN, STEP and RESET PROGRAM, with the pipeline on and
// off; after each action the fields describe one instruction. The first mix is the one a
// student found showing "MOV #5, R01" beside "STW", "R01 7" and "100".
TEST_F(CpuDisplayFields, TheExecutionUnitFieldsDescribeOneInstructionAfterAnyMixOfActions) {
  const std::vector<ActionMix> mixes = {
      {"fetch, run, decode, reset, step", {"FETCH", "RUN", "DECODE", "RESET", "STEP"}},
      {"the phases twice, then a run", {"FETCH", "DECODE", "EXECUTE", "FETCH", "DECODE", "EXECUTE", "RUN"}},
      {"a step between the phases", {"FETCH", "DECODE", "STEP", "DECODE", "EXECUTE", "FETCH", "STEP", "EXECUTE"}},
      {"a reset between the phases", {"STEP", "FETCH", "DECODE", "RESET", "FETCH", "RUN", "DECODE"}},
  };
  const std::map<std::string, std::function<void()>> actions = {
      {"FETCH", [this] { Press(Cpu0.FetchCommand); }},
      {"DECODE", [this] { Press(Cpu0.DecodeCommand); }},
      {"EXECUTE", [this] { Press(Cpu0.ExecuteCommand); }},
      {"STEP", [this] { Press(Cpu0.StepCommand); }},
      {"RESET", [this] { Press(Cpu0.ResetCommandButton); }},
      {"RUN", [this] { RunToTheEnd(); }},
  };
  for (const bool pipelined : {false, true}) {
    for (const ActionMix& mix : mixes) {
      SCOPED_TRACE(std::string(mix.Name) + (pipelined ? ", pipeline on" : ", pipeline off"));
      if (pipelined) UsePipeline(true);
      LoadCode({"MOV #5, R01", "ADD #2, R01", "STW R01, 100", "LDW 100, R02"});
      std::string done;
      for (const std::string& action : mix.Actions) {
        done += (done.empty() ? "" : ", ") + action;
        actions.at(action)();
        ExpectOneInstruction(ExecutionUnitFields(), done);
      }
    }
  }
  // The student's mix ends with the fields empty: STEP went on without the phase buttons.
  UsePipeline(true);
  LoadCode({"MOV #5, R01", "ADD #2, R01", "STW R01, 100", "LDW 100, R02"});
  Press(Cpu0.FetchCommand);
  RunToTheEnd();
  Press(Cpu0.DecodeCommand);
  Press(Cpu0.ResetCommandButton);
  Press(Cpu0.StepCommand);
  EXPECT_EQ(ExecutionUnitFields(), std::vector<std::string>(6));
  EXPECT_FALSE(Cpu0.Opnd1Option[0].Value() || Cpu0.Opnd1Option[1].Value() || Cpu0.Opnd2Option[1].Value());
}

// With the pipeline on, DECODE shows the instruction FETCH took, not the one fetched
// behind it in the same clock.
TEST_F(CpuDisplayFields, WithThePipelineDecodeShowsTheInstructionFetchTook) {
  UsePipeline(true);
  LoadCode({"MOV #5, R01", "ADD #2, R01", "STW R01, 100"});
  Press(Cpu0.FetchCommand);
  Press(Cpu0.DecodeCommand);
  EXPECT_EQ(ExecutionUnitFields(), (std::vector<std::string>{"MOV #5, R01", "MOV", "5", "", "R01", "0"}));
  EXPECT_TRUE(Cpu0.Opnd1Option[0].Value());
}

}  // namespace
}  // namespace pentavore
