#include "loader/program_loader.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "cpu/interrupt_vectors_form.h"
#include "loader/instruction_transfer.h"
#include "loader/os_services.h"
#include "loader/program_identity.h"
#include "loader/program_list_rows.h"
#include "loader/routine_profiling.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/program_creation.h"
#include "shell/number_text.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kSourceChangedError = 3001;
constexpr int16_t kBaseNotNumericError = 3003;
constexpr int16_t kAddressInUseError = 3004;
constexpr int16_t kAlreadyUploadedError = 3005;
constexpr int16_t kUploadFailedError = 3006;
constexpr int16_t kSameBaseError = 3007;
constexpr int16_t kOutOfMemorySpaceError = 4010;
constexpr int16_t kLibraryPagesError = 4020;
// What the loader reports for a fault that is not one of the system's own errors.
constexpr int16_t kInternalFault = 51;
const std::string kLineBreak = "\r\n";

// The compiled program, taken from the compiler's tables before the first CPU is loaded:
// the transfer's assembly fills those tables with each CPU's copy.
struct CompiledProgram {
  std::string Name;
  int16_t DataTop = 0;
  bool IsLibrary = false;
  std::vector<CodeEntry> Code;
  std::vector<StringLiteral> Literals;
  std::vector<SubroutineEntry> Subroutines;
  std::vector<GuardBlock> GuardBlocks;
  std::array<int16_t, 6> Vectors{-1, -1, -1, -1, -1, -1};
  int16_t CodeSize = 0;
  int16_t StartAddress = 0;
  uint32_t CRC = 0;
  bool Profiling = false;
  bool ProfileAll = false;
};

template <class T>
std::vector<T> FirstOf(const std::vector<T>& Table, int Count) {
  const auto n = static_cast<size_t>(std::clamp<int>(Count, 0, static_cast<int>(Table.size())));
  return {Table.begin(), Table.begin() + static_cast<std::ptrdiff_t>(n)};
}

CompiledProgram TakeCompiledProgram(const Simulator& Sim, const CompilerUserForm& Window) {
  const CompilerState& s = Sim.Compiler;
  CompiledProgram program;
  program.Name = s.ProgramName;
  program.DataTop = s.NextDataAddress;
  program.IsLibrary = s.CompilingLibrary;
  program.Code = FirstOf(s.CodeBuffer, s.CodeCount);
  program.Literals = FirstOf(s.StringLiteralPool, s.StringLiteralCount);
  program.Subroutines = FirstOf(s.SubroutineTable, s.SubroutineCount);
  program.GuardBlocks = FirstOf(s.GuardBlockTable, s.GuardBlockCount);
  for (size_t i = 0; i < program.Vectors.size() && i < s.CompiledVectorTable.size(); ++i)
    program.Vectors[i] = s.CompiledVectorTable[i];
  program.CodeSize = static_cast<int16_t>(std::atoi(Window.CodeSizeTextBox.Text().c_str()));
  program.StartAddress = static_cast<int16_t>(std::atoi(Window.StartAddressTextBox.Text().c_str()));
  program.CRC = static_cast<uint32_t>(Window.GetCRC32OfCode());
  program.Profiling = !program.Subroutines.empty() && Window.ProfilingReqCheck.Ticked();
  program.ProfileAll = Window.AllProfilesCheck.Ticked();
  return program;
}

// ---------------------------------------------------------------------------
// The base address

// A typed base: a number that is not negative, rounded halves to even.
int16_t TypedBase(const std::string& Text, int16_t CodeSize) {
  const std::string trimmed(SupportModule::TrimBlanks(Text));
  char* end = nullptr;
  const double value = trimmed.empty() ? -1 : std::strtod(trimmed.c_str(), &end);
  if (trimmed.empty() || end != trimmed.c_str() + trimmed.size() || !std::isfinite(value) || value < 0)
    throw SimError(kBaseNotNumericError, "Base address must be numeric and positive integer");
  const double base = std::nearbyint(value);
  if (base + CodeSize > kCodeSpaceEnd) throw SimError(kBadBaseAddressError, "Bad base address specified");
  return static_cast<int16_t>(base);
}

