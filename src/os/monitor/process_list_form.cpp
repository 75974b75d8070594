/*
 * Shows the process table as a sortable list and redraws the process tree along with it. ReadRows
 * takes a snapshot into Read_, DisplayProcessList compares it with Shown_, and ShowRows rebuilds
 * the list only on a difference. Clearing EverShown_ forces a full rebuild even when the rows are
 * equal. The buttons find their process through the pid in the selected row's Tag, because after
 * sorting a row number says nothing about the pid.
 */
#include "os/monitor/process_list_form.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "app/simulator.h"
#include "os/monitor/process_tree_form.h"
#include "os/monitor/prog_profile_form.h"
#include "programs/process_table.h"
#include "shell/force_fore.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// Whole seconds of a count of milliseconds, a half going to the even neighbour.
int32_t RoundedSeconds(int32_t Milliseconds) {
  // 2500 gives 2 and 3500 gives 4, since a half goes to the even second; 2501 gives 3.
  const int32_t whole = Milliseconds / 1000, rest = Milliseconds % 1000;
  return whole + ((rest > 500 || (rest == 500 && whole % 2 == 1)) ? 1 : 0);
}

// Texts compare letter by letter, a capital the same as its small letter.
bool TextBefore(const std::string& A, const std::string& B) {
  // Numbers compare as text too, so "10" comes before "9". The unsigned char parameters keep
  // toupper within the range it accepts.
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](unsigned char a, unsigned char b) {
    return std::toupper(a) < std::toupper(b);
  });
}

}  // namespace

ProcessListForm::ProcessListForm(Simulator& sim) : ToolForm(sim, "ProcessListForm") {
  SetCaption("Process List");
  ScaleWidth = 8880;
  ScaleHeight = 4680;
  Add(ProcessListView).Move(120, 120, 8640, 3780);
  Add(ProcessTreeCommand).Move(2280, 4125, 1800, 435);
  Add(PCBCommand).Move(4200, 4125, 1200, 435);
  Add(ProfileCommand).Move(5520, 4125, 1200, 435);
  ProfileCommand.SetEnabled(false);
  AddWindowControls(true);

  ProcessListView.ColumnClick = [this](int column) { ProcessListViewColumnClick(column); };
  ProcessListView.ItemClick = [this](int) { ProcessListViewItemClick(); };
  ProfileCommand.Click = [this] { ProfileCommandClick(); };
  PCBCommand.Click = [this] { ProcessMonitor::OpenProcessPCB(Sim, SelectedPid()); };
  ProcessTreeCommand.Click = [this] { ProcessTreeCommandClick(); };
  // Acts on showing only. This is how the window catches up on changes passed over while it was
  // hidden.
  Subscribe([this](Event What) {
    if (What == Event::Visibility && Visible()) DisplayProcessList();
  });
}

void ProcessListForm::ReadRows(std::vector<RowState>& Rows) const {
  const ProcessTableType& table = Sim.ProcessTable;
  size_t count = 0;
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
    const ProcessRecord& record = table[pid];
    if (!ProcessMonitor::IsListed(record)) continue;
    if (count == Rows.size()) Rows.emplace_back();
    // The row may still hold an older process, because the vector's elements are reused from call
    // to call. Every field of RowState must therefore be assigned below, or a stale value would be
    // shown and compared.
    RowState& row = Rows[count++];
    row.Pid = pid;
    row.Kind = record.RecordKind;
    row.Parent = record.ParentIndex;
    row.Priority = record.Priority;
    row.Burst = record.BurstTicks;
    row.State = record.ProcessState;
    row.Pages = record.AllocatedPages;
    row.Cpu = record.RunningCPU;
    // The seconds take part in the comparison of rows, so the list is rebuilt when a rounded time
    // moves on, while SameTree ignores them.
    row.Seconds = RoundedSeconds(SupportModule::TicksSince(record.AdmitTime, Sim.UpTimeTicks));
    row.Name = record.ProgramName;
  }
  Rows.resize(count);
}

// The tree shows less than the list: a change of times, priority or pages leaves it.
bool ProcessListForm::SameTree(const std::vector<RowState>& A, const std::vector<RowState>& B) {
  // Given both ends, equal also returns false for lists of different length.
  return std::equal(A.begin(), A.end(), B.begin(), B.end(), [](const RowState& a, const RowState& b) {
    return a.Pid == b.Pid && a.Kind == b.Kind && a.Parent == b.Parent && a.State == b.State && a.Cpu == b.Cpu &&
           a.Name == b.Name;
  });
}

