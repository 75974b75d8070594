#pragma once
// The six lines the OS log shows for a process that has ended.

#include <cstdint>
#include <string>
#include <vector>

namespace pentavore {

struct ProcessRecord;

namespace ExitStatistics {

// The header, elapsed time, average waiting time, average burst period, tick count and swap
// count of the ended process Pid, as of up-time tick Now.
std::vector<std::string> Lines(const ProcessRecord& Process, int16_t Pid, int32_t Now);
// The instructions per burst: BurstTicks over BurstCount + 1, in integers wide enough for
// a count of 32767.
int32_t AverageBurstPeriod(int16_t BurstTicks, int16_t BurstCount);

}  // namespace ExitStatistics
}  // namespace pentavore
