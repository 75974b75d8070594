/*
 * Finds room for a program in code memory and recognises one that is already there, without
 * changing anything. One lookup goes from a window's rows to their records, the other scans the
 * process table alone, so a record that no window lists is found only by the second.
 */
#include "loader/program_identity.h"

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "programs/held_code_ranges.h"
#include "programs/process_table.h"
#include "shell/sim_error.h"
#include "programs/program_list.h"

namespace pentavore {
namespace {


}  // namespace

int16_t GetFreeCodeSpaceBase(const Simulator& Sim, int16_t CodeSize, int16_t CPUNumber) {
  const SimForm* cpu = Sim.Cpu(CPUNumber);
  // Whatever order the rows are in, the gaps are found from the bottom of the memory up.
  int base = 0;
  if (cpu)
    for (const HeldCodeRange& held : HeldCodeRanges(Sim, *cpu)) {
      // With base 100, 50 bytes fit when the next range starts at 151, but not at 150.
      if (base + CodeSize < held.Start) break;
      // The maximum keeps the base from moving back when a range ends inside an earlier one.
      base = std::max(base, held.End);
    }
  // Ending exactly on the limit is accepted: base 8000 with 224 bytes gives 8224.
  if (base < 0 || base + CodeSize > kCodeSpaceEnd) throw SimError(kBadBaseAddressError, "Bad base address specified");
  return static_cast<int16_t>(base);
}

int16_t UploadedProgramPid(const Simulator& Sim, const SimForm& SimFrm, const std::string& ProgramName,
                           int16_t StartAddress, uint32_t CRCChecksum) {
  const ListView& list = SimFrm.ProgramInfoListView;
  for (int row = 0; row < list.Count(); ++row) {
    if (std::atoi(list.Cell(row, "STARTADDRESS").c_str()) != StartAddress || list.Item(row).Text() != ProgramName)
      continue;
    const int16_t pid = PidOfProgramRow(list, row);
    // The pid is validated before it indexes the table; the CRC separates different code under the
    // same name and start.
    if (IsValidPid(Sim.ProcessTable, pid) && Sim.ProcessTable[pid].CodeCRC == CRCChecksum) return pid;
  }
  return -1;
}

bool ProgramIsUploaded(const Simulator& Sim, const SimForm& SimFrm, const std::string& ProgramName,
                       int16_t StartAddress, uint32_t CRCChecksum) {
  return UploadedProgramPid(Sim, SimFrm, ProgramName, StartAddress, CRCChecksum) != -1;
}

int16_t ProgramIsInProgramList(const Simulator& Sim, int16_t CPUNumber, const std::string& ProgramName,
                               int16_t CodeSize, int16_t StartAddress, uint32_t CRCChecksum) {
  const ProcessTableType& table = Sim.ProcessTable;
  for (size_t pid = 0; pid < table.size(); ++pid) {
    const ProcessRecord& record = table[pid];
    // A RunningCPU of -1, stored by a shared load, matches whichever CPU is asked for.
    if (record.InUse && record.ProgramName == ProgramName &&
        (record.RunningCPU == CPUNumber || record.RunningCPU == -1) && record.StartAddress == StartAddress &&
        record.CodeSize == CodeSize && record.CodeCRC == CRCChecksum)
      return static_cast<int16_t>(pid);
  }
  return -1;
}

}  // namespace pentavore
