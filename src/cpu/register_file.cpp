/*
 * Carries out register reads and writes together with the bookkeeping the pipeline relies on. A
 * read takes off a read mark; a write stores the value, ends the forwarded result, tests the
 * watch, takes off a write mark and only then informs the host. Numbers outside the general set go
 * to a special path, where SP is held by the host's stack rather than here. A bitmap of touched
 * registers is kept along the way, so that emptying the pipeline can skip the others.
 */
#include "cpu/register_file.h"

#include <algorithm>
#include <bit>
#include <stdexcept>

#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr std::array<AccessStatusIcon, 4> kAccessStatusIcons{{
    {"", ""},
    {"REG_READ_FLAG", "Pending reg read"},
    {"REG_WRITE_FLAG", "Pending reg write"},
    {"REG_READ_WRITE_FLAG", "Pending reg read/write"},
}};

// The watch conditions that compare the new value with the watch value.
bool Compare(int16_t condition, int16_t value, int16_t watchValue) {
  // Values compare as signed 16-bit numbers, so -1 is less than 0. A condition not listed never
  // fires here.
  switch (condition) {
    case 0:
      return true;  // "* " every write, whether the value changed or not
    case 1:
      return value == watchValue;
    case 2:
      return value > watchValue;
    case 3:
      return value < watchValue;
    case 4:
      return value != watchValue;
    case 5:
      return value <= watchValue;
    case 6:
      return value >= watchValue;
    default:
      return false;
  }
}

constexpr int16_t kCompareWithRegister = 7;  // "=R": equal to the register numbered by the watch value

// General registers must end below SP's number, or a general register would hide a special one.
// The check runs before Reset changes anything, so a refused count leaves the file as it was.
void CheckRegisterCount(int16_t count) {
  if (count < 1 || count >= kStackPointerRegister) throw std::invalid_argument("Register count out of range");
}

}  // namespace

AccessStatusIcon AccessStatusIconOf(int16_t Status) {
  return Status >= 0 && Status <= 3 ? kAccessStatusIcons[Status] : kAccessStatusIcons[0];
}

std::string RegisterName(int16_t RegNo) {
  std::string name = "R";
  name += SupportModule::PaddedNumber(RegNo, 2);
  return name;
}

std::string WatchSuspendedMessage(int16_t RegNo) {
  std::string message = "Suspended due to change of value of register ";
  message += RegisterName(RegNo);
  return message;
}

RegisterFile::RegisterFile(RegisterFileHost& Host, int16_t RegisterCount) : Host_(Host) { Reset(RegisterCount); }

void RegisterFile::Reset(int16_t RegisterCount) {
  CheckRegisterCount(RegisterCount);
  Values_.assign(RegisterCount, 0);
  AccessWords_.assign(RegisterCount, 0);
  // One entry more than there are registers, which makes RegisterCount itself a valid number for
  // ForwardEntry.
  RegisterForwardTable_.assign(RegisterCount + 1, RegisterForwardEntry{});
  Marked_.fill(0);
}

void RegisterFile::NoSuchRegister(int16_t RegNo) {
  std::string description = "Special register number does not exist: ";
  description += std::to_string(RegNo);
  throw SimError(kNoSuchRegisterError, std::move(description));
}

// One switch serves both the const and the non-const lookup: the constness of Self decides that of
// the returned pointer. Null means the number is no special register, and callers either raise an
// error or ignore it.
template <class Self>
auto RegisterFile::SpecialAccessWordIn(Self& self, int16_t RegNo) -> decltype(&self.SPAccessWord_) {
  switch (RegNo) {
    case kStackPointerRegister:
      return &self.SPAccessWord_;
    case kStatusRegister:
      return &self.Flags.SRAccessWord;
    case kProgramCounterRegister:
      return &self.PCAccessWord_;
    default:
      return nullptr;
  }
}

int16_t* RegisterFile::SpecialAccessWord(int16_t RegNo) { return SpecialAccessWordIn(*this, RegNo); }

const int16_t* RegisterFile::SpecialAccessWordOf(int16_t RegNo) const { return SpecialAccessWordIn(*this, RegNo); }

// ---- Values ----

int16_t RegisterFile::GetRegisterValue(int16_t RegNo) {
  // Every number outside the register set takes the special-register path, so none is read
  // past the table: RegisterCount itself and negative numbers are refused there.
  if (!IsGeneralRegister(RegNo)) return GetSpecialRegisterValue(RegNo);
  const int16_t value = Values_[RegNo];
  MarkRegisterAccessStatus(RegNo, static_cast<int16_t>(AccessFlag::Read), false);
  return value;
}

// SP has no copy here, so it is asked of the host each time and cannot drift from the stack.
int16_t RegisterFile::PeekRegisterValue(int16_t RegNo) const {
  if (IsGeneralRegister(RegNo)) return Values_[RegNo];
  switch (RegNo) {
    case kStackPointerRegister:
      return Host_.StackPointer();
    case kStatusRegister:
      return Flags.SR();
    case kProgramCounterRegister:
      return PCRegisterVirtual;
    default:
      NoSuchRegister(RegNo);
  }
}

