// What the student of the random editor does: draws the next action and takes it the way
// the windows hand it on, pressing nothing the screen shows disabled.

#include <array>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string_view>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "memory/memory_page_form.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/random_editor/random_editor.h"

namespace pentavore::random_editor {
namespace {

struct EditorHabit {
  EditorActionKind Kind;
  int Weight;
};

// The habits of the student at the single CPU of the first seeds; they stay as they were, so
// that those seeds play as they were found.
constexpr std::array<EditorHabit, 25> kEditorHabits{{
    {EditorActionKind::TypeSnippet, 30},
    {EditorActionKind::TypeChar, 40},
    {EditorActionKind::Key, 45},
    {EditorActionKind::Caret, 15},
    {EditorActionKind::Paste, 8},
    {EditorActionKind::Cut, 6},
    {EditorActionKind::Copy, 4},
    {EditorActionKind::Sample, 6},
    {EditorActionKind::CtrlZ, 45},
    {EditorActionKind::SelectAll, 3},
    {EditorActionKind::Compile, 4},
    {EditorActionKind::Load, 3},
    {EditorActionKind::ClickRow, 35},
    {EditorActionKind::ChooseProgram, 4},
    {EditorActionKind::AddNew, 6},
    {EditorActionKind::InsertAbove, 6},
    {EditorActionKind::InsertBelow, 6},
    {EditorActionKind::DialogChange, 20},
    {EditorActionKind::DialogApply, 14},
    {EditorActionKind::DialogClose, 3},
    {EditorActionKind::Edit, 8},
    {EditorActionKind::Delete, 8},
    {EditorActionKind::MoveUp, 8},
    {EditorActionKind::MoveDown, 8},
    {EditorActionKind::Undo, 12},
}};

// At coupled CPUs the student also turns from window to window, chooses, steps, resets and
// runs programs on each, and loads the program file.
constexpr std::array<EditorHabit, 30> kCoupledHabits{{
    {EditorActionKind::TypeSnippet, 15},
    {EditorActionKind::TypeChar, 20},
    {EditorActionKind::Key, 20},
    {EditorActionKind::Caret, 8},
    {EditorActionKind::Paste, 4},
    {EditorActionKind::Cut, 3},
    {EditorActionKind::Copy, 2},
    {EditorActionKind::Sample, 3},
    {EditorActionKind::CtrlZ, 20},
    {EditorActionKind::SelectAll, 2},
    {EditorActionKind::Compile, 3},
    {EditorActionKind::Load, 3},
    {EditorActionKind::ClickRow, 35},
    {EditorActionKind::ChooseProgram, 10},
    {EditorActionKind::AddNew, 6},
    {EditorActionKind::InsertAbove, 8},
    {EditorActionKind::InsertBelow, 8},
    {EditorActionKind::DialogChange, 20},
    {EditorActionKind::DialogApply, 14},
    {EditorActionKind::DialogClose, 3},
    {EditorActionKind::Edit, 8},
    {EditorActionKind::Delete, 10},
    {EditorActionKind::MoveUp, 8},
    {EditorActionKind::MoveDown, 8},
    {EditorActionKind::Undo, 12},
    {EditorActionKind::Turn, 25},
    {EditorActionKind::Step, 20},
    {EditorActionKind::ResetProgram, 5},
    {EditorActionKind::Run, 5},
    {EditorActionKind::LoadFile, 2},
}};

// The virtual time a STEP may take at the most (a memory delay, a notice), and a RUN of a
// program that halts when run alone.
constexpr int64_t kStepLimit = 60 * 1000;
constexpr int64_t kRunLimit = 120 * 1000;

// What the student types, pastes and takes from the sample box: literals closed and open,
// both quote kinds, line breaks and indentation among them.
constexpr std::array<std::string_view, 16> kSnippets{{
    "WRITE(\"HI\")",
    "A = 'x'",
    "A = 'x",
    "S = \"open",
    "WRITELN(\"A, B\")",
    "X = X + 1",
    "IF A > 1 THEN",
    "  WEND",
    "// a note \"quoted\"",
    "\"",
    "'",
    "VAR S STRING\r\nS = \"x\"\r\n",
    "WHILE I < 3\r\n  I = I + 1\r\nWEND\r\n",
    "\tEND",
    "C = \"it's\"",
    "WRITE('a' + \"b\")",
}};

// Whole programs the student puts in the box before COMPILE and LOAD IN MEMORY.
constexpr std::array<std::string_view, 3> kPrograms{{
    "PROGRAM EDA\r\nVAR I INTEGER\r\nI = 7\r\nWRITELN(I)\r\nEND\r\n",
    "PROGRAM EDB\r\nVAR J INTEGER\r\nJ = 0\r\nWHILE J < 3\r\nJ = J + 1\r\nWEND\r\nWRITE(\"J\")\r\nEND\r\n",
    "PROGRAM EDC\r\nVAR S STRING\r\nS = \"it's\"\r\nWRITELN(S)\r\nEND\r\n",
}};

constexpr std::string_view kTypedCharacters =
    "abcxyzABCXYZ0123456789 \"\"''\"'()=+-*/<>,.;:_#@$";

constexpr std::array<int, 10> kKeys{KeyCode::Delete, KeyCode::Back, KeyCode::Tab, KeyCode::Return, KeyCode::Home,
                                    KeyCode::End,    KeyCode::Left, KeyCode::Right, KeyCode::Up,   KeyCode::Down};

std::string_view Snippet(uint32_t Arg) { return kSnippets[Arg % kSnippets.size()]; }

}  // namespace

EditorAction RandomEditor::DrawAction() {
  const std::span<const EditorHabit> habits =
      Desk_.Coupled() ? std::span<const EditorHabit>(kCoupledHabits) : std::span<const EditorHabit>(kEditorHabits);
  int total = 0;
  for (const EditorHabit& habit : habits) total += habit.Weight;
  int pick = static_cast<int>(Student_() % static_cast<uint64_t>(total));
  EditorActionKind kind = habits[0].Kind;
  for (const EditorHabit& habit : habits) {
    if (pick < habit.Weight) {
      kind = habit.Kind;
      break;
    }
    pick -= habit.Weight;
  }
  return {kind, static_cast<uint32_t>(Student_())};
}

bool RandomEditor::Press(Control& Which) {
  if (!Which.Visible()) return false;
  for (const Control* c = &Which; c; c = c->Parent())
    if (!c->Enabled()) return false;
  Which.RaiseClick();
  return true;
}

// A click on a row of a list: the row is selected, then its click and the list's follow.
void RandomEditor::ClickRow(ListView& List, int Row) {
  if (!List.Enabled() || Row < 0 || Row >= List.Count()) return;
  List.SetSelectedIndex(Row);
  if (List.ItemClick) List.ItemClick(Row);
  List.RaiseClick();
}

void RandomEditor::Take(const EditorAction& What) {
  if (What.Kind <= EditorActionKind::Load)
    TakeInSource(What);
  else
    TakeOnCpu(What);
}

// Text put in over a selection is two edits: the selection goes first, and the text the
// box holds between them is one Ctrl+Z gives back on its way.
void RandomEditor::HoldTextWithoutSelection() {
  const RichText& box = Box();
  if (box.SelLength() <= 0) return;
  std::string text = box.Text();
  text.erase(static_cast<size_t>(box.SelStart()), static_cast<size_t>(box.SelLength()));
  HeldTexts_.insert(std::move(text));
}

void RandomEditor::TakeInSource(const EditorAction& What) {
  RichText& box = Box();
  const uint32_t arg = What.Arg;
  const int key = kKeys[arg % kKeys.size()];
  const bool putsTextIn = What.Kind == EditorActionKind::TypeSnippet || What.Kind == EditorActionKind::TypeChar ||
                          What.Kind == EditorActionKind::Paste || What.Kind == EditorActionKind::Sample ||
                          (What.Kind == EditorActionKind::Key && (key == KeyCode::Tab || key == KeyCode::Return));
  if (putsTextIn) HoldTextWithoutSelection();
  switch (What.Kind) {
    case EditorActionKind::TypeSnippet:
      // Key by key: each key is an edit, and each text it leaves is one the box held.
      for (const char key : Snippet(arg)) {
        if (key == '\n') continue;  // "\r\n" is one Enter
        box.Type(std::string(1, key));
        HeldTexts_.insert(box.Text());
      }
      return;
    case EditorActionKind::TypeChar:
      box.Type(std::string(1, kTypedCharacters[arg % kTypedCharacters.size()]));
      return;
    case EditorActionKind::Key:
      box.PressKey(key, (arg / 16) % 5 == 0 ? KeyCode::ShiftMask : 0);
      return;
    case EditorActionKind::Caret: {
      const int32_t length = box.TextLength() + 1;
      const auto anchor = static_cast<int32_t>(arg % static_cast<uint32_t>(length));
      const auto active = (arg / 7919) % 3 == 0 ? static_cast<int32_t>((arg / 31) % static_cast<uint32_t>(length))
                                                : anchor;
      box.MouseSelect(anchor, active);
      box.RaiseClick();
      return;
    }
    case EditorActionKind::Paste:
      Platform.Clipboard = std::string(Snippet(arg));
      box.PressKey('V', KeyCode::CtrlMask);
      return;
    case EditorActionKind::Cut:
      box.PressKey('X', KeyCode::CtrlMask);
      return;
    case EditorActionKind::Copy:
      box.PressKey('C', KeyCode::CtrlMask);
      return;
    case EditorActionKind::Sample:
      Compiler().SampleSourceTransferNotification(std::string(Snippet(arg)));
      return;
    case EditorActionKind::CtrlZ:
      box.PressKey('Z', KeyCode::CtrlMask);
      return;
    case EditorActionKind::SelectAll:
      // Now and then the whole text is replaced by a program that compiles.
      box.PressKey(KeyCode::A, KeyCode::CtrlMask);
      if (arg % 2 == 0) {
        HoldTextWithoutSelection();
        Platform.Clipboard = std::string(kPrograms[(arg / 2) % kPrograms.size()]);
        box.PressKey('V', KeyCode::CtrlMask);
      }
      return;
    case EditorActionKind::Compile:
      Press(Compiler().CompileCommandButton);
      return;
    case EditorActionKind::Load:
      if (Desk_.CompiledCode) Press(Compiler().TransferCommandButton);
      return;
    default:
      return;
  }
}

void RandomEditor::TakeOnCpu(const EditorAction& What) {
  SimForm& cpu = Cpu();
  NewInstructionForm& dialog = *cpu.NewInstructionFrm;
  const uint32_t arg = What.Arg;
  switch (What.Kind) {
    case EditorActionKind::ClickRow:
      if (cpu.MemoryListView.Count() > 0)
        ClickRow(cpu.MemoryListView, static_cast<int>(arg % static_cast<uint32_t>(cpu.MemoryListView.Count())));
      return;
    case EditorActionKind::ChooseProgram:
      if (cpu.ProgramInfoListView.Count() > 0)
        ClickRow(cpu.ProgramInfoListView, static_cast<int>(arg % static_cast<uint32_t>(cpu.ProgramInfoListView.Count())));
      return;
    case EditorActionKind::AddNew:
      Press(cpu.AddNewCommand);
      return;
    case EditorActionKind::InsertAbove:
      Press(cpu.InsertAboveCommand);
      return;
    case EditorActionKind::InsertBelow:
      Press(cpu.InsertBelowCommand);
      return;
    case EditorActionKind::DialogChange:
      if (dialog.Visible()) ChangeDialog(dialog, arg);
      return;
    case EditorActionKind::DialogApply:
      if (dialog.Visible()) Press(dialog.ApplyCommand);
      return;
    case EditorActionKind::DialogClose:
      if (dialog.Visible()) Press(dialog.CancelCommandButton);
      return;
    case EditorActionKind::Edit:
      Press(cpu.EditCommand);
      return;
    case EditorActionKind::Delete:
      Press(cpu.DeleteCommand);
      return;
    case EditorActionKind::MoveUp:
      Press(cpu.MoveUpCommand);
      return;
    case EditorActionKind::MoveDown:
      Press(cpu.MoveDownCommand);
      return;
    case EditorActionKind::Undo:
      Press(cpu.UndoCommand);
      return;
    case EditorActionKind::Turn:
      CpuNow_ = static_cast<int>(arg % static_cast<uint32_t>(Cpus().size()));
      return;
    case EditorActionKind::Step:
      if (Press(cpu.StepCommand)) LetTheCpuFinish(cpu, kStepLimit);
      return;
    case EditorActionKind::ResetProgram:
      Press(cpu.ResetCommandButton);
      return;
    case EditorActionKind::Run:
      RunChosenProgram();
      return;
    case EditorActionKind::LoadFile:
      Platform.FileAnswers.push_back(ProgramFile_);
      if (!Press(cpu.LoadCommand)) Platform.FileAnswers.pop_back();
      return;
    default:
      return;
  }
}

// Time passes until the CPU's step or run is over, Limit virtual milliseconds at the most.
void RandomEditor::LetTheCpuFinish(SimForm& Which, int64_t Limit) {
  for (int64_t ms = 0; ms < Limit && Which.MachineBusy(); ++ms) Platform.Advance(1);
}

// RESET PROGRAM and RUN of the chosen program, to its stop; a program that does not halt
// when run alone is not run (it would run until stopped). What it leaves is then compared
// with its plain run.
void RandomEditor::RunChosenProgram() {
  SimForm& cpu = Cpu();
  const int16_t pid = ChosenRecord();
  if (!IsValidPid(Sim->ProcessTable, pid) || !Press(cpu.ResetCommandButton)) return;
  const ProcessRecord& record = Sim->ProcessTable[pid];
  if (record.SwappedOut || !record.DataMemoryWindow || !cpu.RunCommand.Enabled()) return;
  const std::optional<ProgramOutcome> plain = PlainRunOf(pid, DataPageOf(pid));
  if (!plain || !plain->Halts) return;
  if (!Press(cpu.RunCommand)) return;
  LetTheCpuFinish(cpu, kRunLimit);
  if (cpu.MachineBusy()) {
    Press(cpu.StopCommandButton);
    LetTheCpuFinish(cpu, kStepLimit);
  }
  if (std::getenv("RANDOM_EDITOR_VERBOSE"))
    std::fprintf(stderr, "  %s ran on CPU %d to \"%s\"\n", record.ProgramName.c_str(), cpu.MyProcessorNo,
                 Platform.LastNotice().Text.c_str());
  if (Fault_.empty()) Fault_ = RunComputesItsPlainRun(pid, *plain);
}

// One change a student makes in the dialog: another page, another mnemonic on the page
// shown, another register or another value of an operand.
void RandomEditor::ChangeDialog(NewInstructionForm& Dialog, uint32_t Arg) {
  InstructionGroupPage& page = Dialog.Groups[static_cast<size_t>(Dialog.CurrentTab) % Dialog.Groups.size()];
  OperandSide& side = (Arg / 8) % 2 == 0 ? page.Source : page.Destination;
  const uint32_t choice = Arg / 16;
  switch (Arg % 5) {
    case 0: {
      const int tabs = static_cast<int>(Dialog.Groups.size());
      Dialog.TabStrip1.SelectTab(1 + static_cast<int>(choice % static_cast<uint32_t>(tabs)));
      return;
    }
    case 1:
      if (page.InstructionList.ListCount() > 0 && page.InstructionList.Enabled())
        page.InstructionList.SetListIndex(static_cast<int>(choice % static_cast<uint32_t>(page.InstructionList.ListCount())));
      return;
    case 2:
      if (side.RegComboBox.Visible() && side.RegComboBox.Enabled() && side.RegComboBox.ListCount() > 0) {
        if (!side.RegOptionButton.Value() && side.RegOptionButton.Enabled() && side.RegOptionButton.Visible())
          side.RegOptionButton.SetValue(true);
        side.RegComboBox.SetListIndex(static_cast<int>(choice % static_cast<uint32_t>(side.RegComboBox.ListCount())));
      }
      return;
    case 3:
      if (side.ValTextBox.Visible() && side.ValTextBox.Enabled()) {
        if (!side.ValOptionButton.Value() && side.ValOptionButton.Enabled() && side.ValOptionButton.Visible())
          side.ValOptionButton.SetValue(true);
        side.ValTextBox.SetText(std::to_string(static_cast<int>(choice % 200)));
      }
      return;
    default: {
      // An addressing mode the page offers.
      std::array<OptionButton*, kModeOptions> modes = side.ModeOptions();
      OptionButton& mode = *modes[choice % modes.size()];
      if (mode.Visible() && mode.Enabled() && mode.Parent() && mode.Parent()->Enabled()) mode.SetValue(true);
      return;
    }
  }
}

// EDIT... shows the dialog modally on the selected row: it must show that row; the student
// then changes it or not and presses APPLY, or closes it.
void RandomEditor::AnswerEditDialog(NewInstructionForm& Dialog) {
  if (Fault_.empty()) Fault_ = DialogShowsItsRow(Cpu(), "the EDIT dialog as it opened");
  if (Reader_() % 3 == 0) ChangeDialog(Dialog, static_cast<uint32_t>(Reader_()));
  if (Reader_() % 4 == 0)
    Dialog.CancelCommandButton.RaiseClick();
  else
    Dialog.ApplyCommand.RaiseClick();
}

}  // namespace pentavore::random_editor
