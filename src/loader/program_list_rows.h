#pragma once
// A row of a CPU window's program list for a record the loader makes: the name, the base
// and start address as four digits, the type ("R", "L", "S" or "T"), saved status "0",
// and the record's pid as its tag.

#include <cstdint>
#include <string>

namespace pentavore {

class SimForm;

int AddProgramListRow(SimForm& Cpu, const std::string& Name, int16_t Pid, int16_t Base, int16_t Start,
                      const std::string& Type);

}  // namespace pentavore
