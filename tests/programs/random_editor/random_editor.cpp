/*
 * Sets up the machine that a seeded random student works on, drives the student's actions, and
 * turns those actions into text and back. The constructor wires the fake platform's questions and
 * modal windows to a generator derived from the seed, then builds either the single-CPU desk or
 * the coupled one. Play draws actions and Replay takes a given list, but both pass each action to
 * TakeAndCheck and stop at the first non-empty fault. The free functions at the end wrap one such
 * student per seed, with the taken actions written in the form that ParseEditorActions reads.
 */
#include "programs/random_editor/random_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>
#include <utility>

#include "app/sim_form.h"
#include "compiler/window/compiler_user_form.h"
#include "programs/new_instruction_form.h"
#include "programs/process_table.h"
#include "programs/program_files.h"
#include "support/program_code.h"

namespace pentavore::random_editor {
namespace {

// These words are the format of stored action lists, so renaming one makes older lists unreadable.
// A word must hold no space, because parsing stops at one, and no comma, because commas separate
// actions.
constexpr std::array<std::pair<EditorActionKind, std::string_view>, 30> kEditorActionNames{{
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
    {EditorActionKind::Turn, "cpu"},
    {EditorActionKind::Step, "step"},
    {EditorActionKind::ResetProgram, "reset"},
    {EditorActionKind::Run, "run"},
    {EditorActionKind::LoadFile, "file"},
}};

// Reads a word and an unsigned number, so "row 4" becomes ClickRow with Arg 4. A missing or too
// large number, or a word not in the table, gives nullopt.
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
// The first seeds' desk: R's jump back lands in its DEC's operand, as they were found with.
const std::vector<DeskProgram>& SingleDeskPrograms() {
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

// At coupled CPUs R's jump back reaches its DEC, so that R halts and its runs are compared.
const std::vector<DeskProgram>& DeskPrograms(bool Coupled) {
  static const std::vector<DeskProgram> coupled = [] {
    std::vector<DeskProgram> programs = SingleDeskPrograms();
    // The indexes count on R being the third program of the list and its jump the third line of R;
    // reordering either list would alter another instruction.
    programs[2].Code[2] = "JNE -3";
    return programs;
  }();
  return Coupled ? coupled : SingleDeskPrograms();
}

// The program of the desk's program file: the sum of 1 to 30, left in R01 and at data
// address 10, its loop closed by a jump to an address and a jump back by a distance.
constexpr std::array<std::string_view, 9> kSumProgram{
    "MOV #0, R01", "MOV #1, R02", "CMP #30, R02", "JGT 33", "ADD R02, R01", "INC R02", "JMP -18", "STW R01, 10",
    "HLT"};
// The jumps above are plain numbers and not labels, so a change to the length of the code they
// span means working out 33 and -18 again. The loop adds R02 while it is 1 to 30 and leaves 465
// (30 * 31 / 2) in R01.
constexpr int16_t kSumBase = 900;

// The program file's text, as the CPU window's SAVE... writes it, made on a machine of its
// own whose recovery files go to Folder (emptied, and gone afterwards).
const std::string& SumProgramFile(const std::filesystem::path& Folder) {
  // Built on the first call only; later calls return the same text and do not look at their
  // Folder.
  static const std::string text = [&Folder] {
    FakePlatform platform;
    // Declared before sim, so it is destroyed after it: the machine is gone before its recovery
    // folder is removed.
    const OwnFolder folder(Folder);
    auto sim = std::make_unique<Simulator>(platform);
    sim->RecoveryFolder = Folder.string();
    SimForm& cpu = *sim->StartCpu();
    const int16_t pid = CreateProgram(cpu, "SUMA", kSumBase);
    for (const std::string_view line : kSumProgram) AppendCode(cpu, {std::string(line)});
    std::ostringstream out;
    SaveProgramToFile(cpu, pid, out);
    return out.str();
  }();
  return text;
}

// The program the desk compiles and loads: a loop the compiler closes with jumps.
constexpr std::string_view kDeskSource =
    "PROGRAM EDB\r\nVAR J INTEGER\r\nJ = 0\r\nWHILE J < 3\r\nJ = J + 1\r\nWEND\r\nWRITE(\"J\")\r\nEND\r\n";

}  // namespace

std::string EditorActionText(const EditorAction& What) {
  for (const auto& [kind, name] : kEditorActionNames)
    if (kind == What.Kind) return std::string(name) + " " + std::to_string(What.Arg);
  // A kind missing from the table ends here, and the bare "?" cannot be parsed back, so a new
  // action kind needs its entry in the table.
  return "?";
}

std::string EditorActionsText(const std::vector<EditorAction>& Actions) {
  return random_seeds::JoinActions(Actions, EditorActionText);
}

std::vector<EditorAction> ParseEditorActions(const std::string& Text) {
  return random_seeds::SplitActions<EditorAction>(Text, ParseEditorAction);
}

EditorDesk CoupledDeskOfSeed(uint64_t Seed) {
  // The constant keeps this sequence apart from the student's own generator, which starts from
  // Seed itself. Adding, removing or reordering draws here changes the desks that existing seeds
  // stand for.
  std::mt19937_64 draw(Seed ^ 0xDE5C0C0B1EDULL);
  EditorDesk desk;
  desk.Cpus = 2 + static_cast<int>(draw() % 3);
  // Each CPU after the first falls into one of the four gaps, so the counts add up to Cpus - 1.
  // With 4 CPUs and draws that leave 1, 1 and 3, StartingAfter is {0, 2, 0, 1}.
  for (int cpu = 1; cpu < desk.Cpus; ++cpu) ++desk.StartingAfter[draw() % desk.StartingAfter.size()];
  return desk;
}

RandomEditor::RandomEditor(uint64_t Seed, const EditorDesk& Desk, const EditorRules& Rules)
    : Seed_(Seed),
      Desk_(Desk),
      Rules_(Rules),
      Student_(Seed),
      Reader_(Seed ^ 0xED170BADC0DEULL),
      Sim(std::make_unique<Simulator>(Platform)) {
  // Questions are answered on the spot; notices are read at once.
  Platform.Answerer = [this](const Notice& Box) { return random_seeds::RandomAnswer(Reader_, Box.Style); };
  // Every modal window is hidden before this returns; only the instruction dialog is worked on
  // first. Both handlers are in place before the desk is set up, since set-up already clicks
  // buttons.
  Platform.ModalResponder = [this](Form& Window) {
    if (auto* dialog = dynamic_cast<NewInstructionForm*>(&Window)) AnswerEditDialog(*dialog);
    Window.Hide();
  };
  if (Desk_.Coupled())
    SetUpCoupledDesk();
  else
    SetUpDesk();
  // The text is put together when the callback runs, not here, so it names the actions taken up to
  // that moment.
  random_seeds::PlayingNow::Begin(this, [this] {
    return random_seeds::EndedInside(kEditorNames, Seed_, Taken_.size(), EditorActionsText(Taken_));
  });
}

RandomEditor::~RandomEditor() {
  // The machine goes first, while the handlers' state and the records declared after Sim still
  // exist; plain member destruction would remove those records before it. The callback given to
  // PlayingNow reads Taken_, so it too is withdrawn before the members go.
  Sim.reset();
  random_seeds::PlayingNow::End(this);
}

// CpuNow_ is a position in the list of running CPUs, not a processor number: with CPUs 0 and 2
// running, 1 means CPU 2. A position past the end throws.
SimForm& RandomEditor::Cpu() { return *Cpus().at(static_cast<size_t>(CpuNow_)); }
const SimForm& RandomEditor::Cpu() const { return *Cpus().at(static_cast<size_t>(CpuNow_)); }
CompilerUserForm& RandomEditor::Compiler() { return *Sim->CompilerUserFrm; }
RichText& RandomEditor::Box() { return Compiler().CurrentSourceBox(); }

// Lists the CPUs by ascending number and skips empty slots; the simulator keeps ownership of the
// windows.
std::vector<SimForm*> RandomEditor::Cpus() const {
  std::vector<SimForm*> cpus;
  for (int number = 0; number < kMaxCPUs; ++number)
    if (SimForm* cpu = Sim->Cpu(number)) cpus.push_back(cpu);
  return cpus;
}

void RandomEditor::MakeHandPrograms(SimForm& Cpu) {
  for (const DeskProgram& program : DeskPrograms(Desk_.Coupled())) {
    CreateProgram(Cpu, program.Name, program.Base);
    // AppendCode is told the CPU but not the program, so a program's lines are added right after
    // its own CreateProgram.
    for (const std::string& line : program.Code) AppendCode(Cpu, {line});
  }
}

void RandomEditor::SetUpDesk() {
  Sim->RecoveryFolder = RecoveryScratch.Path().string();
  SimForm& cpu = *Sim->StartCpu();
  cpu.Show();
  MakeHandPrograms(cpu);
  Compiler().Show();
  // Boxes raised during set-up are dropped, so Trail shows only what came up afterwards.
  Platform.Boxes.clear();
  // The starting text counts as held, so a Ctrl+Z that goes all the way back to it is no fault.
  HeldTexts_.insert(Box().Text());
}

// START NEW CPU... on CPU 0's window, tightly coupled, Count times; each CPU runs at full
// speed.
void RandomEditor::StartCpus(int Count) {
  SimForm& first = *Sim->Cpu(0);
  for (int i = 0; i < Count; ++i) {
    first.CouplingTightOption.SetValue(true);
    first.NewCPUCommand.RaiseClick();
  }
  // Covers the CPUs that were already running too, and is done even when Count is 0.
  for (SimForm* cpu : Cpus()) cpu->SpeedSlider.SetValue(1);
}

// The CPUs start between the loads the desk draws: the hand-made programs, LOAD... of the
// program file, and a program compiled and loaded in memory.
void RandomEditor::SetUpCoupledDesk() {
  Sim->RecoveryFolder = RecoveryScratch.Path().string();
  ProgramFile_ = (RecoveryScratch.Path() / "suma.sas").string();
  const std::string file = SumProgramFile(RecoveryScratch / "file");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // LOAD... reads it. Binary mode keeps the line ends as they were saved.
  std::ofstream(ProgramFile_, std::ios::binary) << file;
  SimForm& cpu = *Sim->StartCpu();
  cpu.Show();
  Compiler().Show();
  StartCpus(Desk_.StartingAfter[0]);
  MakeHandPrograms(cpu);
  StartCpus(Desk_.StartingAfter[1]);
  // The answer has to be waiting before the click, which asks for the file name.
  Platform.FileAnswers.push_back(ProgramFile_);
  cpu.LoadCommand.RaiseClick();
  StartCpus(Desk_.StartingAfter[2]);
  Box().SetText(std::string(kDeskSource));
  Compiler().CompileCommandButton.RaiseClick();
  // Without CompiledCode the source is still compiled and stays in the box; only the loading is
  // left out.
  if (Desk_.CompiledCode) Compiler().TransferCommandButton.RaiseClick();
  StartCpus(Desk_.StartingAfter[3]);
  Platform.Boxes.clear();
  HeldTexts_.insert(Box().Text());
}

std::string RandomEditor::Play(int Count) {
  // A desk that already breaks a rule is reported as such and not blamed on the first action.
  if (std::string fault = CheckRules(); !fault.empty()) return "before the first action: " + fault;
  for (int i = 0; i < Count; ++i)
    if (std::string fault = TakeAndCheck(DrawAction()); !fault.empty()) return fault;
  return {};
}

// Questions and the EDIT dialog are still answered from Reader_, so a list repeats its play only
// under the seed and desk it was recorded with.
std::string RandomEditor::Replay(const std::vector<EditorAction>& Actions) {
  for (const EditorAction& next : Actions)
    if (std::string fault = TakeAndCheck(next); !fault.empty()) return fault;
  return {};
}

// The student's CPU gets its rows in full, the others only the rows that differ from it, which
// brings out where coupled CPUs disagree.
std::string RandomEditor::Trail() const {
  std::string trail = "the source box holds:\n" + Sim->CompilerUserFrm->CurrentSourceBox().Text() + "\n";
  const std::vector<SimForm*> cpus = Cpus();
  const std::vector<std::string> rows = MemoryRows(Cpu());
  trail += "the memory view of CPU " + std::to_string(Cpu().MyProcessorNo) + ", where the student is:\n";
  for (const std::string& row : rows) trail += "  " + row + "\n";
  for (const SimForm* cpu : cpus) {
    const int16_t current = Sim->CPUTable[cpu->MyProcessorNo].CurrentProcess;
    trail += "CPU " + std::to_string(cpu->MyProcessorNo) + ": program " +
             (IsValidPid(Sim->ProcessTable, current) ? Sim->ProcessTable[current].ProgramName : std::string("none")) +
             ", base " + std::to_string(cpu->BaseAddress) + ", PC " + std::to_string(cpu->Registers.PCRegisterVirtual) +
             ", row " + std::to_string(cpu->MemoryListView.SelectedIndex() + 1) + " selected\n";
    if (cpu == &Cpu()) continue;
    const std::vector<std::string> own = MemoryRows(*cpu);
    // Runs to the longer of the two lists, so a surplus row on either side shows: if this CPU has
    // 4 rows and the student's has 5, the line reads "row 5: none".
    for (size_t row = 0; row < std::max(own.size(), rows.size()); ++row)
      if (row >= own.size() || row >= rows.size() || own[row] != rows[row])
        trail += "  row " + std::to_string(row + 1) + ": " + (row < own.size() ? own[row] : std::string("none")) + "\n";
  }
  trail += "the last boxes:\n";
  const size_t boxes = Platform.Boxes.size(), kBoxes = 6;
  // Starts at the sixth box from the end: with 9 boxes at index 3, with 4 at index 0. The
  // comparison comes first because the sizes are unsigned and 4 - 6 would wrap round.
  for (size_t i = boxes > kBoxes ? boxes - kBoxes : 0; i < boxes; ++i) trail += "  " + Platform.Boxes[i].Text + "\n";
  return trail;
}

// The student can be neither copied nor moved, and its handlers hold its address; the first lambda
// returns it as a temporary, which is built directly in its final place.
EditorSeedRun PlayEditorSeed(uint64_t Seed, int Actions, const EditorDesk& Desk, const EditorRules& Rules) {
  return random_seeds::PlayedRun(
      Seed, [&] { return RandomEditor(Seed, Desk, Rules); },
      [&](RandomEditor& Student) { return Student.Play(Actions); }, EditorActionsText);
}

// Builds the same student as PlayEditorSeed, so Seed, Desk and Rules should match the run that
// gave the list; only the source of the actions differs.
EditorSeedRun ReplayEditorSeed(uint64_t Seed, const std::string& Actions, const EditorDesk& Desk,
                               const EditorRules& Rules) {
  return random_seeds::PlayedRun(
      Seed, [&] { return RandomEditor(Seed, Desk, Rules); },
      [&](RandomEditor& Student) { return Student.Replay(ParseEditorActions(Actions)); }, EditorActionsText);
}

}  // namespace pentavore::random_editor
