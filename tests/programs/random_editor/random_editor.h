#pragma once
// A seeded student at the editing windows: the compiler window's source box (keys, quotes,
// paste, cut, sample code, Ctrl+Z, COMPILE, LOAD IN MEMORY) and the CPU windows' code
// (rows clicked, ADD NEW..., INSERT ABOVE/BELOW..., the instruction dialog left open and
// changed, APPLY, EDIT..., DELETE with its question answered, MOVE UP/DOWN, UNDO; on two to
// four tightly coupled CPUs also the turn to another CPU's window, a program chosen, STEP,
// RESET PROGRAM, RUN and LOAD... of a program file). Every action is handed on the way the
// views hand it on. After each action the rules that must hold whatever a student does are
// checked:
//   - every Ctrl+Z gives back a text the box held, and never throws away the edits it holds
//     while leaving the text as it stands;
//   - each CPU's open instruction dialog shows the instruction of the row it follows;
//   - each program's rows are its code bytes read back, at their addresses;
//   - no edit lands in a program whose row the student did not act on;
//   - the row buttons are enabled exactly while a row is selected and the CPU is idle;
//   - every CPU that shares the code shows the same rows: addresses, texts (so jump
//     targets) and jump marks;
//   - each CPU's PC stands on a row of its own current program, or at the program's start
//     after a reset it was told of; a CPU that did not act keeps its program, and its PC
//     and selected row stay on the instruction they stood on;
//   - a program that halts, run alone on any CPU from its start, computes what its plain
//     run computes: the same program run on a fresh machine of its own, no pipeline.
//
// Everything follows from the seed: the desk (how many CPUs, started before or after which
// loads), the student's choices from one generator, the answers to questions and what is
// done in the modal EDIT dialog from another, so that a list of actions replays under the
// same seed.

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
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
  // The CPU window the student is at.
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
  // Only at the desk of coupled CPUs.
  Turn,          // the student turns to another CPU's window (Arg picks it)
  Step,          // STEP, and the step's end waited for
  ResetProgram,  // RESET PROGRAM
  Run,           // RESET PROGRAM and RUN of the chosen program, when it halts run alone
  LoadFile,      // LOAD... of the desk's program file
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

// Where the student sits: one CPU holding the hand-made programs (the desk of the first
// seeds, which play as they were found), or two to four tightly coupled CPUs started
// between the desk's loads: the hand-made programs, a program file's and a compiled one.
struct EditorDesk {
  int Cpus = 1;
  // How many CPUs after the first start before the hand-made programs, after them, after
  // the program file's and after the compiled program's (Cpus - 1 in all).
  std::array<int, 4> StartingAfter{};
  // Whether compiled code is loaded: at the desk, and by the student's LOAD IN MEMORY.
  bool CompiledCode = true;
  bool Coupled() const { return Cpus > 1; }
  bool operator==(const EditorDesk&) const = default;
};
// The desk of coupled CPUs the seed draws.
EditorDesk CoupledDeskOfSeed(uint64_t Seed);

// The rules a play may keep off: the chunks of `make test` keep off a rule while the fault
// it finds is being mended (the found seeds show the fault meanwhile).
struct EditorRules {
  // A CPU that did not act keeps its program, its PC and selected row stay on their
  // instruction, and its open dialog on the row it followed.
  bool OtherCpusKeepTheirPlace = true;
};

// A folder made empty for a machine of its own beside the student's, and removed after it.
class OwnFolder {
 public:
  explicit OwnFolder(std::filesystem::path Path);
  ~OwnFolder();
  OwnFolder(const OwnFolder&) = delete;
  OwnFolder& operator=(const OwnFolder&) = delete;

 private:
  std::filesystem::path Path_;
};

// What a program computes: whether it halts, the registers and data page 0 it leaves.
struct ProgramOutcome {
  bool Halts = false;
  std::vector<int16_t> Registers;
  std::vector<uint8_t> Data;
  // What the run said last (its run-time notice, its error).
  std::string LastBox;
};

class RandomEditor {
 public:
  explicit RandomEditor(uint64_t Seed, const EditorDesk& Desk = {}, const EditorRules& Rules = {});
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

  // ---- Planting a fault, for the controls that show a rule still fires ----
  // What a plant may reach: the machine, the platform and the editor's own records.
  struct PlantSite {
    Simulator& Sim;
    FakePlatform& Platform;
    std::set<std::string>& HeldTexts;
    std::vector<std::set<int16_t>>& UndoTouched;
  };
  using Plant = std::function<void(PlantSite&)>;
  // Runs Planted after action Action (from 0) is taken, before the rules are checked.
  void PlantAfter(size_t Action, Plant Planted) { Plants_[Action].push_back(std::move(Planted)); }
  // Changes each plain run's outcome as it is compared.
  void PlantOutcome(std::function<void(ProgramOutcome&)> Change) { OutcomePlant_ = std::move(Change); }

 private:
  // ---- Set-up (random_editor.cpp) ----
  void SetUpDesk();
  void SetUpCoupledDesk();
  void StartCpus(int Count);
  void MakeHandPrograms(SimForm& Cpu);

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
  void LetTheCpuFinish(SimForm& Cpu, int64_t Limit);
  void RunChosenProgram();

