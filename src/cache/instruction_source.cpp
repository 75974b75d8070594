#include "cache/instruction_source.h"

#include "programs/instruction_memory.h"
#include "shell/sim_form.h"

namespace pentavore {

CodeMemoryViewSource::CodeMemoryViewSource(const ListView& View) {
  if (const auto* cpu = dynamic_cast<const SimForm*>(View.Owner())) Code_ = &cpu->Code;
}

int32_t CodeMemoryViewSource::RowCount() const { return Code_ ? Code_->InstListPtr() : 0; }

CodeRow CodeMemoryViewSource::Row(int32_t Position) const {
  const InstructionRecord& record = Code_->Record(Position);
  return {record.Address, record.ByteSize(), record.IsLabelRow() ? record.Instruction + ":" : record.Instruction};
}

}  // namespace pentavore
