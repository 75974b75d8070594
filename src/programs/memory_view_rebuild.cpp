// Laying the instruction list out in memory and showing it row by row in the memory view.

#include <algorithm>

#include "app/sim_form.h"
#include "app/simulator.h"
#include "compiler/back/instruction_explanations.h"
#include "cpu/instruction_encoding.h"
#include "programs/instruction_memory.h"
#include "programs/jump_label_check.h"
#include "programs/process_table.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

constexpr int16_t kAddressingError = 4000;
constexpr int16_t kBadInstructionError = 4010;

const char* const kViewHelpNoRow = "This view displays all program code loaded in CPU memory";

std::string ViewHelp(bool HasRows) {
  std::string help = std::string(kViewHelpNoRow) + "\r\n";
  help += HasRows ? "Currently there is program code loaded\r\nPlace mouse over an instruction for help"
                  : "Currently there is no program code loaded";
  help += "\r\nPAddr: Physical address, i.e. address in real memory\r\nLAddr: Logical address, i.e. address the CPU uses";
  return help;
}

// A jump that names a label is kept with the label's address in place of the name.
std::string StoredText(const InstructionRecord& Record, const ProgramLabelTable& Labels) {
  if (!Record.IsJumpInstLabel) return Record.Instruction;
  const std::string& text = Record.Instruction;
  const size_t blank = text.find(' ');
  const size_t comma = text.find(',', blank);
  return text.substr(0, blank + 1) + std::to_string(Labels.GetProgramLabelAddressByIndex(Record.LabelIndex)) +
         (comma == std::string::npos ? std::string() : text.substr(comma));
}

StoredInstruction StoredOf(const InstructionRecord& Record, const ProgramLabelTable& Labels, int16_t LogicalAddress) {
  StoredInstruction stored;
  stored.LogicalAddress = LogicalAddress;
  stored.BreakPoint = Record.BreakPoint;
  stored.Instruction = StoredText(Record, Labels);
  stored.InstType = Record.InstType;
  stored.RAWDependency = Record.RAWDependency;
  stored.WAWDependency = Record.WAWDependency;
  stored.RAWRefDependency = Record.RAWRefDependency;
  stored.WAWRefDependency = Record.WAWRefDependency;
  return stored;
}

}  // namespace

bool InstructionMemory::UpdateMemoryInstructions(bool Loading) {
  try {
    std::vector<int16_t> addresses;
    CheckLayout(addresses);
    PlaceLabels(addresses);
    LayOutRows();
    Labels.FixAllProgramLabelAddresses(Records_);
    RebuildAddressIndex();
    if (!Loading) MarkSelectedProgramUnsaved();
    return true;
  } catch (const SimError& error) {
    Sim().ReportProgramError(error.Number, error.Description);
    return false;
  }
}

// Every instruction must still verify and encode, and no program may begin before the
// one in front of it ends. Nothing changes until all of it holds. Addresses receives the
// physical address each row will have.
void InstructionMemory::CheckLayout(std::vector<int16_t>& Addresses) {
  Addresses.assign(Records_.size(), 0);
  DecodedInstruction scratch;
  int16_t base = -1, location = 0;
  int16_t checkedBase = -1, checkedEnd = 0;
  for (size_t index = 0; index < Records_.size(); ++index) {
    const InstructionRecord& record = Records_[index];
    if (record.OwnerBaseAddress != base) base = location = record.OwnerBaseAddress;
    Addresses[index] = location;
    if (record.IsLabelRow()) continue;
    if (!VerifyInto(record.Instruction, scratch, false))
      throw SimError(kBadInstructionError, "Bad instruction " + record.Instruction.str());
    EncodeInstruction(scratch, Sim().OpcodeTable);
    if (record.OwnerBaseAddress != checkedBase) {
      if (checkedBase != -1 && record.OwnerBaseAddress < checkedEnd)
        throw SimError(kAddressingError, "Addressing inconsistency at instruction " + record.Instruction.str());
      checkedBase = checkedEnd = record.OwnerBaseAddress;
    }
    checkedEnd = static_cast<int16_t>(checkedEnd + scratch.ByteSize);
    location = static_cast<int16_t>(location + scratch.ByteSize);
  }
}

// Labels take their new addresses before any instruction is assembled, so a jump to a
// label further down the program assembles with the label's address of this layout.
void InstructionMemory::PlaceLabels(const std::vector<int16_t>& Addresses) {
  for (size_t index = 0; index < Records_.size(); ++index) {
    const InstructionRecord& record = Records_[index];
    if (!record.IsLabelRow()) continue;
    std::string name = record.Instruction;
    int16_t slot = 0;
    if (Labels.IsValidProgramLabel(name, record.OwnerBaseAddress, nullptr, &slot))
      Labels.SetProgramLabelAddress(slot, static_cast<int16_t>(Addresses[index] - record.OwnerBaseAddress));
  }
}

