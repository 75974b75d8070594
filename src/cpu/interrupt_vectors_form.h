#pragma once
// The interrupt window of one CPU ("Interrupts: CPU n") and the CPU's interrupt system.
// Six interrupts: INT1 console input, INT2 the user timer, INT3 exceptions, INT4 the
// software interrupt SWI, INT5 and INT6 raised by hand. A request is counted for the
// process that raised it (on its own vector) or on the window's vector; after each
// completed instruction the run step enters at most one pending handler, saving the
// registers and a call frame on the CPU stack, which IRET takes off again.

#include <array>
#include <cstdint>
#include <string>

#include "shell/tool_form.h"

namespace pentavore {

class Simulator;
class SimForm;
struct ProcessRecord;

// One vector of the window: the handler address (relative to the program's base) that
// applies to a process without a vector of its own, and the requests waiting for it.
struct InterruptVectorEntry {
  bool Set = false;
  int16_t Pending = 0;
  int16_t Address = -1;  // -1 none
};

inline constexpr int kInterruptVectorCount = 6;

namespace Interrupts {
inline constexpr int16_t ConsoleInput = 1;
inline constexpr int16_t Timer = 2;
inline constexpr int16_t Exception = 3;
inline constexpr int16_t Software = 4;
inline constexpr int16_t User1 = 5;
inline constexpr int16_t User2 = 6;
}  // namespace Interrupts

class InterruptVectorsForm : public ToolForm {
 public:
  explicit InterruptVectorsForm(Simulator& sim);

  // ---- Controls ----
  Frame VectorsFrame{"VectorsFrame", "INTERRUPT VECTORS"};
  std::array<Label, kInterruptVectorCount> IntLabel{
      Label{"IntLabel", "Console Input Int", 0}, Label{"IntLabel", "Timer Int", 1},
      Label{"IntLabel", "Exception Int", 2},     Label{"IntLabel", "Software Int", 3},
      Label{"IntLabel", "User1 Int", 4},         Label{"IntLabel", "User2 Int", 5}};
  std::array<TextBox, kInterruptVectorCount> IntVectorTextBox{
      TextBox{"IntVectorTextBox", "", 0}, TextBox{"IntVectorTextBox", "", 1}, TextBox{"IntVectorTextBox", "", 2},
      TextBox{"IntVectorTextBox", "", 3}, TextBox{"IntVectorTextBox", "", 4}, TextBox{"IntVectorTextBox", "", 5}};
  std::array<CheckBox, kInterruptVectorCount> WatchInt{
      CheckBox{"WatchInt", "Watch", 0}, CheckBox{"WatchInt", "Watch", 1}, CheckBox{"WatchInt", "Watch", 2},
      CheckBox{"WatchInt", "Watch", 3}, CheckBox{"WatchInt", "Watch", 4}, CheckBox{"WatchInt", "Watch", 5}};
  std::array<Button, kInterruptVectorCount> TrigCommandButton{
      Button{"TrigCommandButton", "TRIGGER", 0}, Button{"TrigCommandButton", "TRIGGER", 1},
      Button{"TrigCommandButton", "TRIGGER", 2}, Button{"TrigCommandButton", "TRIGGER", 3},
      Button{"TrigCommandButton", "TRIGGER", 4}, Button{"TrigCommandButton", "TRIGGER", 5}};
  Button ClearAllCommand{"ClearAllCommand", "CLEAR ALL"};
  Timer UserTimer{"UserTimer", 1000};

  // ---- Operations ----
  void SetProcessorNo(int16_t CPUNo);
  void ClearInterruptVectors();
  // Forgets every request counted in the window and any handler in progress; stops the
  // user timer. The vectors stay.
  void ResetInterruptState();
  // Vector IntNo (1 to 6) takes the relative address IntAddr; -1 clears it.
  void SetInterruptVectorAddress(int16_t IntNo, int16_t IntAddr);
  // Enters at most one pending handler of the process (or, with -1, of the window).
  // Suspend tells whether the run is to stop at the handler's entry.
  void ServiceIntRequests(int16_t ProcessId, bool& Suspend);
  void TriggerInt1(int16_t ProcessId) { RequestInterrupt(Interrupts::ConsoleInput, ProcessId); }
  void TriggerInt2(int16_t ProcessId) { RequestInterrupt(Interrupts::Timer, ProcessId); }
  // An exception of the running program: 1 divide by zero, 2 overflow, 3 no memory, or
  // another number from the OS.
  void TriggerInt3(int16_t ExceptionNo);
  // The software interrupt: a system call when an OS serves the CPU; its result, or -1
  // when no system call was made. CallMade, when given, tells which.
  int16_t TriggerInt4(bool* CallMade = nullptr);
  void TriggerInt5(int16_t ProcessId) { RequestInterrupt(Interrupts::User1, ProcessId); }
  void TriggerInt6(int16_t ProcessId) { RequestInterrupt(Interrupts::User2, ProcessId); }

  // ---- Event handlers ----
  void TrigCommandButtonClick(int Index);
  void IntVectorTextBoxChange(int Index);
  void ClearAllCommandClick() { ClearInterruptVectors(); }
  void UserTimerTimer();

  int16_t MyProcessorNo = -1;

 private:
  void RequestInterrupt(int16_t IntNo, int16_t ProcessId) {
    RequestInterrupt(IntNo, IntVectorTextBox[IntNo - 1].Text(), ProcessId);
  }
  void RequestInterrupt(int16_t IntNo, const std::string& VectorText, int16_t ProcessId);
  // The program has no handler: the notice, the OS ends the process, the run stops.
  void NoHandler(const std::string& Notice, int Style);
  void ExceptionWithoutHandler(int16_t ExceptionNo);
  // Keeps the exception number for the handler; false when its four places are full.
  bool KeepExceptionNumber(ProcessRecord& Process, int16_t ExceptionNo);
  bool HandlerRowExists(int16_t HandlerAddress) const;
  bool ServeProcessRequest(ProcessRecord& Process, bool& Suspend);
  bool ServeWindowRequest(ProcessRecord* Process, bool& Suspend);
  void EnterHandler(int16_t IntNo, int16_t HandlerAddress, ProcessRecord* Process, bool& Suspend);
  void ShowVector(int16_t IntNo);
  void EnableVectorControls(int Index, bool Enable);
  ProcessRecord* RecordOf(int16_t ProcessId) const;
  SimForm& Cpu() const;

  // The number of the exception whose handler was entered last, 0 when the handler entered
  // last was for another interrupt.
  int16_t HandledException_ = 0;
};

}  // namespace pentavore
