#include "cache/instruction_source.h"

#include "app/sim_form.h"
#include "programs/instruction_memory.h"

namespace pentavore {

CodeMemoryViewSource::CodeMemoryViewSource(const ListView& View) {
  if (const auto* cpu = dynamic_cast<const SimForm*>(View.Owner())) Code_ = &cpu->Code;
}

int32_t CodeMemoryViewSource::RowCount() const { return Code_ ? Code_->InstListPtr() : 0; }

CodeRow CodeMemoryViewSource::Row(int32_t Position) const {
  const InstructionRecord& record = Code_->Record(Position);
  // A label row's text with its ":" is made only when a block that holds it is loaded.
  if (record.IsLabelRow()) return {record.Address, 0, InternedText(record.Instruction.str() + ":")};
  return {record.Address, record.ByteSize(), record.Instruction};
}

}  // namespace pentavore
