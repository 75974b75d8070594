#include "cpu/interrupt_vectors_form.h"

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/os_calls.h"
#include "os/kernel/os_user_form.h"
#include "programs/process_record.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int16_t kNoHandlerCandidate = 32767;
constexpr int kExceptionPlaces = 4;

// Whether any request count is other than 0: the window's six, or a process's.
bool AnyCountSet(const std::array<InterruptVectorEntry, kInterruptVectorCount>& Table) {
  return std::any_of(Table.begin(), Table.end(), [](const InterruptVectorEntry& Entry) { return Entry.Pending != 0; });
}

bool AnyCountSet(const std::array<int16_t, kInterruptVectorCount>& Counts) {
  return std::any_of(Counts.begin(), Counts.end(), [](int16_t Count) { return Count != 0; });
}

// The exception notice when a program has no handler for it.
std::string ExceptionNotice(int16_t ExceptionNo) {
  switch (ExceptionNo) {
    case 1:
      return "Exception: Integer divide by 0";
    case 2:
      return "Exception: Integer overflow";
    case 3:
      return "Exception: No memory";
    default:
      return "Unknown exception " + std::to_string(ExceptionNo);
  }
}

bool ReadVector(const std::string& Text, int16_t& Address) {
  try {
    return SupportModule::ParseNumber16(Text, Address);
  } catch (const SimError&) {
    return false;
  }
}

}  // namespace

InterruptVectorsForm::InterruptVectorsForm(Simulator& sim) : ToolForm(sim, "InterruptVectorsForm") {
  ScaleWidth = 5400;
  ScaleHeight = 3900;
  Add(VectorsFrame).Move(120, 120, 5160, 2880);
  for (int i = 0; i < kInterruptVectorCount; ++i) {
    const int top = 300 + i * 420;
    IntVectorTextBox[i].Caption = "INT" + std::to_string(i + 1);
    IntVectorTextBox[i].SetTag(std::to_string(i + 1));
    Add(IntLabel[i], &VectorsFrame).Move(120, top, 1560, 315);
    Add(IntVectorTextBox[i], &VectorsFrame).Move(1740, top, 1200, 315);
    Add(WatchInt[i], &VectorsFrame).Move(3000, top, 840, 315);
    Add(TrigCommandButton[i], &VectorsFrame).Move(3900, top, 1080, 315);
    EnableVectorControls(i, false);
    TrigCommandButton[i].Click = [this, i] { TrigCommandButtonClick(i); };
    IntVectorTextBox[i].ChangeEvent = [this, i] { IntVectorTextBoxChange(i); };
  }
  Add(ClearAllCommand).Move(2760, ScaleHeight - 555, 1320, 435);
  ClearAllCommand.Click = [this] { ClearAllCommandClick(); };
  AddWindowControls(true);
  UserTimer.Attach(sim.Host());
  UserTimer.Tick = [this] { UserTimerTimer(); };
  Add(UserTimer);
}

void InterruptVectorsForm::SetProcessorNo(int16_t CPUNo) { MyProcessorNo = CPUNo; }

SimForm& InterruptVectorsForm::Cpu() const { return *Sim.CPUTable.at(MyProcessorNo).CPUWindow; }

ProcessRecord* InterruptVectorsForm::RecordOf(int16_t ProcessId) const {
  if (ProcessId < 0 || ProcessId >= static_cast<int16_t>(Sim.ProcessTable.size())) return nullptr;
  return &Sim.ProcessTable[ProcessId];
}

// ---------------------------------------------------------------------------
// Vectors

void InterruptVectorsForm::EnableVectorControls(int Index, bool Enable) {
  WatchInt[Index].SetEnabled(Enable);
  TrigCommandButton[Index].SetEnabled(Enable);
}

void InterruptVectorsForm::ShowVector(int16_t IntNo) {
  const InterruptVectorEntry& entry = Sim.InterruptVectorTable[IntNo - 1];
  IntVectorTextBox[IntNo - 1].SetText(entry.Address == -1 ? std::string() : std::to_string(entry.Address));
  EnableVectorControls(IntNo - 1, entry.Address != -1);
}

