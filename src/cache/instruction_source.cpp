#include "cache/instruction_source.h"

#include <cstdlib>

#include "shell/controls.h"

namespace pentavore {

int32_t CodeMemoryViewSource::RowCount() const { return View_.Count(); }

CodeRow CodeMemoryViewSource::Row(int32_t Position) const {
  const ListItem& item = View_.Item(Position);
  return {static_cast<int16_t>(std::atoi(item.Text().c_str())), static_cast<int16_t>(std::atoi(item.Tag.c_str())),
          View_.Cell(Position, "INSTRUCTION")};
}

}  // namespace pentavore
