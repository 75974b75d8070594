/*
 * Drives the CPU windows through their own controls and lists, and reads the results back as text.
 * CreateProgram leaves its program selected and AppendCode works on the selected row, so they are
 * called in that order. AddProgramInstance presses no buttons: it fills the process record and
 * each list itself.
 */
#include "support/program_code.h"

#include <cstdio>
#include <cstdlib>

#include "app/simulator.h"
#include "memory/data_memory_windows.h"
#include "memory/memory_page_form.h"
#include "os/kernel/os_user_form.h"
#include "programs/coupled_cpus.h"
#include "programs/process_table.h"
#include "shell/number_text.h"

namespace pentavore {

int16_t CreateProgram(SimForm& Cpu, const std::string& Name, int16_t Base) {
  Cpu.NewProgNameText.SetText(Name);
  Cpu.ProgBaseAddrText.SetText(std::to_string(Base));
  Cpu.ProgPagesCombo.SetListIndex(0);
  Cpu.AddNewProgCommand.RaiseClick();
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  // After a refusal the selection may be missing or still on another program, so the name must
  // match before the row's Tag is read as the pid.
  if (row < 0 || Cpu.ProgramInfoListView.Item(row).Text() != Name) return -1;
  return static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Item(row).Tag.c_str()));
}

void AppendCode(SimForm& Cpu, std::initializer_list<std::string> Lines) {
  Simulator& sim = Cpu.Simulation();
  const int row = Cpu.ProgramInfoListView.SelectedIndex();
  const auto base = static_cast<int16_t>(std::atoi(Cpu.ProgramInfoListView.Cell(row, "BASEADDRESS").c_str()));
  for (const std::string& line : Lines) {
    // The dialog reports what the CPU windows raise.
    try {
      // A label skips the opcode lookup and the check: "L:" is added as "L" with group -1 and no
      // bytes.
      if (!line.empty() && line.back() == ':') {
        Cpu.Code.AddInstructionOnSharingCPUs(line.substr(0, line.size() - 1), -1, 0, base);
        continue;
      }
      // The text before the first blank is looked up: "JMP $L" gives "JMP". Without a blank, find
      // returns npos and substr keeps the whole line, as for "NOP".
      const int16_t opcode = sim.OpcodeTable.FindOpCode(line.substr(0, line.find(' ')));
      // An unknown opcode is negative and must not index the table; group 0 takes its place and
      // the line still goes to VerifyInstruction.
      const int16_t group = opcode < 0 ? int16_t{0} : sim.OpcodeTable[opcode].Group;
      Cpu.Code.VerifyInstruction(line, true);
      Cpu.Code.AddInstructionOnSharingCPUs(line, group, sim.CurrentInstBytes, base);
    } catch (const SimError& error) {
      // The try is inside the loop, so a line that raises an error is reported and the lines after
      // it are still added.
      sim.ReportProgramError(error.Number, error.Description);
    }
  }
}

std::vector<std::string> MemoryRows(const SimForm& Cpu) {
  std::vector<std::string> rows;
  const ListView& view = Cpu.MemoryListView;
  for (int row = 0; row < view.Count(); ++row)
    rows.push_back(view.Item(row).Text() + " " + view.Cell(row, "LOGICALADDR") + " " + view.Cell(row, "INSTRUCTION"));
  return rows;
}

std::vector<std::string> FaultNotices(const std::vector<Notice>& Boxes) {
  std::vector<std::string> faults;
  // "Run time = " may stand anywhere in the text, but rfind from position 0 matches the question
  // only at the start.
  for (const Notice& notice : Boxes)
    if (notice.Text.find("Run time = ") == std::string::npos && notice.Text.rfind("Do you really", 0) != 0)
      faults.push_back(notice.Text);
  return faults;
}

void ClickMemoryRow(SimForm& Cpu, int Row) {
  Cpu.MemoryListView.SetSelectedIndex(Row - 1);
  Cpu.MemoryListView.RaiseClick();
}

