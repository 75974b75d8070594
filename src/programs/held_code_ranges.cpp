/*
 * Collects the address ranges taken by loaded root programs, one for each list row that qualifies,
 * and sorts them by start, because the list itself need not be in address order.
 */
#include "programs/held_code_ranges.h"

#include <algorithm>
#include <cstdlib>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/process_table.h"

namespace pentavore {

std::vector<HeldCodeRange> HeldCodeRanges(const Simulator& Sim, const SimForm& Cpu) {
  std::vector<HeldCodeRange> ranges;
  const ListView& list = Cpu.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    const auto pid = static_cast<int16_t>(std::atoi(list.Item(row).Tag.c_str()));
    if (!IsValidPid(Sim.ProcessTable, pid)) continue;
    const ProcessRecord& record = Sim.ProcessTable[pid];
    if (!record.InUse || record.RecordKind != RecordKinds::RootProgram || record.SwappedOut) continue;
    // At least one address is held: base 100 with CodeSize 0 gives 100 to 101, not an empty range.
    ranges.push_back({record.BaseAddress, record.BaseAddress + std::max<int>(record.CodeSize, 1)});
  }
  std::sort(ranges.begin(), ranges.end(),
            [](const HeldCodeRange& a, const HeldCodeRange& b) { return a.Start < b.Start; });
  return ranges;
}

}  // namespace pentavore