// A typed base must neither be another program's base nor fall inside or around one.
void CheckTypedBase(const Simulator& Sim, int16_t Base, int16_t CodeSize, bool Sharing, int16_t CPUNumber) {
  auto counts = [&](const ProcessRecord& r) { return r.InUse && (Sharing || r.RunningCPU == CPUNumber); };
  for (const ProcessRecord& record : Sim.ProcessTable)
    if (counts(record) && record.BaseAddress == Base)
      throw SimError(kSameBaseError, "Program " + record.ProgramName + " with the same base address already exists!");
  for (const ProcessRecord& record : Sim.ProcessTable) {
    if (!counts(record)) continue;
    const int start = record.BaseAddress, end = record.BaseAddress + record.CodeSize;
    if ((start < Base && end > Base) || (start > Base && start < Base + CodeSize))
      throw SimError(kAddressInUseError, "Address " + std::to_string(Base) + " is already in use");
  }
}

int16_t ChooseBase(const Simulator& Sim, const CompilerUserForm& Window, const CompiledProgram& Program, bool Sharing,
                   const UploadRequest& Request) {
  const std::string& text = Window.BaseAddressTextBox.Text();
  if (text != "-1" && !Window.AutoBaseAddressCheck.Ticked()) {
    const int16_t base = TypedBase(text, Program.CodeSize);
    CheckTypedBase(Sim, base, Program.CodeSize, Sharing, Request.CPUNumber.value_or(0));
    return base;
  }
  return GetFreeCodeSpaceBase(Sim, Program.CodeSize, Request.CPUNumber.value_or(0));
}

// ---------------------------------------------------------------------------
// One CPU's record

std::string InstructionText(const CodeEntry& Entry) {
  std::string text = Entry.Mnemonic;
  if (!Entry.Op1.empty()) text += " " + Entry.Op1;
  if (!Entry.Op2.empty()) text += ", " + Entry.Op2;
  return text;
}

// CPU Number is still in the table with this window: not closed during a wait of the load.
// The window is only compared, never reached: a CPU released meanwhile has none.
bool CpuStillInUse(const Simulator& Sim, int16_t Number, const SimForm* Window) {
  if (Number < 0 || Number >= kMaxCPUs) return false;
  const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(Number)];
  return entry.InUse && entry.CPUWindow == Window;
}

int16_t PageCount(int16_t DataTop) {
  return static_cast<int16_t>(std::max(1, (std::max<int>(DataTop, 0) + kDataPageSize - 1) / kDataPageSize));
}

// What a load changes outside the record, undone when a later step fails.
struct LoadOnCpu {
  Simulator& Sim;
  SimForm& Cpu;
  const CompiledProgram& Program;
  int16_t Base;
  bool Sharing;
  std::optional<int16_t> CPUNumber;
  int16_t Pid = -1;
  bool Listed = false;
  bool SuspendedOS = false;

  void Run();
  void TakeBack();

 private:
  // The load waits (the memory delay, a yield, a notice): a CPU closed meanwhile gets no
  // more of the program, and what it has is taken back.
  void CheckCpuStillInUse() const {
    if (!CpuStillInUse(Sim, Cpu.MyProcessorNo, &Cpu)) throw SimError(kUploadFailedError, "Program upload failed!");
  }
  // A session holds the CPU from its take-over to its hand-back, a process perhaps standing
  // on it between two instructions: its program, base and PC are the session's.
  bool HeldBySession() const { return Sim.CPUTable[static_cast<size_t>(Cpu.MyProcessorNo)].TakenOver; }
  void SuspendOS();
  void ResumeOS();
  void FillRecord(ProcessRecord& Record, int16_t Pages);
  void GiveData(int16_t Pages);
  void List(bool Running);
  void Enable();
  void ProgressLine(const std::string& Text) {
    if (CompilerUserForm* window = Sim.CompilerUserFrm.get()) window->CurrentProgressBox().InsertAtCaret(Text);
  }
};