void InterruptVectorsForm::SetInterruptVectorAddress(int16_t IntNo, int16_t IntAddr) {
  if (IntNo < 1 || IntNo > kInterruptVectorCount) return;
  InterruptVectorEntry& entry = Sim.InterruptVectorTable[IntNo - 1];
  entry.Set = IntAddr != -1;
  entry.Address = IntAddr;
  ShowVector(IntNo);
}

void InterruptVectorsForm::ClearInterruptVectors() {
  for (int16_t vector = 1; vector <= kInterruptVectorCount; ++vector) SetInterruptVectorAddress(vector, -1);
}

void InterruptVectorsForm::ResetInterruptState() {
  for (InterruptVectorEntry& entry : Sim.InterruptVectorTable) {
    entry.Set = false;
    entry.Pending = 0;
  }
  if (MyProcessorNo >= 0 && Sim.CPUTable[MyProcessorNo].CPUWindow) Cpu().InterruptInProgress = false;
  UserTimer.SetEnabled(false);
}

// A blank box takes the vector's controls away; a number gives them back.
void InterruptVectorsForm::IntVectorTextBoxChange(int Index) {
  const std::string& text = IntVectorTextBox[Index].Text();
  if (SupportModule::TrimBlanks(text).empty()) {
    EnableVectorControls(Index, false);
    return;
  }
  int16_t address = 0;
  if (ReadVector(text, address))
    EnableVectorControls(Index, true);
  else
    Sim.ShowMessage("Numeric int address is required", MessageStyle::Exclamation);
}

// ---------------------------------------------------------------------------
// Requests

bool InterruptVectorsForm::HandlerRowExists(int16_t HandlerAddress) const {
  const int32_t physical = HandlerAddress + Cpu().BaseAddress;
  return physical >= 0 && physical <= INT16_MAX && Cpu().Code.FindRowByAddress(static_cast<int16_t>(physical)) >= 0;
}

void InterruptVectorsForm::RequestInterrupt(int16_t IntNo, const std::string& VectorText, int16_t ProcessId) {
  ProcessRecord* process = RecordOf(ProcessId);
  if (!process) return;
  if (process->InterruptVectors[IntNo - 1] != -1) {
    ++process->PendingInterrupts[IntNo - 1];
    return;
  }
  int16_t address = 0;
  if (ReadVector(VectorText, address)) {
    InterruptVectorEntry& entry = Sim.InterruptVectorTable[IntNo - 1];
    entry.Address = address;
    entry.Set = true;
    ++entry.Pending;
    return;
  }
  if (IntNo == Interrupts::ConsoleInput || IntNo == Interrupts::Timer || IntNo == Interrupts::Software) return;
  NoHandler("There is no handler for interrupt " + std::to_string(IntNo), MessageStyle::Exclamation);
}

void InterruptVectorsForm::NoHandler(const std::string& Notice, int Style) {
  Sim.ShowMessage(Notice, Style);
  SimForm& cpu = Cpu();
  if (cpu.ReportsToAnOS()) cpu.DrivingOS().EndOfRunNotification(MyProcessorNo, true);
  cpu.StopRun = true;
}

void InterruptVectorsForm::ExceptionWithoutHandler(int16_t ExceptionNo) {
  NoHandler(ExceptionNotice(ExceptionNo), MessageStyle::Critical);
}

// The numbers wait in four places, a stack indexed by the INT3 requests already waiting.
bool InterruptVectorsForm::KeepExceptionNumber(ProcessRecord& Process, int16_t ExceptionNo) {
  const int16_t place = Process.PendingInterrupts[Interrupts::Exception - 1];
  if (place < 0 || place >= kExceptionPlaces) return false;
  Process.ExceptionNumbers[place] = ExceptionNo;
  return true;
}