void ProcessListForm::DisplayProcessList() {
  ProcessTreeForm& tree = Sim.ProcessTreeWindow();
  if (!Visible() && !tree.Visible()) {
    EverShown_ = false;  // rebuilt in full when either is shown
    return;
  }
  ReadRows(Read_);
  if (!EverShown_ || Read_ != Shown_) {
    // Worked out before EverShown_ turns true, or a forced rebuild would pass the tree by. The
    // swap then leaves the old rows in Read_ as storage for the next snapshot.
    const bool treeChanged = !EverShown_ || !SameTree(Read_, Shown_);
    Shown_.swap(Read_);
    EverShown_ = true;
    ShowRows();
    if (treeChanged && tree.Visible()) tree.DisplayProcessTree();
  }
  // ProfileCommandClick tests the selected process itself, so an enabled button can still do
  // nothing.
  ProfileCommand.SetEnabled(ProcessListView.Count() > 0);
}

void ProcessListForm::ShowRows() {
  std::vector<ListItem> items;
  items.reserve(Shown_.size());
  for (const RowState& row : Shown_) {
    ListItem& item = items.emplace_back();
    item.Tag = std::to_string(row.Pid);
    // The order must match the column headers, because SortKey indexes both.
    item.SubItems = {item.Tag,
                     row.Name,
                     std::to_string(row.Parent),
                     std::to_string(row.Priority),
                     std::to_string(row.Burst),
                     ProcessMonitor::StateText(row.State),
                     std::to_string(row.Pages),
                     row.Cpu == -1 ? std::string() : std::to_string(row.Cpu),
                     std::to_string(row.Seconds)};
  }
  if (Sorted && SortKey >= 0 && SortKey < static_cast<int>(ProcessListView.ColumnHeaders().size())) {
    const size_t key = static_cast<size_t>(SortKey);
    // The items arrive in pid order and the sort is stable, so equal texts stay in pid order in
    // both directions. Descending swaps the arguments instead of negating the result, which would
    // break the strict ordering that the sort requires.
    std::stable_sort(items.begin(), items.end(), [key, descending = SortOrder == 1](const ListItem& a, const ListItem& b) {
      return descending ? TextBefore(b.SubItems[key], a.SubItems[key]) : TextBefore(a.SubItems[key], b.SubItems[key]);
    });
  }

  // The selection stays on its process while that process is listed.
  const int16_t selected = SelectedPid();
  ProcessListView.SetRedraw(false);
  // The selected pid has to be read before this, as it comes from the rows that are dropped here.
  ProcessListView.Clear();
  for (ListItem& item : items) {
    const int row = ProcessListView.AddListItem(std::move(item));
    // The tag is read back from the list because item has been moved from. Pid 0 is a real
    // process, so -1 stands for no selection.
    if (selected != -1 && std::atoi(ProcessListView.Item(row).Tag.c_str()) == selected)
      ProcessListView.SetSelectedIndex(row);
  }
  ProcessListView.SetRedraw(true);
}

int16_t ProcessListForm::SelectedPid() const {
  const int row = ProcessListView.SelectedIndex();
  return row < 0 ? int16_t{-1} : static_cast<int16_t>(std::atoi(ProcessListView.Item(row).Tag.c_str()));
}

void ProcessListForm::ProcessListViewColumnClick(int Column) {
  SortKey = Column;
  // One order serves all columns: the first click gives 1, descending, and the next gives 0, even
  // on another column.
  SortOrder = SortOrder == 0 ? 1 : 0;
  Sorted = true;
  EverShown_ = false;  // the same rows in another order
  DisplayProcessList();
}

void ProcessListForm::ProcessListViewItemClick() {
  const int16_t pid = SelectedPid();
  // Without a valid selection the button keeps its state.
  if (IsValidPid(Sim.ProcessTable, pid)) ProfileCommand.SetEnabled(Sim.ProcessTable[pid].ProfilingOn);
}

void ProcessListForm::ProfileCommandClick() {
  const int16_t pid = SelectedPid();
  if (!IsValidPid(Sim.ProcessTable, pid)) return;
  const ProcessRecord& record = Sim.ProcessTable[pid];
  if (!record.ProfilingOn || !record.ProfileWindow) return;
  ProgProfileForm& profile = *record.ProfileWindow;
  profile.DisplayProfileInfo();
  ForceFore::ForceForegroundWindow(Sim.Host(), profile);
}

void ProcessListForm::ProcessTreeCommandClick() {
  ProcessTreeForm& tree = Sim.ProcessTreeWindow();
  // Filled before it is shown, since DisplayProcessList does not redraw a hidden tree and its
  // content may be out of date.
  tree.DisplayProcessTree();
  tree.Show();
  Sim.Host().BringToForeground(tree);
}

}  // namespace pentavore