// Each program met is laid out from its own base; its code bytes, stored copy and code
// size are made afresh. Rows of a base that no listed program owns are still laid out.
void InstructionMemory::LayOutRows() {
  // The selected row stays selected, as far as the rows reach.
  const int selected = Cpu_.MemoryListView.SelectedIndex();
  Cpu_.MemoryListView.Clear();
  DecodeContext context = Cpu_.DecodingContext();
  context.Prediction = nullptr;
  context.CurrentInstBytes = nullptr;
  context.OperandForwarding = false;
  std::vector<uint8_t> bytes;
  ProcessRecord* program = nullptr;
  int16_t base = -1, location = 0, byteCount = 0;
  for (size_t index = 0; index < Records_.size(); ++index) {
    InstructionRecord& record = Records_[index];
    if (record.OwnerBaseAddress != base) {
      if (program) program->CodeSize = byteCount;
      base = location = record.OwnerBaseAddress;
      byteCount = 0;
      const int16_t pid = GetProgramIndexByBaseAddress(base);
      program = IsValidPid(Sim().ProcessTable, pid) ? &Sim().ProcessTable[pid] : nullptr;
      if (program) {
        program->CodeBytes.clear();
        program->StoredInstructions.clear();
      }
    }
    if (program)
      program->StoredInstructions.push_back(StoredOf(record, Labels, static_cast<int16_t>(location - base)));
    int16_t size = 0;
    if (record.IsLabelRow()) {
      record.Decoded.Reset();
    } else {
      context.PCRegisterVirtual = static_cast<int16_t>(location - base);
      context.BaseAddress = base;
      AssembleInstruction(record.Instruction, size, bytes, record.Decoded, context);
      if (program) program->CodeBytes.insert(program->CodeBytes.end(), bytes.begin(), bytes.end());
      byteCount = static_cast<int16_t>(byteCount + size);
    }
    record.Address = location;
    ShowRow(static_cast<int>(index));
    location = static_cast<int16_t>(location + size);
  }
  if (program) program->CodeSize = byteCount;
  Cpu_.MemoryListView.SetSelectedIndex(std::min(selected, Cpu_.MemoryListView.Count() - 1));
  Cpu_.MemoryListView.ToolTipText = ViewHelp(!Records_.empty());
  Cpu_.MemoryListView.Changed(Change::State);
}

void InstructionMemory::ShowRow(int Row) {
  const InstructionRecord& record = Records_[Row];
  ListView& view = Cpu_.MemoryListView;
  const int row = view.AddItem(SupportModule::PaddedNumber(record.Address, 4), std::to_string(record.ByteSize()));
  view.SetCell(row, "LOGICALADDR", SupportModule::PaddedNumber(record.LogicalAddress(), 4));
  view.SetCell(row, "INSTRUCTION", record.IsLabelRow() ? record.Instruction.str() + ":" : record.Instruction);
  view.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(record.OwnerBaseAddress, 4));
  view.SetCell(row, "INSTTYPE", std::to_string(record.InstType));
  view.SetCell(row, "JUMPADDRMARKER", record.JumpAddrMarker.empty() ? std::string() : record.JumpAddrMarker + ":");
  if (record.BreakPoint) view.SetChecked(row, true);
  view.SetItemIcon(row, "", RowHelp(record));
  // A jump whose target has gone keeps its red mark wherever the rows are laid out.
  if (record.BadJumpTarget) ShowOwnIcon(Row);
}

// What the pointer over a row tells: a label's address, or what the instruction does.
std::string InstructionMemory::RowHelp(const InstructionRecord& Record) const {
  if (Record.IsLabelRow())
    return "This is program code address label and represents address " +
           std::to_string(Labels.GetProgramLabelAddressByIndex(Record.LabelIndex));
  // The detailed explanation; an instruction without a sentence of its own is named by its
  // description, and any notes on its operands follow.
  const InstructionTextParts parts = SplitInstructionText(Record.Instruction);
  std::string help = ExplainInstruction(parts.Mnemonic, parts.Op1, parts.Op2, true);
  if (!help.empty() && !help.starts_with("\r\n")) return help;
  const int16_t opcode = Sim().OpcodeTable.FindOpCode(Record.Decoded.OpCode);
  if (opcode < 0) return Record.Instruction.str() + help;
  return Record.Instruction.str() + ": " + Sim().OpcodeTable[opcode].Description + help;
}

// The selected program has changed since it was last saved and backed up.
void InstructionMemory::MarkSelectedProgramUnsaved() {
  ListView& programs = Cpu_.ProgramInfoListView;
  const int row = programs.SelectedIndex();
  if (row < 0) return;
  programs.SetCell(row, "SAVESTATUS", "1");
  programs.SetCell(row, "TEMPSAVESATUS", "1");
  Cpu_.FileBackupTimer.SetEnabled(true);
}

}  // namespace pentavore
