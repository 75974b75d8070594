/*
 * Turns ticks in the options page into compiler flags and column widths. A row number doubles as a
 * flag index, so the list and CompilerOptions are walked together up to the shorter of the two.
 * The optimiser list reacts row by row, while the "Enable optimizer" tick rewrites the flags in
 * one pass. The dependency tick resizes the same four columns in the current code list and in the
 * CPU windows' memory lists.
 */
#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "os/kernel/os_user_form.h"

// The optimiser options, "Enable optimizer" and the data-dependency columns.

namespace pentavore {

namespace {

// The two rows (and flags) that cannot both be on: unrolling a loop and keeping it as LOOP.
constexpr int kLoopUnrollRow = CompilerOption::LoopUnrolling;
constexpr int kLoopInstructionRow = CompilerOption::UseLoopInstruction;
constexpr const char* kDependencyColumns[] = {"RAWDEPENDENCY", "WAWDEPENDENCY", "RAWREFDEPENDENCY",
                                              "WAWREFDEPENDENCY"};

}  // namespace

// Row i of the list sets flag i; row 0 is no option of its own and its flag never moves.
void CompilerUserForm::OptimiserOptionsListViewItemCheck(int Row) {
  ListView& list = OptimiserOptionsListView;
  if (Row < 0 || Row >= list.Count()) return;
  auto& flags = Sim.Compiler.CompilerOptions;
  const bool ticked = list.Item(Row).Checked;
  const int last = std::min(list.Count(), kCompilerOptionCount) - 1;
  if (Row == CompilerOption::ApplyAll) {
    for (int r = 1; r <= last; ++r) {
      flags[static_cast<size_t>(r)] = ticked;
      list.SetChecked(r, ticked);
    }
  } else if (Row <= last) {
    flags[static_cast<size_t>(Row)] = ticked;
  }
  // Checked after the new tick is stored, so both rows show their final state here. With unrolling
  // on, ticking LOOP clears LOOP again and the earlier choice stands; "apply all" has no earlier
  // choice, so both are cleared.
  if (last < kLoopInstructionRow || !list.Item(kLoopUnrollRow).Checked || !list.Item(kLoopInstructionRow).Checked)
    return;
  if (Row == CompilerOption::ApplyAll) {
    for (const int r : {kLoopUnrollRow, kLoopInstructionRow}) {
      list.SetChecked(r, false);
      flags[static_cast<size_t>(r)] = false;
    }
  } else {
    list.SetChecked(Row, false);
    flags[static_cast<size_t>(Row)] = false;
  }
  Sim.ShowMessage("Loop Unroll and Loop Instruction options are mutually exclusive", MessageStyle::Exclamation);
}

void CompilerUserForm::OptimizeCheckClick() {
  ListView& list = OptimiserOptionsListView;
  list.SetEnabled(OptimizeCheck.Ticked());
  const int last = std::min(list.Count(), kCompilerOptionCount) - 1;
  // Unticking the optimiser clears the flags but leaves the rows' ticks, so ticking it again
  // brings the same selection back.
  for (int r = 1; r <= last; ++r)
    Sim.Compiler.CompilerOptions[static_cast<size_t>(r)] = list.Item(r).Checked && list.Enabled();
}

void CompilerUserForm::DependencyCheckClick() { ShowDependencyColumns(TransferCPU()); }

void CompilerUserForm::ShowDependencyColumns(int16_t CPUNumber) {
  int16_t startCPU = 0, endCPU = 0;
  bool tightCoupled = true;
  // Without an OS window there is no coupling to ask about: the scan covers the one CPU, clamped
  // to a valid table index.
  if (OSUserForm* os = Sim.CPUTable[0].OSWindow)
    os->SetCPUScanRange(CPUNumber, startCPU, endCPU, tightCoupled);
  else
    startCPU = endCPU = std::clamp<int16_t>(CPUNumber, 0, kMaxCPUs - 1);
  Sim.ScanStartCPUNo = startCPU;
  Sim.ScanEndCPUNo = endCPU;
  // Width 0 hides a column without removing it.
  const int width = DependencyCheck.Ticked() ? 400 : 0;
  const auto current = static_cast<size_t>(std::max<int16_t>(CurrentSourceIndex, 0));
  if (current < CodeListView.size())
    for (const char* column : kDependencyColumns) CodeListView[current]->SetColumnWidth(column, width);
  for (int16_t c = std::max<int16_t>(startCPU, 0); c <= endCPU && c < kMaxCPUs; ++c) {
    const CPUTableEntry& cpu = Sim.CPUTable[static_cast<size_t>(c)];
    if (!cpu.InUse || !cpu.CPUWindow || (tightCoupled && cpu.LooselyCoupled == 1)) continue;
    for (const char* column : kDependencyColumns) cpu.CPUWindow->MemoryListView.SetColumnWidth(column, width);
  }
}

}  // namespace pentavore