  // ---- The rules (editor_rules.cpp) ----
  // What the code looked like before an action: each listed program's rows and bytes.
  struct ProgramShape {
    std::string Name;
    std::vector<std::string> Rows;
    std::vector<uint8_t> Bytes;
    bool operator==(const ProgramShape& Other) const { return Rows == Other.Rows && Bytes == Other.Bytes; }
  };
  std::map<int16_t, ProgramShape> Shapes() const;
  // The program a memory-view row belongs to, and the program chosen in the list, named by
  // the lowest CPU's record (pid); -1 when none is listed.
  int16_t ProgramOfRow(int Row) const;
  int16_t SelectedProgram() const;
  // Whether the program's code is swapped out (its record keeps the base it left).
  bool CodeIsOut(int16_t Pid) const;
  int16_t ListedProgram(int ListRow) const;
  // The record chosen in the list of the CPU the student is at.
  int16_t ChosenRecord() const;
  std::string CheckRules();
  std::string UndoGivesBackAHeldText(const std::string& Before, int UndoCountBefore);
  std::string DialogShowsItsRow(SimForm& Cpu, const std::string& When);
  std::string DialogsShowTheirRows(const EditorAction& What, const std::vector<bool>& DialogWasVisible);
  std::string RowsAreTheirBytes();
  std::string RowsAreTheirBytes(const SimForm& Cpu);
  std::string OnlyActedProgramsChanged(const std::map<int16_t, ProgramShape>& Before, const std::set<int16_t>& Allowed,
                                       const std::string& What);
  std::string ButtonsFollowTheSelection();
  // Where a CPU's selection stands: its row among the view's rows with the row's base and
  // text, and the instruction the row is. An edit on another CPU keeps a CPU on its
  // instruction wherever the rows move, and its dialog on what it showed.
  struct SelectionSeen {
    std::string Row;
    uint64_t Instruction = 0;
    std::string Text;
    bool operator==(const SelectionSeen&) const = default;
  };
  SelectionSeen SelectionOf(const SimForm& Cpu) const;
  void RecordUndoTouched(const EditorAction& What, const std::set<int16_t>& Changed, int StackCountBefore,
                         const UndoStackType& StackBefore);

  // ---- The rules of coupled CPUs (editor_cpus.cpp) ----
  // Where a CPU stands: its current program, the row its PC stands on, its selected row.
  struct CpuPlace {
    int16_t Program = -1;
    bool OnARow = false;      // the PC stands on a row of the current program
    std::string AtPC;         // the mnemonic (or label) of that row
    int16_t RowProgram = -1;  // the program of the selected row
    std::string Selected;     // the mnemonic (or label) of the selected row
  };
  CpuPlace PlaceOf(const SimForm& Cpu) const;
  std::vector<CpuPlace> Places() const;
  std::string EveryCpuShowsTheSameRows();
  std::string PlacesAreTheirOwn(const EditorAction& What, int ActingCpu, const std::vector<CpuPlace>& Before,
                                size_t BoxesBefore);
  std::vector<SimForm*> Cpus() const;

  // ---- The plain run (editor_oracle.cpp) ----
  // The program Pid as the lowest CPU holds it, run alone from its start on a fresh machine
  // of its own on Data; nothing when the program cannot be copied there.
  std::optional<ProgramOutcome> PlainRunOf(int16_t Pid, const std::vector<uint8_t>& Data);
  std::vector<uint8_t> DataPageOf(int16_t Pid) const;
  std::string RunComputesItsPlainRun(int16_t Pid, const ProgramOutcome& Plain);
  // The plain runs made so far, by the program's base, file and data.
  std::map<std::string, std::optional<ProgramOutcome>> PlainRuns_;

  SimForm& Cpu();
  const SimForm& Cpu() const;
  CompilerUserForm& Compiler();
  RichText& Box();

  uint64_t Seed_;
  EditorDesk Desk_;
  EditorRules Rules_;
  std::mt19937_64 Student_;
  std::mt19937_64 Reader_;
  FakePlatform Platform;
  ScratchFolder RecoveryScratch;
  std::unique_ptr<Simulator> Sim;
  std::vector<EditorAction> Taken_;
  std::string Fault_;  // a fault seen inside an action (the modal EDIT dialog, a run)
  // The CPU whose window the student is at.
  int CpuNow_ = 0;
  // The program file of the desk.
  std::string ProgramFile_;

  // Every text the source box has held.
  std::set<std::string> HeldTexts_;
  // For each CPU: whether its open dialog was changed by the student since it last
  // followed a row, and the selection it then stood at.
  std::map<int, bool> DialogChanged_;
  std::map<int, SelectionSeen> DialogSelection_;
  // The programs each recorded change of the CPU window's undo stack touched, oldest first.
  std::vector<std::set<int16_t>> UndoTouched_;
  // The programs each CPU turned from while its PC stood on no row of them (a step's jump
  // into the blue): chosen again, they come back there.
  std::set<std::pair<int, int16_t>> LeftOffARow_;

  std::map<size_t, std::vector<Plant>> Plants_;
  std::function<void(ProgramOutcome&)> OutcomePlant_;
};

// The names the editor's runs go by: RANDOM_EDITOR_SEED, RandomEditorReplay, "random editor".
inline constexpr random_seeds::PlayerNames kEditorNames{"RANDOM_EDITOR", "RandomEditor", "random editor"};

// The rows of a test of many seeds.
using EditorSeedRun = random_seeds::SeedRun;
EditorSeedRun PlayEditorSeed(uint64_t Seed, int Actions, const EditorDesk& Desk, const EditorRules& Rules = {});
// Takes the actions of the line Actions under Seed's answers.
EditorSeedRun ReplayEditorSeed(uint64_t Seed, const std::string& Actions, const EditorDesk& Desk,
                               const EditorRules& Rules = {});

}  // namespace pentavore::random_editor
