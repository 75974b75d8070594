#pragma once
// The data cache a CPU's cached data accesses go through.

namespace pentavore {

class DataCache;
class SimForm;

// That of the CPU the running program's data memory is bound to, which for a thread whose
// family runs on several CPUs may be another than Cpu; Cpu's own while the memory is bound
// to none.
const DataCache& BoundDataCache(const SimForm& Cpu);

}  // namespace pentavore
