// Tightly coupled CPUs share one code memory: an edit asked on any of them rewrites the
// same rows and jumps on every one, whichever CPU started first and whenever the program
// was loaded, and every CPU runs what it shows. Each CPU's own place in that code (its PC,
// its selected row, its open instruction dialog) stays on the instruction it stood on.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "compiler/window/compiler_user_form.h"
#include "cpu/io_device_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"
#include "support/scratch_folder.h"
#include "support/simulator_fixture.h"

namespace pentavore {
namespace {

// SUMA adds 1 to 30 and prints 465. Its loop jumps by address: JGT 35 leaves it for the
// OUT, JMP 13 goes back to the CMP; the NOP before the CMP is there to be edited.
const char* const kSumaFile =
    "1,10,#FALSE#,#FALSE#,\"SUMA\",0,0,0,42,1,6,-414844322\r\n"
    "-1,-1,-1,-1,-1,-1\r\n"
    "0\r\n"
    "0\r\n"
    "0\r\n"
    "0,0,\"MOV #0, R01\",0,0,0,0,#FALSE#\r\n"
    "6,0,\"MOV #1, R02\",0,0,0,0,#FALSE#\r\n"
    "12,6,\"NOP\",0,0,0,0,#FALSE#\r\n"
    "13,3,\"CMP #30, R02\",0,0,0,0,#FALSE#\r\n"
    "19,2,\"JGT 35\",0,0,0,0,#FALSE#\r\n"
    "23,1,\"ADD R02, R01\",0,0,0,0,#FALSE#\r\n"
    "28,1,\"INC R02\",0,0,0,0,#FALSE#\r\n"
    "31,2,\"JMP 13\",0,0,0,0,#FALSE#\r\n"
    "35,4,\"OUT R01, 0\",0,0,0,0,#FALSE#\r\n"
    "41,2,\"HLT\",0,0,0,0,#FALSE#\r\n"
    "0\r\n"
    "-1\r\n";

const std::vector<std::string> kSumaRows{
    "0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02",  "0012 0012 NOP",     "0013 0013 CMP #30, R02",
    "0019 0019 JGT 35",      "0023 0023 ADD R02, R01", "0028 0028 INC R02", "0031 0031 JMP 13",
    "0035 0035 OUT R01, 0",  "0041 0041 HLT"};

// CPU 0 and, started before or after SUMA is loaded from its file, a tightly coupled CPU 1,
// and what the person does on either: the rows are named by their text.
class SharedCode : public SimulatorFixture {
 public:
  void LoadSuma() {
    const std::string path = (Folder.Path() / "suma.sas").string();
    std::ofstream(path, std::ios::binary) << kSumaFile;
    Cpu0.AutoBaseAddressCheck.SetValue(1);
    Platform.FileAnswers.push_back(path);
    Cpu0.LoadCommand.RaiseClick();
    ASSERT_EQ(MemoryRows(Cpu0), kSumaRows);
  }
  // SUMA's code under another name, loaded at Base.
  void LoadSumaAs(const std::string& Name, int Base) {
    std::string file = kSumaFile;
    file.replace(file.find("SUMA"), 4, Name);
    const std::string path = (Folder.Path() / (Name + ".sas")).string();
    std::ofstream(path, std::ios::binary) << file;
    Cpu0.AutoBaseAddressCheck.SetValue(0);
    Cpu0.LoadBaseAdrrText.SetText(std::to_string(Base));
    Platform.FileAnswers.push_back(path);
    Cpu0.LoadCommand.RaiseClick();
  }
  void StartCpu1() {
    Cpu0.CouplingTightOption.SetValue(true);
    Cpu0.NewCPUCommand.RaiseClick();
    Cpu1 = Sim.Cpu(1);
    ASSERT_NE(Cpu1, nullptr);
  }
  SimForm& Cpu(int Number) { return Number == 0 ? Cpu0 : *Cpu1; }
  void Press(Form& Window, Button& Which) {
    Window.Perform(&Platform.Tasks(), [&Which] { Which.RaiseClick(); });
  }
  bool AdvanceUntil(const std::function<bool()>& Done) {
    for (int ms = 0; ms < 60000 && !Done(); ms += 10) Platform.Advance(10);
    return Done();
  }
  void ChooseSuma(SimForm& On) {
    On.ProgramInfoListView.SetSelectedIndex(0);
    On.ProgramInfoListView.RaiseClick();
  }
  // The first row of that text (of the program at Base, when given).
  void ClickRow(SimForm& On, const std::string& Text, const std::string& Base = {}) {
    for (int row = 0; row < On.MemoryListView.Count(); ++row)
      if (On.MemoryListView.Cell(row, "INSTRUCTION") == Text &&
          (Base.empty() || On.MemoryListView.Cell(row, "BASEADDRESS") == Base))
        return ClickMemoryRow(On, row + 1);
    ADD_FAILURE() << "no row " << Text << " on CPU " << On.MyProcessorNo;
  }
  // INSERT ABOVE... (or BELOW...) on Row, the dialog applying Text and closed.
  void InsertBeside(SimForm& On, const std::string& Row, bool Below, const std::string& Text) {
    ClickRow(On, Row);
    (Below ? On.InsertBelowCommand : On.InsertAboveCommand).RaiseClick();
    ASSERT_TRUE(On.NewInstructionFrm->DecodeInstruction(Text));
    On.NewInstructionFrm->ApplyCommand.RaiseClick();
    On.NewInstructionFrm->CancelCommandButton.RaiseClick();
  }
  void DeleteRow(SimForm& On, const std::string& Row) {
    ClickRow(On, Row);
    Platform.ScriptAnswer(Answer::Yes);
    On.DeleteCommand.RaiseClick();
  }
  void MoveRow(SimForm& On, const std::string& Row, bool Up) {
    ClickRow(On, Row);
    (Up ? On.MoveUpCommand : On.MoveDownCommand).RaiseClick();
  }
  // EDIT... on Row, the dialog applying Text.
  void EditRow(SimForm& On, const std::string& Row, const std::string& Text) {
    ClickRow(On, Row);
    Platform.ModalActions.push_back([&On, Text](Form&) {
      On.NewInstructionFrm->DecodeInstruction(Text);
      On.NewInstructionFrm->ApplyCommand.RaiseClick();
    });
    On.EditCommand.RaiseClick();
  }
  // RESET PROGRAM and RUN of SUMA on On, to its end; what it printed.
  std::string RunSuma(SimForm& On) {
    Sim.IODeviceFrm->OutputTextBox.SetText("");
    On.SpeedSlider.SetValue(1);
    ChooseSuma(On);
    Press(On, On.ResetCommandButton);
    Press(On, On.RunCommand);
    EXPECT_TRUE(AdvanceUntil([&On] { return On.StopRun && !On.StepUnderway(); })) << "the run never stopped";
    return Sim.IODeviceFrm->OutputTextBox.Text();
  }
  void Step(SimForm& On) {
    Press(On, On.StepCommand);
    ASSERT_TRUE(AdvanceUntil([&On] { return On.StopRun && !On.StepUnderway(); })) << "the step never ended";
  }
  std::string SelectedRow(const SimForm& On) const {
    const int row = On.MemoryListView.SelectedIndex();
    return row < 0 ? std::string("-") : On.MemoryListView.Cell(row, "INSTRUCTION");
  }
  // The selected row's program base and text: "0128 INC R02".
  std::string SelectedRowOfProgram(const SimForm& On) const {
    const int row = On.MemoryListView.SelectedIndex();
    return row < 0 ? std::string("-") : On.MemoryListView.Cell(row, "BASEADDRESS") + " " + SelectedRow(On);
  }
  std::vector<std::string> Faults() const { return FaultNotices(Platform.Boxes); }

