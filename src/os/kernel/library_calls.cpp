// Subroutines of shared libraries, linked when a program first calls them: the library is
// found in memory or loaded from its file, its export looked up and its data page shared.

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cache/data_cache_form.h"
#include "cache/inst_cache_form.h"
#include "memory/memory_page_form.h"
#include "memory/page_table_form.h"
#include "os/kernel/library_files.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_table.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

namespace LibraryErrors {
inline constexpr int16_t LibraryNotFound = 2801;
inline constexpr int16_t SubroutineNotFound = 2802;
}  // namespace LibraryErrors

constexpr int16_t kLibraryLogLevel = 2;
// The library's first data page is the one its code finds its data in.
constexpr int16_t kLibraryDataPage = 0;

SimError LibraryNotFound(const std::string& LibName) {
  return SimError(LibraryErrors::LibraryNotFound, "Unable to locate library " + LibName);
}

// The exported entry address of subroutine SubName (its key, "NAME/count"); none when the
// library does not export it.
std::optional<int16_t> ExportedEntry(const ProcessRecord& Library, const std::string& SubName) {
  const auto found = std::find_if(Library.Exports.begin(), Library.Exports.end(), [&SubName](const SubroutineEntry& entry) {
    return entry.IsExported && entry.Name == SubName;
  });
  if (found == Library.Exports.end()) return std::nullopt;
  return found->StartAddress;
}

// The call goes one library deeper, into code at Base.
void EnterLibrary(ProcessRecord& Caller, int16_t Base) {
  ++Caller.LibraryNesting;
  const auto depth = static_cast<size_t>(Caller.LibraryNesting);
  if (Caller.LibraryCallBases.size() <= depth) Caller.LibraryCallBases.resize(depth + 1);
  Caller.LibraryCallBases[depth] = Base;
}

// The caller's base is kept for the return in the call's frame, just above its return
// slot and below the arguments: the subroutine pops its arguments first, and its return
// (call 17) finds the base on top, over the return address and the frame mark. Outside a
// frame it stays on top.
void KeepCallerBase(SimForm& Cpu) {
  Cpu.PushToStack(Cpu.BaseAddress);
  ProgramStack& stack = Cpu.Stack;
  const int slot = stack.StackFrameReg + 2;
  if (slot < 0 || slot >= stack.Count()) return;
  const auto moveTopDown = [slot](auto& Column) { std::rotate(Column.begin() + slot, Column.end() - 1, Column.end()); };
  moveTopDown(stack.Values);
  moveTopDown(stack.Checks);
  moveTopDown(stack.InstAddrs);
  Cpu.RefreshStack();
}

}  // namespace

bool OSUserForm::LibraryCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  const int16_t subNameAddress = Cpu.PopFromStack();
  const int16_t libNameAddress = Cpu.PopFromStack();
  KeepCallerBase(Cpu);
  return CallLibrarySubroutine(CPUNo, Pid, subNameAddress, libNameAddress);
}

bool OSUserForm::CallLibrarySubroutine(int16_t CPUNo, int16_t Pid, int16_t SubNameAddress, int16_t LibNameAddress) {
  SimForm& cpu = *Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow;
  // Reading the names waits the memory delay, and a library load may wait too: a caller
  // that has gone meanwhile (another record perhaps in its slot) links nothing.
  const RecordIdentity calling = IdentityOfRecord(Sim.ProcessTable, Pid);
  try {
    // The names are in the data page of the code running now: the caller's own, or a
    // library's when one library calls another.
    MemoryPageForm* memory = Sim.ProcessTable[Pid].DataMemoryWindow;
    if (!memory || !memory->PageTableFrm) return EndLibraryCaller(CPUNo);
    const int16_t page = memory->PageTableFrm->Table.GetPageNoByCodeBaseAddress(cpu.BaseAddress);
    // A name the data memory cannot read is its own error, which it reports and which
    // stops the run and the OS; the caller ends, and the OS goes on.
    const bool cpuWasStopped = cpu.StopRun, osWasStopped = StopOS;
    const std::string libName = memory->Memory.ReadMemoryString(page, LibNameAddress, false);
    const std::string subName = memory->Memory.ReadMemoryString(page, SubNameAddress, false);
    if (cpu.StopRun != cpuWasStopped || StopOS != osWasStopped) {
      cpu.StopRun = cpuWasStopped;
      StopOS = osWasStopped;
      return EndLibraryCaller(CPUNo);
    }
    if (!RecordStillInUse(Sim.ProcessTable, calling)) return EndLibraryCaller(CPUNo);

    ProcessRecord& caller = Sim.ProcessTable[Pid];
    for (const LibraryRef& reference : caller.LibraryRefs) {
      if (reference.LibraryName != libName || reference.SubroutineName != subName) continue;
      EnterLibrary(caller, reference.LibraryBase);
      cpu.PushToStack(reference.SubroutineAddress);
      cpu.PushToStack(reference.LibraryBase);
      return true;
    }

    // A library the OS loads from its file may go with its last user: the next call loads it
    // again. One a person loaded stays until the person removes it, since it may have no file
    // to come back from and a later process may still call it.
    int16_t libPid = FindLoadedLibrary(libName, CPUNo);
    const bool loadedForTheCall = libPid == -1;
    if (loadedForTheCall) libPid = LoadLibraryForCaller(cpu, Pid, libName);
    // A library swapped out to make room for a load comes back, at a base of its own, before
    // it is called: its old base may hold another program's code by now.
    if (Sim.ProcessTable[libPid].SwappedOut && !cpu.SwapProgramIn(libPid, false)) LibraryNotInMemory(Pid, libName);
    if (!RecordStillInUse(Sim.ProcessTable, calling)) return EndLibraryCaller(CPUNo);
    ProcessRecord& library = Sim.ProcessTable[libPid];
    const int16_t base = library.BaseAddress;
    const std::optional<int16_t> entry = ExportedEntry(library, subName);
    if (!entry)
      throw SimError(LibraryErrors::SubroutineNotFound,
                     "Unable to locate subroutine " + subName + " in library " + libName);

    // Only a linked subroutine counts its process as a user of the library.
    ProcessRecord& linking = Sim.ProcessTable[Pid];
    linking.LibraryRefs.push_back({libName, libPid, base, subName, *entry});
    linking.LibraryRefCount = static_cast<int16_t>(linking.LibraryRefs.size());
    ++library.LibraryUserCount;
    if (loadedForTheCall) library.AttachedByOS = true;
    EnterLibrary(linking, base);
    PageSwapping(Sim, *this).ObtainLibraryPage(Pid, libPid, kLibraryDataPage, base);

    cpu.PushToStack(*entry);
    cpu.PushToStack(base);
    return true;
  } catch (const SimError& error) {
    return FailLibraryCall(CPUNo, error.Number, error.Description);
  }
}