// The handler is the window's INT3 vector, or else the end of the innermost guarded range
// around the PC. An exception raised inside the handler of an exception (a program's own
// way of saying it has no handler for it) stops the run with the notice of the first. An
// exception with nowhere to go (no process, no range around the PC, no
// place left for its number) is one without a handler.
void InterruptVectorsForm::TriggerInt3(int16_t ExceptionNo) {
  SimForm& cpu = Cpu();
  // An exception while the handler of another still runs: that one has nowhere to go.
  if (cpu.InterruptInProgress && HandledException_ != 0) return ExceptionWithoutHandler(HandledException_);
  ProcessRecord* process = RecordOf(Sim.CPUTable[MyProcessorNo].CurrentProcess);
  if (!process) {
    ExceptionWithoutHandler(ExceptionNo);
    return;
  }
  const std::string& vectorText = IntVectorTextBox[Interrupts::Exception - 1].Text();
  int16_t vector = 0;
  if (ReadVector(vectorText, vector)) {
    if (!HandlerRowExists(vector)) return;
    if (!KeepExceptionNumber(*process, ExceptionNo)) return ExceptionWithoutHandler(ExceptionNo);
    RequestInterrupt(Interrupts::Exception, vectorText, Sim.CPUTable[MyProcessorNo].CurrentProcess);
    return;
  }
  const int ranges = std::min<int>(process->ExceptionHandlerCount, static_cast<int>(process->ExceptionHandlers.size()));
  if (ranges < 1) return ExceptionWithoutHandler(ExceptionNo);
  const int16_t pc = cpu.PCRegister;
  int16_t candidate = kNoHandlerCandidate;
  for (int i = 0; i < ranges; ++i) {
    const ExceptionHandlerRange& range = process->ExceptionHandlers[i];
    if (range.StartOffset <= pc && pc < range.EndOffset && range.EndOffset < candidate) candidate = range.EndOffset;
  }
  if (candidate == kNoHandlerCandidate) return ExceptionWithoutHandler(ExceptionNo);
  if (!HandlerRowExists(candidate)) return;
  if (!KeepExceptionNumber(*process, ExceptionNo)) return ExceptionWithoutHandler(ExceptionNo);
  process->InterruptVectors[Interrupts::Exception - 1] = candidate;
  RequestInterrupt(Interrupts::Exception, std::to_string(candidate), Sim.CPUTable[MyProcessorNo].CurrentProcess);
}

int16_t InterruptVectorsForm::TriggerInt4(bool* CallMade) {
  if (CallMade) *CallMade = false;
  const int16_t pid = Sim.CPUTable[MyProcessorNo].CurrentProcess;
  const std::string& vectorText = IntVectorTextBox[Interrupts::Software - 1].Text();
  if (!SupportModule::TrimBlanks(vectorText).empty()) {
    RequestInterrupt(Interrupts::Software, vectorText, pid);
    return -1;
  }
  SimForm& cpu = Cpu();
  if (const int16_t driver = cpu.ReportingOSNo(); driver != -1) {
    const OSUserForm* os = Sim.CPUTable[driver].OSWindow;
    // A call held behind an older store is made once the store's memory delay has passed: it
    // is still the OS's when a person has suspended the OS meanwhile, for its run step began
    // as the OS's. Made as an ordinary interrupt, the process would run on past its call.
    const bool begunAsTheOSs = cpu.InMiddleOfInstruction() && cpu.Run.DriverServedCalls();
    if (os && (os->ServesCPUs() || (begunAsTheOSs && !os->StopOS))) {
      if (CallMade) *CallMade = true;
      return cpu.DrivingOS().InvokeSystemCall(MyProcessorNo);
    }
  }
  RequestInterrupt(Interrupts::Software, std::string(), pid);
  return -1;
}

// ---------------------------------------------------------------------------
// Servicing

void InterruptVectorsForm::ServiceIntRequests(int16_t ProcessId, bool& Suspend) {
  ProcessRecord* process = RecordOf(ProcessId);
  // After almost every instruction nothing is requested at all: one look at every count
  // settles that (a count below 1 is no request either, which the full walk tells).
  if (!AnyCountSet(Sim.InterruptVectorTable) && !(process && AnyCountSet(process->PendingInterrupts))) return;
  if (process) {
    if (!process->InUse) return;
    if (ServeProcessRequest(*process, Suspend)) return;
  }
  // The window's own requests are served too while a process runs, so that a vector typed
  // into the window and TRIGGER reach the running program.
  ServeWindowRequest(process, Suspend);
}

