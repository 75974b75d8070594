#pragma once
// Where the instruction cache reads what it caches: the rows of the CPU window's code
// memory view, one per instruction or label, addressed by their 0-based position.

#include <cstdint>
#include <string>

namespace pentavore {

class ListView;

struct CodeRow {
  int16_t Address = 0;         // the physical code address the row shows
  int16_t InstructionTag = 0;  // the instruction's length in bytes, 0 for a label row
  std::string Instruction;
};

class InstructionSource {
 public:
  virtual ~InstructionSource() = default;
  virtual int32_t RowCount() const = 0;
  virtual CodeRow Row(int32_t Position) const = 0;
};

// The code memory view itself: the row's text is its address, its tag the byte length, and
// the "INSTRUCTION" column the instruction text.
class CodeMemoryViewSource : public InstructionSource {
 public:
  explicit CodeMemoryViewSource(const ListView& View) : View_(View) {}
  int32_t RowCount() const override;
  CodeRow Row(int32_t Position) const override;

 private:
  const ListView& View_;
};

}  // namespace pentavore
