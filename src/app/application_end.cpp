// The end of the application. Closing CPU 0's window ends everything at once: every CPU
// stops, every OS session and wait ends, no timer ticks again, and every window goes. The
// close may come while a run step, an OS cycle or a wait is on its way (a click is taken
// while they yield), so the windows go only once the last of them has returned.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "compiler/window/ast_form.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/class_map_form.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/instruction_stats_form.h"
#include "compiler/window/program_tool_form.h"
#include "compiler/window/subroutine_list_form.h"
#include "compiler/window/symbol_table_form.h"
#include "cpu/console_wiring.h"
#include "cpu/interrupt_vectors_form.h"
#include "cpu/io_device_form.h"
#include "memory/memory_form.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_log_form.h"
#include "os/kernel/os_user_form.h"
#include "os/monitor/cpu_utilisation_form.h"
#include "os/monitor/pcb_form.h"
#include "os/monitor/process_list_form.h"
#include "os/monitor/process_tree_form.h"
#include "os/monitor/prog_profile_form.h"
#include "os/monitor/ready_queue_form.h"
#include "os/monitor/resource_alloc_graph_form.h"
#include "os/monitor/resources_form.h"
#include "os/monitor/shared_lib_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "pipeline/jpredict_table_form.h"
#include "programs/new_instruction_form.h"
#include "shell/help_info_form.h"
#include "shell/message_form.h"

namespace pentavore {
void Simulator::EndApplication() {
  if (Ending_) return;
  Ending_ = true;
  for (const auto& cpu : CpuWindows_) {
    if (!cpu) continue;
    cpu->StopRun = true;
    // Every wait of the OS ends as for a closed CPU: the suspension, START's wait for its
    // first process and the animations of its process-states view.
    if (OSUserForm* os = cpu->OSUserFrm) {
      os->CPUClosing = true;
      os->StopOS = true;
      os->SuspendRun = false;
    }
  }
  // The demo's note goes, and the demo ends at its next step.
  if (MessageFrm) MessageFrm->EndWithApplication();
  // The precise pauses end now rather than when the clock has counted them down.
  if (CompilerUserFrm) std::fill(CompilerUserFrm->WaitSlots.begin(), CompilerUserFrm->WaitSlots.end(), 0);
  StopEveryTimer();
  ReleaseWindowsWhenIdle();
}

// A task that waits is on its way out too: every wait ends once the application is ending.
bool Simulator::InProgress() {
  if (Host().Tasks().WaitingCount() > 0) return true;
  for (const auto& cpu : CpuWindows_)
    if (cpu && (cpu->TickInProgress || (cpu->OSUserFrm && cpu->OSUserFrm->InCycleOrWait()))) return true;
  return CompilerWorkspaceBusy || DemoModeActive || (BinaryCodeFrm && BinaryCodeFrm->SteppingDecodeUnderway());
}

void Simulator::ReleaseWindowsWhenIdle() {
  if (Ending_ && !InProgress()) ReleaseWindows();
}

void Simulator::StopEveryTimer() {
  for (const auto& cpu : CpuWindows_)
    if (cpu)
      for (Form* window : cpu->OwnWindows()) window->StopTimers();
  for (Form* window : std::initializer_list<Form*>{
           CompilerUserFrm.get(), MemoryFrm.get(), OSLogFrm.get(), IODeviceFrm.get(), ProgramToolFrm.get(),
           SymbolTableFrm.get(), ASTFrm.get(), SubFunListFrm.get(), ClassMapFrm.get(), BinaryCodeFrm.get(),
           InstructionStatsFrm.get(), HelpInfoFrm.get(), MessageFrm.get(), ResourceAllocGraphFrm.get(),
           ResourcesFrm.get(), ProcessTreeFrm.get(), ProcessListFrm.get(), CPUUtilisationFrm.get(),
           SharedLibFrm.get()})
    if (window) window->StopTimers();
}

// The windows of the processes first, then the CPU windows with every tool window they
// own, then the windows that exist once, in the order the Simulator itself would drop them.
void Simulator::ReleaseWindows() {
  for (ProcessRecord& record : ProcessTable) {
    if (record.PCBWindow) PCBFrms.Unload(*record.PCBWindow);
    if (record.ProfileWindow) ProfileFrms.Destroy(*record.ProfileWindow);
    DataMemoryFrms.Release(record);
  }
  for (size_t number = CpuWindows_.size(); number-- > 0;) {
    CPUTable[number] = CPUTableEntry{};
    CpuWindows_[number].reset();
  }
  SharedLibFrm.reset();
  CPUUtilisationFrm.reset();
  ProcessListFrm.reset();
  ProcessTreeFrm.reset();
  ResourcesFrm.reset();
  ResourceAllocGraphFrm.reset();
  if (IODeviceFrm) IODeviceFrm->Connections = nullptr;
  ConsoleLinks.reset();
  MessageFrm.reset();
  HelpInfoFrm.reset();
  InstructionStatsFrm.reset();
  BinaryCodeFrm.reset();
  ClassMapFrm.reset();
  SubFunListFrm.reset();
  if (ASTFrm) UnloadASTWindow();
  SymbolTableFrm.reset();
  ProgramToolFrm.reset();
  IODeviceFrm.reset();
  OSLogFrm.reset();
  MemoryFrm.reset();
  CompilerUserFrm.reset();
}

}  // namespace pentavore
