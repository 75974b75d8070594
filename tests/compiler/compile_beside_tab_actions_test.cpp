// A compilation yields between tokens and waits between listed rows, and a person may act
// meanwhile. The compilation keeps writing into its own tab and results; what would open,
// close, clear or switch a tab is refused with the busy notice; keys and clicks wait until
// it ends and then land where the person put them.

#include "loader/loader_fixture.h"

namespace pentavore {
namespace {

const Notice kCompilerBusy{"The compiler is busy compiling a program. Please wait until it has finished, or cancel it.",
                           16, "Error 1299"};

class CompileBesideTabActions : public LoaderFixture {
 protected:
  // Tab 1 ("ONE") holds a compiled program; tab 2 ("TWO") is current, with its source typed.
  void SetUp() override {
    Compile({"PROGRAM ONE", "VAR A INTEGER", "A = 1", "END"});
    oneProgress = Window.ProgressTextBox[0]->Text();
    oneRows = Window.CodeListView[0]->Count();
    Window.NewCommand.RaiseClick();
    Window.CurrentSourceBox().SetText("PROGRAM TWO\r\nVAR B INTEGER\r\nB = 2\r\nB = B + 1\r\nEND\r\n");
    ASSERT_EQ(Window.CurrentSourceIndex, 1);
    // Every token and every listed row waits 300 ms, as with fast compilation off.
    Sim.Compiler.FastCompile = false;
  }
  void Act(const std::function<void()>& Action) { Platform.Tasks().Start(Action); }
  void StartCompile() {
    Platform.Boxes.clear();
    Act([this] { Window.CompileCommandButton.RaiseClick(); });
    ASSERT_TRUE(Window.CompilingSourceCode) << "the compilation did not wait";
  }
  bool Listing() const {
    return Window.ProgressTextBox[1]->Text().find("Displaying generated code") != std::string::npos;
  }
  // The mouse let go in a box at Position, as the window passes it on: the caret, then the click.
  void ClickAt(RichText& Box, int32_t Position) {
    Act([&Box, Position] {
      Box.MouseSelect(Position, Position);
      Box.RaiseClick();
    });
  }
  void FinishCompile() {
    for (int step = 0; step < 100000 && Window.CompilingSourceCode; ++step) Platform.Advance(50);
    ASSERT_FALSE(Window.CompilingSourceCode) << "the compilation never ended";
  }
  // Both tabs as they must be after tab 2's compilation: each with its own program.
  void ExpectBothTabsIntact() {
    ASSERT_EQ(Window.SourceTabs.size(), 2u);
    EXPECT_EQ(Window.CurrentSourceIndex, 1);
    EXPECT_EQ(Window.TabStrip1.SelectedTab(), 2);
    EXPECT_EQ(Window.TabStrip2.SelectedTab(), 2);
    EXPECT_NE(Window.ProgressTextBox[1]->Text().find("Display completed..."), std::string::npos);
    EXPECT_EQ(Window.ProgressTextBox[0]->Text(), oneProgress);
    EXPECT_EQ(Window.CodeListView[0]->Count(), oneRows);
    EXPECT_GT(Window.CodeListView[1]->Count(), 0);
    EXPECT_EQ(Sim.Compiler.ProgramName, "TWO");
    EXPECT_EQ(Window.SourceTabs[1].SavedProgramName, "TWO");
    EXPECT_TRUE(Window.TransferCommandButton.Enabled());
    Window.TabStrip1.SelectTab(1);  // back on tab 1, its own program again
    EXPECT_EQ(Sim.Compiler.ProgramName, "ONE");
    EXPECT_EQ(Window.SourceTabs[0].SavedProgramName, "ONE");
  }
  std::string oneProgress;
  int oneRows = 0;
};

struct TabAction {
  const char* Name;
  std::function<void(CompilerUserForm&)> Press;
};

class CompileBesideEachTabAction : public CompileBesideTabActions,
                                   public ::testing::WithParamInterface<std::tuple<TabAction, bool>> {};

// Every tab action, pressed while the compiler reads tokens and again while the driver
// lists the code it made, is refused with the notice; the compilation ends in its own tab.
TEST_P(CompileBesideEachTabAction, IsRefusedAndBothTabsKeepTheirOwnPrograms) {
  const auto& [action, whileListing] = GetParam();
  StartCompile();
  if (whileListing) {
    for (int step = 0; step < 100000 && !Listing(); ++step) Platform.Advance(50);
    ASSERT_TRUE(Listing());
    ASSERT_TRUE(Sim.CompilerWorkspaceBusy) << "the tables are free under the listing";
  }
  Act([&] { action.Press(Window); });
  EXPECT_EQ(Platform.Boxes, std::vector<Notice>{kCompilerBusy});
  EXPECT_EQ(Window.CurrentSourceIndex, 1);
  EXPECT_TRUE(Window.CompilingSourceCode);
  FinishCompile();
  ExpectBothTabsIntact();
}

INSTANTIATE_TEST_SUITE_P(
    EveryTabAction, CompileBesideEachTabAction,
    ::testing::Combine(
        ::testing::Values(TabAction{"SourceTab", [](CompilerUserForm& W) { W.TabStrip1.SelectTab(1); }},
                          TabAction{"CodeTab", [](CompilerUserForm& W) { W.TabStrip2.SelectTab(1); }},
                          TabAction{"New", [](CompilerUserForm& W) { W.NewCommand.RaiseClick(); }},
                          TabAction{"Close", [](CompilerUserForm& W) { W.CloseCommand.RaiseClick(); }},
                          TabAction{"Clear", [](CompilerUserForm& W) { W.ClearCommand.RaiseClick(); }},
                          TabAction{"LoadSource", [](CompilerUserForm& W) { W.LoadCommandButton.RaiseClick(); }},
                          TabAction{"LoadCode", [](CompilerUserForm& W) { W.LoadCodeCommand.RaiseClick(); }}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).Name) + (std::get<1>(info.param) ? "WhileListing" : "WhileCompiling");
    });

// A key typed while the compilation yields is typed once it has ended: the source compiled
// is the one listed, and the tab then counts as changed, so it is not loaded unrecompiled.
// COMPILE pressed again meanwhile is refused, not run afterwards.
TEST_F(CompileBesideTabActions, KeysWaitForTheCompilationAndLeaveTheTabChanged) {
  const std::string compiled = Window.CurrentSourceBox().Text();
  StartCompile();
  Act([this] { Window.CurrentSourceBox().Type("X"); });
  Act([this] { Window.CompileCommandButton.RaiseClick(); });
  EXPECT_EQ(Window.CurrentSourceBox().Text(), compiled);
  FinishCompile();
  EXPECT_NE(Window.CurrentSourceBox().Text().find('X'), std::string::npos);
  EXPECT_TRUE(Window.SourceTabs[1].SourceChanged);
  Platform.Advance(2000);
  EXPECT_FALSE(Window.CompilingSourceCode) << "the second COMPILE ran after the first";
  PressLoad();
  EXPECT_EQ(Platform.LastNotice(), (Notice{"Source changed. Please re-compile.", 48}));
  EXPECT_EQ(RecordsInUse(), 0);
}

// Ctrl+Z pressed while the compilation yields waits in its place among the keys: it takes
// back what was done just before it. The line break the compilation gave the last line is
// an edit of its own, in its place among them, so every Ctrl+Z gives back a text the box held.
TEST_F(CompileBesideTabActions, CtrlZDuringTheCompilationTakesBackTheKeysBeforeItInOrder) {
  RichText& source = Window.CurrentSourceBox();
  const std::string original = source.Text();
  source.SetSelection(source.TextLength());
  source.Type("Y");
  StartCompile();
  Act([&] { source.Type("Z"); });
  for (int undo = 0; undo < 2; ++undo) Act([&] { source.PressKey('Z', KeyCode::CtrlMask); });
  Act([&] { source.Type("W"); });
  EXPECT_EQ(source.Text(), original + "Y\r\n");
  FinishCompile();
  EXPECT_EQ(source.Text(), original + "YW");
  for (int undo = 0; undo < 2; ++undo) source.PressKey('Z', KeyCode::CtrlMask);
  EXPECT_EQ(source.Text(), original);
}

// Keys typed while the compilation selects token after token go where the person put the
// caret: clicked during the compilation, or left there before it. They never replace the
// token it showed last.
struct CaretDuringCompile {
  const char* Name;
  const char* LeftBefore;  // the caret before COMPILE: at the start of this text
  const char* Clicked;     // a click during the compilation at the start of this text, or none
};
void PrintTo(const CaretDuringCompile& Road, std::ostream* Out) { *Out << Road.Name; }

class KeysDuringACompile : public CompileBesideTabActions, public ::testing::WithParamInterface<CaretDuringCompile> {};

TEST_P(KeysDuringACompile, LandWhereThePersonPutTheCaret) {
  const CaretDuringCompile& road = GetParam();
  RichText& source = Window.CurrentSourceBox();
  const std::string original = source.Text();
  const auto at = [&](const char* Text) { return static_cast<int32_t>(original.find(Text)); };
  source.SetSelection(at(road.LeftBefore));
  StartCompile();
  Platform.Advance(1000);
  if (road.Clicked) ClickAt(source, at(road.Clicked));
  Act([&] { source.Type("WW"); });
  FinishCompile();
  std::string expected = original;
  expected.insert(static_cast<size_t>(at(road.Clicked ? road.Clicked : road.LeftBefore)), "WW");
  EXPECT_EQ(source.Text(), expected);
  EXPECT_TRUE(Window.SourceTabs[1].SourceChanged);
}

INSTANTIATE_TEST_SUITE_P(Roads, KeysDuringACompile,
                         ::testing::Values(CaretDuringCompile{"ClickedDuringIt", "PROGRAM", "B = 2"},
                                           CaretDuringCompile{"LeftBeforeIt", "B = B", nullptr}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The compilation writes its trace at the progress box's caret: a click there meanwhile
// waits, so the trace stays in one piece and the click lands after it.
TEST_F(CompileBesideTabActions, AClickInTheProgressBoxWaitsForTheTrace) {
  StartCompile();
  Platform.Advance(1000);
  RichText& progress = *Window.ProgressTextBox[1];
  ASSERT_GT(progress.TextLength(), 0);
  ClickAt(progress, 0);
  FinishCompile();
  const std::string& trace = progress.Text();
  EXPECT_LT(trace.find("Display completed..."), trace.find("*** NOTE"));
  EXPECT_TRUE(trace.ends_with("source editor.\r\n"));
  EXPECT_EQ(progress.SelStart(), 0);
}

}  // namespace
}  // namespace pentavore