std::string RegisterFile::RegisterValueText(int16_t RegNo, bool AsHex) const {
  return SupportModule::Int16ToText(PeekRegisterValue(RegNo), AsHex);
}

int16_t RegisterFile::GetSpecialRegisterValue(int16_t RegNo) {
  int16_t* word = SpecialAccessWord(RegNo);
  if (!word) NoSuchRegister(RegNo);
  const int16_t value = PeekRegisterValue(RegNo);
  *word = MarkAccessWord(*word, static_cast<int16_t>(AccessFlag::Read), false);
  return value;
}

void RegisterFile::SetRegisterValue(int16_t RegNo, int16_t Value) {
  if (!IsGeneralRegister(RegNo)) {
    SetSpecialRegisterValue(RegNo, Value);
    return;
  }
  // Stored before the watch is tested, so an "=R" watch that names this same register compares the
  // new value with itself and fires.
  Values_[RegNo] = Value;
  RegisterForwardTable_[RegNo].ForwardValid = false;
  const bool fired = WatchFires(RegNo, Value);
  // The row is told once, of the value and the mark together.
  MarkAccess(RegNo, static_cast<int16_t>(AccessFlag::Write), false);
  Host_.RegisterWritten(RegNo);
  // Comes last, when value, marks and row already agree, because the host may stop the run here.
  if (fired) Host_.RegisterWatchFired(RegNo);
}

void RegisterFile::SetRegisterValues(std::span<const int16_t> Values) {
  // Surplus values are ignored, and registers beyond the end of a short list keep what they hold.
  const auto count = static_cast<int16_t>(std::min(Values.size(), Values_.size()));
  int16_t untold = 0;  // the first register the list has not heard of
  for (int16_t regNo = 0; regNo < count; ++regNo) {
    const int16_t value = Values[static_cast<size_t>(regNo)];
    Values_[regNo] = value;
    RegisterForwardTable_[regNo].ForwardValid = false;
    const bool fired = WatchFires(regNo, value);
    MarkAccess(regNo, static_cast<int16_t>(AccessFlag::Write), false);
    if (!fired) continue;
    // The rows up to the watched one are reported before its watch fires, so the list is up to
    // date at that moment. With eight values and a watch firing on R02, the host hears of 0 to 3,
    // then the watch, then 3 to 8.
    Host_.RegistersWritten(untold, static_cast<int16_t>(regNo + 1));
    untold = static_cast<int16_t>(regNo + 1);
    Host_.RegisterWatchFired(regNo);
  }
  if (untold < count) Host_.RegistersWritten(untold, count);
}

void RegisterFile::ChangeRegisterValue(int16_t RegNo, int16_t Value) {
  if (!IsGeneralRegister(RegNo)) NoSuchRegister(RegNo);
  Values_[RegNo] = Value;
  Host_.RegisterWritten(RegNo);
}

bool RegisterFile::WatchFires(int16_t RegNo, int16_t Value) {
  const std::optional<RegisterWatch> watch = Host_.WatchOf(RegNo);
  if (!watch) return false;
  // Here the watch value is a register number, not a value to compare; it may also name a special
  // register.
  if (watch->WatchCondition == kCompareWithRegister) return Value == GetRegisterValue(watch->WatchValue);
  return Compare(watch->WatchCondition, Value, watch->WatchValue);
}

void RegisterFile::SetSpecialRegisterValue(int16_t RegNo, int16_t Value) {
  int16_t* word = SpecialAccessWord(RegNo);
  if (!word) NoSuchRegister(RegNo);
  switch (RegNo) {
    case kStackPointerRegister:
      SetStackPointer(Value);
      break;
    case kStatusRegister:
      *word = MarkAccessWord(*word, static_cast<int16_t>(AccessFlag::Write), false);
      Flags.WriteSR(Value);
      Host_.StatusRegisterWritten();
      break;
    // Only PC can arrive here, since the null check above has turned away every number that is not
    // special.
    default:
      PCRegisterVirtual = Value;
      *word = MarkAccessWord(*word, static_cast<int16_t>(AccessFlag::Write), false);
      Host_.ShowInstAtPCAddress();
      break;
  }
}

// The stack moves by whole entries of two bytes: from SP 8096, a value 4 higher pushes two
// zeros and a value 3 higher one.
void RegisterFile::SetStackPointer(int16_t Value) {
  // Read once, because each push or pop below moves the host's stack pointer. At most one of the
  // two loops runs: going from 8100 to 8096 pops at 8096 and 8098, two entries, while 8100 to 8097
  // pops just one.
  const int current = Host_.StackPointer();
  SPAccessWord_ = MarkAccessWord(SPAccessWord_, static_cast<int16_t>(AccessFlag::Write), false);
  if (Value < 0) throw SimError(kStackUnderflowError, "Stack underflow");
  for (int sp = current; sp <= Value - 2; sp += 2) Host_.PushToStack(0);
  for (int sp = Value; sp <= current - 2; sp += 2) Host_.PopFromStack();
}

