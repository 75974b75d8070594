// The binary code window's per-opcode counts and the list of the instruction statistics
// window made from them.

#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "app/simulator.h"
#include "compiler/window/binary_code_form.h"
#include "compiler/window/instruction_stats_form.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/number_text.h"

namespace pentavore {

namespace {

// Counts stop at the largest number their field holds rather than turning negative.
template <typename Number>
void CountOne(Number& Counter) {
  if (Counter < std::numeric_limits<Number>::max()) ++Counter;
}

std::string CountText(int32_t Count) { return SupportModule::PaddedNumber(Count, 4); }

// At least two digits before the point and two after it.
std::string PercentText(double Percent) {
  char text[32];
  std::snprintf(text, sizeof text, "%05.2f", RoundToHundredths(Percent));
  return text;
}

}  // namespace

// Every instruction of the code buffer counts for its opcode; an instruction the
// instruction set does not know has no counter and is left out.
void BinaryCodeForm::CountInstructions(bool UpdateTotal) {
  const OpcodeTableType& table = Sim.OpcodeTable;
  OpcodeUse.resize(static_cast<size_t>(table.OpcodeCount()) + 1);
  ProgramInstructionCount = 0;
  for (int16_t opcode = 0; opcode < table.OpcodeCount(); ++opcode) OpcodeUse[static_cast<size_t>(opcode)].Count = 0;
  const CompilerState& s = Sim.Compiler;
  const int count = std::min<int>(s.CodeCount, static_cast<int>(s.CodeBuffer.size()));
  for (int i = 0; i < count; ++i) {
    const int16_t opcode = table.FindOpCode(s.CodeBuffer[static_cast<size_t>(i)].Mnemonic);
    if (opcode < 0) continue;
    OpcodeUseCounter& use = OpcodeUse[static_cast<size_t>(opcode)];
    CountOne(use.Count);
    CountOne(ProgramInstructionCount);
    // Once the count since start is full, no total grows, so the percentages stay true.
    if (!UpdateTotal || TotalInstructionCount == std::numeric_limits<int16_t>::max()) continue;
    ++use.Total;
    ++TotalInstructionCount;
  }
}

void BinaryCodeForm::DisplayInstructionStats() {
  InstructionStatsForm& stats = Sim.InstructionStatsWindow();
  ListView& list = stats.InstructionStatsListView;
  const bool totals = stats.ShowTotalCheck.Ticked();
  const OpcodeTableType& table = Sim.OpcodeTable;
  list.SetRedraw(false);
  list.Clear();
  const int16_t opcodes = std::min<int16_t>(table.OpcodeCount(), static_cast<int16_t>(OpcodeUse.size()));
  for (int16_t opcode = 0; opcode < opcodes; ++opcode) {
    const OpcodeUseCounter& use = OpcodeUse[static_cast<size_t>(opcode)];
    std::vector<std::string> cells{table[opcode].Mnemonic, "", "", ""};
    if (!totals) {
      if (use.Count <= 0) continue;
      cells[1] = CountText(use.Count);
      cells[3] = PercentText(use.Count * 100.0 / ProgramInstructionCount);
    } else {
      if (use.Count <= 0 && use.Total <= 0) continue;
      if (use.Count > 0) cells[1] = CountText(use.Count);
      if (use.Total > 0) cells[2] = CountText(use.Total);
      if (TotalInstructionCount > 0) cells[3] = PercentText(use.Total * 100.0 / TotalInstructionCount);
    }
    stats.AddSortedRow(std::move(cells));
  }
  list.SetRedraw(true);
}

}  // namespace pentavore