// Entering a handler is rare: it stays out of the run step's own code.
[[gnu::noinline]] bool InterruptVectorsForm::ServeProcessRequest(ProcessRecord& Process, bool& Suspend) {
  for (int16_t intNo = 1; intNo <= kInterruptVectorCount; ++intNo) {
    int16_t& pending = Process.PendingInterrupts[intNo - 1];
    if (pending <= 0) continue;
    --pending;
    const int16_t vector = Process.InterruptVectors[intNo - 1];
    if (vector == -1 || !HandlerRowExists(vector)) continue;  // the request is dropped
    EnterHandler(intNo, vector, &Process, Suspend);
    return true;
  }
  return false;
}

[[gnu::noinline]] bool InterruptVectorsForm::ServeWindowRequest(ProcessRecord* Process, bool& Suspend) {
  for (int16_t intNo = 1; intNo <= kInterruptVectorCount; ++intNo) {
    InterruptVectorEntry& entry = Sim.InterruptVectorTable[intNo - 1];
    if (entry.Pending <= 0) continue;
    --entry.Pending;
    if (!entry.Set || !HandlerRowExists(entry.Address)) continue;
    EnterHandler(intNo, entry.Address, Process, Suspend);
    return true;
  }
  return false;
}

// The frame, from the bottom: the registers R00 up, the previous frame mark, the return
// address and, for INT3, the exception number on top. IRET takes it off again.
void InterruptVectorsForm::EnterHandler(int16_t IntNo, int16_t HandlerAddress, ProcessRecord* Process, bool& Suspend) {
  SimForm& cpu = Cpu();
  ProgramStack& stack = cpu.Stack;
  for (int16_t r = 0; r < cpu.Registers.RegisterCount(); ++r) stack.PushToStack(cpu.Registers.GetRegisterValue(r));
  stack.PushToStack(stack.StackFrameReg);
  // The frame mark points at the saved mark, as MSF makes it, so that the return address
  // goes into the slot just above.
  stack.StackFrameReg = static_cast<int16_t>(stack.Count() - 1);
  stack.PushToStack(0);
  stack.SaveContextOnStack(cpu.PCRegister);
  HandledException_ = 0;
  if (IntNo == Interrupts::Exception && Process) {
    const int16_t place = Process->PendingInterrupts[Interrupts::Exception - 1];
    HandledException_ = place >= 0 && place < kExceptionPlaces ? Process->ExceptionNumbers[place] : int16_t{0};
    stack.PushToStack(HandledException_);
  }
  cpu.Registers.PCRegisterVirtual = HandlerAddress;
  cpu.ShowInstAtPCAddress(true);
  cpu.PCRegister = HandlerAddress;
  cpu.EmptyAllInstPipelines();
  cpu.InterruptInProgress = true;
  Suspend = WatchInt[IntNo - 1].Ticked();
}

// ---------------------------------------------------------------------------
// The user timer and TRIGGER

// Every second each armed process timer counts down; one that runs out raises INT2 and
// starts again. No tick counts while a handler runs or the OS is suspended.
void InterruptVectorsForm::UserTimerTimer() {
  SimForm& cpu = Cpu();
  if (cpu.InterruptInProgress || (cpu.OSUserFrm && cpu.OSUserFrm->SuspendRun)) return;
  bool armed = false;
  for (size_t pid = 0; pid < Sim.ProcessTable.size(); ++pid) {
    ProcessRecord& process = Sim.ProcessTable[pid];
    if (!process.InUse || !process.TimerEnabled || process.TimerCountdown <= 0) continue;
    armed = true;
    if (--process.TimerCountdown == 0) {
      process.TimerCountdown = process.TimerPeriod;
      TriggerInt2(static_cast<int16_t>(pid));
    }
  }
  if (!armed) UserTimer.SetEnabled(false);
}

void InterruptVectorsForm::TrigCommandButtonClick(int Index) {
  const std::string& text = IntVectorTextBox[Index].Text();
  int16_t address = 0;
  if (!ReadVector(text, address)) {
    Sim.ShowMessage("Numeric interrupt address is expected", MessageStyle::Critical);
    return;
  }
  if (!HandlerRowExists(address)) {
    Sim.ShowMessage("Cannot locate interrupt address " + std::to_string(address), MessageStyle::Critical);
    return;
  }
  RequestInterrupt(static_cast<int16_t>(Index + 1), text, Sim.CPUTable[MyProcessorNo].CurrentProcess);
}

}  // namespace pentavore
