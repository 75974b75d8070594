#pragma once
// Where the instruction cache reads what it caches: the rows of the CPU window's code
// memory, one per instruction or label, addressed by their 0-based position.

#include <cstdint>

#include "shell/interned_text.h"

namespace pentavore {

class ListView;
class InstructionMemory;

struct CodeRow {
  int16_t Address = 0;         // the physical code address the row shows
  int16_t InstructionTag = 0;  // the instruction's length in bytes, 0 for a label row
  InternedText Instruction;
};

class InstructionSource {
 public:
  virtual ~InstructionSource() = default;
  virtual int32_t RowCount() const = 0;
  virtual CodeRow Row(int32_t Position) const = 0;
};

// The code memory behind a CPU window's memory view: the instruction list of the window
// that owns View. A label row reads as the view shows it, its name and ":".
class CodeMemoryViewSource : public InstructionSource {
 public:
  explicit CodeMemoryViewSource(const ListView& View);
  int32_t RowCount() const override;
  CodeRow Row(int32_t Position) const override;

 private:
  const InstructionMemory* Code_ = nullptr;
};

}  // namespace pentavore
