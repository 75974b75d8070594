#include "support/program_code.h"

#include <cstdlib>

#include "shell/simulator.h"

namespace pentavore {

int16_t CreateProgram(SimForm& Cpu, const std::string& Name, int16_t Base) {
  Cpu.NewProgNameText.SetText(Name);
  Cpu.ProgBaseAddrText.SetText(std::to_string(Base));
  Cpu.ProgPagesCombo.SetListIndex(0);
  Cpu.AddNewProgCommand.RaiseClick();
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  if (row < 0 || Cpu.ProgramInfoListView.Item(row).Text() != Name) return -1;
  return static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()));
}

void AppendCode(SimForm& Cpu, std::initializer_list<std::string> Lines) {
  Simulator& sim = Cpu.Simulation();
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  const auto base = static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Cell(row, "BASEADDRESS").c_str()));
  for (const std::string& line : Lines) {
    // The dialog reports what the CPU windows raise.
    try {
      if (!line.empty() && line.back() == ':') {
        Cpu.Code.AddInstructionOnSharingCPUs(line.substr(0, line.size() - 1), -1, 0, base);
        continue;
      }
      const int16_t opcode = sim.OpcodeTable.FindOpCode(line.substr(0, line.find(' ')));
      const int16_t group = opcode < 0 ? int16_t{0} : sim.OpcodeTable[opcode].Group;
      Cpu.Code.VerifyInstruction(line, true);
      Cpu.Code.AddInstructionOnSharingCPUs(line, group, sim.CurrentInstBytes, base);
    } catch (const SimError& error) {
      sim.ReportProgramError(error.Number, error.Description);
    }
  }
}

std::vector<std::string> MemoryRows(const SimForm& Cpu) {
  std::vector<std::string> rows;
  const ListView& view = Cpu.MemoryListView;
  for (int row = 0; row < view.Count(); ++row)
    rows.push_back(view.Item(row).Text() + " " + view.Cell(row, "LOGICALADDR") + " " + view.Cell(row, "INSTRUCTION"));
  return rows;
}

}  // namespace pentavore
