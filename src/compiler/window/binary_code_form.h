#pragma once
// The binary code window: the compiled program's start address and size, its bytes as a
// hex dump beside their addresses (sixteen bytes a line), and a decoder that walks through
// the code one instruction at a time, showing how the opcode byte and each operand's mode
// byte and data are read, pausing after each part when the user steps. It keeps the
// per-opcode counts that the instruction statistics window lists, and lends its decoder to
// the CPU window.
//
// The window's parts: binary_code_form.cpp (controls, display, reset), code_dump.cpp (the
// dump, highlighting and keeping the two boxes and the scroll bar on one line),
// code_decoding.cpp (the decoder's effects, the step wait and the decoding commands) and
// instruction_stats.cpp (the counts and the statistics list).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "compiler/window/code_scroll_bar.h"
#include "shell/tool_form.h"

namespace pentavore {

// How often one opcode occurs: in the program shown, and in every program counted since start.
struct OpcodeUseCounter {
  int32_t Count = 0;
  int32_t Total = 0;
};

class BinaryCodeForm : public ToolForm {
 public:
  explicit BinaryCodeForm(Simulator& sim);

  // ---- Code Information ----
  Frame InfoFrame{"InfoFrame", "Code Information"};
  TextBox StartAddrText{"StartAddrText"};
  TextBox CodeSizeText{"CodeSizeText"};
  Button Command1{"Command1", "SHOW INSTRUCTION      STATS..."};

  // ---- Binary Code Data ----
  Frame DataFrame{"DataFrame", "Binary Code Data"};
  RichText BinaryCodeAddrText{"BinaryCodeAddrText"};
  RichText BinaryCodeDataText{"BinaryCodeDataText"};
  VScrollBar CodeListVScrollBar{"CodeListVScrollBar"};

  // ---- Code Instructions ----
  Frame InstructionFrame{"InstructionFrame", "Code Instructions"};
  Button NextInstructionCommand{"NextInstructionCommand", "DECODE NEXT INSTRUCTION"};
  Button GoCommand{"GoCommand", "-->"};
  Button SkipToNextCommand{"SkipToNextCommand", "SKIP TO NEXT"};
  Button SkipToPreviousCommand{"SkipToPreviousCommand", "SKIP TO PREVIOUS"};
  Button ResetCommand{"ResetCommand", "RESET TO START OF CODE"};
  TextBox AddressText{"AddressText"};
  TextBox OpCodeText{"OpCodeText"};
  TextBox Opnd1Text{"Opnd1Text"};
  TextBox Opnd2Text{"Opnd2Text"};
  // The mode of each operand, buttons 0 to 4; their frames are disabled, so that only the
  // decoder marks them.
  Frame Opnd1Frame{"Opnd1Frame", "Opnd1 mode"};
  Frame Opnd2Frame{"Opnd2Frame", "Opnd2 mode"};
  std::array<OptionButton, 5> Opnd1Option{{{"Opnd1Option", "IMM", 0},
                                           {"Opnd1Option", "RDIR", 1},
                                           {"Opnd1Option", "MDIR", 2},
                                           {"Opnd1Option", "RIND", 3},
                                           {"Opnd1Option", "MIND", 4}}};
  std::array<OptionButton, 5> Opnd2Option{{{"Opnd2Option", "IMM", 0},
                                           {"Opnd2Option", "RDIR", 1},
                                           {"Opnd2Option", "MDIR", 2},
                                           {"Opnd2Option", "RIND", 3},
                                           {"Opnd2Option", "MIND", 4}}};

  // ---- Going to a byte and finding an instruction ----
  TextBox GoToAddrText{"GoToAddrText"};
  Button GoToAddrCommand{"GoToAddrCommand", "GO"};
  TextBox FindInstAtAddrText{"FindInstAtAddrText"};
  Button FindInstCommand{"FindInstCommand", "FIND"};
  // Beyond the right edge of the window: saves the compiled code as a code file.
  Button SaveCommand{"SaveCommand", "SAVE..."};

  // ---- The program shown ----
  std::vector<uint8_t> CodeBytes;
  int16_t CodeByteCount = 0;
  // The next instruction to decode; -1 after a failed decode, until a reset or a new display.
  int16_t DecodePosition = 0;
  int16_t CurrentInstructionAddress = 0;
  // Set by "-->"; a step wait ends when it is set.
  bool StepGo = true;
  // Lines of the dump; also the scroll bar's maximum.
  int16_t DumpLineCount = 0;
  // Set just before the window itself moves the scroll bar, so that its change handler
  // leaves the carets alone.
  bool ScrollSyncSuppressed = false;
  // The scroll bar's page is measured when the window is next activated.
  bool PageSizePending = false;
  // Per opcode, 0 to OpcodeCount (one spare).
  std::vector<OpcodeUseCounter> OpcodeUse;
  int16_t ProgramInstructionCount = 0;
  int16_t TotalInstructionCount = 0;

