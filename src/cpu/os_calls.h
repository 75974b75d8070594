#pragma once
// What a CPU tells and asks the operating system that drives it, and the console service
// behind IN and OUT. Until an OS is plugged in, every call does nothing: notifications are
// dropped, no system call is served and no console answers.

#include <cstdint>

namespace pentavore {

class OperatingSystemCalls {
 public:
  virtual ~OperatingSystemCalls() = default;

  // ---- Notifications ----
  virtual void EndOfInstructionCycleNotification(int16_t /*ProcNo*/, int16_t /*ProcessId*/) {}
  virtual void EndOfRunNotification(int16_t /*ProcNo*/, bool /*ForceKill*/) {}
  // SuspendReason 0 an instruction breakpoint (DataInfo the PC), 1 a register watch (the
  // register), 3 a stack watch (the popped value).
  virtual void RunDebugSuspendedNotification(int16_t /*CPUNo*/, int16_t /*SuspendReason*/, int16_t /*DataInfo*/) {}
  virtual void PageSwappedOutNotification(int16_t /*ProcessId*/, int16_t /*PageNo*/) {}
  virtual void InputDataRequestNotification(int16_t /*ProcNo*/) {}
  // A key has come: a process that waits for one may go on.
  virtual void InputDataAvailableNotification() {}

  // ---- Services ----
  // Serves the system call whose number is on top of the CPU's stack; -1 unless the call
  // sets a result.
  virtual int16_t InvokeSystemCall(int16_t /*CPUNo*/) { return -1; }
  // The console: IODirection 0 and 1 read a key byte, 2 writes one item; -1 when nothing
  // was served.
  virtual int16_t IOServiceRequest(int16_t /*CPUNo*/, int16_t /*PageNo*/, int16_t /*DeviceType*/,
                                   int16_t /*IODirection*/, int16_t /*DeviceFlag*/ = 0, int16_t /*SrcVal*/ = 0,
                                   bool /*StreamOutput*/ = false, bool /*LiteralVal*/ = false) {
    return -1;
  }
};

// The console as IN sees it before it asks for a byte.
class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  virtual bool InputDataValid() const { return false; }
  virtual void SetBlockingIO(bool /*Blocking*/) {}
  // Empties the key ring, as RESET PROGRAM does.
  virtual void Initialise() {}
};

}  // namespace pentavore
