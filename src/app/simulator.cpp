#include "app/simulator.h"

#include <memory>

#include "app/sim_form.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/instruction_stats_form.h"
#include "compiler/window/program_tool_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "cpu/console_wiring.h"
#include "cpu/io_device_form.h"
#include "memory/memory_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_tree_form.h"
#include "os/monitor/shared_lib_form.h"
#include "os/monitor/resources_form.h"
#include "shell/help_info_form.h"
#include "shell/message_form.h"

namespace pentavore {

// What a task stood inside goes once it has returned, a closed CPU once nothing stands on
// it, and once the application is ending, the last wait to return lets the windows go.
Simulator::Simulator(Platform& platform) : ShellServices(platform) {
  Host().Tasks().AfterEachReturn = [this] {
    LeftBehind.FreeThoseLeftAlone();
    ReleaseWindowsWhenIdle();
    ReleaseClosedCpusWhenIdle();
  };
  ReleaseTimer_.Attach(Host());
  ReleaseTimer_.Tick = [this] {
    ReleaseTimer_.SetEnabled(false);
    ReleaseClosedCpusWhenIdle();
  };
}

Simulator::~Simulator() {
  Host().Tasks().AfterEachReturn = nullptr;
  // A task still waiting refers to the windows: it is unwound while they are all there.
  Host().Tasks().EndWaiting();
  // CPU windows first: their tool windows still reach the once-only windows as they go.
  for (auto& window : CpuWindows_) window.reset();
  if (IODeviceFrm) IODeviceFrm->Connections = nullptr;
}

SimForm* Simulator::StartCpu() {
  if (FreeCpuSlot() < 0) {
    ShowMessage("Number of CPUs cannot exceed " + std::to_string(kMaxCPUs), MessageStyle::Exclamation);
    return nullptr;
  }
  auto window = std::make_unique<SimForm>(*this);
  Announce(*window);
  try {
    window->InitialiseCPUInstance();
  } catch (...) {
    // A half-built window must not stay reachable through the CPU table.
    for (auto& entry : CPUTable)
      if (entry.CPUWindow == window.get()) entry = CPUTableEntry{};
    throw;
  }
  const int16_t number = window->MyProcessorNo;
  for (Form* own : window->OwnWindows()) own->CPUNumber = number;
  CpuWindows_[number] = std::move(window);
  return CpuWindows_[number].get();
}

int16_t Simulator::FreeCpuSlot() const {
  for (int16_t number = 0; number < kMaxCPUs; ++number)
    if (!CPUTable[number].InUse && !CpuWindows_[number]) return number;
  return -1;
}

CPUIdentity Simulator::IdentityOfCPU(int16_t CPUNo) const {
  if (CPUNo < 0 || CPUNo >= kMaxCPUs) return {CPUNo, kNoIdentity};
  return {CPUNo, CPUTable[static_cast<size_t>(CPUNo)].Start};
}

bool Simulator::CPUStillThere(const CPUIdentity& CPU) const {
  if (CPU.Number < 0 || CPU.Number >= kMaxCPUs) return false;
  const CPUTableEntry& entry = CPUTable[static_cast<size_t>(CPU.Number)];
  return entry.InUse && entry.Start == CPU.Start;
}

void Simulator::ReleaseClosedCpusSoon() { ReleaseTimer_.SetEnabled(true); }

// A closed CPU whose release waited for the last task to return goes now.
void Simulator::ReleaseClosedCpusWhenIdle() {
  if (Ending_) return;
  for (int16_t number = 1; number < kMaxCPUs; ++number) {
    const SimForm* cpu = CpuWindows_[static_cast<size_t>(number)].get();
    if (cpu && cpu->OSUserFrm && cpu->OSUserFrm->CPUClosing) cpu->OSUserFrm->ReleaseCPUIfClosed();
  }
}

// The window owns its tool windows, so nothing of the closed CPU stays behind.
void Simulator::ReleaseCpu(int16_t number) {
  if (number <= 0 || number >= kMaxCPUs) return;
  CPUTable[number] = CPUTableEntry{};
  CpuWindows_[number].reset();
}

SimForm* Simulator::Cpu(int number) const {
  if (number < 0 || number >= kMaxCPUs || !CPUTable[number].InUse) return nullptr;
  return CPUTable[number].CPUWindow;
}

int16_t Simulator::CountActiveCPUs() const {
  int16_t count = 0;
  for (const auto& entry : CPUTable)
    if (entry.InUse) ++count;
  return count;
}

void Simulator::LoadOnceOnlyWindows() {
  if (!MemoryFrm) Announce(*(MemoryFrm = std::make_unique<MemoryForm>(*this)));
  if (!OSLogFrm) {
    Announce(*(OSLogFrm = std::make_unique<OSLogForm>(*this)));
    ConnectOSListeners();
  }
  ResourcesWindow();
  ProcessListWindow();
  CPUUtilisationWindow();
  SharedLibWindow();
  if (!CompilerUserFrm) Announce(*(CompilerUserFrm = std::make_unique<CompilerUserForm>(*this)));
  if (!IODeviceFrm) Announce(*(IODeviceFrm = std::make_unique<IODeviceForm>(*this)));
  if (!ConsoleLinks) IODeviceFrm->Connections = (ConsoleLinks = std::make_unique<ConsoleWiring>(*this)).get();
  if (!ProgramToolFrm) Announce(*(ProgramToolFrm = std::make_unique<ProgramToolForm>(*this)));
  if (!HelpInfoFrm) Announce(*(HelpInfoFrm = std::make_unique<HelpInfoForm>(*this)));
  if (!MessageFrm) Announce(*(MessageFrm = std::make_unique<MessageForm>(*this)));
}

// The main memory window writes into the OS activity log, tells every OS window the
// replacement policy chosen and charts its use in the utilisation window.
void Simulator::ConnectOSListeners() {
  MemoryFrm->Listeners.WriteToLog = [this](int16_t OSNo, const std::string& Text, int16_t DetailLevel) {
    OSLogFrm->WriteToLog(OSNo, Text, DetailLevel);
  };
  MemoryFrm->Listeners.ReplacementPolicyChosen = [this](int16_t Policy) {
    for (const CPUTableEntry& entry : CPUTable)
      if (entry.OSWindow) entry.OSWindow->ReplacementPolicy = static_cast<PageReplacement>(Policy);
  };
  MemoryFrm->Listeners.SetMemChartData = [this](int32_t FreeMem, int32_t AllocMem, int32_t SwapMem) {
    CPUUtilisationWindow().SetMemChartData(FreeMem, AllocMem, SwapMem);
  };
  MemoryFrm->Listeners.SetSwapMemChartData = [this](int32_t SwapMem) {
    CPUUtilisationWindow().SetSwapMemChartData(SwapMem);
  };
}

// The table tells each process's own OS of its resource events: the OS window of the CPU
// table entry of its OS number, once that window takes them.
ResourcesForm& Simulator::ResourcesWindow() {
  if (ResourcesFrm) return *ResourcesFrm;
  if (!ResourceAllocGraphFrm) Announce(*(ResourceAllocGraphFrm = std::make_unique<ResourceAllocGraphForm>(*this)));
  Announce(*(ResourcesFrm = std::make_unique<ResourcesForm>(*this, *ResourceAllocGraphFrm)));
  ResourceAllocGraphFrm->Resources = ResourcesFrm.get();
  ResourceAllocGraphFrm->ShowPCBInfo = [this](int16_t CPUNo, int16_t Pid) {
    if (CPUNo < 0 || CPUNo >= kMaxCPUs) return;
    if (OSUserForm* os = CPUTable[static_cast<size_t>(CPUNo)].OSWindow) os->ShowPCBInfo(Pid);
  };
  ResourcesFrm->Table.EventsOf = [this](int16_t OSNo) -> ResourceEvents* {
    if (OSNo < 0 || OSNo >= kMaxCPUs) return nullptr;
    return dynamic_cast<ResourceEvents*>(CPUTable[static_cast<size_t>(OSNo)].OSWindow);
  };
  return *ResourcesFrm;
}

ProcessListForm& Simulator::ProcessListWindow() {
  if (!ProcessListFrm) {
    ProcessTreeWindow();
    Announce(*(ProcessListFrm = std::make_unique<ProcessListForm>(*this)));
  }
  return *ProcessListFrm;
}

ProcessTreeForm& Simulator::ProcessTreeWindow() {
  if (!ProcessTreeFrm) Announce(*(ProcessTreeFrm = std::make_unique<ProcessTreeForm>(*this)));
  return *ProcessTreeFrm;
}

CPUUtilisationForm& Simulator::CPUUtilisationWindow() {
  if (!CPUUtilisationFrm) Announce(*(CPUUtilisationFrm = std::make_unique<CPUUtilisationForm>(*this)));
  return *CPUUtilisationFrm;
}

SharedLibForm& Simulator::SharedLibWindow() {
  if (!SharedLibFrm) Announce(*(SharedLibFrm = std::make_unique<SharedLibForm>(*this)));
  return *SharedLibFrm;
}

int16_t Simulator::GetResourceCount() { return ResourcesWindow().GetResourceCount(); }

SymbolTableForm& Simulator::SymbolTableWindow() {
  if (!SymbolTableFrm) Announce(*(SymbolTableFrm = std::make_unique<SymbolTableForm>(*this)));
  return *SymbolTableFrm;
}

// A compilation holds the tree across its pauses: the window it writes into stays until it
// has returned, whatever the close box does meanwhile.
ASTForm& Simulator::ASTWindow() {
  if (!ASTFrm) Announce(*(ASTFrm = std::make_unique<ASTForm>(*this)));
  Host().Tasks().StandInside(ASTFrm.get());
  return *ASTFrm;
}

// A window that goes leaves the stay-on-top registry first.
void Simulator::UnloadASTWindow() {
  if (!ASTFrm) return;
  SetStayOnTop(0, *ASTFrm);
  LeftBehind.Free(std::move(ASTFrm));
}

SubFunListForm& Simulator::SubFunListWindow() {
  if (!SubFunListFrm) Announce(*(SubFunListFrm = std::make_unique<SubFunListForm>(*this)));
  return *SubFunListFrm;
}

ClassMapForm& Simulator::ClassMapWindow() {
  if (!ClassMapFrm) Announce(*(ClassMapFrm = std::make_unique<ClassMapForm>(*this)));
  return *ClassMapFrm;
}

BinaryCodeForm& Simulator::BinaryCodeWindow() {
  if (!BinaryCodeFrm) Announce(*(BinaryCodeFrm = std::make_unique<BinaryCodeForm>(*this)));
  return *BinaryCodeFrm;
}

InstructionStatsForm& Simulator::InstructionStatsWindow() {
  if (!InstructionStatsFrm) Announce(*(InstructionStatsFrm = std::make_unique<InstructionStatsForm>(*this)));
  return *InstructionStatsFrm;
}

// ---------------------------------------------------------------------------
// Error reporter

void Simulator::ReportProgramError(int16_t ErrNumber, const std::string& ErrText, const std::string& Source,
                                   bool Quiet) {
  if (ErrNumber <= 0) return;
  std::string title = "Error " + std::to_string(ErrNumber);
  if (!Source.empty()) title += " - " + Source;
  Host().SetMousePointer(MousePointer::Default);

  if (ErrNumber < 1000) {
    if (CompilerUserFrm && CompilerUserFrm->CompilingSourceCode) {
      auto& boxes = CompilerUserFrm->ProgressTextBox;
      const size_t index = static_cast<size_t>(CompilerUserFrm->CurrentSourceIndex);
      if (index < boxes.size()) {
        RichText& progress = *boxes[index];
        progress.Append({"\r\n"});
        progress.Append({"Compiler encountered an unexpected error - Please report the following error: (" +
                             std::to_string(ErrNumber) + ") " + ErrText,
                         0x0000FF, true});
        progress.Append({"\r\n"});
      }
      return;
    }
    ShowMessage("*** FOLLOWING SIMULATOR PROGRAM ERROR DETECTED: \"(" + std::to_string(ErrNumber) + ") " + ErrText +
                    "\". PLEASE REPORT THIS ERROR!",
                MessageStyle::Critical);
    return;
  }
  if (Quiet) return;
  ToggleStayOnTopWindows();
  Host().MessageBox(ErrText, MessageStyle::Critical, title, false);
  ToggleStayOnTopWindows();
}

}  // namespace pentavore
