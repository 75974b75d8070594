#pragma once
// The program both run-step benchmarks run: a loop as compiled code tends to be, mostly
// arithmetic and logic on registers, a byte stored and loaded back, a call to a small
// routine and a conditional jump back that is always taken, so the run never ends.

#include <string>
#include <vector>

#include "app/sim_form.h"
#include "app/simulator.h"

namespace pentavore {

inline const std::vector<std::string> kLoop = {
    "L:",           "MOV #10, R01",  "ADD #3, R01", "MOV #5, R04", "SUB #1, R04", "STB R01, 20",
    "ADD R04, R05", "AND #255, R05", "LDB 20, R02", "OR #1, R06",  "MSF",         "CAL $SUB",
    "CMP #13, R02", "JEQ $L",        "HLT",         "SUB:",        "ADD #1, R03", "AND #255, R03",
    "RET"};

// A program "LOOP" on Cpu holding the loop (or other Code), as the instruction dialog would
// add it (labels first, so that jumps may name labels further on), ready to run.
inline void LoadLoopProgram(Simulator& Sim, SimForm& Cpu, const std::vector<std::string>& Code = kLoop) {
  Cpu.CreateNewProgram("LOOP", 0, 0, 0, 1);
  for (const std::string& line : Code) {
    int16_t slot = 0;
    if (line.back() == ':') Cpu.Labels.AddProgramLabel(line.substr(0, line.size() - 1), 0, 0, slot);
  }
  for (const std::string& line : Code) {
    if (line.back() == ':') {
      Cpu.Code.AddNewInstruction(0, line.substr(0, line.size() - 1), -1, false, 0, 0,
                                 {.DontCheckLabel = true, .NoLongUpdate = true});
      continue;
    }
    Cpu.Code.VerifyInstruction(line, true);
    const int16_t opcode = Sim.OpcodeTable.FindOpCode(line.substr(0, line.find(' ')));
    Cpu.Code.AddNewInstruction(0, line, Sim.OpcodeTable[opcode].Group, false, Sim.CurrentInstBytes, 0,
                               {.NoLongUpdate = true});
  }
  Cpu.Code.UpdateMemoryInstructions(true);
  Cpu.MemoryListView.SetSelectedIndex(0);
  Cpu.ResetCommandButtonClick();
}

}  // namespace pentavore
