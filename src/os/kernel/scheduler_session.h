#pragma once
// Taking CPUs over for a scheduler session and handing them back at its end.

#include <cstdint>
#include <string>

namespace pentavore {

class SimForm;
class Simulator;

namespace SchedulerSession {

// OS OSNo makes the CPU its own and drives it: the CPU's run controls go, its caches and
// interrupts are reset; AtStart adds the pipeline flush and tells the caches that the CPU
// runs. A CPU that a session holds already is left as it is.
void TakeCPUOver(Simulator& Sim, int16_t CPUNo, int16_t OSNo, bool AtStart);
// No session drives the CPU any more: its own controls come back, and no OS drives it.
void HandCPUBack(Simulator& Sim, int16_t CPUNo);
// Hands back every CPU taken over that no running session drives any more and that has
// stopped; one that still runs a process keeps it until a later end.
void HandBackUndrivenCPUs(Simulator& Sim);
// The average READY wait of a session's dispatches as " sec" text: whole milliseconds,
// then seconds rounded to two decimals, half to even.
std::string AverageWaitText(int32_t TotalWait, int32_t Dispatches);

}  // namespace SchedulerSession
}  // namespace pentavore
