#pragma once
// A seeded student at the editing windows: the compiler window's source box (keys, quotes,
// paste, cut, sample code, Ctrl+Z, COMPILE, LOAD IN MEMORY) and the CPU window's code
// (rows clicked, ADD NEW..., INSERT ABOVE/BELOW..., the instruction dialog left open and
// changed, APPLY, EDIT..., DELETE with its question answered, MOVE UP/DOWN, UNDO). Every
// action is handed on the way the views hand it on. After each action the rules that must
// hold whatever a student does are checked:
//   - every Ctrl+Z gives back a text the box held, and never throws away the edits it holds
//     while leaving the text as it stands;
//   - the open instruction dialog shows the instruction of the row it follows;
//   - each program's rows are its code bytes read back, at their addresses;
//   - no edit lands in a program whose row the student did not act on;
//   - the row buttons are enabled exactly while a row is selected and the CPU is idle.
//
// Everything follows from the seed: the student's choices from one generator, the answers
// to questions and what is done in the modal EDIT dialog from another, so that a list of
// actions replays under the same seed.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/simulator.h"
#include "support/fake_platform.h"
#include "support/random_seeds.h"
#include "support/scratch_folder.h"

namespace pentavore {
class SimForm;
class CompilerUserForm;
class NewInstructionForm;
class RichText;
class ListView;
class Control;
}  // namespace pentavore

namespace pentavore::random_editor {

enum class EditorActionKind : int {
  // The compiler window's source box.
  TypeSnippet,  // a snippet of the corpus typed key by key (Arg picks it)
  TypeChar,     // one printable character, quotes among them
  Key,          // Delete, Backspace, Tab, Enter, Home, End, the arrows; Shift now and then
  Caret,        // the mouse puts the caret or selects
  Paste,        // Ctrl+V with a snippet on the clipboard
  Cut,          // Ctrl+X
  Copy,         // Ctrl+C
  Sample,       // sample code from the program helper window
  CtrlZ,
  SelectAll,    // Ctrl+A
  Compile,      // COMPILE
  Load,         // LOAD IN MEMORY...
  // The CPU window.
  ClickRow,     // a row of the memory view (Arg picks it)
  ChooseProgram,  // a row of the program list
  AddNew,
  InsertAbove,
  InsertBelow,
  DialogChange,  // a tab, a mnemonic, a register or a value of the open dialog changed
  DialogApply,
  DialogClose,
  Edit,          // EDIT...: the modal dialog is changed or not, then APPLY or CLOSE
  Delete,        // DELETE, its question answered Yes or No
  MoveUp,
  MoveDown,
  Undo,          // the CPU window's UNDO
};

struct EditorAction {
  EditorActionKind Kind = EditorActionKind::CtrlZ;
  uint32_t Arg = 0;
  bool operator==(const EditorAction&) const = default;
};

std::string EditorActionText(const EditorAction& What);
// Actions separated by commas, and back.
std::string EditorActionsText(const std::vector<EditorAction>& Actions);
std::vector<EditorAction> ParseEditorActions(const std::string& Text);

class RandomEditor {
 public:
  explicit RandomEditor(uint64_t Seed);
  ~RandomEditor();
  RandomEditor(const RandomEditor&) = delete;
  RandomEditor& operator=(const RandomEditor&) = delete;

  // Draws and takes Count actions, checking the rules after each; the first fault found,
  // empty when none.
  std::string Play(int Count);
  // Takes these actions instead of drawn ones.
  std::string Replay(const std::vector<EditorAction>& Actions);

  uint64_t Seed() const { return Seed_; }
  const std::vector<EditorAction>& Taken() const { return Taken_; }
  // The source box, the last boxes and the rows, for the report of a fault.
  std::string Trail() const;

 private:
  // ---- Set-up (random_editor.cpp) ----
  void SetUpDesk();

  // ---- Acting (editor_person.cpp) ----
  EditorAction DrawAction();
  std::string TakeAndCheck(const EditorAction& What);
  void Take(const EditorAction& What);
  void TakeInSource(const EditorAction& What);
  void HoldTextWithoutSelection();
  void TakeOnCpu(const EditorAction& What);
  void ChangeDialog(NewInstructionForm& Dialog, uint32_t Arg);
  void AnswerEditDialog(NewInstructionForm& Dialog);
  bool Press(Control& Which);
  void ClickRow(ListView& List, int Row);

  // ---- The rules (editor_rules.cpp) ----
  // What the code looked like before an action: each listed program's rows and bytes.
  struct ProgramShape {
    std::string Name;
    std::vector<std::string> Rows;
    std::vector<uint8_t> Bytes;
    bool operator==(const ProgramShape& Other) const { return Rows == Other.Rows && Bytes == Other.Bytes; }
  };
  std::map<int16_t, ProgramShape> Shapes() const;
  // The program (pid) a memory-view row belongs to, -1 when none is listed.
  int16_t ProgramOfRow(int Row) const;
  int16_t SelectedProgram() const;
  std::string CheckRules();
  std::string UndoGivesBackAHeldText(const std::string& Before, int UndoCountBefore);
  std::string DialogShowsItsRow(const std::string& When);
  std::string RowsAreTheirBytes();
  std::string OnlyActedProgramsChanged(const std::map<int16_t, ProgramShape>& Before, const std::set<int16_t>& Allowed,
                                       const std::string& What);
  std::string ButtonsFollowTheSelection();
  std::string SelectionKey() const;

  SimForm& Cpu();
  const SimForm& Cpu() const;
  CompilerUserForm& Compiler();
  RichText& Box();

  uint64_t Seed_;
  std::mt19937_64 Student_;
  std::mt19937_64 Reader_;
  FakePlatform Platform;
  ScratchFolder RecoveryScratch;
  std::unique_ptr<Simulator> Sim;
  std::vector<EditorAction> Taken_;
  std::string Fault_;  // a fault seen inside an action (the modal EDIT dialog)

  // Every text the source box has held.
  std::set<std::string> HeldTexts_;
  // Whether the open dialog was changed by the student since it last followed a row, and
  // the selection it then stood at.
  bool DialogChanged_ = false;
  std::string DialogSelection_;
  // The programs each recorded change of the CPU window's undo stack touched, oldest first.
  std::vector<std::set<int16_t>> UndoTouched_;
};

// The names the editor's runs go by: RANDOM_EDITOR_SEED, RandomEditorReplay, "random editor".
inline constexpr random_seeds::PlayerNames kEditorNames{"RANDOM_EDITOR", "RandomEditor", "random editor"};

// The rows of a test of many seeds.
using EditorSeedRun = random_seeds::SeedRun;
EditorSeedRun PlayEditorSeed(uint64_t Seed, int Actions);
// Takes the actions of the line Actions under Seed's answers.
EditorSeedRun ReplayEditorSeed(uint64_t Seed, const std::string& Actions);

}  // namespace pentavore::random_editor
