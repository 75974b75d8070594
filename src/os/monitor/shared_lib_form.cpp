/*
 * Lists the libraries loaded in the process table with their user counts, names the programs that
 * use them, and unloads those without users. The lists are a snapshot, rebuilt by the refresh
 * button, the timer and each unload. A row keeps its process slot as a tag, and SelectedLibrary
 * checks that slot against the live table before anything acts on it. Both the unload button and
 * the automatic sweep go through RemoveUnusedLibrary, which passes the removal to a CPU window.
 */
#include "os/monitor/shared_lib_form.h"

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/process_table.h"

namespace pentavore {
namespace {

// A library is a root program with the library flag set. Processes that merely use one do not
// count, nor do slots no longer in use.
bool IsLoadedLibrary(const ProcessRecord& Record) {
  return Record.InUse && Record.RecordKind == RecordKinds::RootProgram && Record.IsLibrary != 0;
}

}  // namespace

SharedLibForm::SharedLibForm(Simulator& sim) : ToolForm(sim, "SharedLibForm") {
  SetCaption("Shared Dynamic Libraries");
  ScaleWidth = 6360;
  ScaleHeight = 4560;
  Add(LibraryFrame).Move(120, 60, 3120, 3000);
  Add(LibraryListView, &LibraryFrame).Move(120, 300, 2880, 2580);
  Add(ProcessesFrame).Move(3360, 60, 2880, 3000);
  Add(ProcessesList, &ProcessesFrame).Move(120, 300, 2640, 2580);
  Add(NoAutoUnloadCheck).Move(120, 3180, 2280, 315);
  Add(DoNotSwapOutCheck).Move(120, 3540, 2280, 315);
  FrequencyCombo.Caption = "Frequency";
  Add(FrequencyCombo).Move(2520, 3180, 1560, 315);
  Add(UnloadCommand).Move(4200, 3120, 960, 435);
  Add(RefreshCommand).Move(5280, 3120, 960, 435);
  Add(RefreshTimer);
  AddWindowControls(true);
  // Nothing is selected yet; ShowLoadedLibraries and a click on a row decide when this may be
  // used.
  UnloadCommand.SetEnabled(false);
  FrequencyCombo.SetListIndex(0);

  LibraryListView.ItemClick = [this](int) { LibraryListViewItemClick(); };
  UnloadCommand.Click = [this] { UnloadCommandClick(); };
  RefreshCommand.Click = [this] { ShowLoadedLibraries(); };
  FrequencyCombo.Click = [this] { FrequencyComboClick(); };
  NoAutoUnloadCheck.Click = [this] { NoAutoUnloadCheckClick(); };
  RefreshTimer.Tick = [this] { ShowLoadedLibraries(); };
  RefreshTimer.Attach(sim.Host());
}

// Each row is selected as it is added, so the last library ends up selected, and the process list
// gathers the users of all libraries found.
void SharedLibForm::ShowLoadedLibraries() {
  LibraryListView.Clear();
  ProcessesList.Clear();
  const ProcessTableType& table = Sim.ProcessTable;
  for (int16_t pid = 0; pid < ProcessTableSize(table); ++pid) {
    const ProcessRecord& library = table[pid];
    if (!IsLoadedLibrary(library)) continue;
    ListItem item;
    item.SubItems = {library.ProgramName, std::to_string(library.LibraryUserCount)};
    // The row number cannot stand for the slot, because slots that hold no library are skipped.
    item.Tag = std::to_string(pid);
    LibraryListView.SetSelectedIndex(LibraryListView.AddListItem(std::move(item)));
    ShowLibraryProcessList(library.ProgramName);
  }
  const int16_t selected = SelectedLibrary();
  // The test for -1 comes first, as it would not be a valid index into the table.
  UnloadCommand.SetEnabled(selected != -1 && table[selected].LibraryUserCount == 0);
}

void SharedLibForm::ShowLibraryProcessList(const std::string& LibName) {
  for (const ProcessRecord& record : Sim.ProcessTable) {
    if (!record.InUse) continue;
    const bool uses = std::any_of(record.LibraryRefs.begin(), record.LibraryRefs.end(),
                                  [&](const LibraryRef& reference) { return reference.LibraryName == LibName; });
    const std::vector<std::string>& listed = ProcessesList.List();
    // A program is named once, however many of its processes use the library.
    if (uses && std::find(listed.begin(), listed.end(), record.ProgramName) == listed.end())
      ProcessesList.AddItem(record.ProgramName);
  }
}

// Gives the slot of the selected library, or -1 when no row is selected or the row is out of date.
int16_t SharedLibForm::SelectedLibrary() const {
  const int row = LibraryListView.SelectedIndex();
  if (row < 0) return -1;
  const ListItem& item = LibraryListView.Item(row);
  const int16_t pid = static_cast<int16_t>(std::atoi(item.Tag.c_str()));
  // The slot may have been let go, or taken by another program, since the list was made.
  if (!IsValidPid(Sim.ProcessTable, pid)) return -1;
  const ProcessRecord& library = Sim.ProcessTable[pid];
  // The name is compared too, because another library may have taken the same slot since the list
  // was made.
  return IsLoadedLibrary(library) && library.ProgramName == item.Text() ? pid : int16_t{-1};
}

void SharedLibForm::LibraryListViewItemClick() {
  const int16_t pid = SelectedLibrary();
  if (pid == -1) return;
  UnloadCommand.SetEnabled(Sim.ProcessTable[pid].LibraryUserCount == 0);
  ShowLibraryProcessList(Sim.ProcessTable[pid].ProgramName);
}

void SharedLibForm::UnloadCommandClick() {
  if (LibraryListView.SelectedIndex() < 0) return;
  if (const int16_t pid = SelectedLibrary(); pid != -1) RemoveUnusedLibrary(pid);
  // Runs even when the row was out of date, so that the stale entry disappears.
  ShowLoadedLibraries();
}

void SharedLibForm::FrequencyComboClick() {
  // Text that does not start with a number gives 0, which stops the timer; 5 gives an interval of
  // 5000 ms.
  const int seconds = std::atoi(FrequencyCombo.Text().c_str());
  if (seconds > 0) RefreshTimer.SetInterval(1000 * seconds);
  RefreshTimer.SetEnabled(seconds > 0);
}

void SharedLibForm::NoAutoUnloadCheckClick() {
  // Only removing the tick starts a sweep, which unloads every library that has no users at that
  // moment.
  if (NoAutoUnloadCheck.Ticked()) return;
  const int16_t size = ProcessTableSize(Sim.ProcessTable);
  // A removal may change the size of the table, so the loop keeps within both the size at the
  // start and the current one.
  for (int16_t pid = 0; pid < size && pid < ProcessTableSize(Sim.ProcessTable); ++pid) RemoveUnusedLibrary(pid);
  ShowLoadedLibraries();
}

// Finds the CPU window that is to remove the library. A negative owner names no CPU, so the first
// existing one that is not loosely coupled is taken, and CPU 0 failing that. The result may be
// null, which the caller tests.
SimForm* SharedLibForm::HolderOf(int16_t Pid) const {
  const int16_t owner = Sim.ProcessTable[Pid].OwnerCPU;
  if (owner >= 0) return Sim.Cpu(owner);
  for (int cpu = 0; cpu < kMaxCPUs; ++cpu)
    if (Sim.Cpu(cpu) && Sim.CPUTable[static_cast<size_t>(cpu)].LooselyCoupled == 0) return Sim.Cpu(cpu);
  return Sim.Cpu(0);
}

void SharedLibForm::RemoveUnusedLibrary(int16_t Pid) {
  if (!IsValidPid(Sim.ProcessTable, Pid)) return;
  const ProcessRecord& library = Sim.ProcessTable[Pid];
  // The user count is checked again here, so callers may pass any slot, and a library still in use
  // stays loaded.
  if (!IsLoadedLibrary(library) || library.LibraryUserCount != 0) return;
  if (SimForm* cpu = HolderOf(Pid)) cpu->RemoveSelectedProgram(Pid);
}

}  // namespace pentavore