  ScratchFolder Folder;
  SimForm* Cpu1 = nullptr;
};

// ---------------------------------------------------------------------------
// One truth for the rows

enum class Edit { InsertAbove, InsertBelow, Delete, MoveUp, MoveDown, EditRow, Undo };

struct EditCase {
  Edit Which;
  std::vector<std::string> Rows;  // SUMA's rows afterwards
};

// SUMA's rows once MOV #0, R09 (6 bytes) stands where the CMP stood.
const std::vector<std::string> kGrownRows{
    "0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02", "0012 0012 NOP",          "0013 0013 MOV #0, R09",
    "0019 0019 CMP #30, R02", "0025 0025 JGT 41",     "0029 0029 ADD R02, R01", "0034 0034 INC R02",
    "0037 0037 JMP 19",       "0041 0041 OUT R01, 0", "0047 0047 HLT"};

const EditCase kEdits[] = {
    {Edit::InsertAbove, kGrownRows},  // above the CMP
    {Edit::InsertBelow, kGrownRows},  // below the NOP
    // The NOP goes: every row behind it moves a byte down.
    {Edit::Delete,
     {"0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02", "0012 0012 CMP #30, R02", "0018 0018 JGT 34",
      "0022 0022 ADD R02, R01", "0027 0027 INC R02", "0030 0030 JMP 12", "0034 0034 OUT R01, 0", "0040 0040 HLT"}},
    // The CMP, the loop's target, changes places with the NOP: JMP follows it.
    {Edit::MoveUp,
     {"0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02", "0012 0012 CMP #30, R02", "0018 0018 NOP",
      "0019 0019 JGT 35", "0023 0023 ADD R02, R01", "0028 0028 INC R02", "0031 0031 JMP 12", "0035 0035 OUT R01, 0",
      "0041 0041 HLT"}},
    {Edit::MoveDown,
     {"0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02", "0012 0012 CMP #30, R02", "0018 0018 NOP",
      "0019 0019 JGT 35", "0023 0023 ADD R02, R01", "0028 0028 INC R02", "0031 0031 JMP 12", "0035 0035 OUT R01, 0",
      "0041 0041 HLT"}},
    // The NOP grows into MOV #0, R09: every row behind it moves 5 bytes up.
    {Edit::EditRow,
     {"0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02", "0012 0012 MOV #0, R09", "0018 0018 CMP #30, R02",
      "0024 0024 JGT 40", "0028 0028 ADD R02, R01", "0033 0033 INC R02", "0036 0036 JMP 18", "0040 0040 OUT R01, 0",
      "0046 0046 HLT"}},
    // An insertion taken back: the jumps go back too.
    {Edit::Undo, kSumaRows},
};

struct EditRun {
  EditCase Case;
  int Asking;         // the CPU the person edits on
  bool StartedFirst;  // CPU 1 started before the load
};

class EditsOfSharedCode : public SharedCode, public ::testing::WithParamInterface<EditRun> {
 protected:
  void MakeEdit(Edit Which, SimForm& On) {
    switch (Which) {
      case Edit::InsertAbove: InsertBeside(On, "CMP #30, R02", false, "MOV #0, R09"); break;
      case Edit::InsertBelow: InsertBeside(On, "NOP", true, "MOV #0, R09"); break;
      case Edit::Delete: DeleteRow(On, "NOP"); break;
      case Edit::MoveUp: MoveRow(On, "CMP #30, R02", true); break;
      case Edit::MoveDown: MoveRow(On, "NOP", false); break;
      case Edit::EditRow: EditRow(On, "NOP", "MOV #0, R09"); break;
      case Edit::Undo:
        InsertBeside(On, "CMP #30, R02", false, "MOV #0, R09");
        Press(On, On.UndoCommand);
        break;
    }
  }
};

TEST_P(EditsOfSharedCode, EveryCpuShowsAndRunsTheRewrittenJumps) {
  const EditRun& run = GetParam();
  if (run.StartedFirst) StartCpu1();
  LoadSuma();
  if (!run.StartedFirst) StartCpu1();
  ASSERT_EQ(MemoryRows(*Cpu1), kSumaRows);
  Platform.Boxes.clear();

  MakeEdit(run.Case.Which, Cpu(run.Asking));
  EXPECT_EQ(MemoryRows(Cpu0), run.Case.Rows);
  EXPECT_EQ(MemoryRows(*Cpu1), run.Case.Rows);
  for (int number : {0, 1}) {
    SCOPED_TRACE("CPU " + std::to_string(number));
    EXPECT_EQ(RunSuma(Cpu(number)), "465");
  }
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

std::vector<EditRun> EditRuns() {
  std::vector<EditRun> runs;
  for (const EditCase& edit : kEdits)
    for (int asking : {0, 1})
      for (bool first : {true, false}) runs.push_back({edit, asking, first});
  return runs;
}

std::string EditRunName(const ::testing::TestParamInfo<EditRun>& Info) {
  constexpr const char* kNames[] = {"InsertAbove", "InsertBelow", "Delete", "MoveUp", "MoveDown", "Edit", "Undo"};
  return std::string(kNames[static_cast<int>(Info.param.Case.Which)]) + "OnCpu" + std::to_string(Info.param.Asking) +
         (Info.param.StartedFirst ? "StartedBeforeTheLoad" : "StartedAfterTheLoad");
}

INSTANTIATE_TEST_SUITE_P(Table, EditsOfSharedCode, ::testing::ValuesIn(EditRuns()), EditRunName);

// Swapped out and back in, SUMA comes from its stored copy, which keeps no marks of its
// jumps' targets: the next edit still rewrites its jumps, on every CPU.
TEST_F(SharedCode, JumpsOfAProgramSwappedBackInAreRewrittenByTheNextEdit) {
  StartCpu1();
  LoadSuma();
  Cpu0.SwapProgramOut(static_cast<int16_t>(std::atoi(Cpu0.ProgramInfoListView.Item(0).Tag.c_str())));
  ChooseSuma(*Cpu1);
  ASSERT_EQ(MemoryRows(Cpu0), kSumaRows);
  InsertBeside(Cpu0, "CMP #30, R02", false, "MOV #0, R09");
  EXPECT_EQ(MemoryRows(Cpu0), kGrownRows);
  EXPECT_EQ(MemoryRows(*Cpu1), kGrownRows);
  EXPECT_EQ(RunSuma(*Cpu1), "465");
}

// Another program follows SUMA right behind its last byte. DELETE of SUMA's NOP and its
// UNDO on two CPUs that share SUMA's record: the NOP fits back where it stood, and the
// program behind stays in memory, also on the CPU that takes the change second.
TEST_F(SharedCode, AnUndoPutsARowBackWithoutSwappingOutTheProgramBehind) {
  StartCpu1();
  LoadSuma();
  std::string behind = kSumaFile;
  behind.replace(behind.find("SUMA"), 4, "SUMB");
  const std::string path = (Folder.Path() / "sumb.sas").string();
  std::ofstream(path, std::ios::binary) << behind;
  Cpu0.AutoBaseAddressCheck.SetValue(0);
  Cpu0.LoadBaseAdrrText.SetText("42");
  Platform.FileAnswers.push_back(path);
  Cpu0.LoadCommand.RaiseClick();
  ASSERT_EQ(Cpu0.ProgramInfoListView.Count(), 2);
  ASSERT_EQ(MemoryRows(*Cpu1).size(), 2 * kSumaRows.size());
  const std::vector<std::string> rows = MemoryRows(*Cpu1);
  Platform.Boxes.clear();

  DeleteRow(Cpu0, "NOP");
  Cpu0.UndoCommand.RaiseClick();
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(MemoryRows(*Cpu1), rows);
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// Each CPU's own place

// CPU 1 has stepped SUMA to its JGT (the CMP before it done) when the person on CPU 0
// changes SUMA above, on or below that row. CPU 1 stays on its JGT wherever it went, or,
// when the JGT itself is deleted, is told and starts SUMA again.
struct PlaceCase {
  const char* Name;
  std::function<void(SharedCode& T)> Change;
  std::string PC;           // CPU 1's PC box afterwards
  std::string Row;          // and its selected row
  std::string Notice;       // what CPU 1 is told, if anything
  std::string RowAfterStep; // the row its next STEP leaves it on
};
void PrintTo(const PlaceCase& Case, std::ostream* Out) { *Out << Case.Name; }

class PlaceOfASteppedCpu : public SharedCode, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(PlaceOfASteppedCpu, StaysOnItsInstructionOrIsToldAndReset) {
  LoadSuma();
  StartCpu1();
  ChooseSuma(*Cpu1);
  Press(*Cpu1, Cpu1->ResetCommandButton);
  for (int step = 0; step < 4; ++step) Step(*Cpu1);
  ASSERT_EQ(Cpu1->PCRegTextBox.Text(), "19");
  ASSERT_EQ(SelectedRow(*Cpu1), "JGT 35");
  Platform.Boxes.clear();

  GetParam().Change(*this);
  EXPECT_EQ(MemoryRows(*Cpu1), MemoryRows(Cpu0));
  EXPECT_EQ(Cpu1->PCRegTextBox.Text(), GetParam().PC);
  EXPECT_EQ(SelectedRow(*Cpu1), GetParam().Row);
  const std::vector<std::string> told =
      GetParam().Notice.empty() ? std::vector<std::string>{} : std::vector<std::string>{GetParam().Notice};
  EXPECT_EQ(Faults(), told);

  Platform.Boxes.clear();
  Step(*Cpu1);
  EXPECT_EQ(SelectedRow(*Cpu1), GetParam().RowAfterStep);
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Edits, PlaceOfASteppedCpu,
    ::testing::Values(
        PlaceCase{"InsertAbove", [](SharedCode& T) { T.InsertBeside(T.Cpu(0), "CMP #30, R02", false, "MOV #0, R09"); },
                  "25", "JGT 41", "", "ADD R02, R01"},
        PlaceCase{"DeleteAbove", [](SharedCode& T) { T.DeleteRow(T.Cpu(0), "NOP"); }, "18", "JGT 34", "",
                  "ADD R02, R01"},
        PlaceCase{"MoveItself", [](SharedCode& T) { T.MoveRow(T.Cpu(0), "JGT 35", true); }, "13", "JGT 35", "",
                  "CMP #30, R02"},
        PlaceCase{"DeleteItself", [](SharedCode& T) { T.DeleteRow(T.Cpu(0), "JGT 35"); }, "0", "MOV #0, R01",
                  "CPU1: The instruction at PC 19 of SUMA has been deleted. The program has been reset.",
                  "MOV #1, R02"},
        PlaceCase{"DeleteBelow", [](SharedCode& T) { T.DeleteRow(T.Cpu(0), "ADD R02, R01"); }, "19", "JGT 30", "",
                  "INC R02"},
        PlaceCase{"UndoOfAnInsertAbove",
                  [](SharedCode& T) {
                    T.InsertBeside(T.Cpu(0), "CMP #30, R02", false, "MOV #0, R09");
                    T.Cpu(0).UndoCommand.RaiseClick();
                  },
                  "19", "JGT 35", "", "ADD R02, R01"}),
    [](const ::testing::TestParamInfo<PlaceCase>& Info) { return std::string(Info.param.Name); });

// SUMB follows SUMA right behind its last byte, SUMC further on; three CPUs share them. An
// insert on CPU 1 grows SUMA into SUMB, which leaves memory on every CPU (CPU 0 first) to
// make room. CPU 2, a row of SUMC selected, stays on that instruction though SUMB's rows
// before it went.
TEST_F(SharedCode, AProgramSwappedOutByAnotherCpusInsertLeavesTheSelectedRowOnItsInstruction) {
  StartCpu1();
  Cpu0.NewCPUCommand.RaiseClick();
  SimForm* cpu2 = Sim.Cpu(2);
  ASSERT_NE(cpu2, nullptr);
  LoadSuma();
  LoadSumaAs("SUMB", 42);
  LoadSumaAs("SUMC", 128);
  ASSERT_EQ(MemoryRows(*cpu2).size(), 3 * kSumaRows.size());
  ClickRow(*cpu2, "INC R02", "0128");
  ASSERT_EQ(SelectedRowOfProgram(*cpu2), "0128 INC R02");

  InsertBeside(*Cpu1, "CMP #30, R02", false, "MOV #0, R09");
  ASSERT_EQ(MemoryRows(*cpu2).size(), kGrownRows.size() + kSumaRows.size()) << "SUMB is still in memory";
  EXPECT_EQ(SelectedRowOfProgram(*cpu2), "0128 INC R02");
}

// SUMB follows SUMA right behind its last byte. CPU 0 has chosen SUMB, its ADD selected and
// the instruction dialog open on it, when an insert of a NOP on CPU 1 grows SUMA into SUMB,
// which leaves memory to make room. SUMA's HLT now lies where SUMB began, but CPU 0 stands in
// SUMB still: it selects no row, and its row buttons are off.
TEST_F(SharedCode, ACpuWhoseProgramAnotherCpusInsertSwapsOutStandsOnNoOtherProgramsRow) {
  StartCpu1();
  LoadSuma();
  LoadSumaAs("SUMB", 42);
  Cpu0.ProgramInfoListView.SetSelectedIndex(1);
  Cpu0.ProgramInfoListView.RaiseClick();
  ClickRow(Cpu0, "ADD R02, R01", "0042");
  Cpu0.InsertAboveCommand.RaiseClick();
  ASSERT_TRUE(Cpu0.NewInstructionFrm->Visible());

  InsertBeside(*Cpu1, "CMP #30, R02", false, "NOP");
  ASSERT_EQ(MemoryRows(Cpu0).size(), kSumaRows.size() + 1) << "SUMB is still in memory";
  ASSERT_EQ(MemoryRows(Cpu0).back(), "0042 0042 HLT");
  EXPECT_EQ(SelectedRowOfProgram(Cpu0), "-");
  EXPECT_FALSE(Cpu0.EditCommand.Enabled());
}

// CPU 1's instruction dialog, opened on the ADD, keeps showing it while CPU 0 deletes a row
// above it: its APPLY adds another ADD below the ADD.
TEST_F(SharedCode, AnOpenDialogKeepsItsRowWhileAnotherCpuEdits) {
  LoadSuma();
  StartCpu1();
  ClickRow(*Cpu1, "ADD R02, R01");
  Cpu1->InsertBelowCommand.RaiseClick();
  ASSERT_TRUE(Cpu1->NewInstructionFrm->Visible());

  DeleteRow(Cpu0, "NOP");
  EXPECT_EQ(SelectedRow(*Cpu1), "ADD R02, R01");
  ASSERT_TRUE(Cpu1->NewInstructionFrm->ComposeInstruction());
  EXPECT_EQ(Cpu1->NewInstructionFrm->NewInstruction, "ADD R02, R01");

  Cpu1->NewInstructionFrm->ApplyCommand.RaiseClick();
  const std::vector<std::string> rows{"0000 0000 MOV #0, R01", "0006 0006 MOV #1, R02",  "0012 0012 CMP #30, R02",
                                      "0018 0018 JGT 39",      "0022 0022 ADD R02, R01", "0027 0027 ADD R02, R01",
                                      "0032 0032 INC R02",     "0035 0035 JMP 12",       "0039 0039 OUT R01, 0",
                                      "0045 0045 HLT"};
  EXPECT_EQ(MemoryRows(Cpu0), rows);
  EXPECT_EQ(MemoryRows(*Cpu1), rows);
}

// ---------------------------------------------------------------------------
// Compiled code, a record of it on each CPU

// LOAD IN MEMORY of a compiled program gives each tightly coupled CPU a record of its own.
class CompiledSharedCode : public SharedCode {
 protected:
  // A loop compiled and loaded in memory with CPU 1 started.
  void LoadCompiledLoop() {
    StartCpu1();
    CompilerUserForm& compiler = *Sim.CompilerUserFrm;
    compiler.Show();
    compiler.CurrentSourceBox().SetText(
        "PROGRAM LOOP\r\nVAR J INTEGER\r\nJ = 0\r\nWHILE J < 3\r\nJ = J + 1\r\nWEND\r\nEND\r\n");
    compiler.CompileCommandButton.RaiseClick();
    compiler.TransferCommandButton.RaiseClick();
    ASSERT_NE(&recordOf(Cpu0), &recordOf(*Cpu1));
  }
  const ProcessRecord& recordOf(const SimForm& On) const {
    return Sim.ProcessTable[static_cast<int16_t>(std::atoi(On.ProgramInfoListView.Item(0).Tag.c_str()))];
  }
};

// An edit asked on either CPU rewrites the loop's jumps in both records' code bytes, not
// only in the rows: each CPU's rows are assembled into its own record.
TEST_F(CompiledSharedCode, AnEditOfCompiledCodeRewritesTheCodeOfEachCpusRecord) {
  LoadCompiledLoop();
  const std::vector<uint8_t> loaded = recordOf(Cpu0).CodeBytes;
  Platform.Boxes.clear();

  ClickMemoryRow(Cpu0, 2);
  Platform.ScriptAnswer(Answer::Yes);
  Cpu0.DeleteCommand.RaiseClick();
  ASSERT_EQ(MemoryRows(*Cpu1), MemoryRows(Cpu0));
  ASSERT_NE(recordOf(Cpu0).CodeBytes, loaded);
  EXPECT_EQ(HexBytes(recordOf(Cpu0).CodeBytes), HexBytes(recordOf(*Cpu1).CodeBytes)) << "after a DELETE on CPU 0";

  ClickMemoryRow(*Cpu1, 1);
  Cpu1->InsertAboveCommand.RaiseClick();
  ASSERT_TRUE(Cpu1->NewInstructionFrm->DecodeInstruction("MOV #0, R09"));
  Cpu1->NewInstructionFrm->ApplyCommand.RaiseClick();
  Cpu1->NewInstructionFrm->CancelCommandButton.RaiseClick();
  ASSERT_EQ(MemoryRows(*Cpu1), MemoryRows(Cpu0));
  EXPECT_EQ(HexBytes(recordOf(Cpu0).CodeBytes), HexBytes(recordOf(*Cpu1).CodeBytes)) << "after an INSERT on CPU 1";
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// UNDO takes an edit of compiled code back on every CPU's record, pressed on either CPU:
// both CPUs show the loaded rows again, and both records hold the loaded code.
TEST_F(CompiledSharedCode, AnUndoOfAnEditOfCompiledCodeTakesItBackOnEachCpusRecord) {
  LoadCompiledLoop();
  const std::vector<std::string> rows = MemoryRows(Cpu0);
  const std::string loaded = HexBytes(recordOf(Cpu0).CodeBytes);
  Platform.Boxes.clear();
  struct Case {
    Edit Which;
    int On, UndoOn;
  };
  for (const Case& c : {Case{Edit::Delete, 0, 1}, Case{Edit::EditRow, 1, 0}}) {
    SCOPED_TRACE(c.Which == Edit::Delete ? "DELETE on CPU 0, UNDO on CPU 1" : "EDIT on CPU 1, UNDO on CPU 0");
    SimForm& on = Cpu(c.On);
    ClickMemoryRow(on, 2);
    if (c.Which == Edit::Delete) {
      Platform.ScriptAnswer(Answer::Yes);
      on.DeleteCommand.RaiseClick();
    } else {
      EditRow(on, on.MemoryListView.Cell(1, "INSTRUCTION"), "INC R09");
    }
    ASSERT_NE(MemoryRows(*Cpu1), rows);
    Cpu(c.UndoOn).UndoCommand.RaiseClick();
    EXPECT_EQ(MemoryRows(Cpu0), rows);
    EXPECT_EQ(MemoryRows(*Cpu1), rows);
    EXPECT_EQ(HexBytes(recordOf(Cpu0).CodeBytes), loaded);
    EXPECT_EQ(HexBytes(recordOf(*Cpu1).CodeBytes), loaded);
  }
  EXPECT_EQ(Faults(), std::vector<std::string>{});
}

// ---------------------------------------------------------------------------
// The red mark of a bad jump

// A jump edited to land inside the OUT is marked red on every CPU, one started since
// included. The mark stays while the jump stays bad, on the rows a person clicks and
// leaves, and goes once the jump is good.
TEST_F(SharedCode, TheRedMarkOfABadJumpFollowsTheJump) {
  LoadSuma();
  StartCpu1();
  const auto iconOfJump = [](const SimForm& On) {
    for (int row = 0; row < On.MemoryListView.Count(); ++row)
      if (On.MemoryListView.Cell(row, "INSTRUCTION").starts_with("JGT")) return On.MemoryListView.Item(row).IconKey;
    return std::string("no jump");
  };
  Platform.Boxes.clear();
  EditRow(Cpu0, "JGT 35", "JGT 37");
  // Each CPU's code indicates it.
  EXPECT_EQ(Faults(), std::vector<std::string>(2, "1 jump address discrepancy detected! Indicated on the code."));
  EXPECT_EQ(iconOfJump(*Cpu1), "RED_X");
  Cpu0.NewCPUCommand.RaiseClick();  // a CPU started since holds the rows as they stand
  ASSERT_NE(Sim.Cpu(2), nullptr);
  EXPECT_EQ(iconOfJump(*Sim.Cpu(2)), "RED_X");

  // The PC arrow stands on the jump while it is the current instruction, and the mark comes
  // back once another row is.
  for (SimForm* cpu : {&Cpu0, Cpu1}) {
    SCOPED_TRACE("CPU " + std::to_string(cpu->MyProcessorNo));
    ClickRow(*cpu, "JGT 37");
    ClickRow(*cpu, "ADD R02, R01");
    EXPECT_EQ(iconOfJump(*cpu), "RED_X");
  }
  // Another row laid out anew leaves it marked, and says nothing new.
  Platform.Boxes.clear();
  DeleteRow(Cpu0, "NOP");
  EXPECT_EQ(Faults(), std::vector<std::string>{});
  EXPECT_EQ(iconOfJump(Cpu0), "RED_X");
  EXPECT_EQ(iconOfJump(*Cpu1), "RED_X");

  EditRow(Cpu0, "JGT 37", "JGT 34");
  EXPECT_EQ(iconOfJump(Cpu0), "RED_RIGHT_ARROW");  // the current instruction's arrow
  EXPECT_EQ(iconOfJump(*Cpu1), "");
}

}  // namespace
}  // namespace pentavore
