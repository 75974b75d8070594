// A ticked breakpoint box stops a program where the program reaches its row: every
// instruction before the row has completed and the row's own has not begun, with the
// pipeline off or on, on the CPU's own or under its OS. A row that a jump skips, and a
// row of another program, stop nothing. Unticked, the program goes on from there. A jump or
// a return from the program's last row back to a ticked row stops there too: the fetch past
// that row is no end of the code.

#include <string>
#include <vector>

#include "os/compiled_process_fixture.h"
#include "pipeline/inst_pipeline_form.h"
#include "support/program_code.h"

namespace pentavore {
namespace {

// How CPU 0 runs: without its pipeline, or through it with forwarding, with or without jump
// prediction.
struct Mode {
  const char* Name;
  bool Pipeline;
  int16_t Stages = 5;
  bool Prediction = true;
};

const Mode kModes[] = {{"NoPipeline", false},
                       {"FiveStages", true},
                       {"FiveStagesNoPrediction", true, 5, false},
                       {"FourStages", true, 4},
                       {"FourStagesNoPrediction", true, 4, false},
                       {"SevenStages", true, 7},
                       {"SevenStagesNoPrediction", true, 7, false}};

struct BreakpointCase {
  const char* Name;
  // The rows of the program as a person adds them ("L:" is a label), or its source in the
  // teaching language.
  std::vector<std::string> Code;
  std::vector<std::string> Source;
  // The rows of a program that ends where this one begins, with a label at that address.
  std::vector<std::string> ProgramBefore;
  // The ticked row: the Occurrence-th row showing this text, or the row after the last
  // row whose text begins with TickedAfterLast.
  std::string Ticked;
  int Occurrence = 1;
  std::string TickedAfterLast;
  bool TickDuringRun = false;
  bool UnderOS = false;
  // What the program shows where the breakpoint stops it ("" when it must not stop there)
  // and at its end: the registers ("R01-R02": R01 less R02), variables and console it names.
  std::vector<std::string> Shown;
  std::string AtStop;
  std::string AtEnd;
  // Where the program runs past its last row at its end; -1 when it ends at HLT.
  int EndOfCodeAt = -1;
};

// The third ADD ticked: R01 is 3 where it stops.
const std::vector<std::string> kStraightRun = {"MOV #1, R01", "ADD #1, R01", "ADD #1, R01",
                                               "ADD #1, R01", "ADD #1, R01", "HLT"};
// The ADD of 100 lies where the JMP goes past it.
const std::vector<std::string> kJumpOverARow = {"MOV #1, R01", "JMP 16", "ADD #100, R01", "ADD #1, R01", "HLT"};
// The last row of each goes back to the ADD of R01 (a jump, a return): R02 is 5 or 7 where it
// stops.
const std::vector<std::string> kJumpBackFromTheLastRow = {"MOV #0, R01", "JMP 17",      "A:",   "ADD #1, R01",
                                                          "HLT",         "MOV #5, R02", "JMP $A"};
const std::vector<std::string> kReturnFromTheLastRow = {"MSF", "CAL 12", "ADD #1, R01", "HLT", "MOV #7, R02", "RET"};
// A loop entered at its test, closed by a conditional jump on the last row back to the
// ticked row at 10: R01 is 1 where it stops. The loop's end runs past the code, at 32.
const std::vector<std::string> kLoopClosedByTheLastRow = {"MOV #0, R01", "JMP 16",      "L:",         "ADD #1, R02",
                                                          "ADD #1, R01", "CMP #3, R01", "JNE $L"};

const BreakpointCase kCases[] = {
    {.Name = "RowAfterALoop",
     .Source = {"PROGRAM L", "VAR N INTEGER", "VAR S INTEGER", "FOR N = 1 TO 5", "S = S + N", "NEXT", "WRITE(S)",
                "END"},
     .TickedAfterLast = "JMP ",  // the loop's jump back
     .Shown = {"N", "S", "console"},
     .AtStop = "N=6 S=15 console=",
     .AtEnd = "N=6 S=15 console=15"},
    {.Name = "RowInAStraightRun",
     .Code = kStraightRun,
     .Ticked = "ADD #1, R01",
     .Occurrence = 3,
     .Shown = {"R01"},
     .AtStop = "R01=3",
     .AtEnd = "R01=5"},
    {.Name = "RowAJumpSkips", .Code = kJumpOverARow, .Ticked = "ADD #100, R01", .Shown = {"R01"}, .AtEnd = "R01=2"},
    // The jump, marked to be taken, sends the fetch to the ticked row; it is not taken.
    {.Name = "RowOnAPathPredictedWrongly",
     .Code = {"MOV #1, R01", "CMP #1, R01", "JNE &23", "ADD #1, R01", "HLT", "ADD #100, R01", "HLT"},
     .Ticked = "ADD #100, R01",
     .Shown = {"R01"},
     .AtEnd = "R01=2"},
    {.Name = "OtherProgramsLabelAtItsStart",
     .Code = {"MOV #1, R01", "ADD #1, R01", "HLT"},
     .ProgramBefore = {"MOV #7, R02", "MOV #7, R02", "MOV #7, R02", "NOP", "HLT", "AEND:"},
     .Ticked = "AEND:",
     .Shown = {"R01", "R02"},
     .AtEnd = "R01=2 R02=0"},
    {.Name = "TickDuringARun",
     .Code = {"MOV #0, R01", "L:", "ADD #1, R01", "ADD #1, R02", "CMP #40, R01", "JNE $L", "HLT"},
     .Ticked = "ADD #1, R02",
     .TickDuringRun = true,
     .Shown = {"R01-R02"},
     .AtStop = "R01-R02=1",
     .AtEnd = "R01-R02=0"},
    {.Name = "UnderTheOS",
     .Code = kStraightRun,
     .Ticked = "ADD #1, R01",
     .Occurrence = 3,
     .UnderOS = true,
     .Shown = {"R01"},
     .AtStop = "R01=3",
     .AtEnd = "R01=5"},
    {.Name = "JumpBackFromTheLastRow",
     .Code = kJumpBackFromTheLastRow,
     .Ticked = "ADD #1, R01",
     .Shown = {"R01", "R02"},
     .AtStop = "R01=0 R02=5",
     .AtEnd = "R01=1 R02=5"},
    {.Name = "JumpBackFromTheLastRowUnderTheOS",
     .Code = kJumpBackFromTheLastRow,
     .Ticked = "ADD #1, R01",
     .UnderOS = true,
     .Shown = {"R01", "R02"},
     .AtStop = "R01=0 R02=5",
     .AtEnd = "R01=1 R02=5"},
    {.Name = "ConditionalJumpBackFromTheLastRow",
     .Code = kLoopClosedByTheLastRow,
     .Ticked = "ADD #1, R02",
     .Shown = {"R01", "R02"},
     .AtStop = "R01=1 R02=0",
     .AtEnd = "R01=3 R02=2",
     .EndOfCodeAt = 32},
    {.Name = "ConditionalJumpBackFromTheLastRowUnderTheOS",
     .Code = kLoopClosedByTheLastRow,
     .Ticked = "ADD #1, R02",
     .UnderOS = true,
     .Shown = {"R01", "R02"},
     .AtStop = "R01=1 R02=0",
     .AtEnd = "R01=3 R02=2",
     .EndOfCodeAt = 32},
    {.Name = "ReturnFromTheLastRow",
     .Code = kReturnFromTheLastRow,
     .Ticked = "ADD #1, R01",
     .Shown = {"R01", "R02"},
     .AtStop = "R01=0 R02=7",
     .AtEnd = "R01=1 R02=7"},
    {.Name = "ReturnFromTheLastRowUnderTheOS",
     .Code = kReturnFromTheLastRow,
     .Ticked = "ADD #1, R01",
     .UnderOS = true,
     .Shown = {"R01", "R02"},
     .AtStop = "R01=0 R02=7",
     .AtEnd = "R01=1 R02=7"},
    {.Name = "RowAJumpSkipsUnderTheOS",
     .Code = kJumpOverARow,
     .Ticked = "ADD #100, R01",
     .UnderOS = true,
     .Shown = {"R01"},
     .AtEnd = "R01=2"},
};

class BreakpointStops : public CompiledProcesses,
                        public ::testing::WithParamInterface<std::tuple<BreakpointCase, Mode>> {
 protected:
  const BreakpointCase& Case() const { return std::get<0>(GetParam()); }

  void UseMode(const Mode& M) {
    Cpu0.SpeedSlider.SetValue(1);
    InstPipelineForm& window = *Cpu0.Pipelines[0].Window;
    window.NoInstPipelineCheck.SetValue(M.Pipeline ? 0 : 1);
    window.OpndFwdCheck.SetValue(1);
    window.JumpPredCheck.SetValue(M.Prediction ? 1 : 0);
    // The window offers five stages only; the CPU runs the other settings all the same.
    window.CurrentPipelineStages = M.Stages;
  }

  // Puts the case's program into CPU 0 the way a person does; the program is chosen.
  void LoadProgram() {
    const BreakpointCase& C = Case();
    if (!C.Source.empty()) {
      CompileAndLoad(C.Source);
      Choose(Cpu0.ProgramInfoListView.Count() - 1);
      return;
    }
    // Program A, when there is one, is made after B, up to B's base.
    const int16_t base = C.ProgramBefore.empty() ? 0 : kBaseAfterA;
    ASSERT_GE(CreateProgram(Cpu0, "B", base), 0);
    for (const std::string& line : C.Code) AppendCode(Cpu0, {line});
    if (!C.ProgramBefore.empty()) {
      const int16_t before = CreateProgram(Cpu0, "A", 0);
      for (const std::string& line : C.ProgramBefore) AppendCode(Cpu0, {line});
      ASSERT_EQ(Sim.ProcessTable[before].CodeSize, kBaseAfterA);
    }
    const ListView& list = Cpu0.ProgramInfoListView;
    for (int row = 0; row < list.Count(); ++row)
      if (list.Item(row).Text() == "B") Choose(row);
  }
  static constexpr int16_t kBaseAfterA = 20;
  // A click on the program's row of the list, then RESET PROGRAM.
  void Choose(int Row) {
    Cpu0.ProgramInfoListView.SetSelectedIndex(Row);
    Cpu0.ProgramInfoListView.RaiseClick();
    Cpu0.ResetCommandButton.RaiseClick();
  }

  // The memory-view row (from 0) the case ticks.
  int TickedRow() const {
    const BreakpointCase& C = Case();
    const ListView& view = Cpu0.MemoryListView;
    int seen = 0, after = -1;
    for (int row = 0; row < view.Count(); ++row) {
      const std::string& text = view.Cell(row, "INSTRUCTION");
      if (!C.TickedAfterLast.empty() && text.starts_with(C.TickedAfterLast)) after = row + 1;
      if (text == C.Ticked && ++seen == C.Occurrence) return row;
    }
    if (after > 0 && after < view.Count()) return after;
    ADD_FAILURE() << "no row to tick";
    return 0;
  }
  void TickBox() { TickMemoryRowBox(Cpu0, Ticked_ + 1); }

  // What the program shows of the names the case watches: "R01=3 S=15 console=15".
  std::string Shown() const {
    std::string text;
    for (const std::string& name : Case().Shown) {
      if (!text.empty()) text += ' ';
      text += name + "=";
      if (name == "console")
        text += Console();
      else if (name == "R01-R02")
        text += std::to_string(Register(1) - Register(2));
      else if (name[0] == 'R')
        text += std::to_string(Register(static_cast<int16_t>(std::stoi(name.substr(1)))));
      else
        text += std::to_string(Variable(name));
    }
    return text;
  }
  int16_t Register(int16_t RegNo) const { return Cpu0.Registers.PeekRegisterValue(RegNo); }
  int16_t Variable(const std::string& Name) const { return WordAt(Pid(), AddressOfVariable(Name)); }
  int16_t Pid() const {
    const ListView& list = Cpu0.ProgramInfoListView;
    return static_cast<int16_t>(std::atoi(list.Item(list.SelectedIndex()).Tag.c_str()));
  }

  // The rows that carry the PC arrow.
  std::vector<int> ArrowRows() const {
    std::vector<int> rows;
    for (int row = 0; row < Cpu0.MemoryListView.Count(); ++row)
      if (Cpu0.MemoryListView.Item(row).IconKey == "RED_RIGHT_ARROW") rows.push_back(row);
    return rows;
  }
  std::string TickedAddress() const { return Cpu0.MemoryListView.Cell(Ticked_, "LOGICALADDR"); }

  // RUN and the CPU cycle timer's ticks until the run stops; the case's tick during the run
  // comes a little after RUN.
  void RunToTheStop(bool TickOnTheWay = false) {
    Platform.Boxes.clear();
    Cpu0.RunCommand.RaiseClick();
    for (int tick = 0; tick < 20000 && !Cpu0.StopRun; ++tick) {
      if (TickOnTheWay && tick == 60) TickBox();
      Platform.Advance(1);
    }
    ASSERT_TRUE(Cpu0.StopRun) << "the run did not stop";
  }
  std::string RunTimeNoticeEnd() const {
    const std::string& text = Platform.Boxes.empty() ? std::string() : Platform.Boxes.back().Text;
    const std::string prefix = "CPU 0: Run time = ";
    if (text.rfind(prefix, 0) != 0 || text.size() < prefix.size() + 12) return "no run-time notice: " + text;
    return text.substr(prefix.size() + 12);
  }

  // The end of the code was reported, at the case's address, only where the program truly
  // runs past its last row.
  void ExpectEndOfCodeOnlyAtTheEnd() const {
    const int at = Case().EndOfCodeAt;
    int reported = 0;
    for (const Notice& box : Platform.Boxes)
      if (box.Text.find("End of code reached") != std::string::npos) {
        ++reported;
        EXPECT_NE(box.Text.find("End of code reached at address " + std::to_string(at)), std::string::npos)
            << box.Text;
      }
    EXPECT_EQ(reported > 0, at >= 0);
  }

  void OnTheCPU();
  void UnderTheOS();

  int Ticked_ = 0;
};

void BreakpointStops::OnTheCPU() {
  const BreakpointCase& C = Case();
  if (!C.TickDuringRun) TickBox();
  RunToTheStop(C.TickDuringRun);
  if (!C.AtStop.empty()) {
    EXPECT_EQ(RunTimeNoticeEnd(), " - Stopped at instruction breakpoint (Addr=" + TickedAddress() + ")");
    EXPECT_EQ(Shown(), C.AtStop);
    EXPECT_EQ(ArrowRows(), std::vector<int>{Ticked_});
    EXPECT_EQ(Cpu0.PCRegTextBox.Text(), std::to_string(std::stoi(TickedAddress())));
    // RUN again with the box still ticked stops at once, where it stood.
    RunToTheStop();
    EXPECT_EQ(RunTimeNoticeEnd(), " - Stopped at instruction breakpoint (Addr=" + TickedAddress() + ")");
    EXPECT_EQ(Shown(), C.AtStop);
    TickBox();
    RunToTheStop();
  }
  EXPECT_EQ(RunTimeNoticeEnd(), "");
  EXPECT_EQ(Cpu0.HaltInstruction, C.EndOfCodeAt < 0);
  EXPECT_EQ(Shown(), C.AtEnd);
  ExpectEndOfCodeOnlyAtTheEnd();
}

void BreakpointStops::UnderTheOS() {
  const BreakpointCase& C = Case();
  TickBox();
  ASSERT_GE(CreateProcess("P1"), 0);
  Start();
  RunUntil([this] { return OS.SuspendRun || OS.StopOS; }, kLongRun);
  if (!C.AtStop.empty()) {
    ASSERT_TRUE(OS.SuspendRun);
    EXPECT_EQ(Platform.LastNotice(),
              (Notice{"Stopped at instruction breakpoint (Addr = " + TickedAddress() + ")", 64}));
    EXPECT_EQ(Shown(), C.AtStop);
    EXPECT_EQ(ArrowRows(), std::vector<int>{Ticked_});
    TickBox();
    OS.SuspendCommand.RaiseClick();
    RunLongToTheEnd();
  }
  EXPECT_TRUE(OS.StopOS);
  EXPECT_FALSE(OS.SuspendRun);
  EXPECT_EQ(Shown(), C.AtEnd);
  ExpectEndOfCodeOnlyAtTheEnd();
}

TEST_P(BreakpointStops, WhereTheProgramReachesItsRow) {
  UseMode(std::get<1>(GetParam()));
  LoadProgram();
  Ticked_ = TickedRow();
  if (Case().UnderOS)
    UnderTheOS();
  else
    OnTheCPU();
}

INSTANTIATE_TEST_SUITE_P(Cases, BreakpointStops,
                         ::testing::Combine(::testing::ValuesIn(kCases), ::testing::ValuesIn(kModes)),
                         [](const auto& Info) {
                           return std::string(std::get<0>(Info.param).Name) + "_" + std::get<1>(Info.param).Name;
                         });

}  // namespace
}  // namespace pentavore
