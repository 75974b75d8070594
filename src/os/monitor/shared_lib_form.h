#pragma once
// "Shared Dynamic Libraries": the loaded libraries and the programs that use them.

#include <cstdint>
#include <string>

#include "shell/tool_form.h"

namespace pentavore {

class SimForm;

class SharedLibForm : public ToolForm {
 public:
  explicit SharedLibForm(Simulator& sim);
  // Rebuilds both lists: the last library listed is selected.
  void ShowLoadedLibraries();
  // Appends to the processes list every program that uses LibName, each name once.
  void ShowLibraryProcessList(const std::string& LibName);

  void LibraryListViewItemClick();
  // Removes the selected library when no process uses it, as a person sees it now.
  void UnloadCommandClick();
  void FrequencyComboClick();
  // Unticked: every library no process uses goes at once.
  void NoAutoUnloadCheckClick();

  Frame LibraryFrame{"LibraryFrame", "Libraries"};
  ListView LibraryListView{"LibraryListView", {{"NAME", "Name", 1800}, {"REFCNT", "RefCnt", 900}}};
  Frame ProcessesFrame{"ProcessesFrame", "Processes"};
  ListBox ProcessesList{"ProcessesList"};
  Button UnloadCommand{"UnloadCommand", "UNLOAD"};
  Button RefreshCommand{"RefreshCommand", "REFRESH"};
  CheckBox NoAutoUnloadCheck{"NoAutoUnloadCheck", "Do not auto-unload"};
  CheckBox DoNotSwapOutCheck{"DoNotSwapOutCheck", "Do not swap out"};
  ComboBox FrequencyCombo{"FrequencyCombo", {"0", "1", "3", "5", "10"}};
  Timer RefreshTimer{"RefreshTimer"};

 private:
  // Removes library Pid, when it is still a loaded library that no process uses, through
  // a CPU window that holds it: its own CPU's for a CPU with memory of its own, else the
  // first CPU in use that shares the memory.
  void RemoveUnusedLibrary(int16_t Pid);
  SimForm* HolderOf(int16_t Pid) const;
  int16_t SelectedLibrary() const;
};

}  // namespace pentavore
