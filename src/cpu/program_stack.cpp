/*
 * Keeps three vectors in step, so each push or pop changes all of them before the host is told and
 * its callbacks see matching lengths. Calls write into a frame already laid out; returns unwind it
 * through ordinary pops, watches included.
 */
#include "cpu/program_stack.h"

#include "shell/sim_error.h"

namespace pentavore {

void ProgramStack::PushToStack(int16_t Val) {
  if (Count() >= kStackCapacity) throw SimError(StackErrors::Overflow, "Stack overflow, i.e. stack memory is full!");
  Values.push_back(Val);
  Checks.push_back(false);
  InstAddrs.push_back(Host_.PushingInstructionAddress());
  Host_.StackChanged();
}

int16_t ProgramStack::PopFromStack() {
  if (Values.empty()) throw SimError(StackErrors::Underflow, "Stack underflow, i.e. the stack is empty!");
  const int16_t value = Values.back();
  const bool watched = Checks.back();
  Values.pop_back();
  Checks.pop_back();
  InstAddrs.pop_back();
  Host_.StackChanged();
  if (watched) Host_.StackWatchFired(value);
  return value;
}

void ProgramStack::SaveContextOnStack(int16_t PCAddr) {
  const int above = Count() - StackFrameReg;
  // With five values and the frame mark at 2, above is 3 and the slot is index 5 - 2 = 3, one past
  // the mark.
  if (above < 2) throw SimError(StackErrors::FrameError, "Call stack frame error!");
  // Counted from the top (the top is 1), the slot is value above - 1.
  Values[Count() - (above - 1)] = PCAddr;
  Host_.StackChanged();
}

int16_t ProgramStack::RestoreContextOnStack() {
  const int16_t returnAddress = PopFromStack();
  StackFrameReg = PopFromStack();
  return returnAddress;
}

void ProgramStack::Clear() {
  Values.clear();
  Checks.clear();
  InstAddrs.clear();
  Host_.StackChanged();
}

}  // namespace pentavore
