#include "programs/random_editor/random_editor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "programs/new_instruction_form.h"
#include "support/program_code.h"

namespace pentavore::random_editor {
namespace {

constexpr std::array<std::pair<EditorActionKind, std::string_view>, 25> kEditorActionNames{{
    {EditorActionKind::TypeSnippet, "type"},
    {EditorActionKind::TypeChar, "char"},
    {EditorActionKind::Key, "key"},
    {EditorActionKind::Caret, "caret"},
    {EditorActionKind::Paste, "paste"},
    {EditorActionKind::Cut, "cut"},
    {EditorActionKind::Copy, "copy"},
    {EditorActionKind::Sample, "sample"},
    {EditorActionKind::CtrlZ, "ctrlz"},
    {EditorActionKind::SelectAll, "selectall"},
    {EditorActionKind::Compile, "compile"},
    {EditorActionKind::Load, "load"},
    {EditorActionKind::ClickRow, "row"},
    {EditorActionKind::ChooseProgram, "program"},
    {EditorActionKind::AddNew, "addnew"},
    {EditorActionKind::InsertAbove, "above"},
    {EditorActionKind::InsertBelow, "below"},
    {EditorActionKind::DialogChange, "change"},
    {EditorActionKind::DialogApply, "apply"},
    {EditorActionKind::DialogClose, "closedialog"},
    {EditorActionKind::Edit, "edit"},
    {EditorActionKind::Delete, "delete"},
    {EditorActionKind::MoveUp, "up"},
    {EditorActionKind::MoveDown, "down"},
    {EditorActionKind::Undo, "undo"},
}};

std::optional<EditorAction> ParseEditorAction(const std::string& Text) {
  std::istringstream in(Text);
  std::string name;
  EditorAction action;
  if (!(in >> name >> action.Arg)) return std::nullopt;
  for (const auto& [kind, known] : kEditorActionNames) {
    if (known != name) continue;
    action.Kind = kind;
    return action;
  }
  return std::nullopt;
}

// The programs the CPU holds at the start: every group of instructions, every operand
// mode, labels and jumps to them, in programs with room between them to grow.
struct DeskProgram {
  const char* Name;
  int16_t Base;
  std::vector<std::string> Code;
};
const std::vector<DeskProgram>& DeskPrograms() {
  static const std::vector<DeskProgram> programs{
      {"P", 20,
       {"ADD #2, R03", "L:", "MOV #1, R01", "MOV R02, SP", "MOV SR, R03", "LDW @R02, R04", "LDB @100, R05",
        "STW R01, @R02", "STB #7, @130", "PSH PC", "POP R06", "SWP R01, R02", "SUB R02, R03", "INC R04",
        "AND #-5, R01", "SHL R01, R02", "JMP $L", "JNE +R03", "JGT -R04", "JLT +@R05", "CAL $L", "JEQ -3",
        "LOOP $L, R02", "SWI 7", "RET", "CMP #3, R01", "MVS @R01, @R02", "IN 16, R02", "OUT @R01, 16", "NOP",
        "HLT"}},
      {"Q", 400, {"INC R07", "M:", "ADD #1, R01", "CMP #5, R01", "JNE $M", "HLT"}},
      {"R", 600, {"MOV #3, R02", "DEC R02", "JNE -2", "HLT"}},
  };
  return programs;
}

}  // namespace

std::string EditorActionText(const EditorAction& What) {
  for (const auto& [kind, name] : kEditorActionNames)
    if (kind == What.Kind) return std::string(name) + " " + std::to_string(What.Arg);
  return "?";
}

std::string EditorActionsText(const std::vector<EditorAction>& Actions) {
  return random_seeds::JoinActions(Actions, EditorActionText);
}

std::vector<EditorAction> ParseEditorActions(const std::string& Text) {
  return random_seeds::SplitActions<EditorAction>(Text, ParseEditorAction);
}

RandomEditor::RandomEditor(uint64_t Seed)
    : Seed_(Seed), Student_(Seed), Reader_(Seed ^ 0xED170BADC0DEULL), Sim(std::make_unique<Simulator>(Platform)) {
  // Questions are answered on the spot; notices are read at once.
  Platform.Answerer = [this](const Notice& Box) { return random_seeds::RandomAnswer(Reader_, Box.Style); };
  Platform.ModalResponder = [this](Form& Window) {
    if (auto* dialog = dynamic_cast<NewInstructionForm*>(&Window)) AnswerEditDialog(*dialog);
    Window.Hide();
  };
  SetUpDesk();
  random_seeds::PlayingNow::Begin(this, [this] {
    return random_seeds::EndedInside(kEditorNames, Seed_, Taken_.size(), EditorActionsText(Taken_));
  });
}

RandomEditor::~RandomEditor() {
  Sim.reset();
  random_seeds::PlayingNow::End(this);
}

SimForm& RandomEditor::Cpu() { return *Sim->Cpu(0); }
const SimForm& RandomEditor::Cpu() const { return *Sim->Cpu(0); }
CompilerUserForm& RandomEditor::Compiler() { return *Sim->CompilerUserFrm; }
RichText& RandomEditor::Box() { return Compiler().CurrentSourceBox(); }

void RandomEditor::SetUpDesk() {
  Sim->RecoveryFolder = RecoveryScratch.Path().string();
  SimForm& cpu = *Sim->StartCpu();
  cpu.Show();
  for (const DeskProgram& program : DeskPrograms()) {
    CreateProgram(cpu, program.Name, program.Base);
    for (const std::string& line : program.Code) AppendCode(cpu, {line});
  }
  Compiler().Show();
  Platform.Boxes.clear();
  HeldTexts_.insert(Box().Text());
}

std::string RandomEditor::Play(int Count) {
  if (std::string fault = CheckRules(); !fault.empty()) return "before the first action: " + fault;
  for (int i = 0; i < Count; ++i)
    if (std::string fault = TakeAndCheck(DrawAction()); !fault.empty()) return fault;
  return {};
}

std::string RandomEditor::Replay(const std::vector<EditorAction>& Actions) {
  for (const EditorAction& next : Actions)
    if (std::string fault = TakeAndCheck(next); !fault.empty()) return fault;
  return {};
}

std::string RandomEditor::Trail() const {
  std::string trail = "the source box holds:\n" + Sim->CompilerUserFrm->CurrentSourceBox().Text() + "\n";
  trail += "the memory view:\n";
  for (const std::string& row : MemoryRows(Cpu())) trail += "  " + row + "\n";
  trail += "selected row: " + std::to_string(Cpu().MemoryListView.SelectedIndex() + 1) + "\n";
  trail += "the last boxes:\n";
  const size_t boxes = Platform.Boxes.size(), kBoxes = 6;
  for (size_t i = boxes > kBoxes ? boxes - kBoxes : 0; i < boxes; ++i) trail += "  " + Platform.Boxes[i].Text + "\n";
  return trail;
}

EditorSeedRun PlayEditorSeed(uint64_t Seed, int Actions) {
  return random_seeds::PlayedRun(
      Seed, [&] { return RandomEditor(Seed); }, [&](RandomEditor& Student) { return Student.Play(Actions); },
      EditorActionsText);
}

EditorSeedRun ReplayEditorSeed(uint64_t Seed, const std::string& Actions) {
  return random_seeds::PlayedRun(
      Seed, [&] { return RandomEditor(Seed); },
      [&](RandomEditor& Student) { return Student.Replay(ParseEditorActions(Actions)); }, EditorActionsText);
}

}  // namespace pentavore::random_editor
