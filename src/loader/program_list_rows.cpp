/*
 * Appends one row to a window's program list and returns its index, which the caller uses to fill
 * further cells or select it.
 */
#include "loader/program_list_rows.h"

#include "app/sim_form.h"
#include "shell/number_text.h"

namespace pentavore {

int AddProgramListRow(SimForm& Cpu, const std::string& Name, int16_t Pid, int16_t Base, int16_t Start,
                      const std::string& Type) {
  ListView& list = Cpu.ProgramInfoListView;
  const int row = list.AddItem(Name, std::to_string(Pid));
  // RunCompiledCode compares this text exactly, so both must pad to the same width.
  list.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(Base, 4));
  list.SetCell(row, "STARTADDRESS", SupportModule::PaddedNumber(Start, 4));
  list.SetCell(row, "CODETYPE", Type);
  list.SetCell(row, "SAVESTATUS", "0");
  list.SetCell(row, "TEMPSAVESATUS", "0");
  return row;
}

}  // namespace pentavore
