#pragma once
// The scheduling schemes of an OS window: what choosing each option changes (READY's order,
// the dependent controls, the round-robin period), the scheme's name and the cycle period.

#include <string>

namespace pentavore {

class OSUserForm;

namespace SchedulingPolicy {

void BindHandlers(OSUserForm& OS);
void EnableRoundRobinControls(OSUserForm& OS, bool Enabled);
// Disabling also selects "None", which takes READY back to arrival order.
void EnablePriorityControls(OSUserForm& OS, bool Enabled);
// The scheme's name as START logs it; for round robin in seconds it also sets the
// round-robin period, and for round robin in slots it stops the round-robin timer.
std::string SchemeText(OSUserForm& OS);
// The round-robin period from the seconds list: its value times 1000 ms.
void SetRoundRobinPeriod(OSUserForm& OS);

}  // namespace SchedulingPolicy
}  // namespace pentavore