void LoadOnCpu::FillRecord(ProcessRecord& Record, int16_t Pages) {
  const int16_t cpu = Cpu.MyProcessorNo;
  Record.ClearSavedRegisters(Sim.RegisterCount);
  Record.InterruptVectors = Program.Vectors;
  Record.BaseAddress = Record.SavedBaseAddress = Base;
  Record.DataTop = Program.DataTop;
  Record.DataPages = Pages;
  Record.AllocMemBlocks = {AllocMemEntry{0, -1}};
  Record.DataStrings = Program.Literals;
  Record.DataStringCount = static_cast<int16_t>(Program.Literals.size());
  Record.StoredInstructions.clear();
  for (const CodeEntry& entry : Program.Code)
    Record.StoredInstructions.push_back(StoredInstruction{.BreakPoint = false,
                                                          .Instruction = InstructionText(entry),
                                                          .InstType = 0,
                                                          .RAWDependency = entry.RawDependency,
                                                          .WAWDependency = entry.WawDependency,
                                                          .RAWRefDependency = entry.RawReference,
                                                          .WAWRefDependency = entry.WawReference});
  Record.InUse = true;
  Record.SwappedOut = false;
  Record.IsLibrary = Program.IsLibrary ? int16_t{-1} : int16_t{0};
  Record.RecordKind = RecordKinds::RootProgram;
  Record.ProgramName = Program.Name;
  Record.StartAddress = Record.SavedPC = Program.StartAddress;
  Record.CodeSize = Program.CodeSize;
  Record.RootIndex = Record.CloneIndex = Pid;
  Record.ParentIndex = 0;
  Record.ProcessState = ProcessStates::Loaded;
  for (auto* flags : {&Record.ResourcesAllocated, &Record.ResourcesAllocatedWork, &Record.ResourcesRequested,
                      &Record.RequestNoBlock, &Record.DeadlockMarks})
    flags->assign(static_cast<size_t>(LoaderOS::GetResourceCount(Sim)), false);
  Record.SwappedPageCount = Pages;
  Record.RunningCPU = Record.OSNo = Sharing ? int16_t{-1} : *CPUNumber;
  Record.OwnerCPU = Sim.CPUTable[static_cast<size_t>(cpu)].LooselyCoupled == 1 ? cpu : int16_t{-1};
  for (const GuardBlock& block : Program.GuardBlocks)
    Record.ExceptionHandlers.push_back(ExceptionHandlerRange{block.StartAddress, block.HandlerAddress});
  Record.ExceptionHandlerCount = static_cast<int16_t>(Program.GuardBlocks.size());
  if (Program.Profiling) {
    BuildRoutineProfile(Record, Program.Subroutines, Program.ProfileAll);
  } else {
    Record.ProfilingOn = false;
  }
  if (Program.IsLibrary && !Program.Subroutines.empty()) {
    Record.Exports = Program.Subroutines;
    Record.ExportCount = static_cast<int16_t>(Program.Subroutines.size());
  }
  Record.CodeBytes.assign(static_cast<size_t>(std::max<int16_t>(Program.CodeSize, 0)) + 1, 0);
  size_t at = 0;
  for (const CodeEntry& entry : Program.Code)
    for (const uint8_t byte : entry.Code.View())
      if (at < Record.CodeBytes.size()) Record.CodeBytes[at++] = byte;
  Record.CodeCRC = Program.CRC;
}

// The data memory with its first word cleared and the string literals in place.
void LoadOnCpu::GiveData(int16_t Pages) {
  GiveDataMemory(Cpu, NewProgram{Pid, Program.Name, Program.StartAddress, Base}, Pages);
  DataMemory& memory = Sim.ProcessTable[static_cast<size_t>(Pid)].DataMemoryWindow->Memory;
  memory.WriteMemoryWord(0, 0, 0, false);
  for (const StringLiteral& literal : Program.Literals) {
    const int page = literal.Address / kDataPageSize;
    if (literal.Address < 0 || page >= kMaxDataPages) throw SimError(kOutOfMemorySpaceError, "Out of memory space");
    memory.WriteMemoryString(static_cast<int16_t>(page), static_cast<int16_t>(literal.Address % kDataPageSize),
                             literal.Text, true);
    Sim.Host().DoEvents();
  }
}

void LoadOnCpu::List(bool Running) {
  const int16_t cpu = Cpu.MyProcessorNo;
  ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
  ListView& list = Cpu.ProgramInfoListView;
  const int row = AddProgramListRow(Cpu, Program.Name, Pid, Base, Program.StartAddress, Program.IsLibrary ? "L" : "R");
  Listed = true;
  list.SetCell(row, "TEMPUNIQUEID", std::to_string(Cpu.TempUniqueIdCounter++));
  if (Program.IsLibrary) {
    for (Button* button :
         {&Cpu.ResetCommandButton, &Cpu.ShowPCBCommand, &Cpu.ShareCommandButton, &Cpu.DeleteCommandButton,
          &Cpu.ShowMemoryCommand, &Cpu.ResetCommand, &Cpu.RemProgCommand, &Cpu.StepCommand, &Cpu.RunCommand})
      button->SetEnabled(false);
  } else if (OSUserForm* os = Cpu.OSUserFrm) {
    os->AddProgramEntry(Program.Name, Pid);
    os->DispProfileOnExitCheck.SetEnabled(Program.Profiling);
  }
  if (!Running) list.SetSelectedIndex(row);
  record.ProgramListRows[static_cast<size_t>(cpu)] = static_cast<int16_t>(row);
}

