#pragma once
// The registers of one CPU: the general registers R00 up to RegisterCount - 1, and the
// special registers SP (253), SR (254) and PC (255). Besides its value every register has
// an access word that counts the reads and writes still pending on it: an instruction that
// needs a register with a pending write must wait (a data hazard) unless the pipeline can
// forward the newest result, which the forwarding table keeps per register.
//
// Access word: bit 0 a read is pending, bit 1 a write is pending, bits 2-4 the number of
// outstanding read marks (times 4), bits 5-7 the number of outstanding write marks (times 32).

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu/decoded_instruction.h"
#include "cpu/status_flags.h"
#include "shell/sim_error.h"

namespace pentavore {

inline constexpr int16_t kStackUnderflowError = 2050;
inline constexpr int16_t kNoSuchRegisterError = 2060;

enum class AccessFlag : int16_t { Reset = 0, Read = 1, Write = 2 };

// What GetRegisterAccessStatus answers: the access word's two low bits.
enum class AccessStatus : int16_t { None = 0, ReadPending = 1, WritePending = 2, ReadAndWritePending = 3 };

struct RegisterForwardEntry {
  bool ForwardValid = false;  // ForwardedValue is the newest result not yet written back
  int16_t ForwardedValue = 0;
  bool ResultPending = false;  // a write was marked or cleared since: nothing may be forwarded
};

// A register watch as the register panel has set it (condition 0 "* " to 7 "=R").
struct RegisterWatch {
  int16_t WatchCondition = 0;
  int16_t WatchValue = 0;
};

// The parts of the CPU window that the register file reaches but does not own: the stack
// behind SP, the PC marker, the pipeline's "Do not insert bubbles" box, the register
// panel's watches and the register list that shows the values.
class RegisterFileHost {
 public:
  virtual ~RegisterFileHost() = default;
  virtual int16_t StackPointer() const = 0;  // 8096 + 2 x the stack's entries
  virtual void PushToStack(int16_t Value) = 0;
  virtual int16_t PopFromStack() = 0;
  virtual void ShowInstAtPCAddress() {}
  virtual bool NoBubbles() const { return false; }
  // The watch of a general register, when its row is ticked and the watch is enabled.
  virtual std::optional<RegisterWatch> WatchOf(int16_t /*RegNo*/) const { return std::nullopt; }
  // A watch fired: tell the OS, stop the run and show WatchSuspendedMessage.
  virtual void RegisterWatchFired(int16_t /*RegNo*/) {}
  // A general register was written: its row shows the value, selected and in view.
  virtual void RegisterWritten(int16_t /*RegNo*/) {}
  // The general registers First to End - 1 were written, in that order.
  virtual void RegistersWritten(int16_t First, int16_t End) {
    for (int16_t regNo = First; regNo < End; ++regNo) RegisterWritten(regNo);
  }
  // A general register's access marks changed: its row may show the status icon.
  virtual void RegisterAccessMarked(int16_t /*RegNo*/) {}
  // SR was written: the SR box and the flag boxes show it.
  virtual void StatusRegisterWritten() {}
};

// The access-word arithmetic of one mark: Flag 0 clears the word, 1 counts reads, 2 writes.
// A count stays at seven rather than spill into the next field.
inline int16_t MarkAccessWord(int16_t Word, int16_t Flag, bool SetFlag) {
  constexpr int kReadPendingBit = 1, kWritePendingBit = 2;
  constexpr int kReadCountUnit = 4, kReadCountField = 28;      // bits 2-4
  constexpr int kWriteCountUnit = 32, kWriteCountField = 224;  // bits 5-7
  int word = Word;
  if (Flag == static_cast<int16_t>(AccessFlag::Reset)) return 0;
  if (SetFlag) {
    word |= Flag;
    if (Flag == static_cast<int16_t>(AccessFlag::Read) && (word & kReadCountField) != kReadCountField) {
      word += kReadCountUnit;
    } else if (Flag == static_cast<int16_t>(AccessFlag::Write) && (word & kWriteCountField) != kWriteCountField) {
      word += kWriteCountUnit;
    }
  } else if (Flag == static_cast<int16_t>(AccessFlag::Read)) {
    if (word & kReadCountField) word -= kReadCountUnit;
    if (!(word & kReadCountField)) word &= ~kReadPendingBit;
  } else if (Flag == static_cast<int16_t>(AccessFlag::Write)) {
    if (word & kWriteCountField) word -= kWriteCountUnit;
    if (!(word & kWriteCountField)) word &= ~kWritePendingBit;
  }
  return static_cast<int16_t>(word);
}

// ---- How the register list shows a register ----

struct RegisterListColumn {
  std::string_view Key;
  std::string_view Text;
};

inline constexpr std::array<RegisterListColumn, 6> RegisterListColumns{{
    {"REGINDEX", "Reg"},
    {"REGVALUE", "Val(D)"},
    {"WCONDITION", "C"},
    {"WVALUE", "Val(D)"},
    {"GHOSTVALUE", "GVal"},
    {"GHOSTVALUEPENDING", "GValP"},
}};
inline constexpr std::string_view kDecimalValueHeader = "Val(D)";
inline constexpr std::string_view kHexValueHeader = "Val(H)";

struct AccessStatusIcon {
  std::string_view IconKey;  // empty: no icon
  std::string_view ToolTipText;
};

// The icon and tooltip of a row for its access status 0 to 3.
AccessStatusIcon AccessStatusIconOf(int16_t Status);

// "R" and the number as two digits: R00, R07, R31.
std::string RegisterName(int16_t RegNo);

// "Suspended due to change of value of register R07"
std::string WatchSuspendedMessage(int16_t RegNo);

class RegisterFile {
 public:
  RegisterFile(RegisterFileHost& Host, int16_t RegisterCount);