  // ---- Operations for the compiler window and the CPU windows ----
  // Shows the program in the code buffer: CodeBytesSize code bytes; UpdateTotal adds its
  // instructions to the counts since start.
  void DisplayCodeData(bool UpdateTotal, int16_t CodeBytesSize);
  // Only takes the code buffer's bytes (CodeSize of them), for decoding without a display.
  void InitialiseCodeDataArea(int16_t CodeSize);
  // Decodes the instruction at Address of CodeBytes: its text, Address moved past it and
  // its byte count in Length. SkipIt false pauses after the opcode and each operand until
  // "-->" is pressed; Silent leaves the dump unhighlighted. On failure: "", Address -1.
  std::string DisassembleCode(int16_t& Address, int16_t& Length, bool& SkipIt, bool Silent = false);
  // Empties the view.
  void ResetCodeView();
  // The first line whose start, given the data box's caret, scrolls the box; MaxLines when none.
  int16_t GetLastVisibleEditBoxLine(int16_t MaxLines);
  // Fills the instruction statistics window's list from the counts.
  void DisplayInstructionStats();
  // A stepping decode is on its way (waiting for "-->" or returning from its wait): the
  // application's end releases the windows only once it has returned.
  bool SteppingDecodeUnderway() const { return SteppingDecodes_ > 0; }

  // ---- The user's events ----
  void Command1Click();
  void NextInstructionCommandClick();
  void SkipToNextCommandClick() { DecodeAtCurrentPosition(); }
  void SkipToPreviousCommandClick();
  void ResetCommandClick() { ResetDecodePosition(); }
  void GoCommandClick() { StepGo = true; }
  void GoToAddrCommandClick();
  void FindInstCommandClick();
  void BinaryCodeAddrTextClick();
  void BinaryCodeDataTextClick();
  void BinaryCodeAddrTextKeyDown(int& KeyCode, int Shift);
  void BinaryCodeDataTextKeyDown(int& KeyCode, int Shift);
  void CodeListVScrollBarChange();
  void CodeListVScrollBarScroll(int Value);
  // A person scrolled one of the two boxes (the wheel): both show the same lines.
  void CodeBoxScroll(const RichText& Box);
  void FormActivate() override;

 private:
  // Selects the hex digits of Length bytes from byte position Address, or says why not.
  void HighlightCodeBytes(int32_t Address, int32_t Length);
  // Waits for "-->" unless SkipIt; false when a reset or a new program abandoned the
  // decode that waits, or the application is ending.
  bool WaitForStepGo(bool SkipIt);
  void ResetDecodePosition();
  // Gives up a decode that waits for "-->": it writes nothing more, and the decoder is idle.
  void AbandonWaitingDecode();
  void DecodeAtCurrentPosition();
  // The stepping and non-stepping decodes of "DECODE NEXT INSTRUCTION" and "SKIP TO NEXT".
  void DecodeNextInstruction(bool SkipIt);
  // Decodes from position 0, without pauses or highlighting, until an instruction starts
  // (or, ByEnd, ends) at Target; nothing when the code ends first ("End of code reached")
  // or a decode fails (the decoder has said why).
  struct FoundInstruction {
    int16_t Start = 0, End = 0;
  };
  std::optional<FoundInstruction> ScanInstructions(bool ByEnd, int32_t Target);
  // Makes a found instruction the current one: decoding goes on after it, and the scroll
  // bar, the highlight and the address show it.
  void ShowFoundInstruction(const FoundInstruction& Instruction);

  // ---- The dump ----
  void WriteDump();
  void CopyCodeBytes(int16_t CodeSize);
  void CountInstructions(bool UpdateTotal);
  // Both carets to the start of a line (the ones that exist).
  void CaretToLineStart(RichText& Box, int32_t Line);
  // Moves the scroll bar without its change handler moving the carets.
  void MoveScrollBarQuietly(int32_t Line);
  void FocusDataBox();
  void MeasurePageSize();

  // ---- The decoder's effects ----
  void ShowOpcode(int16_t Address, const std::string& Mnemonic, bool Silent);
  void ShowOperand(int Number, int16_t Start, int16_t Length, const std::string& Text, int16_t Mode, bool SkipIt,
                   bool Silent);
  void MarkMode(std::array<OptionButton, 5>& Group, int16_t Mode);
  void EnableStepping(bool Waiting);

  // Shows each part of an instruction as the decoder reads it, and waits after it.
  class DecodeSteps;
  // Counts resets and new programs: a step wait that sees it change gives its decode up.
  uint32_t DecodeGeneration_ = 0;
  bool Waiting_ = false;
  // Stepping decodes on their way; a click while one waits may start another after a reset.
  int SteppingDecodes_ = 0;
};

}  // namespace pentavore