void LoadOnCpu::Enable() {
  Simulator& sim = Sim;
  const bool library = Program.IsLibrary;
  if (LoaderOS::IsRunning(Cpu.OSUserFrm) || Cpu.MachineBusy() || HeldBySession()) return;
  if (!library)
    for (Button* button : {&Cpu.StepCommand, &Cpu.RunCommand, &Cpu.ShareCommandButton, &Cpu.ResetCommandButton,
                           &Cpu.ShowPCBCommand, &Cpu.DeleteCommandButton})
      button->SetEnabled(true);
  for (Button* button : {&Cpu.ShowMemoryCommand, &Cpu.RemoveCommandButton, &Cpu.RemProgCommand, &Cpu.ClearCommandButton,
                         &Cpu.ProgMemCommand, &Cpu.ResetCommand})
    button->SetEnabled(true);
  sim.Host().BringToForeground(Cpu);
  Cpu.BaseAddress = Base;
  Cpu.BaseRegTextBox.SetText(std::to_string(Base));
  if (Cpu.MemoryListView.Count() == 0) return;
  Cpu.Registers.PCRegisterVirtual = Program.StartAddress;
  Cpu.PCRegister = Program.StartAddress;
  Cpu.ShowInstAtPCAddress(true);
  if (!library)
    for (Button* button : {&Cpu.RunCommand, &Cpu.StepCommand}) button->SetEnabled(true);
  for (Button* button :
       {&Cpu.SaveCommand, &Cpu.FetchCommand, &Cpu.AddNewCommand, &Cpu.AssembleCommand, &Cpu.OptimizeCommand})
    button->SetEnabled(true);
  for (Button* button : {&Cpu.DecodeCommand, &Cpu.ExecuteCommand}) button->SetEnabled(false);
}

void LoadOnCpu::Run() {
  const int16_t pages = PageCount(Program.DataTop);
  // Ten pages are all a process may have: refused before anything is taken.
  if (pages > kMaxDataPages) throw SimError(kOutOfMemorySpaceError, "Out of memory space");
  if (Program.IsLibrary && pages > 1)
    throw SimError(kLibraryPagesError, "Compiler limitation - Library can only have one data page");
  Pid = TakeLowestFreeSlot(Sim.ProcessTable, Sim.Identities);
  {
    // The slot is taken at once: the data memory waits, and meanwhile another load or a new
    // process must neither take this slot nor place code over this program's range.
    ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
    record.InUse = true;
    record.ProgramName = Program.Name;
    record.BaseAddress = Base;
    record.CodeSize = Program.CodeSize;
    record.RunningCPU = record.OSNo = Sharing ? int16_t{-1} : *CPUNumber;
    record.DataPages = pages;
    record.AllocatedPages = 0;
  }
  GiveData(pages);
  CheckCpuStillInUse();
  FillRecord(Sim.ProcessTable[static_cast<size_t>(Pid)], pages);

  // A CPU stopped while its last run step still stands in the middle of an instruction (a
  // read of slow memory) runs until that step is over: its program and pipelines are that
  // step's until then.
  const bool running = Cpu.MachineBusy();
  // On a CPU that runs, or that a session holds, the program is only listed.
  const bool onlyListed = running || HeldBySession();
  if (!running) SuspendOS();
  ProgressLine(kLineBreak + "Uploading code to code memory of CPU " + std::to_string(Cpu.MyProcessorNo) +
               "...Please wait" + kLineBreak);
  if (!onlyListed) {
    Cpu.BaseAddress = Base;
    Cpu.BaseRegTextBox.SetText(std::to_string(Base));
    Cpu.InstLocation = Base;
    Cpu.UndoActionsPtr = 0;
  }
  List(onlyListed);
  if (!TransferProcessInstToMem(Cpu, Pid, TransferOptions{}) || !Cpu.Code.UpdateMemoryInstructions(true))
    throw SimError(kUploadFailedError, "Program upload failed!");
  CheckCpuStillInUse();
  Cpu.ValidateJumpAddresses(Base);
  Cpu.ProgramListComboItemData.push_back(Pid);
  Cpu.ProgramListCombo.AddItem(Program.Name);
  Cpu.ProgramListCombo.SetListIndex(Cpu.ProgramListCombo.ListCount() - 1);
  // A CPU started, or taken over, during the load keeps its run: the program is only listed there.
  if (!onlyListed && !Cpu.MachineBusy() && !HeldBySession()) {
    for (int16_t i = 0; i < 6; ++i)
      if (Program.Vectors[static_cast<size_t>(i)] != -1 && Cpu.IntVectorsFrm)
        Cpu.IntVectorsFrm->SetInterruptVectorAddress(static_cast<int16_t>(i + 1),
                                                     Program.Vectors[static_cast<size_t>(i)]);
    const int selected = Cpu.MemoryListView.SelectedIndex();
    if (selected >= 0) Cpu.MemoryListView.SetItemIcon(selected, "", "");
    // The new program is ready to run at once, as the current program (the one that was
    // current keeps its context): nothing of the last run (cached code included) may meet it.
    Cpu.Run.ResetProgramForRun(Pid);
    Cpu.SelectedProgram = Pid;
  }
  Cpu.Code.UpdateCodeSpaceInfo();
  ProgressLine("Completed..." + kLineBreak);
  ResumeOS();
  Enable();
}

