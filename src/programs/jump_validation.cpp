// Keeping a program's jumps on their targets. Each validation ends by marking every row a
// jump leads to with its logical address (and every jump by a distance with its own): after
// the next change, a jump finds its old target again by that mark, wherever the target has
// moved, and is rewritten to reach it there. A jump whose target is gone is flagged.

#include <algorithm>
#include <optional>
#include <unordered_map>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/instruction_encoding.h"
#include "programs/instruction_memory.h"
#include "programs/jump_label_check.h"
#include "programs/process_table.h"
#include "programs/program_assembly.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr const char* kJumpArrow = "RED_RIGHT_ARROW";
constexpr const char* kBadJumpIcon = "RED_X";
constexpr const char* kBadJumpTip = "Bad jump address";
constexpr int kDirectAddressMode = 2;
constexpr int kRelativeMode = 5;
constexpr int kLowestDistance = -128;
constexpr int kHighestDistance = 127;
// Rows start below this physical address.
constexpr int kAddressLimit = 8224;

struct JumpTarget {
  int Logical = 0;  // the target's logical address (a direct address is read unsigned)
  bool Relative = false;
};

bool IsDistance(std::string_view Operand) { return !Operand.empty() && (Operand[0] == '+' || Operand[0] == '-'); }

// A jump's first operand made to reach logical address Target from the jump at logical
// address From: a distance stays a distance while it fits a byte, else it becomes an
// address (and the jump grows by a byte); an address keeps its notation. The
// predict-taken mark stays.
std::string RetargetedOperand(std::string_view Operand, int From, int Target, bool& Grew) {
  std::string mark;
  if (!Operand.empty() && Operand[0] == '&') {
    mark = "&";
    Operand.remove_prefix(1);
  }
  if (IsDistance(Operand)) {
    const int distance = Target - From;
    if (distance >= kLowestDistance && distance <= kHighestDistance)
      return mark + (distance >= 0 ? "+" : "") + std::to_string(distance);
    Grew = true;
    return mark + std::to_string(Target);
  }
  if (!Operand.empty() && (Operand[0] == 'H' || Operand[0] == 'h'))
    return mark + "H" + SupportModule::Int16ToText(static_cast<int16_t>(Target), true);
  return mark + std::to_string(Target);
}

}  // namespace

// ---------------------------------------------------------------------------
// What a row jumps to

std::pair<int, int> InstructionMemory::ProgramRows(int16_t BaseAddress) const {
  const int rows = RowCount();
  int first = 0;
  while (first < rows && Records_[first].OwnerBaseAddress != BaseAddress) ++first;
  int end = first;
  while (end < rows && Records_[end].OwnerBaseAddress == BaseAddress) ++end;
  return {first, end};
}

// Only the jumps from JMP to TABI have a target, and only a first operand that is an
// address or a distance fixes it.
std::optional<int> InstructionMemory::FixedJumpTarget(int Row) const {
  const InstructionRecord& record = Records_[Row];
  if (record.IsLabelRow()) return std::nullopt;
  const OpcodeTableType& table = Sim().OpcodeTable;
  const int opcode = record.Decoded.OpcodeIndex;
  if (opcode < table.FindOpCode("JMP") || opcode > table.FindOpCode("TABI")) return std::nullopt;
  const InstructionBytes bytes = EncodeInstruction(record.Decoded, table);
  const InstructionOfBytes read = ReadInstructionBytes(bytes.View(), table);
  if (read.OperandCount < 1) return std::nullopt;
  const OperandBytes& operand = read.Operands[0];
  if (operand.Mode == kDirectAddressMode) return static_cast<uint16_t>(operand.Data);
  if (operand.Mode == kRelativeMode) return record.LogicalAddress() + operand.Data;
  return std::nullopt;
}

// The first row of the program at BaseAddress at logical address Logical, or -1.
int InstructionMemory::ProgramRowAt(int16_t BaseAddress, int Logical) const {
  const int physical = BaseAddress + Logical;
  if (Logical < 0 || physical < 0 || physical >= kAddressLimit) return -1;
  const int row = FindRowByAddress(static_cast<int16_t>(physical));
  return row >= 0 && Records_[row].OwnerBaseAddress == BaseAddress ? row : -1;
}

// ---------------------------------------------------------------------------
// Finding the jumps to an instruction