bool RegisterFile::WriteBackRegister(int16_t RegNo, int16_t Value) {
  if (!IsGeneralRegister(RegNo)) NoSuchRegister(RegNo);
  // The mask strips the counts and leaves the pending bits: one read mark makes the word 1 + 4 =
  // 5, which gives ReadPending, and one write mark makes it 2 + 32 = 34, which gives WritePending.
  switch (static_cast<AccessStatus>(AccessWords_[RegNo] & 3)) {
    case AccessStatus::ReadPending:
      return false;
    case AccessStatus::WritePending:
      SetRegisterValue(RegNo, Value);
      return true;
    default:
      return true;
  }
}

// ---- Access marks ----

void RegisterFile::MarkRegisterAccessStatus(int16_t RegNo, int16_t Flag, bool SetFlag) {
  // Special registers have no row to refresh, and a number that is no register is passed over
  // without an error.
  if (!IsGeneralRegister(RegNo)) {
    if (int16_t* word = SpecialAccessWord(RegNo)) *word = MarkAccessWord(*word, Flag, SetFlag);
    return;
  }
  const int16_t word = AccessWords_[RegNo];
  // Compared as well as the word, because a write mark can change this flag alone: taking one off
  // a word that is already 0 leaves the word at 0 but sets ResultPending.
  const bool pending = RegisterForwardTable_[RegNo].ResultPending;
  MarkAccess(RegNo, Flag, SetFlag);
  // A read of an unmarked register, the commonest case, leaves the row as it was.
  if (AccessWords_[RegNo] != word || RegisterForwardTable_[RegNo].ResultPending != pending)
    Host_.RegisterAccessMarked(RegNo);
}

int16_t RegisterFile::GetRegisterAccessStatus(int16_t RegNo) const {
  if (Host_.NoBubbles()) return 0;
  return static_cast<int16_t>(AccessWord(RegNo) & 3);
}

int16_t RegisterFile::SpecialAccessWordValue(int16_t RegNo) const {
  const int16_t* word = SpecialAccessWordOf(RegNo);
  return word ? *word : 0;
}

void RegisterFile::SetAccessWord(int16_t RegNo, int16_t Word) {
  if (IsGeneralRegister(RegNo)) {
    AccessWords_[RegNo] = Word;
    // A clear bit promises that the register carries nothing, so any non-zero word must be noted.
    // A bit left set for a zero word costs only one extra look later.
    if (Word != 0) NoteMarked(RegNo);
    Host_.RegisterAccessMarked(RegNo);
  } else if (int16_t* word = SpecialAccessWord(RegNo)) {
    *word = Word;
  }
}

// ---- Forwarding ----

RegisterForwardEntry& RegisterFile::ForwardEntry(int16_t RegNo) {
  if (RegNo < 0 || RegNo > RegisterCount()) NoSuchRegister(RegNo);
  // The caller can fill the entry through the reference unseen, so the register is noted
  // beforehand. Ask for the entry again after DropMarksAndForwarding, which clears the bit, and
  // after Reset, which may move the table.
  NoteMarked(RegNo);
  return RegisterForwardTable_[RegNo];
}

const RegisterForwardEntry& RegisterFile::ForwardEntry(int16_t RegNo) const {
  if (RegNo < 0 || RegNo > RegisterCount()) NoSuchRegister(RegNo);
  return RegisterForwardTable_[RegNo];
}

// ---- Emptying the pipeline ----

void RegisterFile::DropMarksAndForwarding() {
  const int16_t count = RegisterCount();
  for (size_t word = 0; word < Marked_.size(); ++word) {
    // Each round removes the lowest set bit from a copy, so registers come in ascending order and
    // clearing Marked_ inside the loop does not disturb the walk.
    for (uint64_t bits = Marked_[word]; bits != 0; bits &= bits - 1) {
      // Bit 5 of word 1, for example, is register 64 + 5 = 69.
      const auto r = static_cast<int16_t>(word * 64 + std::countr_zero(bits));
      if (r >= count) break;  // the forwarding entry past the registers is no register's
      RegisterForwardEntry& forward = RegisterForwardTable_[r];
      if (AccessWords_[r] != 0 || forward.ResultPending)
        MarkRegisterAccessStatus(r, static_cast<int16_t>(AccessFlag::Reset), true);
      // Every older instruction has written back: a result still forwarded belongs to one
      // that is dropped.
      if (forward.ForwardValid) {
        forward.ForwardValid = false;
        Host_.RegisterAccessMarked(r);
      }
      // The bit goes once marks and forwarded result are both gone. A Reset mark does not note the
      // register again, so it stays clear until the next mark or forwarding access.
      Marked_[word] &= ~(uint64_t{1} << (r & 63));
    }
  }
}

}  // namespace pentavore