int16_t OSUserForm::FindLoadedLibrary(const std::string& Name, int16_t CPUNo) const {
  // A CPU with memory of its own runs the libraries loaded there; the others, those of the
  // memory they share. A library at home in the other memory stands at a base that holds
  // other code here.
  const int16_t memory = Sim.CPUTable[static_cast<size_t>(CPUNo)].LooselyCoupled == 1 ? CPUNo : int16_t{-1};
  for (int16_t pid = 0; pid < ProcessTableSize(Sim.ProcessTable); ++pid) {
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (record.InUse && record.IsLibrary && record.ProgramName == Name && record.OwnerCPU == memory) return pid;
  }
  return -1;
}

// "Name.lib" in the working folder, then in its "Library" folder. A file that is no
// program file raises its reader's error before anything of it is loaded; a file that
// loads without a library of that name is passed over like a missing one.
int16_t OSUserForm::LoadLibraryForCaller(SimForm& Cpu, int16_t Pid, const std::string& Name) {
  for (const std::filesystem::path& file : LibraryFileCandidates(Sim.Host().WorkingFolder(), Name)) {
    const std::optional<std::string> content = ReadLibraryFile(file);
    if (!content) continue;
    CheckProgramFileContent(*content);
    if (!LoadLibraryContent(Cpu, *content)) continue;
    if (const int16_t libPid = FindLoadedLibrary(Name, Cpu.MyProcessorNo); libPid != -1) {
      WriteProcessLog(Pid, Name + " library successfully loaded", kLibraryLogLevel);
      return libPid;
    }
  }
  LibraryNotInMemory(Pid, Name);
}

void OSUserForm::LibraryNotInMemory(int16_t Pid, const std::string& Name) {
  WriteProcessLog(Pid, Name + " library not in memory", kLibraryLogLevel);
  throw LibraryNotFound(Name);
}

bool OSUserForm::FailLibraryCall(int16_t CPUNo, int16_t ErrorNumber, const std::string& ErrorText) {
  Sim.ReportProgramError(ErrorNumber, ErrorText, "CPU " + std::to_string(CPUNo) + ": IO Error");
  return EndLibraryCaller(CPUNo);
}

bool OSUserForm::EndLibraryCaller(int16_t CPUNo) {
  EndOfRunNotification(CPUNo, true);
  Sim.CPUTable[static_cast<size_t>(CPUNo)].CPUWindow->StopRun = true;
  return false;
}

void OSUserForm::LibraryReturnCall(int16_t CPUNo, SimForm& Cpu, int16_t Pid) {
  (void)CPUNo;
  // The code and data seen through the caches change with the base the CPU goes back to.
  if (Cpu.InstCacheFrm) Cpu.InstCacheFrm->FlushInstCache(false);
  if (Cpu.DataCacheFrm) Cpu.DataCacheFrm->FlushDataCache(false);
  ProcessRecord& caller = Sim.ProcessTable[Pid];
  // A return without a call in progress leaves the depth at none.
  caller.LibraryNesting = static_cast<int16_t>(std::max(caller.LibraryNesting - 1, -1));
}

}  // namespace pentavore