bool InstructionMemory::FindJumpsTo(int16_t Address, int16_t BaseAddress, bool LabelJumps, std::vector<int16_t>& Rows) {
  Rows.clear();
  const auto [first, end] = ProgramRows(BaseAddress);
  for (int row = first; row < end; ++row) {
    if (Records_[row].IsJumpInstLabel != LabelJumps) continue;
    const std::optional<int> target = FixedJumpTarget(row);
    if (!target || *target != Address - BaseAddress) continue;
    Rows.push_back(static_cast<int16_t>(row + 1));
    Cpu_.MemoryListView.SetItemIcon(row, kJumpArrow, Cpu_.MemoryListView.Item(row).ToolTipText);
  }
  return !Rows.empty();
}

bool InstructionMemory::FindJumpsToAddress(int16_t Address, int16_t BaseAddress, std::vector<int16_t>& Rows) {
  return FindJumpsTo(Address, BaseAddress, false, Rows);
}

bool InstructionMemory::FindLabelJumpsToAddress(int16_t Address, int16_t /*LabelIndex*/, int16_t BaseAddress,
                                                std::vector<int16_t>& Rows) {
  return FindJumpsTo(Address, BaseAddress, true, Rows);
}

void InstructionMemory::ClearJumpArrows(const std::vector<int16_t>& Rows) {
  for (const int16_t row : Rows) ShowOwnIcon(row - 1);
}

void InstructionMemory::ShowOwnIcon(int Row) {
  ListView& view = Cpu_.MemoryListView;
  if (Row < 0 || Row >= RowCount()) return;
  const InstructionRecord& record = Records_[Row];
  if (record.BadJumpTarget) {
    view.SetItemIcon(Row, kBadJumpIcon, kBadJumpTip);
    return;
  }
  // A jump that reaches a target again tells what it does once more.
  const std::string& tip = view.Item(Row).ToolTipText;
  view.SetItemIcon(Row, "", tip == kBadJumpTip ? RowHelp(record) : tip);
}

// ---------------------------------------------------------------------------
// Marking

void InstructionMemory::MarkJumpAddressInstructions(int16_t BaseAddress) {
  const auto [first, end] = ProgramRows(BaseAddress);
  // Marks of earlier validations go: a mark names a target of the jumps as they are now.
  for (int row = first; row < end; ++row) Records_[row].JumpAddrMarker.clear();
  std::vector<int> targets;
  for (int row = first; row < end; ++row) {
    if (Records_[row].IsJumpInstLabel) continue;
    const std::optional<int> target = FixedJumpTarget(row);
    if (!target) continue;
    const int targetRow = ProgramRowAt(BaseAddress, *target);
    if (targetRow < 0) continue;
    targets.push_back(targetRow);
    // A jump by a distance remembers where it stood, to tell how far it moves.
    if (Records_[row].Decoded.IsRelative) Records_[row].JumpAddrMarker = std::to_string(Records_[row].LogicalAddress());
  }
  // A target's mark is its address as the view shows it; a jump that is also a target
  // keeps that one (both tell the same address).
  for (const int row : targets)
    Records_[row].JumpAddrMarker = SupportModule::PaddedNumber(Records_[row].LogicalAddress(), 4);
  for (int row = first; row < end; ++row) {
    const std::string& marker = Records_[row].JumpAddrMarker;
    Cpu_.MemoryListView.SetCell(row, "JUMPADDRMARKER", marker.empty() ? std::string() : marker + ":");
  }
}

// ---------------------------------------------------------------------------
// Validation

// A jump that names a label is good while the label is its program's. One whose label
// is gone is still good when a label row stands where the label was.
bool InstructionMemory::LabelJumpIsGood(int Row, int16_t BaseAddress) {
  InstructionRecord& record = Records_[Row];
  const JumpLabel label = IsJumpInstructionWithLabel(Sim().OpcodeTable, Labels, record.Instruction, BaseAddress, true);
  if (label.LabelIndex > 0) {
    // The label may have come back in another slot (a moved label row): follow it.
    record.LabelIndex = label.LabelIndex;
    record.LabelAddress = label.LogicalAddr;
    return true;
  }
  const int labelRow = ProgramRowAt(BaseAddress, record.LabelAddress);
  return labelRow >= 0 && Records_[labelRow].IsLabelRow();
}

// The target a plain jump had when the program was last marked: a jump by a distance has
// moved with the rows above it since, and its distance now points that far off.
int InstructionMemory::OldJumpTarget(int Row, int Target) const {
  const InstructionRecord& record = Records_[Row];
  int16_t marked = 0;
  if (!record.Decoded.IsRelative || !SupportModule::ReadWholeNumber16(record.JumpAddrMarker, marked)) return Target;
  return Target - (record.LogicalAddress() - marked);
}