  // The CPU reset: RegisterCount general registers, all 0 and unmarked, the forwarding
  // table zeroed. The special registers' marks are kept.
  void Reset(int16_t RegisterCount);

  int16_t RegisterCount() const { return static_cast<int16_t>(Values_.size()); }
  bool IsGeneralRegister(int16_t RegNo) const { return RegNo >= 0 && RegNo < RegisterCount(); }

  // The program counter as the stages see it.
  int16_t PCRegisterVirtual = 0;

  // SR and the three flags behind it.
  StatusFlags Flags;

  // ---- Values ----

  // A register's value; removes one read mark. A number that is not a general register is
  // taken as a special register, and one that is neither raises 2060.
  int16_t GetRegisterValue(int16_t RegNo);
  // Writes a register, ends its forwarded result, evaluates its watch and removes one write mark.
  void SetRegisterValue(int16_t RegNo, int16_t Value);
  // Writes R00, R01 ... from Values (as many as there are general registers), each as
  // SetRegisterValue does, watch included; the register list hears of them together.
  void SetRegisterValues(std::span<const int16_t> Values);
  // A change made by hand in the register panel: the value only; no watch is evaluated and
  // no access mark or forwarding record changes.
  void ChangeRegisterValue(int16_t RegNo, int16_t Value);
  int16_t GetSpecialRegisterValue(int16_t RegNo);
  // SP moves the stack by whole entries (pushing zeros or popping); SR sets the flags; PC
  // moves the PC marker.
  void SetSpecialRegisterValue(int16_t RegNo, int16_t Value);
  // The write-result stage's write: waits (false) while only a read is pending, writes when
  // a write is pending, and does nothing otherwise.
  bool WriteBackRegister(int16_t RegNo, int16_t Value);

  // The value as the register list shows it, in decimal or hexadecimal.
  std::string RegisterValueText(int16_t RegNo, bool AsHex) const;
  // The value without touching any mark, for showing it.
  int16_t PeekRegisterValue(int16_t RegNo) const;

  // ---- Access marks ----

  void MarkRegisterAccessStatus(int16_t RegNo, int16_t Flag, bool SetFlag);
  // 0 to 3; always 0 while "Do not insert bubbles" is ticked.
  int16_t GetRegisterAccessStatus(int16_t RegNo) const;
  // The whole access word (PC's is also the pipeline's control-hazard mark); 0 for a number
  // that is no register.
  int16_t AccessWord(int16_t RegNo) const {
    return IsGeneralRegister(RegNo) ? AccessWords_[RegNo] : SpecialAccessWordValue(RegNo);
  }
  void SetAccessWord(int16_t RegNo, int16_t Word);

  // ---- Forwarding ----

  // Entries 0 to RegisterCount. A number outside raises 2060.
  RegisterForwardEntry& ForwardEntry(int16_t RegNo);
  const RegisterForwardEntry& ForwardEntry(int16_t RegNo) const;
  const std::vector<RegisterForwardEntry>& RegisterForwardTable() const { return RegisterForwardTable_; }

  // ---- Emptying the pipeline ----

  // Every general register loses its access marks and its forwarded result, lowest
  // register first, and the register list is told of each one that had any.
  void DropMarksAndForwarding();

 private:
  [[noreturn]] static void NoSuchRegister(int16_t RegNo);
  template <class Self>
  static auto SpecialAccessWordIn(Self& self, int16_t RegNo) -> decltype(&self.SPAccessWord_);
  int16_t* SpecialAccessWord(int16_t RegNo);
  const int16_t* SpecialAccessWordOf(int16_t RegNo) const;
  int16_t SpecialAccessWordValue(int16_t RegNo) const;
  // A general register's mark, without telling the register list.
  void MarkAccess(int16_t RegNo, int16_t Flag, bool SetFlag) {
    AccessWords_[RegNo] = MarkAccessWord(AccessWords_[RegNo], Flag, SetFlag);
    // A write mark added or removed blocks forwarding until the pipeline produces a new result.
    if (Flag == static_cast<int16_t>(AccessFlag::Reset)) {
      RegisterForwardTable_[RegNo].ResultPending = false;
    } else {
      if (Flag == static_cast<int16_t>(AccessFlag::Write)) RegisterForwardTable_[RegNo].ResultPending = true;
      NoteMarked(RegNo);
    }
  }
  bool WatchFires(int16_t RegNo, int16_t Value);
  void SetStackPointer(int16_t Value);
  void NoteMarked(int16_t RegNo) { Marked_[RegNo >> 6] |= uint64_t{1} << (RegNo & 63); }

  RegisterFileHost& Host_;
  std::vector<int16_t> Values_;
  std::vector<int16_t> AccessWords_;
  std::vector<RegisterForwardEntry> RegisterForwardTable_;
  int16_t SPAccessWord_ = 0;
  int16_t PCAccessWord_ = 0;
  // The registers that may carry an access mark or a forwarding record, one bit each (a
  // clear bit: none), so that emptying the pipeline looks at those only.
  std::array<uint64_t, (kStackPointerRegister + 63) / 64> Marked_{};
};

}  // namespace pentavore
