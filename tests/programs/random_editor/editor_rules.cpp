// The rules the random editor checks after every action (see random_editor.h).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <regex>
#include <span>

#include "app/sim_form.h"
#include "compiler/code_files/window_decoder.h"
#include "compiler/window/compiler_user_form.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/random_editor/random_editor.h"
#include "programs/undo_record.h"
#include "shell/number_text.h"

namespace pentavore::random_editor {
namespace {

int EditorFailuresSoFar() {
  const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
  if (!test) return 0;
  int failures = 0;
  for (int i = 0; i < test->result()->total_part_count(); ++i)
    if (test->result()->GetTestPartResult(i).failed()) ++failures;
  return failures;
}

bool ActsOnTheSelectedRow(EditorActionKind Kind) {
  return Kind == EditorActionKind::Edit || Kind == EditorActionKind::Delete || Kind == EditorActionKind::MoveUp ||
         Kind == EditorActionKind::MoveDown || Kind == EditorActionKind::DialogApply;
}

std::string Quoted(const std::string& Text) {
  std::string quoted = "\"";
  for (const char c : Text) {
    if (c == '\r')
      quoted += "\\r";
    else if (c == '\n')
      quoted += "\\n";
    else if (c == '\t')
      quoted += "\\t";
    else
      quoted += c;
  }
  return quoted + "\"";
}

// A relative register operand reads back without leading zeros: "+R03" as "+R3".
std::string WithoutLeadingZeros(const std::string& Text) {
  static const std::regex relative("([+-]@?R)0+([0-9])");
  return std::regex_replace(Text, relative, "$1$2");
}

// The bytes keep no mark "&" and no hexadecimal spelling: "JEQ &$L" reads back as a jump
// to L's address, "MOV #H1F, R01" as "MOV #31, R01".
std::string AsItsBytesReadBack(const std::string& Text) {
  static const std::regex mark("^(\\S+ )&");
  static const std::regex hexadecimal("(^|[ #@])([Hh][0-9A-Fa-f]+)(?=,|$)");
  std::string text = std::regex_replace(Text, mark, "$1");
  std::string decimal;
  std::smatch found;
  while (std::regex_search(text, found, hexadecimal)) {
    int16_t value = 0;
    decimal += found.prefix().str() + found[1].str();
    decimal += SupportModule::ParseNumber16(found[2].str(), value) ? std::to_string(value) : found[2].str();
    text = found.suffix().str();
  }
  return decimal + text;
}

// Whether the program at Base has the label row "Label:".
bool HasLabelRow(const ListView& View, const std::string& Base, const std::string& Label) {
  for (int row = 0; row < View.Count(); ++row)
    if (View.Cell(row, "BASEADDRESS") == Base && View.Cell(row, "INSTRUCTION") == Label + ":") return true;
  return false;
}

// The same edit: what it did and to which row of which program, whatever later changes of
// the code made of its row number, its base and its CPUs.
bool SameEdit(const UndoRecord& A, const UndoRecord& B) {
  return A.UndoKind == B.UndoKind && A.RowInProgram == B.RowInProgram && A.Text == B.Text &&
         A.InstBytes == B.InstBytes && A.InstType == B.InstType && A.Program.Pid == B.Program.Pid &&
         A.Program.Use == B.Program.Use && A.JumpAddrMarker == B.JumpAddrMarker;
}

// Whether a change pushed its record onto the full stack, dropping the oldest: the stack
// keeps its size, every older record moves down a slot. Where that cannot tell (every record
// the same edit), Changed says whether rows changed.
bool PushedOntoFullStack(const UndoStackType& Before, const UndoStackType& After, bool Changed) {
  bool shifted = true, kept = true;
  for (int slot = 0; slot < kUndoStackSlots; ++slot) {
    if (slot + 1 < kUndoStackSlots && !SameEdit(Before[slot + 1], After[slot])) shifted = false;
    if (!SameEdit(Before[slot], After[slot])) kept = false;
  }
  return shifted && (!kept || Changed);
}

}  // namespace

std::string RandomEditor::TakeAndCheck(const EditorAction& What) {
  Taken_.push_back(What);
  const bool verbose = std::getenv("RANDOM_EDITOR_VERBOSE") != nullptr;
  if (verbose) std::fprintf(stderr, "> %s\n", EditorActionText(What).c_str());
  const int failuresBefore = EditorFailuresSoFar();
  const std::string textBefore = Box().Text();
  const int undoCountBefore = Compiler().SourceTabs.at(static_cast<size_t>(Compiler().CurrentSourceIndex)).UndoCount;
  SimForm& acting = Cpu();
  const std::map<int16_t, ProgramShape> before = Shapes();
  const int undoStackBefore = Sim->UndoStackCount;
  const UndoStackType stackBefore = Sim->UndoStack;
  const std::vector<CpuPlace> placesBefore = Places();
  const size_t boxesBefore = Platform.Boxes.size();
  // The programs the action may change.
  std::set<int16_t> allowed;
  bool anyAllowed = false;
  if (ActsOnTheSelectedRow(What.Kind)) {
    allowed.insert(ProgramOfRow(acting.MemoryListView.SelectedIndex()));
    if (What.Kind == EditorActionKind::DialogApply) allowed.insert(SelectedProgram());
  } else if (What.Kind == EditorActionKind::Undo) {
    if (UndoTouched_.empty())
      anyAllowed = true;  // a change older than the class's record
    else
      allowed = UndoTouched_.back();
  } else if (What.Kind == EditorActionKind::Load || What.Kind == EditorActionKind::LoadFile) {
    const std::string loaded = What.Kind == EditorActionKind::Load ? Sim->Compiler.ProgramName : "SUMA";
    for (const auto& [pid, shape] : before)
      if (shape.Name == loaded) allowed.insert(pid);
  }
  std::vector<bool> dialogWasVisible;
  for (const SimForm* cpu : Cpus()) dialogWasVisible.push_back(cpu->NewInstructionFrm->Visible());
  if (std::string fault = random_seeds::FaultOfTaking([&] { Take(What); }); !fault.empty()) return fault;
  if (EditorFailuresSoFar() > failuresBefore) return "the test failed inside the action (see above)";
  if (const auto planted = Plants_.find(Taken_.size() - 1); planted != Plants_.end()) {
    PlantSite site{*Sim, Platform, HeldTexts_, UndoTouched_};
    for (const Plant& plant : planted->second) plant(site);
  }
  // A swapped-out program chosen in the list comes back into memory: its rows come back.
  if (What.Kind == EditorActionKind::ChooseProgram) {
    const int16_t chosen = SelectedProgram();
    if (before.contains(chosen) && before.at(chosen).Rows.empty()) allowed.insert(chosen);
  }
  // So does one a CPU holds as its current program when that CPU steps, runs or resets, or
  // turns to another row: its rows come back, its code bytes as they were.
  {
    const std::map<int16_t, ProgramShape> now = Shapes();
    for (const auto& [pid, shape] : before)
      if (shape.Rows.empty() && !shape.Bytes.empty() && now.contains(pid) && now.at(pid).Bytes == shape.Bytes)
        allowed.insert(pid);
  }
  if (!Fault_.empty()) return Fault_;
  if (verbose)
    std::fprintf(stderr, "  box %s (selection %d+%d), %d edits held; CPU %d: row %d of %d selected\n",
                 Quoted(Box().Text()).c_str(), Box().SelStart(), Box().SelLength(),
                 Compiler().SourceTabs.at(static_cast<size_t>(Compiler().CurrentSourceIndex)).UndoCount,
                 Cpu().MyProcessorNo, Cpu().MemoryListView.SelectedIndex() + 1, Cpu().MemoryListView.Count());

  if (What.Kind == EditorActionKind::CtrlZ)
    if (std::string fault = UndoGivesBackAHeldText(textBefore, undoCountBefore); !fault.empty()) return fault;
  HeldTexts_.insert(Box().Text());

  const std::map<int16_t, ProgramShape> after = Shapes();
  std::set<int16_t> changed;
  for (const auto& [pid, shape] : after)
    if (!before.contains(pid) || !(before.at(pid) == shape)) changed.insert(pid);
  for (const auto& [pid, shape] : before)
    if (!after.contains(pid)) changed.insert(pid);
  if (!anyAllowed)
    if (std::string fault = OnlyActedProgramsChanged(before, allowed, EditorActionText(What)); !fault.empty())
      return fault;
  // MOVE UP and MOVE DOWN move a row: every program keeps as many rows as it had.
  if (What.Kind == EditorActionKind::MoveUp || What.Kind == EditorActionKind::MoveDown)
    for (const auto& [pid, shape] : before)
      if (after.contains(pid) && after.at(pid).Rows.size() != shape.Rows.size())
        return EditorActionText(What) + " left program " + shape.Name + " with " +
               std::to_string(after.at(pid).Rows.size()) + " rows of its " + std::to_string(shape.Rows.size());
  RecordUndoTouched(What, changed, undoStackBefore, stackBefore);
  if (std::string fault = DialogsShowTheirRows(What, dialogWasVisible); !fault.empty()) return fault;
  if (std::string fault = CheckRules(); !fault.empty()) return fault;
  return PlacesAreTheirOwn(What, acting.MyProcessorNo, placesBefore, boxesBefore);
}

// The student's record of what each change on the undo stack touched.
void RandomEditor::RecordUndoTouched(const EditorAction& What, const std::set<int16_t>& Changed, int StackCountBefore,
                                     const UndoStackType& StackBefore) {
  const bool noChange = What.Kind == EditorActionKind::ChooseProgram || What.Kind == EditorActionKind::Turn ||
                        What.Kind == EditorActionKind::Step || What.Kind == EditorActionKind::ResetProgram ||
                        What.Kind == EditorActionKind::Run;
  if (What.Kind == EditorActionKind::Undo && Sim->UndoStackCount < StackCountBefore) {
    if (!UndoTouched_.empty()) UndoTouched_.pop_back();
  } else if (Sim->UndoStackCount > StackCountBefore) {
    UndoTouched_.push_back(Changed);
  } else if (What.Kind != EditorActionKind::Undo && StackCountBefore == kUndoStackSlots &&
             Sim->UndoStackCount == kUndoStackSlots &&
             PushedOntoFullStack(StackBefore, Sim->UndoStack, !Changed.empty() && !noChange)) {
    // A full stack drops its oldest change, also for a change that left every row as it was
    // (a row moved past one of the same text); a program swapped back in is no change of it.
    if (!UndoTouched_.empty()) UndoTouched_.erase(UndoTouched_.begin());
    UndoTouched_.push_back(Changed);
  }
  while (UndoTouched_.size() > static_cast<size_t>(std::max<int>(Sim->UndoStackCount, 0)))
    UndoTouched_.erase(UndoTouched_.begin());
}

// Each CPU's open dialog follows its selected row, unless the student changed it there since.
std::string RandomEditor::DialogsShowTheirRows(const EditorAction& What, const std::vector<bool>& DialogWasVisible) {
  const std::vector<SimForm*> cpus = Cpus();
  for (size_t index = 0; index < cpus.size(); ++index) {
    SimForm& cpu = *cpus[index];
    const int number = cpu.MyProcessorNo;
    const bool acting = &cpu == &Cpu() && What.Kind != EditorActionKind::Turn;
    if (!cpu.NewInstructionFrm->Visible()) {
      DialogChanged_[number] = false;
      continue;
    }
    const SelectionSeen selection = SelectionOf(cpu);
    const SelectionSeen& before = DialogSelection_[number];
    // Where another CPU acted, the dialog follows only when the CPU's own instruction changed.
    const bool moved = acting ? selection != before
                              : selection.Instruction != before.Instruction || selection.Text != before.Text;
    const bool followed = (acting && (What.Kind == EditorActionKind::ClickRow ||
                                      What.Kind == EditorActionKind::InsertAbove ||
                                      What.Kind == EditorActionKind::InsertBelow)) ||
                          moved;
    if (followed) DialogChanged_[number] = false;
    // ADD NEW... opens the dialog on the instruction it showed last; a step or a run moves
    // the selection with the PC and leaves the dialog showing what it showed.
    const bool wasVisible = index < DialogWasVisible.size() && DialogWasVisible[index];
    if (acting && (What.Kind == EditorActionKind::DialogChange || What.Kind == EditorActionKind::Step ||
                   What.Kind == EditorActionKind::Run ||
                   (What.Kind == EditorActionKind::AddNew && !wasVisible)))
      DialogChanged_[number] = true;
    DialogSelection_[number] = selection;
    // Another CPU's dialog stays on the row it followed there: part of that CPU's place.
    if (DialogChanged_[number] || (!acting && !Rules_.OtherCpusKeepTheirPlace)) continue;
    const std::string when = (cpus.size() > 1 ? "of CPU " + std::to_string(number) + " " : std::string()) + "after " +
                             EditorActionText(What);
    if (std::string fault = DialogShowsItsRow(cpu, when); !fault.empty()) return fault;
  }
  return {};
}

std::string RandomEditor::CheckRules() {
  if (std::string fault = RowsAreTheirBytes(); !fault.empty()) return fault;
  if (std::string fault = ButtonsFollowTheSelection(); !fault.empty()) return fault;
  return EveryCpuShowsTheSameRows();
}

// Ctrl+Z gives back a text the box held before, and never throws the older edits away while
// leaving the text as it stands.
std::string RandomEditor::UndoGivesBackAHeldText(const std::string& Before, int UndoCountBefore) {
  const std::string& now = Box().Text();
  if (!HeldTexts_.contains(now))
    return "Ctrl+Z made a text the box never held: " + Quoted(now) + " from " + Quoted(Before);
  const int undoCount = Compiler().SourceTabs.at(static_cast<size_t>(Compiler().CurrentSourceIndex)).UndoCount;
  // An edit that changed nothing may be taken back as nothing; the buffer thrown away with
  // the text left as it stands is the fault.
  if (UndoCountBefore > 1 && now == Before && undoCount < UndoCountBefore - 1)
    return "Ctrl+Z with " + std::to_string(UndoCountBefore) + " edits held left the text " + Quoted(now) +
           " as it was (" + std::to_string(undoCount) + " edits held after it)";
  return {};
}

RandomEditor::SelectionSeen RandomEditor::SelectionOf(const SimForm& Cpu) const {
  const ListView& view = Cpu.MemoryListView;
  const int row = view.SelectedIndex();
  SelectionSeen seen{.Row = std::to_string(row) + "/" + std::to_string(view.Count())};
  if (row >= 0 && row < view.Count()) {
    seen.Text = view.Cell(row, "INSTRUCTION");
    seen.Row += " " + view.Cell(row, "BASEADDRESS") + " " + seen.Text;
    if (row < Cpu.Code.InstListPtr()) seen.Instruction = Cpu.Code.Record(row).Identity;
  }
  return seen;
}

// The open dialog shows the whole instruction of the selected row (a label row: its label).
std::string RandomEditor::DialogShowsItsRow(SimForm& cpu, const std::string& When) {
  const int row = cpu.MemoryListView.SelectedIndex();
  if (row < 0 || row >= cpu.MemoryListView.Count()) return {};
  NewInstructionForm& dialog = *cpu.NewInstructionFrm;
  const std::string text = cpu.MemoryListView.Cell(row, "INSTRUCTION");
  if (!text.empty() && text.back() == ':') {
    const std::string label = text.substr(0, text.size() - 1);
    if (dialog.LabelTextBox.Text() != label)
      return "the instruction dialog " + When + " shows the label \"" + dialog.LabelTextBox.Text() + "\" for row " +
             std::to_string(row + 1) + " " + text;
    return {};
  }
  const size_t boxes = Platform.Boxes.size();
  const bool composed = dialog.ComposeInstruction();
  // A jump whose label row was deleted (after the warning) is shown as it stands, and APPLY
  // refuses to add another jump to a label the program lacks.
  if (!composed && Platform.Boxes.size() > boxes) {
    const size_t dollar = text.find('$');
    const std::string target =
        dollar == std::string::npos ? std::string() : text.substr(dollar, text.find_first_of(", ", dollar) - dollar);
    if (!target.empty() && Platform.Boxes.back().Text == target + " is not a valid jump instruction label" &&
        !HasLabelRow(cpu.MemoryListView, cpu.MemoryListView.Cell(row, "BASEADDRESS"), target.substr(1))) {
      Platform.Boxes.resize(boxes);
      return {};
    }
  }
  if (!composed)
    return "the instruction dialog " + When + " does not compose row " + std::to_string(row + 1) + " " + text + ": " +
           (Platform.Boxes.size() > boxes ? Platform.Boxes.back().Text : std::string("no notice"));
  if (dialog.NewInstruction != text)
    return "the instruction dialog " + When + " shows " + dialog.NewInstruction + " for row " +
           std::to_string(row + 1) + " " + text;
  return {};
}

// CPUs that share the code list the same programs in the same order, each perhaps with a
// record of its own: the program of a row of the list is named by the lowest CPU's record,
// as the shapes name it.
int16_t RandomEditor::ListedProgram(int ListRow) const {
  const ListView& programs = Cpus().front()->ProgramInfoListView;
  if (ListRow < 0 || ListRow >= programs.Count()) return -1;
  return static_cast<int16_t>(std::atoi(programs.Item(ListRow).Tag.c_str()));
}

int16_t RandomEditor::ProgramOfRow(int Row) const {
  const SimForm& cpu = Cpu();
  if (Row < 0 || Row >= cpu.MemoryListView.Count()) return -1;
  const int base = std::atoi(cpu.MemoryListView.Cell(Row, "BASEADDRESS").c_str());
  const ListView& programs = cpu.ProgramInfoListView;
  for (int p = 0; p < programs.Count(); ++p) {
    const auto pid = static_cast<int16_t>(std::atoi(programs.Item(p).Tag.c_str()));
    if (IsValidPid(Sim->ProcessTable, pid) && Sim->ProcessTable[pid].BaseAddress == base) return ListedProgram(p);
  }
  return -1;
}

int16_t RandomEditor::SelectedProgram() const { return ListedProgram(Cpu().ProgramInfoListView.SelectedIndex()); }

int16_t RandomEditor::ChosenRecord() const {
  const ListView& programs = Cpu().ProgramInfoListView;
  const int row = programs.SelectedIndex();
  if (row < 0 || row >= programs.Count()) return -1;
  return static_cast<int16_t>(std::atoi(programs.Item(row).Tag.c_str()));
}

// Each program of the list with its rows (address, logical address, text) and its bytes.
std::map<int16_t, RandomEditor::ProgramShape> RandomEditor::Shapes() const {
  std::map<int16_t, ProgramShape> shapes;
  // The code is one: every CPU that shares it shows the same rows (a rule of its own).
  const SimForm& cpu = *Cpus().front();
  const ListView& programs = cpu.ProgramInfoListView;
  const ListView& view = cpu.MemoryListView;
  for (int p = 0; p < programs.Count(); ++p) {
    const auto pid = static_cast<int16_t>(std::atoi(programs.Item(p).Tag.c_str()));
    if (!IsValidPid(Sim->ProcessTable, pid)) continue;
    const ProcessRecord& record = Sim->ProcessTable[pid];
    ProgramShape& shape = shapes[pid];
    shape.Name = record.ProgramName;
    shape.Bytes = record.CodeBytes;
    for (int row = 0; row < view.Count(); ++row)
      if (std::atoi(view.Cell(row, "BASEADDRESS").c_str()) == record.BaseAddress)
        shape.Rows.push_back(view.Item(row).Text() + " " + view.Cell(row, "LOGICALADDR") + " " +
                             view.Cell(row, "INSTRUCTION"));
  }
  return shapes;
}

std::string RandomEditor::OnlyActedProgramsChanged(const std::map<int16_t, ProgramShape>& Before,
                                                   const std::set<int16_t>& Allowed, const std::string& What) {
  const std::map<int16_t, ProgramShape> after = Shapes();
  for (const auto& [pid, shape] : Before) {
    if (Allowed.contains(pid)) continue;
    const auto now = after.find(pid);
    if (now == after.end()) return What + " took program " + shape.Name + " off the program list";
    // A program in the way of one that grows leaves memory after its notice: its rows leave
    // the view, its code bytes stay as they were.
    const bool madeRoom = Sim->ProcessTable[pid].SwappedOut && now->second.Rows.empty() &&
                          std::any_of(Platform.Boxes.begin(), Platform.Boxes.end(), [&](const auto& Box) {
                            return Box.Text.starts_with("Program run out of space. Swapping out " + shape.Name + " ");
                          });
    if (now->second.Rows != shape.Rows && !madeRoom) {
      std::string rows;
      for (const std::string& row : now->second.Rows) rows += "\n  " + row;
      return What + " changed the rows of program " + shape.Name + ", whose row the student did not act on:" + rows;
    }
    if (now->second.Bytes != shape.Bytes) return What + " changed the code bytes of program " + shape.Name;
  }
  return {};
}

// Each program a CPU lists has its rows, in order, as its code bytes read back: each
// instruction row at its address, its size and its text (a jump to a label reads back as
// the label's logical address, or as -1 when the program has no such label). CPUs that
// share the code may each hold a record of their own of a program.
std::string RandomEditor::RowsAreTheirBytes() {
  for (const SimForm* cpu : Cpus())
    if (std::string fault = RowsAreTheirBytes(*cpu); !fault.empty())
      return (Desk_.Coupled() ? "on CPU " + std::to_string(cpu->MyProcessorNo) + ", " : std::string()) + fault;
  return {};
}

std::string RandomEditor::RowsAreTheirBytes(const SimForm& cpu) {
  const ListView& view = cpu.MemoryListView;
  const ListView& programs = cpu.ProgramInfoListView;
  const size_t boxes = Platform.Boxes.size();
  for (int p = 0; p < programs.Count(); ++p) {
    const auto pid = static_cast<int16_t>(std::atoi(programs.Item(p).Tag.c_str()));
    if (!IsValidPid(Sim->ProcessTable, pid)) continue;
    const ProcessRecord& record = Sim->ProcessTable[pid];
    if (record.SwappedOut) continue;
    const std::string name = record.ProgramName;
    std::map<std::string, int> labels;  // logical address of each label row of the program
    std::vector<int> rows;
    for (int row = 0; row < view.Count(); ++row) {
      if (std::atoi(view.Cell(row, "BASEADDRESS").c_str()) != record.BaseAddress) continue;
      rows.push_back(row);
      const std::string& text = view.Cell(row, "INSTRUCTION");
      if (!text.empty() && text.back() == ':')
        labels[text.substr(0, text.size() - 1)] = std::atoi(view.Cell(row, "LOGICALADDR").c_str());
    }
    const std::vector<uint8_t> bytes = record.CodeBytes;
    int16_t at = 0;
    for (const int row : rows) {
      std::string text = view.Cell(row, "INSTRUCTION");
      if (!text.empty() && text.back() == ':') continue;
      const std::string where = "row " + std::to_string(row + 1) + " " + text + " of " + name;
      if (view.Item(row).Text() != SupportModule::PaddedNumber(static_cast<int16_t>(record.BaseAddress + at), 4))
        return where + " stands at " + view.Item(row).Text() + ", its bytes at " +
               std::to_string(record.BaseAddress + at);
      if (at >= static_cast<int16_t>(bytes.size())) return where + " has no code bytes";
      int16_t length = 0;
      int16_t next = at;
      const std::string read = DecodeInstructionAt(*Sim, std::span<const uint8_t>(bytes), next, length);
      if (next < 0) return where + ": its bytes do not read back";
      if (const size_t dollar = text.find('$'); dollar != std::string::npos) {
        const size_t end = text.find_first_of(", ", dollar);
        const std::string label = text.substr(dollar + 1, end == std::string::npos ? std::string::npos : end - dollar - 1);
        // A label the program no longer has (its row deleted after the warning) reads
        // back as the address FF FF.
        text.replace(dollar, label.size() + 1, labels.contains(label) ? std::to_string(labels[label]) : "-1");
      }
      if (read != WithoutLeadingZeros(AsItsBytesReadBack(text))) return where + " reads back from its bytes as " + read;
      if (view.Item(row).Tag != std::to_string(length))
        return where + " shows " + view.Item(row).Tag + " bytes, its code " + std::to_string(length);
      at = next;
    }
    if (at != static_cast<int16_t>(bytes.size()))
      return "program " + name + " has " + std::to_string(bytes.size()) + " code bytes, its rows " + std::to_string(at);
  }
  // Reading back says nothing on its own.
  Platform.Boxes.resize(boxes);
  return {};
}

// The row buttons are enabled exactly while a row is selected and the CPU is idle.
std::string RandomEditor::ButtonsFollowTheSelection() {
  for (SimForm* cpu : Cpus()) {
    const int row = cpu->MemoryListView.SelectedIndex();
    const bool selected = row >= 0 && row < cpu->MemoryListView.Count();
    const bool expected = selected && cpu->StopRun;
    const std::string where = Desk_.Coupled() ? " on CPU " + std::to_string(cpu->MyProcessorNo) : std::string();
    for (Button* button : {&cpu->EditCommand, &cpu->InsertAboveCommand, &cpu->InsertBelowCommand,
                           &cpu->DeleteCommand, &cpu->MoveUpCommand, &cpu->MoveDownCommand})
      if (button->Enabled() != expected)
        return button->Caption() + where + " is " + (button->Enabled() ? "enabled" : "disabled") + " with " +
               (selected ? "row " + std::to_string(row + 1) + " selected" : std::string("no row selected"));
  }
  return {};
}

}  // namespace pentavore::random_editor