void InstructionMemory::ValidateJumpAddresses(int16_t BaseAddress) {
  const auto [first, end] = ProgramRows(BaseAddress);
  if (first == end) return;
  int16_t badJumps = 0, badLabels = 0;
  auto judge = [&](int row, bool good, int16_t& count) {
    InstructionRecord& record = Records_[row];
    if (good) {
      record.BadJumpTarget = false;
      return;
    }
    if (!record.BadJumpTarget) ++count;
    record.BadJumpTarget = true;
  };

  // Where each plain jump's old target is now: the row bearing its mark, else whatever
  // row of the program now starts at its old address.
  std::unordered_map<std::string, int> markedRows;
  for (int row = first; row < end; ++row)
    if (!Records_[row].JumpAddrMarker.empty()) markedRows.emplace(Records_[row].JumpAddrMarker, row);
  std::vector<std::pair<int, int>> retargets;  // jump row, target row
  for (int row = first; row < end; ++row) {
    if (Records_[row].IsJumpInstLabel) {
      judge(row, LabelJumpIsGood(row, BaseAddress), badLabels);
      continue;
    }
    const std::optional<int> target = FixedJumpTarget(row);
    if (!target) continue;
    const int old = OldJumpTarget(row, *target);
    const auto marked = markedRows.find(SupportModule::PaddedNumber(old, 4));
    const int targetRow = marked != markedRows.end() ? marked->second : ProgramRowAt(BaseAddress, old);
    judge(row, targetRow >= 0, badJumps);
    if (targetRow >= 0) retargets.emplace_back(row, targetRow);
  }

  for (const int row : RetargetJumps(BaseAddress, retargets)) judge(row, false, badJumps);
  // A bad jump shows its red mark, and a jump that reaches its target again loses it.
  for (int row = first; row < end; ++row)
    if (Records_[row].BadJumpTarget || Cpu_.MemoryListView.Item(row).IconKey == kBadJumpIcon) ShowOwnIcon(row);
  MarkJumpAddressInstructions(BaseAddress);
  if (badJumps > 0)
    Sim().ShowMessage(std::to_string(badJumps) + " jump address discrepancy detected! Indicated on the code.",
                      MessageStyle::Exclamation);
  if (badLabels > 0)
    Sim().ShowMessage(std::to_string(badLabels) + " jump label discrepancy detected! Indicated on the code.",
                      MessageStyle::Exclamation);
}

// Rewrites each jump to reach its target row where it is now. A jump by a distance that
// no longer fits a byte becomes a jump to an address, one byte longer; the rows behind it
// move, so every jump is rewritten again until none grows. Returns the jumps that could
// not grow because the program would run into the next one; they keep their old text.
std::vector<int> InstructionMemory::RetargetJumps(int16_t BaseAddress, const std::vector<std::pair<int, int>>& Retargets) {
  std::vector<std::pair<int, std::string>> oldTexts;
  std::vector<int> grown;
  bool changed = false;
  for (;;) {
    bool grew = false;
    for (const auto& [row, targetRow] : Retargets) {
      InstructionRecord& record = Records_[row];
      InstructionParts parts = DisectInstruction(record.Instruction);
      parts.Opnd1 = std::string(SupportModule::TrimBlanks(parts.Opnd1));
      bool thisGrew = false;
      const std::string operand =
          RetargetedOperand(parts.Opnd1, record.LogicalAddress(), Records_[targetRow].LogicalAddress(), thisGrew);
      if (operand == parts.Opnd1) continue;
      if (thisGrew) grown.push_back(row);
      grew = grew || thisGrew;
      oldTexts.emplace_back(row, record.Instruction);
      record.Instruction = parts.OpCode + " " + operand + (parts.Opnd2.empty() ? "" : ", " + parts.Opnd2);
      changed = true;
    }
    if (!changed) return {};
    if (!UpdateMemoryInstructions()) {
      // The rebuild has said why; the jumps go back to what they were.
      for (auto text = oldTexts.rbegin(); text != oldTexts.rend(); ++text) Records_[text->first].Instruction = text->second;
      UpdateMemoryInstructions(true);
      return grown;
    }
    if (!grew) break;
  }
  for (const auto& [row, text] : oldTexts) Records_[row].InstBytes = Records_[row].ByteSize();
  AssembleProgramInstructions(GetProgramIndexByBaseAddress(BaseAddress), false);
  return {};
}

}  // namespace pentavore
