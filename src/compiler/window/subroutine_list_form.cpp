/*
 * Fills a list window from the compiler's subroutine table and leads from a chosen row back to the
 * source. DisplaySubList stores a routine's table index as the tag of its row, and
 * JumpToDeclaration turns that tag back into a table entry and its token. The jump reads the table
 * as it stands at that moment, so the rows fit it only until the table changes and the list is
 * filled again.
 */
#include "compiler/window/subroutine_list_form.h"

#include <algorithm>
#include <cstdlib>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/source_jump.h"

namespace pentavore {

namespace {
const char* YesNo(bool Value) { return Value ? "Y" : "N"; }
}  // namespace

SubFunListForm::SubFunListForm(Simulator& sim) : ToolForm(sim, "SubFunListForm") {
  SetCaption("Subroutine List");
  ScaleWidth = 9210;
  ScaleHeight = 4635;
  Add(SubListViewFrame).Move(120, 60, 8970, 3960);
  Add(SubListView, &SubListViewFrame).Move(120, 240, 8730, 3600);
  AddWindowControls(true);
  SubListView.DblClick = [this] { JumpToDeclaration(); };
  SubListView.KeyUpEvent = [this](int) { JumpToDeclaration(); };
  // Recorded last, once the controls have their places, because FormResize scales from this
  // record.
  SupportModule::RecordControlLayout(*this, Layout, true);
}

void SubFunListForm::FormResize() { SupportModule::ScaleControls(*this, Layout); }

// A routine is profiled when profiling is required and either every routine or this one
// (its PROFILE mark) is; the boxes are read now, not when the program is loaded.
void SubFunListForm::DisplaySubList() {
  const CompilerState& s = Sim.Compiler;
  // With no compiler window both flags stay false, and every row shows N under PROFILED.
  const CompilerUserForm* compiler = Sim.CompilerUserFrm.get();
  const bool required = compiler && compiler->ProfilingReqCheck.Ticked();
  const bool all = compiler && compiler->AllProfilesCheck.Ticked();
  SubListView.Clear();
  SubListViewFrame.SetCaption(s.ProgramName);
  const int count = std::min<int>(s.SubroutineCount, static_cast<int>(s.SubroutineTable.size()));
  for (int i = 0; i < count; ++i) {
    const SubroutineEntry& sub = s.SubroutineTable[static_cast<size_t>(i)];
    // A skipped entry makes row numbers and table indexes part: if entry 1 has no code, entry 2
    // lands in row 1 with tag "2".
    if (sub.StartAddress == -1) continue;
    const int row = SubListView.AddItem(sub.Name, std::to_string(i));
    SubListView.SetCell(row, "ADDRESS", std::to_string(sub.StartAddress));
    // EndAddress is the routine's last address, so 100 to 109 gives a size of 10.
    SubListView.SetCell(row, "SIZE", std::to_string(sub.EndAddress - sub.StartAddress + 1));
    SubListView.SetCell(row, "LINE", std::to_string(sub.SourceLine));
    SubListView.SetCell(row, "PARENT", sub.Parent);
    SubListView.SetCell(row, "INLINED", YesNo(sub.IsInline));
    SubListView.SetCell(row, "PROFILED", YesNo(required && (all || sub.IsProfiled)));
    SubListView.SetCell(row, "INTERRUPTNO", sub.InterruptNumber == -1 ? "---" : std::to_string(sub.InterruptNumber));
    SubListView.SetCell(row, "EXCEPTIONNO", YesNo(sub.IsExceptionHandler));
    SubListView.SetCell(row, "THREAD", YesNo(sub.IsThread));
    SubListView.SetCell(row, "REFCOUNT", std::to_string(sub.CallCount));
  }
}

void SubFunListForm::JumpToDeclaration() {
  const int row = SubListView.SelectedIndex();
  if (row < 0) return;
  const int index = std::atoi(SubListView.Item(row).Tag.c_str());
  const auto& table = Sim.Compiler.SubroutineTable;
  if (index < 0 || index >= static_cast<int>(table.size())) return;
  SupportModule::JumpToSourceToken(Sim, table[static_cast<size_t>(index)].TokenIndex);
}

}  // namespace pentavore