// An OS that runs its scheduler is suspended while the code goes in; one the user had
// suspended already stays as it is.
void LoadOnCpu::SuspendOS() {
  OSUserForm* os = Cpu.OSUserFrm;
  if (!LoaderOS::IsRunning(os) || LoaderOS::IsSuspended(*os)) return;
  LoaderOS::ToggleSuspendResumeStates(*os);
  SuspendedOS = true;
}

// Resumes only what the load suspended and is suspended still: a RESUME, or a stop of the
// OS, pressed during the load stands.
void LoadOnCpu::ResumeOS() {
  OSUserForm* os = Cpu.OSUserFrm;
  if (SuspendedOS && os && LoaderOS::IsRunning(os) && LoaderOS::IsSuspended(*os))
    LoaderOS::ToggleSuspendResumeStates(*os);
  SuspendedOS = false;
}

// A load that failed on this CPU leaves nothing of itself there.
void LoadOnCpu::TakeBack() {
  ResumeOS();
  if (Pid < 0 || Pid >= ProcessTableSize(Sim.ProcessTable)) return;
  ProcessRecord& record = Sim.ProcessTable[static_cast<size_t>(Pid)];
  if (Listed && record.InUse) Cpu.RemoveProgram(Pid);
  if (record.DataMemoryWindow) Sim.DataMemoryFrms.Release(record);
  record = ProcessRecord{};
}

// The CPU windows the load places the program on, taken before its first wait: the scan
// range it leaves for the OS is shared, and another action may set it while the load waits.
struct CpuToLoad {
  int16_t Number;
  SimForm* Window;
};
std::vector<CpuToLoad> CpusToLoad(Simulator& Sim, const UploadRequest& Request, bool Sharing) {
  Sim.ScanStartCPUNo = 0;
  Sim.ScanEndCPUNo = kMaxCPUs - 1;
  if (Request.CPUNumber) {
    const int16_t cpu = *Request.CPUNumber;
    if (cpu >= 0 && cpu < kMaxCPUs && Sim.CPUTable[static_cast<size_t>(cpu)].LooselyCoupled == 1)
      Sim.ScanStartCPUNo = Sim.ScanEndCPUNo = cpu;
  }
  std::vector<CpuToLoad> cpus;
  for (int16_t cpu = Sim.ScanStartCPUNo; cpu <= Sim.ScanEndCPUNo; ++cpu) {
    const CPUTableEntry& entry = Sim.CPUTable[static_cast<size_t>(cpu)];
    if (entry.InUse && entry.CPUWindow && !(Sharing && entry.LooselyCoupled == 1))
      cpus.push_back(CpuToLoad{cpu, entry.CPUWindow});
  }
  return cpus;
}

// While the load places code on a CPU, that CPU's window stays even if the user closes the
// CPU meanwhile: the load notices the close after its wait and takes its part back. A CPU
// closed meanwhile goes once the load has let it go.
class CpuHeldByLoad {
 public:
  explicit CpuHeldByLoad(SimForm& Cpu) : Sim_(Cpu.Simulation()), OS_(Cpu.OSUserFrm) {
    Sim_.Host().Tasks().StandOn(Cpu.MyProcessorNo);
    if (OS_) ++OS_->NestedWaits;
  }
  ~CpuHeldByLoad() {
    if (!OS_) return;
    --OS_->NestedWaits;
    if (OS_->CPUClosing && !OS_->InCycleOrWait()) Sim_.ReleaseClosedCpusSoon();
  }
  CpuHeldByLoad(const CpuHeldByLoad&) = delete;
  CpuHeldByLoad& operator=(const CpuHeldByLoad&) = delete;

