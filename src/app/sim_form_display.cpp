// What the CPU window shows of the machine: registers, flags, stack, the special registers
// and the memory boxes, written from the models. While the CPU is stopped a change shows
// at once; during a run the changes collect and the run step shows them at the display
// rate, and only while a window is shown, so a run formats no text while nobody looks.

#include "app/sim_form.h"
#include "app/simulator.h"
#include "cpu/register_file.h"
#include "pipeline/inst_pipeline_form.h"
#include "shell/list_view_values.h"
#include "shell/number_text.h"

namespace pentavore {
namespace {

// About fifty refreshes a second while a run goes on.
constexpr int32_t kDisplayPeriod = 20;
constexpr uint32_t kListsAndPipelines = MachineDisplay::Registers | MachineDisplay::Stack | MachineDisplay::Pipelines;

bool AnyDisplayShown(const SimForm& Cpu) {
  if (Cpu.Visible()) return true;
  for (const PipelineUnit& unit : Cpu.Pipelines)
    if (unit.Window && unit.Window->Visible()) return true;
  return false;
}
constexpr uint32_t kStackMarkBlue = 0xFF0000;  // 0x00BBGGRR

}  // namespace

void SimForm::MachineStateChanged(uint32_t What) {
  DirtyDisplay_ |= What;
  if (StopRun && DisplayHolds_ == 0) RefreshMachineDisplay();
}

void SimForm::ReleaseMachineDisplay() {
  if (DisplayHolds_ > 0 && --DisplayHolds_ == 0 && StopRun && DirtyDisplay_ != 0) RefreshMachineDisplay();
}

void SimForm::RunStepDone() {
  if (DirtyDisplay_ == 0 || !AnyDisplayShown(*this)) return;
  const int32_t now = Sim.Host().TickCount();
  if (now - LastRefreshTick_ >= kDisplayPeriod) RefreshMachineDisplay();
}

// While neither the CPU window nor a pipeline window of it is shown, the register and stack
// lists and the pipeline windows wait to be shown (each window brings itself up to date as
// it appears); the boxes, which programs and commands read back, stay current.
void SimForm::RefreshMachineDisplay() {
  const uint32_t kept = AnyDisplayShown(*this) ? 0 : kListsAndPipelines;
  const uint32_t dirty = DirtyDisplay_ & ~kept;
  DirtyDisplay_ &= kept;
  LastRefreshTick_ = Sim.Host().TickCount();
  if (dirty & MachineDisplay::Registers) RefreshRegisterRowsMarked();
  if (dirty & MachineDisplay::Stack) RefreshStack();
  if (dirty & MachineDisplay::Flags) RefreshStatusFlags();
  if (dirty & MachineDisplay::ProgramCounter) {
    PCRegTextBox.SetText(std::to_string(PCBoxShown_));
    PCRegTextBox.SetTag(std::to_string(Registers.AccessWord(kProgramCounterRegister)));
  }
  if (dirty & MachineDisplay::InstructionRegister) IRRegTextBox.SetText(IRText_);
  if (dirty & MachineDisplay::BaseRegister) BaseRegTextBox.SetText(std::to_string(BaseAddress));
  // A hidden window keeps the last memory access and shows it when it is shown.
  if (Visible()) ShowMemoryAccess();
  if (dirty & MachineDisplay::Pipelines) RefreshPipelineWindows();
}

void SimForm::RefreshPipelineWindows() {
  for (PipelineUnit& unit : Pipelines)
    if (unit.Window) unit.Window->RefreshDisplay();
}

// ---------------------------------------------------------------------------
// Registers

void SimForm::RegisterWritten(int16_t RegNo) {
  if (RegNo >= 0 && RegNo < 64) DirtyRegisters_ |= uint64_t{1} << RegNo;
  LastWrittenRegister_ = RegNo;
  MachineStateChanged(MachineDisplay::Registers);
}

void SimForm::RegistersWritten(int16_t First, int16_t End) {
  if (First >= End) return;
  for (int16_t regNo = std::max<int16_t>(First, 0); regNo < End && regNo < 64; ++regNo)
    DirtyRegisters_ |= uint64_t{1} << regNo;
  LastWrittenRegister_ = static_cast<int16_t>(End - 1);
  MachineStateChanged(MachineDisplay::Registers);
}

void SimForm::RegisterAccessMarked(int16_t RegNo) {
  if (RegNo >= 0 && RegNo < 64) DirtyRegisters_ |= uint64_t{1} << RegNo;
  MachineStateChanged(MachineDisplay::Registers);
}

void SimForm::StatusRegisterWritten() { ShowStatusFlags(); }

namespace {

// Where a register row shows its value and its forwarded result, looked up once for a
// refresh of many rows.
struct RegisterColumns {
  explicit RegisterColumns(const ListView& Rows)
      : Value(Rows.ColumnIndex("REGVALUE")),
        Ghost(Rows.ColumnIndex("GHOSTVALUE")),
        Hex(SupportModule::IsHexColumn(Rows, "REGVALUE")) {}
  int Value, Ghost;
  bool Hex;
};

void ShowRegisterRow(SimForm& Cpu, int16_t RegNo, const RegisterColumns& Shown) {
  ListView& rows = Cpu.RegSetListView;
  const RegisterFile& registers = Cpu.Registers;
  if (RegNo < 0 || RegNo >= rows.Count() || !registers.IsGeneralRegister(RegNo)) return;
  if (Shown.Value >= 0) rows.SetCell(RegNo, Shown.Value, registers.RegisterValueText(RegNo, Shown.Hex));
  // The forwarding column: a result the pipeline has forwarded and not yet written back.
  const RegisterForwardEntry& forwarded = registers.RegisterForwardTable()[RegNo];
  if (Shown.Ghost >= 0)
    rows.SetCell(RegNo, Shown.Ghost, forwarded.ForwardValid ? std::to_string(forwarded.ForwardedValue) : "");
  rows.SetItemTag(RegNo, std::to_string(registers.AccessWord(RegNo)));
  if (!Cpu.ShowRegAccessStatusCheck.Ticked()) return;
  const AccessStatusIcon icon = AccessStatusIconOf(registers.GetRegisterAccessStatus(RegNo));
  rows.SetItemIcon(RegNo, std::string(icon.IconKey), std::string(icon.ToolTipText));
}

}  // namespace

void SimForm::RefreshRegisterRow(int16_t RegNo) { ShowRegisterRow(*this, RegNo, RegisterColumns(RegSetListView)); }

void SimForm::RefreshRegisterRows() {
  const RegisterColumns shown(RegSetListView);
  for (int16_t r = 0; r < Registers.RegisterCount(); ++r) ShowRegisterRow(*this, r, shown);
}

// The rows of the registers that changed; the row written last is selected.
void SimForm::RefreshRegisterRowsMarked() {
  const uint64_t rows = DirtyRegisters_;
  DirtyRegisters_ = 0;
  const RegisterColumns shown(RegSetListView);
  for (int16_t r = 0; r < 64; ++r)
    if (rows & (uint64_t{1} << r)) ShowRegisterRow(*this, r, shown);
  if (LastWrittenRegister_ >= 0 && LastWrittenRegister_ < RegSetListView.Count())
    RegSetListView.SetSelectedIndex(LastWrittenRegister_);
  LastWrittenRegister_ = -1;
}

// ---------------------------------------------------------------------------
// The stack: top row first, "TOS->" on the top and "BOS->" on the bottom when there are two
// or more, both bold and blue; each row shows its position, its value in the column's base
// and the address of the instruction that pushed it.

void SimForm::RefreshStack() {
  StackListView.Clear();
  const bool hex = SupportModule::IsHexColumn(StackListView, "STACKVALUE");
  const int count = Stack.Count();
  for (int position = count - 1; position >= 0; --position) {
    const bool top = position == count - 1;
    const bool bottom = position == 0 && count >= 2;
    const int row = StackListView.AddItem(top ? "TOS->" : (bottom ? "BOS->" : ""));
    StackListView.SetCell(row, "STACKPOINTER", std::to_string(position));
    StackListView.SetCell(row, "STACKVALUE", SupportModule::Int16ToText(Stack.Values[position], hex));
    StackListView.SetCell(row, "INSTADDR", SupportModule::PaddedNumber(Stack.InstAddrs[position], 4));
    StackListView.SetChecked(row, Stack.Checks[position]);
    if (top || bottom) StackListView.SetItemStyle(row, kStackMarkBlue, true);
  }
  SPRegTextBox.SetText(std::to_string(Stack.StackPointer()));
  SPRegTextBox.SetTag(std::to_string(Stack.Count()));
}

// ---------------------------------------------------------------------------
// The special registers and the memory boxes

void SimForm::ShowPCBox(int16_t Value) {
  PCBoxShown_ = Value;
  MachineStateChanged(MachineDisplay::ProgramCounter);
}

// The fetched instruction shows in the instruction register and the memory data register.
void SimForm::ShowInstructionRegister(InternedText Instruction) {
  IRText_ = Instruction;
  MemoryAccess_.Data.reset();
  MemoryAccess_.DataIsInstruction = true;
  MemoryAccess_.Pending = true;
  MachineStateChanged(MachineDisplay::InstructionRegister);
}

// The memory boxes follow each access of a shown window; a hidden one shows the last.
void SimForm::ShowMemoryAddress(int16_t Address) {
  MemoryAccess_.Address = Address;
  MemoryAccess_.Pending = true;
  if (Visible()) ShowMemoryAccess();
}

void SimForm::ShowMemoryData(int16_t Data) {
  MemoryAccess_.Data = Data;
  MemoryAccess_.Pending = true;
  if (Visible()) ShowMemoryAccess();
}

void SimForm::ShowMemoryAccess() {
  if (!MemoryAccess_.Pending) return;
  MemoryAccess_.Pending = false;
  MemAddrRegText.SetText(std::to_string(MemoryAccess_.Address));
  if (MemoryAccess_.Data)
    MemDataRegText.SetText(std::to_string(*MemoryAccess_.Data));
  else if (MemoryAccess_.DataIsInstruction)
    MemDataRegText.SetText(IRText_);
}

void SimForm::ResetMemoryAccess() {
  MemoryAccess_ = {};
  IRText_ = InternedText();
  MemAddrRegText.SetText("0");
  MemDataRegText.SetText("");
  IRRegTextBox.SetText("");
}

// The memory view selects the PC's row. The PC box shows the address of the next
// instruction to complete without the pipeline, and the next fetch address with it.
void SimForm::ShowInstAtPCAddress(bool UpdatePCDisplay) {
  Code.ShowInstAtPCAddress(false);
  if (UpdatePCDisplay) ShowPCBox(PCShown());
}

int16_t SimForm::PCShown() const {
  const bool pipelined = InstPipelineFrm && InstPipelineFrm->Pipelined();
  return pipelined ? Registers.PCRegisterVirtual : PCRegister;
}

void SimForm::MemoryListViewMouseMove(int Row) {
  if (HelpTooltips.empty()) return;
  std::string text;
  if (Row >= 0 && Row < MemoryListView.Count()) {
    text = MemoryListView.Item(Row).ToolTipText;
  } else {
    text = "This view displays all program code loaded in CPU memory\r\n";
    text += MemoryListView.Count() > 0
                ? "Currently there is program code loaded\r\nPlace mouse over an instruction for help"
                : "Currently there is no program code loaded";
    text +=
        "\r\nPAddr: Physical address, i.e. address in real memory\r\nLAddr: Logical address, i.e. address the CPU uses";
  }
  HelpTooltips.front()->SetTipText(text);
}

}  // namespace pentavore