void TickMemoryRowBox(SimForm& Cpu, int Row) {
  ListView& view = Cpu.MemoryListView;
  CooperativeTasks& tasks = Cpu.Simulation().Host().Tasks();
  Cpu.Perform(&tasks, [&view, Row] { view.SetSelectedIndex(Row - 1); });
  Cpu.Perform(&tasks, [&view, Row] {
    // The box changes before its handler runs, so ItemCheck sees the new state.
    view.SetChecked(Row - 1, !view.Item(Row - 1).Checked);
    if (view.ItemCheck) view.ItemCheck(Row - 1);
  });
  Cpu.Perform(&tasks, [&view, Row] {
    // Selected again, so that the click lands on this row even if the check handler moved the
    // selection.
    view.SetSelectedIndex(Row - 1);
    if (view.ItemClick) view.ItemClick(Row - 1);
    view.RaiseClick();
  });
}

std::string HexBytes(std::span<const uint8_t> Bytes) {
  std::string text;
  for (const uint8_t b : Bytes) {
    // Room for exactly a blank, two digits and the closing zero.
    char digits[4];
    std::snprintf(digits, sizeof digits, "%s%02X", text.empty() ? "" : " ", b);
    text += digits;
  }
  return text;
}

int16_t AddProgramInstance(SimForm& Cpu, int16_t Root, int16_t Kind) {
  Simulator& sim = Cpu.Simulation();
  const int16_t pid = TakeHighestFreeSlot(sim.ProcessTable, sim.Identities);
  const ProcessRecord& root = sim.ProcessTable[Root];
  ProcessRecord& record = sim.ProcessTable[pid];
  record.InUse = true;
  record.RecordKind = Kind;
  // The pid keeps names apart: thread 12 of "LOOP" becomes "LOOP-T12", an instance "LOOP-I12".
  record.ProgramName = root.ProgramName + (Kind == RecordKinds::Thread ? "-T" : "-I") + std::to_string(pid);
  record.BaseAddress = root.BaseAddress;
  record.StartAddress = root.StartAddress;
  record.CodeSize = root.CodeSize;
  record.RootIndex = record.ParentIndex = Root;
  record.SavedRegisters.assign(sim.RegisterCount, SavedRegisterEntry{});
  if (Kind == RecordKinds::Thread) {
    // The root must already have a data window, since its pointer is followed here.
    sim.DataMemoryFrms.Share(record, *root.DataMemoryWindow);
  } else {
    record.DataPages = 1;
    MemoryPageForm& window = sim.DataMemoryFrms.Create(Cpu.MyProcessorNo);
    record.DataMemoryWindow = &window;
    window.AllocateMemory(pid, 1);
  }
  for (SimForm* cpu : CpusSharingCodeWith(sim, Cpu.MyProcessorNo)) {
    ListView& list = cpu->ProgramInfoListView;
    const int row = list.AddItem(record.ProgramName, std::to_string(pid));
    list.SetCell(row, "BASEADDRESS", SupportModule::PaddedNumber(record.BaseAddress, 4));
    list.SetCell(row, "CODETYPE", Kind == RecordKinds::Thread ? "T" : "I");
    // Row numbers are kept per CPU, because the same program can stand at a different row in each
    // list.
    record.ProgramListRows[cpu->MyProcessorNo] = static_cast<int16_t>(row);
    // Pushed together with the combo's entry, so that both keep the same index and an entry leads
    // to its pid.
    cpu->ProgramListComboItemData.push_back(pid);
    cpu->ProgramListCombo.AddItem(record.ProgramName);
    ListView& os = cpu->OSUserFrm->ProgramsListView;
    record.OSListRows[cpu->MyProcessorNo] = static_cast<int16_t>(os.AddItem(record.ProgramName, std::to_string(pid)));
  }
  return pid;
}

}  // namespace pentavore
