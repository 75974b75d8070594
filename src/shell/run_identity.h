#pragma once
// Who something is for the whole run. Each start of a CPU, each use of a slot of the process
// table and each scheduler session of an OS takes the next number of the simulator's
// counter, and no later one takes that number again: a CPU started again under a freed
// number, a new record in a freed slot and a new session of the same OS are someone else.
// A wait remembers the identities of what it stands on and, once it is over, rechecks those,
// never a CPU number or a pid alone.

#include <cstdint>

namespace pentavore {

using RunIdentity = uint64_t;
// Nobody: a slot never taken, a CPU never started, an OS that has run no session yet.
inline constexpr RunIdentity kNoIdentity = 0;

// The simulator's counter. 64 bits do not run out in any run.
class RunIdentities {
 public:
  RunIdentity Next() { return ++Last_; }

 private:
  RunIdentity Last_ = kNoIdentity;
};

// A CPU as a wait knows it: its number and which start of a CPU under that number.
struct CPUIdentity {
  int16_t Number = -1;
  RunIdentity Start = kNoIdentity;
};

// A program, process or thread record as a wait knows it: its pid and which use of the slot.
struct RecordIdentity {
  int16_t Pid = -1;
  RunIdentity Use = kNoIdentity;
};

}  // namespace pentavore
