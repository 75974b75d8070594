#pragma once
// "Process Control Block (PCB)": one process record as its control block, a snapshot taken
// when the window is made: the PCB lines, the saved registers with their watches and the
// saved program stack, and the buttons that step to the neighbouring PCBs. The window is
// destroyed when closed; the next request makes it anew.

#include <cstdint>
#include <optional>
#include <string>

#include "os/monitor/pcb_text.h"
#include "shell/tool_form.h"

namespace pentavore {

class OSUserForm;

class PCBForm : public ToolForm {
 public:
  explicit PCBForm(Simulator& sim);

  static std::string StateStr(int16_t State) { return PCBText::StateStr(State); }
  // Fills the window from record PIndex; CPUNo, when given, is the CPU it runs on.
  void DisplayPCBInfo(int16_t PIndex, int16_t OSNo, std::optional<int16_t> CPUNo = {});

  // The pid whose PCB the window shows.
  int16_t ProcessId = 0;
  // The chain mode the previous and next buttons pass on.
  bool ShowAllPCB = false;
  // The OS window the PCB was opened through, found by its CPU: none once that CPU has
  // closed, and the buttons then do nothing.
  OSUserForm* OSUserFrm() const;
  void SetOSUserFrm(const OSUserForm& OSWindow);

  // ---- Controls ----
  Frame PCBInfoFrame{"PCBInfoFrame", "PCB INFO"};
  TextBox PCBInfoTextBox{"PCBInfoTextBox"};
  Button PreviousPCBCommand{"PreviousPCBCommand", " PREVIOUS   PCB..."};
  Button NextPCBCommand{"NextPCBCommand", "NEXT  PCB..."};
  Frame StackFrame{"StackFrame", "PROGRAM STACK"};
  ListView StackListView{"StackListView", {{"STACKVALUE", "Val(D)", 1215, "0"}}};
  Frame RegSetFrame{"RegSetFrame", "REGISTER SET"};
  ListView RegSetListView{"RegSetListView",
                          {{"REGINDEX", "Reg", 700},
                           {"REGVALUE", "Val(D)", 1000, "0"},
                           {"WCONDITION", "C", 500},
                           {"WVALUE", "Val", 900},
                           {"GHOSTVALUE", "GVal", 0}}};

  // ---- Handlers ----
  void PreviousPCBCommandClick() { OpenNeighbour(PreviousPCBCommand); }
  void NextPCBCommandClick() { OpenNeighbour(NextPCBCommand); }
  void CloseCommandClick() override;
  void QueryClose() override { CloseCommandClick(); }

 private:
  void DeclareControls();
  void AddRegisterRows();
  // The running process's saved context is stale: only the PCB text stays in view.
  void ShowContextLists(bool Shown);
  void FillStackList(const ProcessRecord& Record);
  void FillRegisterList(const ProcessRecord& Record);
  void OpenNeighbour(const Button& Neighbour);
  // The check boxes show the saved watch flags only: a click on one is taken back.
  static void UndoCheck(ListView& List, int Row);
  int16_t OSNo_ = -1;
};

}  // namespace pentavore
