#include "cpu/io_device_form.h"

#include "app/simulator.h"
#include "cpu/keyboard_form.h"
#include "shell/force_fore.h"
#include "shell/print_module.h"
#include "shell/sim_error.h"

namespace pentavore {
namespace {

constexpr int16_t kBadDataTag = 3000;
// The run-time fault of reading through a memory that is not there.
constexpr int16_t kNoObjectFault = 91;
constexpr int kLineFeed = 10;
constexpr int kBackspace = 8;
constexpr int kFirstPrintable = 32;
constexpr int kButtonHeight = 420;
constexpr int kBoxHeight = 315;

}  // namespace

std::string ConsoleCharacter(uint8_t Code) {
  if (Code < 0x80) return std::string(1, static_cast<char>(Code));
  return {static_cast<char>(0xC0 | (Code >> 6)), static_cast<char>(0x80 | (Code & 0x3F))};
}

IODeviceForm::IODeviceForm(Simulator& sim) : Form("IODeviceForm"), Sim(sim) {
  SetCaption("Console");
  ScaleWidth = 7800;
  ScaleHeight = 6000;
  DeclareControls();
  BindHandlers();
  KeyboardFrm = std::make_unique<KeyboardForm>(*this);
  Sim.Announce(*KeyboardFrm);
  SupportModule::RecordControlLayout(*this, Layout, true);
  Initialise();
}

IODeviceForm::~IODeviceForm() = default;

void IODeviceForm::DeclareControls() {
  Add(OutputFrame).Move(120, 60, 7560, 3900);
  Add(OutputTextBox, &OutputFrame).Move(120, 240, 7320, 3540);
  OutputTextBox.MultiLine = true;
  OutputTextBox.Locked = true;
  // The screen: light text on the dark ground of a window frame.
  OutputTextBox.SetBackColour(0x000000);
  OutputTextBox.SetForeColour(0xFFFFFF);
  OutputTextBox.SetFontFace("Courier New", true, false);
  OutputTextBox.SetFontSize(12);

  InputTextBox.Caption = "INPUT";
  InputTextBox.Alignment = 2;
  InputTextBox.SetFontFace("Courier New", true, false);
  InputTextBox.SetFontSize(12);
  Add(InputTextBox).Move(120, 4080, 2400, kButtonHeight);
  Add(KbdCommand).Move(2640, 4080, 1560, kButtonHeight);
  Add(PrintCommand).Move(4320, 4080, 1080, kButtonHeight);
  Add(ClearCommandButton).Move(5460, 4080, 1080, kButtonHeight);
  Add(CloseCommandButton).Move(6600, 4080, 1080, kButtonHeight);

  Add(ColoursFrame).Move(120, 4620, 3600, 1260);
  Add(BkgColourOption, &ColoursFrame).Move(120, 300, 2040, kBoxHeight);
  Add(FrgColourOption, &ColoursFrame).Move(120, 720, 2040, kBoxHeight);
  Add(SetColourCommand, &ColoursFrame).Move(2280, 480, 1200, kButtonHeight);
  BkgColourOption.SetValue(true);
  Add(FontsFrame).Move(3840, 4620, 1440, 1260);
  Add(SetFontsCommand, &FontsFrame).Move(120, 480, 1200, kButtonHeight);
  Add(StayOnTopCheck).Move(5400, 4680, 2280, kBoxHeight);
  Add(DisplayIdTagCheck).Move(5400, 5070, 2280, kBoxHeight);
  Add(StopDisplayCheck).Move(5400, 5460, 2280, kBoxHeight);
}

void IODeviceForm::BindHandlers() {
  InputTextBox.KeyPress = [this](int key) { InputTextBoxKeyPress(key); };
  KbdCommand.Click = [this] { KbdCommandClick(); };
  PrintCommand.Click = [this] { PrintCommandClick(); };
  ClearCommandButton.Click = [this] { ClearCommandButtonClick(); };
  CloseCommandButton.Click = [this] { CloseCommandButtonClick(); };
  SetColourCommand.Click = [this] { SetColourCommandClick(); };
  SetFontsCommand.Click = [this] { SetFontsCommandClick(); };
  StayOnTopCheck.Click = [this] { StayOnTopCheckClick(); };
  DisplayIdTagCheck.Click = [this] { DisplayIdTagCheckClick(); };
  StopDisplayCheck.Click = [this] { StopDisplayCheckClick(); };
}

// ---------------------------------------------------------------------------
// Output

void IODeviceForm::OutputToDisplay(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t, int16_t SrcVal,
                                   bool StreamOutput, std::optional<bool> LiteralVal) {
  if (NoOutputDisplay) return;
  try {
    // The item is read before anything is written, so a fault leaves the screen as it was.
    const std::string item = ItemText(CPUNo, ProcessId, PageNo, SrcVal, StreamOutput, LiteralVal.value_or(false));
    WriteAtCaret((DisplayCPUId ? Prefix(CPUNo, ProcessId) : std::string()) + item);
  } catch (const SimError& error) {
    Sim.ReportProgramError(error.Number, error.Description);
  }
}

// "0/P1: " for process P1 on CPU 0. Output that belongs to no process (or to a record
// that is not in use) shows the CPU alone: "0: ".
std::string IODeviceForm::Prefix(int16_t CPUNo, int16_t ProcessId) const {
  const bool known = ProcessId >= 0 && static_cast<size_t>(ProcessId) < Sim.ProcessTable.size() &&
                     Sim.ProcessTable[ProcessId].InUse;
  return std::to_string(CPUNo) + (known ? "/" + Sim.ProcessTable[ProcessId].ProcessName : std::string()) + ": ";
}

// A character code outside the 8-bit set has no character, so it writes nothing.
std::string IODeviceForm::ItemText(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t SrcVal,
                                   bool StreamOutput, bool LiteralVal) const {
  if (!StreamOutput) {
    if (SrcVal == kLineFeed) return "\r\n";
    if (SrcVal < 0 || SrcVal > 255) return {};
    return ConsoleCharacter(static_cast<uint8_t>(SrcVal));
  }
  if (LiteralVal) return std::to_string(SrcVal);
  return TypedValueText(CPUNo, ProcessId, PageNo, SrcVal);
}

// Integer and Boolean cells are read byte by byte in the CPU's byte order whatever their
// tag, so cells tagged 1 and 4 show their value as well as those tagged 2.
std::string IODeviceForm::TypedValueText(int16_t CPUNo, int16_t ProcessId, int16_t PageNo, int16_t SrcVal) const {
  DataCellReader* memory = Connections ? Connections->DataMemoryOf(CPUNo, ProcessId) : nullptr;
  if (!memory) throw SimError(kNoObjectFault, "There is no data memory to read the value from");
  const uint8_t tag = memory->FetchMemoryByte(PageNo, SrcVal);
  const int16_t byteOrder = CPUNo >= 0 && CPUNo < kMaxCPUs ? Sim.CPUTable[CPUNo].ByteOrder : 0;
  switch (tag) {
    case CellTag::Any:
    case CellTag::Integer:
      return std::to_string(ReadCellWord(*memory, PageNo, SrcVal, byteOrder));
    case CellTag::String:
      return memory->ReadMemoryString(PageNo, SrcVal, false);
    case CellTag::Boolean:
      return ReadCellWord(*memory, PageNo, SrcVal, byteOrder) != 0 ? "True" : "False";
    case CellTag::Nothing:
      return {};
    default:
      throw SimError(kBadDataTag, "Bad data type tag " + std::to_string(tag) + " at page " + std::to_string(PageNo) +
                                      ", offset " + std::to_string(SrcVal));
  }
}

void IODeviceForm::WriteAtCaret(const std::string& Text) {
  SavedCaret = std::min(SavedCaret, OutputTextBox.Text().size());
  OutputTextBox.InsertText(SavedCaret, Text);
  SavedCaret += Text.size();
}

// ---------------------------------------------------------------------------
// Input

void IODeviceForm::Initialise() {
  InputDataValid = false;
  BlockingIO = false;
  InputBuffer.Empty();
  NoOutputDisplay = StopDisplayCheck.Ticked();
}

// A code outside the 8-bit set is no key and is dropped.
void IODeviceForm::GetKeyPressedVal(int16_t KeyCode) {
  if (KeyCode < 0 || KeyCode > 255) return;
  InputDataValid = true;
  InputBuffer.Store(static_cast<uint8_t>(KeyCode));
  for (int16_t cpu = 0; cpu < kMaxCPUs; ++cpu) {
    if (!Sim.CPUTable[cpu].InUse) continue;
    if (BlockingIO && Connections) Connections->InputDataAvailableNotification(cpu);
    RequestInputInterrupts(cpu);
  }
}

// Every process that waits on no CPU, and every shared instance running on this one, gets
// an INT1 request from this CPU: a process on no CPU thus gets one from each CPU in use.
void IODeviceForm::RequestInputInterrupts(int16_t CPUNo) {
  for (size_t pid = 0; pid < Sim.ProcessTable.size(); ++pid) {
    ProcessRecord& process = Sim.ProcessTable[pid];
    if (!process.InUse) continue;
    if (process.RunningCPU != -1 && !(process.RecordKind == 1 && process.RunningCPU == CPUNo)) continue;
    process.InputAvailable = false;
    if (Connections) Connections->TriggerInt1(CPUNo, static_cast<int16_t>(pid));
  }
}

uint8_t IODeviceForm::GetInputData(int16_t, int16_t, bool InputEcho) {
  InputData = InputBuffer.Take();
  InputDataValid = InputBuffer.Unread();
  if (InputEcho && InputData >= kFirstPrintable) WriteAtCaret(ConsoleCharacter(InputData));
  return InputData;
}

// The box shows the last key typed, selected, so the next key replaces it.
void IODeviceForm::InputTextBoxKeyPress(int KeyAscii) {
  GetKeyPressedVal(static_cast<int16_t>(KeyAscii));
  if (KeyAscii >= kFirstPrintable && KeyAscii <= 255)
    InputTextBox.SetText(ConsoleCharacter(static_cast<uint8_t>(KeyAscii)));
  else if (KeyAscii == kBackspace)
    InputTextBox.SetText({});
}

// ---------------------------------------------------------------------------
// Buttons and boxes

void IODeviceForm::ClearCommandButtonClick() {
  OutputTextBox.SetText({});
  InputTextBox.SetText({});
  InputDataValid = false;
  InputBuffer.Empty();
  SavedCaret = 0;
}

void IODeviceForm::CloseCommandButtonClick() {
  KeyboardFrm->Hide();
  Hide();
}

// The keyboard opens under the console's lower left corner, unless it is already shown
// where the user put it.
void IODeviceForm::KbdCommandClick() {
  KeyboardForm& keyboard = *KeyboardFrm;
  if (!keyboard.Visible()) keyboard.MoveTo(Left, Top + Height() - keyboard.Height());
  ForceFore::ForceForegroundWindow(Sim.Host(), keyboard);
}

void IODeviceForm::PrintCommandClick() { PrintModule::PrintTextBox(Sim, OutputTextBox.Text(), "Console", true); }

void IODeviceForm::SetColourCommandClick() {
  const bool text = FrgColourOption.Value();
  const uint32_t start = (text ? OutputTextBox.ForeColour : OutputTextBox.BackColour).value_or(0);
  Sim.ToggleStayOnTopWindows();
  const std::optional<uint32_t> chosen = Sim.Host().ShowColourDialog(start);
  Sim.ToggleStayOnTopWindows();
  if (!chosen) return;
  if (text)
    OutputTextBox.SetForeColour(*chosen);
  else
    OutputTextBox.SetBackColour(*chosen);
}

void IODeviceForm::SetFontsCommandClick() {
  const FontChoice current{OutputTextBox.FontName, OutputTextBox.FontSize, OutputTextBox.FontBold,
                           OutputTextBox.FontItalic};
  Sim.ToggleStayOnTopWindows();
  const std::optional<FontChoice> chosen = Sim.Host().ShowFontDialog(current);
  Sim.ToggleStayOnTopWindows();
  if (!chosen) return;
  if (chosen->Name != current.Name || chosen->Bold != current.Bold || chosen->Italic != current.Italic)
    Sim.ShowMessage("Only the font size can be changed!", MessageStyle::Exclamation);
  OutputTextBox.SetFontSize(chosen->Size);
}

void IODeviceForm::StayOnTopCheckClick() {
  Sim.SetStayOnTop(StayOnTopCheck.Value(), *this);
  Sim.SetStayOnTop(StayOnTopCheck.Value(), *KeyboardFrm);
}

void IODeviceForm::FormActivate() {
  Sim.StayOnTopOnActivate(StayOnTopCheck.Value(), *this);
  if (Visible()) Sim.Host().SetFocus(InputTextBox);
  DisplayCPUId = DisplayIdTagCheck.Ticked();
}

void IODeviceForm::FormResize() { SupportModule::ScaleControls(*this, Layout); }

}  // namespace pentavore
