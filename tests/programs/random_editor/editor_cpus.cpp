// The rules of the random editor at coupled CPUs (see random_editor.h): the code is one, so
// every CPU shows the same rows; each CPU's place in it is its own.

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/sim_form.h"
#include "programs/process_table.h"
#include "programs/random_editor/random_editor.h"
#include "shell/number_text.h"

namespace pentavore::random_editor {
namespace {

// The columns a row shows of the code (its address and size, its text, its program and its
// jump mark); the PC arrow and the breakpoint box are the CPU's own.
constexpr const char* kCodeColumns[] = {"LOGICALADDR", "INSTRUCTION", "BASEADDRESS", "INSTTYPE", "JUMPADDRMARKER"};

std::string RowText(const ListView& View, int Row) {
  if (Row < 0 || Row >= View.Count()) return "none";
  std::string text = View.Item(Row).Text() + " (" + View.Item(Row).Tag + " bytes)";
  for (const char* column : kCodeColumns) text += " " + View.Cell(Row, column);
  return text;
}

// The instruction's mnemonic, or a label row's text.
std::string MnemonicOf(const std::string& Text) { return Text.substr(0, Text.find(' ')); }

bool ChangesTexts(EditorActionKind Kind) { return Kind == EditorActionKind::Edit || Kind == EditorActionKind::Undo; }

bool Loads(EditorActionKind Kind) { return Kind == EditorActionKind::Load || Kind == EditorActionKind::LoadFile; }

}  // namespace

std::vector<RandomEditor::CpuPlace> RandomEditor::Places() const {
  std::vector<CpuPlace> places;
  for (const SimForm* cpu : Cpus()) places.push_back(PlaceOf(*cpu));
  return places;
}

RandomEditor::CpuPlace RandomEditor::PlaceOf(const SimForm& Cpu) const {
  CpuPlace place;
  place.Program = Sim->CPUTable[Cpu.MyProcessorNo].CurrentProcess;
  const ListView& view = Cpu.MemoryListView;
  if (IsValidPid(Sim->ProcessTable, place.Program) && !Sim->ProcessTable[place.Program].SwappedOut) {
    const ProcessRecord& record = Sim->ProcessTable[place.Program];
    const std::string base = SupportModule::PaddedNumber(record.BaseAddress, 4);
    const std::string at =
        SupportModule::PaddedNumber(static_cast<int16_t>(record.BaseAddress + Cpu.Registers.PCRegisterVirtual), 4);
    // The instruction at the PC, or the label that stands there (at the program's end).
    for (int row = 0; Cpu.BaseAddress == record.BaseAddress && row < view.Count(); ++row) {
      if (view.Cell(row, "BASEADDRESS") != base || view.Item(row).Text() != at) continue;
      place.OnARow = true;
      place.AtPC = MnemonicOf(view.Cell(row, "INSTRUCTION"));
      if (view.Item(row).Tag != "0") break;
    }
  }
  const int row = view.SelectedIndex();
  if (row >= 0 && row < view.Count()) {
    const int base = std::atoi(view.Cell(row, "BASEADDRESS").c_str());
    for (int16_t pid = 0; pid < ProcessTableSize(Sim->ProcessTable); ++pid)
      if (IsValidPid(Sim->ProcessTable, pid) && Sim->ProcessTable[pid].BaseAddress == base &&
          !Sim->ProcessTable[pid].SwappedOut && Sim->ProcessTable[pid].IsLibrary != -1)
        place.RowProgram = pid;
    place.Selected = MnemonicOf(view.Cell(row, "INSTRUCTION"));
  }
  return place;
}

// Every CPU that shares the code lists the same programs (each CPU may hold a record of its
// own of a program) and shows the same rows as the lowest: the same addresses, sizes, texts
// (so the same jump targets) and jump marks.
std::string RandomEditor::EveryCpuShowsTheSameRows() {
  const std::vector<SimForm*> cpus = Cpus();
  const SimForm& lowest = *cpus.front();
  for (const SimForm* cpu : cpus) {
    if (cpu == &lowest) continue;
    const std::string which = "CPU " + std::to_string(cpu->MyProcessorNo);
    const std::string first = "CPU " + std::to_string(lowest.MyProcessorNo);
    const ListView& programs = cpu->ProgramInfoListView;
    for (int row = 0; row < std::max(programs.Count(), lowest.ProgramInfoListView.Count()); ++row) {
      const auto listed = [row](const ListView& List) {
        return row < List.Count() ? List.Item(row).Text() + " at " + List.Cell(row, "BASEADDRESS") : std::string("none");
      };
      if (listed(programs) != listed(lowest.ProgramInfoListView))
        return which + " lists program " + listed(programs) + " in row " + std::to_string(row + 1) + " where " + first +
               " lists " + listed(lowest.ProgramInfoListView);
    }
    const ListView& view = cpu->MemoryListView;
    for (int row = 0; row < std::max(view.Count(), lowest.MemoryListView.Count()); ++row) {
      const std::string own = RowText(view, row);
      const std::string shared = RowText(lowest.MemoryListView, row);
      if (own != shared)
        return which + " shows row " + std::to_string(row + 1) + " as " + own + " where " + first + " shows " + shared;
    }
  }
  return {};
}

// Each CPU's PC stands on a row of its own current program, or at the program's start after
// a notice told of its reset; a CPU that did not act keeps its program, and its PC and
// selected row stay on the instruction they stood on (moved with it), whatever the code
// did around them. A STEP or RUN moves only its own CPU's PC, anywhere its program jumps.
std::string RandomEditor::PlacesAreTheirOwn(const EditorAction& What, int ActingCpu,
                                            const std::vector<CpuPlace>& Before, size_t BoxesBefore) {
  if (!Desk_.Coupled()) return {};
  const std::vector<SimForm*> cpus = Cpus();
  const std::string action = EditorActionText(What) + " on CPU " + std::to_string(ActingCpu);
  for (size_t index = 0; index < cpus.size() && index < Before.size(); ++index) {
    const SimForm& cpu = *cpus[index];
    const int number = cpu.MyProcessorNo;
    const CpuPlace& was = Before[index];
    const CpuPlace now = PlaceOf(cpu);
    const bool acting = number == ActingCpu;
    if (IsValidPid(Sim->ProcessTable, was.Program) && !was.OnARow) LeftOffARow_.insert({number, was.Program});
    if (acting && (What.Kind == EditorActionKind::Step || What.Kind == EditorActionKind::Run)) continue;
    if (now.OnARow) LeftOffARow_.erase({number, now.Program});
    if (!IsValidPid(Sim->ProcessTable, now.Program)) continue;
    const ProcessRecord& record = Sim->ProcessTable[now.Program];
    if (record.SwappedOut) continue;
    const std::string which = "CPU " + std::to_string(number);
    const std::string pc = std::to_string(cpu.Registers.PCRegisterVirtual);
    const bool told = Platform.Boxes.size() > BoxesBefore && cpu.Registers.PCRegisterVirtual == record.StartAddress;
    const bool keeps = !acting && Rules_.OtherCpusKeepTheirPlace && !Loads(What.Kind) && !told;
    if (keeps && now.Program != was.Program && IsValidPid(Sim->ProcessTable, was.Program))
      return which + " turned from its program " + Sim->ProcessTable[was.Program].ProgramName + " to " +
             record.ProgramName + " after " + action;
    const bool hasRows = record.CodeSize > 0;
    // A program chosen again comes back where it was left: on a row, or past its code when
    // its HLT ran (on this CPU or another that holds its record).
    const bool pastItsCode = cpu.Registers.PCRegisterVirtual == record.CodeSize;
    const bool expectOnARow = now.Program == was.Program
                                  ? was.OnARow
                                  : !LeftOffARow_.contains({number, now.Program}) && !pastItsCode;
    if ((acting || Rules_.OtherCpusKeepTheirPlace) && expectOnARow && hasRows && !now.OnARow && !told)
      return "the PC of " + which + " stands at " + pc + " (base " + std::to_string(cpu.BaseAddress) +
             "), on no row of its program " + record.ProgramName + ", after " + action;
    if (!keeps || now.Program != was.Program) continue;
    if (was.OnARow && now.OnARow && !ChangesTexts(What.Kind) && now.AtPC != was.AtPC)
      return "the PC of " + which + " went from its " + was.AtPC + " to " + now.AtPC + " at " + pc + " of program " +
             record.ProgramName + " after " + action;
    if (was.RowProgram == was.Program && now.RowProgram != was.RowProgram)
      return "the selected row of " + which + " left its program " + record.ProgramName + " after " + action;
    if (was.RowProgram == was.Program && !ChangesTexts(What.Kind) && now.Selected != was.Selected)
      return "the selected row of " + which + " went from its " + was.Selected + " to " + now.Selected +
             " of program " + record.ProgramName + " after " + action;
  }
  return {};
}

}  // namespace pentavore::random_editor
