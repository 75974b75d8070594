/*
 * Two sweeps over the code buffer produce the dependency fields. The first clears them in each
 * entry and decodes the operands; the second compares each instruction with its predecessors. A
 * hit is stored on both sides as a distance in entries: the earlier one gets the Dependency field,
 * the later one the Reference field, and 0 means none.
 */
#include <cstdlib>
#include <vector>

#include "app/simulator.h"
#include "compiler/back/code_entry.h"
#include "compiler/back/code_optimiser.h"
#include "compiler/front/source_compiler.h"

// Register data dependencies between nearby instructions: which instruction needs the
// result of one at most four places before it (read after write), or overwrites it (write
// after write). A RET or IRET ends the look back: the code before it is another routine.

namespace pentavore {

namespace {

inline constexpr int kDependencyReach = 4;

}  // namespace

// Returns how many neighbouring pairs, distance 1, depend on each other; wider hits are stored but
// not counted.
int16_t CodeOptimiser::CountDependencies() {
  CompilerState& s = C.S;
  const int count = s.CodeCount;
  std::vector<OperandSummary> summaries(static_cast<size_t>(count));
  for (int j = 0; j < count; ++j) {
    CodeEntry& e = Entry(j);
    e.RawDependency = e.WawDependency = e.RawReference = e.WawReference = 0;
    summaries[static_cast<size_t>(j)] = Summary(j, static_cast<int16_t>(std::atoi(e.Address.c_str())));
  }
  int16_t reads = 0, writes = 0;
  for (int j = 0; j < count; ++j) {
    CodeEntry& later = Entry(j);
    const OpcodeEntry& jo = OpcodeOf(later);
    if (jo.ReadsSourceRegister != 1 && jo.WritesRegister != 1) continue;
    const OperandSummary& js = summaries[static_cast<size_t>(j)];
    // Nearest first: for j = 10 this visits 9, 8, 7 and 6.
    for (int k = j - 1; k >= 0 && k >= j - kDependencyReach; --k) {
      CodeEntry& earlier = Entry(k);
      if (earlier.Mnemonic == "RET" || earlier.Mnemonic == "IRET") break;
      if (OpcodeOf(earlier).WritesRegister != 1) continue;
      const OperandSummary& ks = summaries[static_cast<size_t>(k)];
      const bool j1 = js.FirstAnyRegister, j2 = js.SecondAnyRegister;
      const bool k1 = ks.FirstAnyRegister, k2 = ks.SecondAnyRegister;
      const int16_t rj1 = js.FirstRegister, rj2 = js.SecondRegister, rk1 = ks.FirstRegister, rk2 = ks.SecondRegister;
      // The tests form one chain, so a pair sets at most one flag. After an instruction that
      // writes R01 as its second operand, ADD R01 R02 counts as a read, ADD R03 R01 as an
      // overwrite.
      bool readAfterWrite = false, writeAfterWrite = false;
      if (jo.WritesRegister == 1) {
        if (j2 && !k2 && k1 && rj2 == rk1)
          writeAfterWrite = true;
        else if (j1 && !k2 && k1 && rj1 == rk1)
          readAfterWrite = true;
        else if (j1 && !j2 && k2 && rj1 == rk2)
          writeAfterWrite = true;
        else if (j2 && k2 && rj2 == rk2)
          writeAfterWrite = true;
        else if (j1 && k2 && rj1 == rk2)
          readAfterWrite = true;
      } else if ((j1 && k2 && rj1 == rk2) || (j1 && !k2 && k1 && rj1 == rk1)) {
        readAfterWrite = true;
      }
      const int16_t d = static_cast<int16_t>(j - k);
      if (readAfterWrite) {
        // j only grows, so the first distance stored here is the smallest; later hits must not
        // replace it.
        if (earlier.RawDependency == 0) {
          earlier.RawDependency = d;
          if (d == 1) ++reads;
        }
        if (later.RawReference == 0) later.RawReference = d;
      }
      if (writeAfterWrite) {
        if (earlier.WawDependency == 0) {
          earlier.WawDependency = d;
          if (d == 1) ++writes;
        }
        if (later.WawReference == 0) later.WawReference = d;
      }
    }
  }
  return static_cast<int16_t>(reads + writes);
}

}  // namespace pentavore