 private:
  Simulator& Sim_;
  OSUserForm* OS_;
};

// Puts the pointer back whichever way the load ends.
struct LoadScope {
  Simulator& Sim;
  explicit LoadScope(Simulator& sim) : Sim(sim) { Sim.Host().SetMousePointer(MousePointer::Hourglass); }
  ~LoadScope() { Sim.Host().SetMousePointer(MousePointer::Default); }
  LoadScope(const LoadScope&) = delete;
  LoadScope& operator=(const LoadScope&) = delete;
};

UploadOutcome Upload(Simulator& Sim, CompilerUserForm& Window, const UploadRequest& Request) {
  const bool sharing = !Request.CPUNumber || *Request.CPUNumber < 0 || *Request.CPUNumber >= kMaxCPUs ||
                       Sim.CPUTable[static_cast<size_t>(*Request.CPUNumber)].LooselyCoupled == 0;
  const auto codeIndex = static_cast<size_t>(std::max<int16_t>(Window.CurrentCodeIndex, 0));
  if (codeIndex >= Window.CodeListView.size() || Window.CodeListView[codeIndex]->Count() == 0)
    return UploadOutcome::Loaded;
  const auto sourceIndex = static_cast<size_t>(std::max<int16_t>(Window.CurrentSourceIndex, 0));
  if (sourceIndex < Window.SourceTabs.size() && Window.SourceTabs[sourceIndex].SourceChanged &&
      Window.SourceTabs[sourceIndex].ModifiedSinceSave)
    throw SimError(kSourceChangedError, "Source changed. Please re-compile before uploading code.");

  const CompiledProgram program = TakeCompiledProgram(Sim, Window);
  const int16_t base = ChooseBase(Sim, Window, program, sharing, Request);
  if (Request.ProgBaseAddress) *Request.ProgBaseAddress = base;

  const int16_t c = sharing ? int16_t{0} : *Request.CPUNumber;
  const int16_t index =
      ProgramIsInProgramList(Sim, c, program.Name, program.CodeSize, program.StartAddress, program.CRC);
  const SimForm* listing = Sim.Cpu(c);
  const int16_t listed =
      listing ? UploadedProgramPid(Sim, *listing, program.Name, program.StartAddress, program.CRC) : int16_t{-1};
  // A program the window lists is loaded already; a record no window of these CPUs lists
  // is no reason to refuse.
  if (listed != -1) {
    const int16_t found = index != -1 ? index : listed;
    const int16_t foundBase = Sim.ProcessTable[static_cast<size_t>(found)].BaseAddress;
    if (Request.NoNotUploadedMsg) {
      if (Request.ProgBaseAddress) *Request.ProgBaseAddress = foundBase;
      return UploadOutcome::AlreadyLoaded;
    }
    throw SimError(kAlreadyUploadedError, "Program " + program.Name +
                                              " code is already uploaded [Base Addr = " + std::to_string(foundBase) +
                                              " Start Addr = " + std::to_string(program.StartAddress) + "]");
  }

  for (const CpuToLoad& cpu : CpusToLoad(Sim, Request, sharing)) {
    // A CPU closed while the load waited on an earlier one is passed over.
    if (!CpuStillInUse(Sim, cpu.Number, cpu.Window)) continue;
    const CpuHeldByLoad held(*cpu.Window);
    LoadOnCpu load{Sim, *cpu.Window, program, base, sharing, Request.CPUNumber};
    try {
      load.Run();
    } catch (...) {
      load.TakeBack();
      throw;
    }
  }
  return UploadOutcome::Loaded;
}

}  // namespace

UploadOutcome UploadProgram(Simulator& Sim, const UploadRequest& Request) {
  CompilerUserForm* window = Sim.CompilerUserFrm.get();
  if (!window) return UploadOutcome::Failed;
  // The OSs it suspends for the load, and their cycles already waiting, go on once it is done.
  const CooperativeTasks::HoldOthers heldTasks(Sim.Host().Tasks());
  const LoadScope scope(Sim);
  try {
    return Upload(Sim, *window, Request);
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description);
  } catch (const std::exception& error) {
    Sim.ReportProgramError(kInternalFault, error.what());
  }
  return UploadOutcome::Failed;
}

bool UploadProgramCode(Simulator& Sim, const UploadRequest& Request) {
  return UploadProgram(Sim, Request) == UploadOutcome::Loaded;
}

}  // namespace pentavore
