#pragma once
// The program stack of one CPU: up to 64 16-bit values above address 8096, each pushed by
// an instruction whose address it keeps for the stack list. SP is 8096 + 2 x the number of
// values. CAL, RET, IRET, SWI and interrupt entry build and take apart call frames on it:
// MSF pushes the old frame mark, makes the frame mark point at that saved value and pushes
// a 0 that CAL fills with the return address.

#include <cstdint>
#include <vector>

namespace pentavore {

inline constexpr int16_t kEmptyStackPointer = 8096;
inline constexpr int16_t kStackCapacity = 64;
inline constexpr int16_t kFullStackPointer = kEmptyStackPointer + 2 * kStackCapacity;  // 8224

namespace StackErrors {
inline constexpr int16_t Underflow = 2000;
inline constexpr int16_t Overflow = 2500;
inline constexpr int16_t FrameError = 3000;
}  // namespace StackErrors

// What the stack needs of the CPU it belongs to.
class ProgramStackHost {
 public:
  virtual ~ProgramStackHost() = default;
  // The address of the instruction under way, kept with each value it pushes.
  virtual int16_t PushingInstructionAddress() const = 0;
  // A watched value was popped: the OS hears of it and the run stops.
  virtual void StackWatchFired(int16_t Value) = 0;
  // The values changed: the stack list and SP follow.
  virtual void StackChanged() = 0;
};

class ProgramStack {
 public:
  explicit ProgramStack(ProgramStackHost& Host) : Host_(Host) {}

  // Bottom first, side by side: the value, its watch box and the address that pushed it.
  std::vector<int16_t> Values;
  std::vector<bool> Checks;
  std::vector<int16_t> InstAddrs;
  // The frame mark: the position of the frame register value that MSF saved.
  int16_t StackFrameReg = -1;

  int16_t Count() const { return static_cast<int16_t>(Values.size()); }
  int16_t StackPointer() const { return static_cast<int16_t>(kEmptyStackPointer + 2 * Count()); }

  // A full stack raises 2500 and stays as it is.
  void PushToStack(int16_t Val);
  // An empty stack raises 2000. Popping a watched value tells the host after it was taken.
  int16_t PopFromStack();
  // Writes the return address into the current frame's return slot: the value just above
  // the saved frame mark, however much was pushed since. Fewer than two values at or above
  // the frame mark raise 3000.
  void SaveContextOnStack(int16_t PCAddr);
  // Pops the return address (the result) and then the saved frame mark.
  int16_t RestoreContextOnStack();
  // Drops every value, as a reset does.
  void Clear();

 private:
  ProgramStackHost& Host_;
};

}  // namespace pentavore
