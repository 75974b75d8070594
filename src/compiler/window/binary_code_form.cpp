/*
 * Lays out the window that shows compiled code, wires its controls to their handlers, and takes
 * the code bytes from the compiler's buffer for the dump and the decoder. Showing a program copies
 * the bytes first, then writes the dump, then puts the decoder back to the start and decodes from
 * there. The scroll bar's page cannot be worked out at that moment, so a flag is left for the next
 * activation, which measures it by moving the caret down the data box. Taking the bytes without a
 * display is a separate, shorter path that leaves the dump and the size shown as they are.
 */
#include "compiler/window/binary_code_form.h"

#include <algorithm>

#include "app/simulator.h"
#include "compiler/window/compiler_user_form.h"
#include "compiler/window/instruction_stats_form.h"
#include "shell/force_fore.h"
#include "shell/platform.h"

namespace pentavore {

namespace {
constexpr int kButtonHeight = 435;
constexpr int kFieldHeight = 315;
}  // namespace

BinaryCodeForm::BinaryCodeForm(Simulator& sim) : ToolForm(sim, "BinaryCodeForm") {
  SetCaption("Binary Code");
  ScaleWidth = 11160;
  ScaleHeight = 6600;

  Add(InfoFrame).Move(120, 60, 6840, 780);
  StartAddrText.Caption = "Start Address";
  CodeSizeText.Caption = "Code Size (Bytes)";
  Add(StartAddrText, &InfoFrame).Move(120, 330, 3000, kFieldHeight);
  Add(CodeSizeText, &InfoFrame).Move(3360, 330, 3360, kFieldHeight);
  Add(Command1).Move(7200, 180, 3840, 600);

  Add(DataFrame).Move(120, 960, 6840, 4440);
  BinaryCodeAddrText.Caption = "ADDRESS";
  BinaryCodeDataText.Caption = "PROGRAM CODE";
  Add(BinaryCodeAddrText, &DataFrame).Move(120, 240, 1200, 4080);
  Add(BinaryCodeDataText, &DataFrame).Move(1380, 240, 4980, 4080);
  Add(CodeListVScrollBar, &DataFrame).Move(6420, 480, 300, 3840);
  for (RichText* box : {&BinaryCodeAddrText, &BinaryCodeDataText}) {
    // Shown in an editor's box, so that the caret shows; the boxes take no typing.
    box->IsEditor = true;
    box->SetLocked(true);
    box->FontName = "Courier New";
    box->SetFontSize(12);
    // The one bar beside them scrolls both: an address never stands beside another line's bytes.
    box->ScrollBars = BoxScrollBars::None;
  }
  TextModel::ScrollTogether(BinaryCodeAddrText, BinaryCodeDataText);

  Add(InstructionFrame).Move(7080, 960, 3960, 4440);
  Add(NextInstructionCommand, &InstructionFrame).Move(120, 300, 2520, kButtonHeight);
  Add(GoCommand, &InstructionFrame).Move(2760, 300, 1080, kButtonHeight);
  Add(SkipToNextCommand, &InstructionFrame).Move(120, 795, 1800, kButtonHeight);
  Add(SkipToPreviousCommand, &InstructionFrame).Move(2040, 795, 1800, kButtonHeight);
  Add(ResetCommand, &InstructionFrame).Move(120, 1290, 3720, kButtonHeight);
  AddressText.Caption = "Address";
  OpCodeText.Caption = "Opcode";
  Opnd1Text.Caption = "Opnd1";
  Opnd2Text.Caption = "Opnd2";
  // The four fields stand 375 apart, at 1845, 2220, 2595 and 2970; the last ends at 3285, just
  // above the first mode frame at 3360. A fifth field or a larger step would run into that frame.
  int top = 1845;
  for (TextBox* field : {&AddressText, &OpCodeText, &Opnd1Text, &Opnd2Text}) {
    Add(*field, &InstructionFrame).Move(120, top, 3720, kFieldHeight);
    field->Locked = true;
    field->FontName = "Courier New";
    field->SetFontSize(9.75);
    top += 375;
  }
  Add(Opnd1Frame, &InstructionFrame).Move(120, 3360, 3720, 480);
  Add(Opnd2Frame, &InstructionFrame).Move(120, 3870, 3720, 480);
  for (Frame* group : {&Opnd1Frame, &Opnd2Frame}) group->SetEnabled(false);
  for (size_t i = 0; i < Opnd1Option.size(); ++i) {
    // Five buttons of width 700 start at 90, 810, 1530, 2250 and 2970, so the last ends at 3670,
    // inside the frame's 3720.
    const int left = 90 + static_cast<int>(i) * 720;
    Add(Opnd1Option[i], &Opnd1Frame).Move(left, 180, 700, 255);
    Add(Opnd2Option[i], &Opnd2Frame).Move(left, 180, 700, 255);
  }
  // Nothing waits for a step yet, so "-->" starts out disabled.
  GoCommand.SetEnabled(false);

  GoToAddrText.Caption = "Go to address";
  FindInstAtAddrText.Caption = "Instruction address";
  Add(GoToAddrText).Move(120, 5580, 2520, kFieldHeight);
  Add(GoToAddrCommand).Move(2760, 5520, 840, kButtonHeight);
  Add(FindInstAtAddrText).Move(3840, 5580, 2880, kFieldHeight);
  Add(FindInstCommand).Move(6840, 5520, 840, kButtonHeight);
  // This puts the button at 11400, while the window is 11160 wide.
  Add(SaveCommand).Move(ScaleWidth + 240, 120, 1200, kButtonHeight);
  for (TextBox* box : {&StartAddrText, &CodeSizeText}) box->Locked = true;
  AddWindowControls(true);

  Command1.Click = [this] { Command1Click(); };
  NextInstructionCommand.Click = [this] { NextInstructionCommandClick(); };
  SkipToNextCommand.Click = [this] { SkipToNextCommandClick(); };
  SkipToPreviousCommand.Click = [this] { SkipToPreviousCommandClick(); };
  ResetCommand.Click = [this] { ResetCommandClick(); };
  GoCommand.Click = [this] { GoCommandClick(); };
  GoToAddrCommand.Click = [this] { GoToAddrCommandClick(); };
  FindInstCommand.Click = [this] { FindInstCommandClick(); };
  // The compiler window writes code files; this button only hands the request on.
  SaveCommand.Click = [this] { Sim.CompilerUserFrm->SaveCodeFile(); };
  BinaryCodeAddrText.Click = [this] { BinaryCodeAddrTextClick(); };
  BinaryCodeDataText.Click = [this] { BinaryCodeDataTextClick(); };
  BinaryCodeAddrText.KeyDownEvent = [this](int& KeyCode, int Shift) { BinaryCodeAddrTextKeyDown(KeyCode, Shift); };
  BinaryCodeDataText.KeyDownEvent = [this](int& KeyCode, int Shift) { BinaryCodeDataTextKeyDown(KeyCode, Shift); };
  BinaryCodeAddrText.ScrollEvent = [this] { CodeBoxScroll(BinaryCodeAddrText); };
  BinaryCodeDataText.ScrollEvent = [this] { CodeBoxScroll(BinaryCodeDataText); };
  CodeListVScrollBar.ChangeEvent = [this] { CodeListVScrollBarChange(); };
  CodeListVScrollBar.Scroll = [this](int Value) { CodeListVScrollBarScroll(Value); };
}

// ---------------------------------------------------------------------------
// Showing a program

void BinaryCodeForm::DisplayCodeData(bool UpdateTotal, int16_t CodeBytesSize) {
  // The size, the start address and the decode position are set even for an empty program; the
  // return below then leaves the dump, the counts and the bytes already held untouched.
  CodeByteCount = CodeBytesSize;
  CodeSizeText.SetText(std::to_string(CodeBytesSize));
  DecodePosition = 0;
  StartAddrText.SetText(std::to_string(Sim.Compiler.ProgramStartAddress));
  if (CodeBytesSize <= 0) return;
  CountInstructions(UpdateTotal);
  // The bytes must be in place before the decode further down, which reads CodeBytes and not the
  // compiler's buffer.
  CopyCodeBytes(CodeBytesSize);
  WriteDump();
  // The scroll position goes back to the top; the page is measured when the window is
  // next activated, since only then does the data box know how many lines it shows.
  PageSizePending = true;
  MoveScrollBarQuietly(0);
  // The position has to be reset before decoding, so that the first instruction of the new program
  // is the one shown.
  ResetDecodePosition();
  DecodeAtCurrentPosition();
  DisplayInstructionStats();
  ResetCommand.SetEnabled(true);
}

void BinaryCodeForm::InitialiseCodeDataArea(int16_t CodeSize) {
  // A decode that waits on the old bytes would go on reading the new ones.
  AbandonWaitingDecode();
  // CodeByteCount is not changed here; it goes on holding the size of the program last displayed.
  CopyCodeBytes(CodeSize);
}

// The bytes of every code buffer entry in order, cut or padded with zeros to CodeSize.
void BinaryCodeForm::CopyCodeBytes(int16_t CodeSize) {
  const CompilerState& s = Sim.Compiler;
  CodeBytes.clear();
  CodeBytes.reserve(static_cast<size_t>(std::max<int16_t>(0, CodeSize)));
  // CodeCount is held to the buffer's real size, so a count that ran past the end cannot index
  // outside it.
  const int count = std::min<int>(s.CodeCount, static_cast<int>(s.CodeBuffer.size()));
  for (int i = 0; i < count; ++i) {
    const auto bytes = s.CodeBuffer[static_cast<size_t>(i)].Code.View();
    CodeBytes.insert(CodeBytes.end(), bytes.begin(), bytes.end());
  }
  // With entries of 3 and 4 bytes, a CodeSize of 10 adds three zeros and a CodeSize of 5 drops the
  // last two bytes. A negative size counts as 0 and leaves the vector empty.
  CodeBytes.resize(static_cast<size_t>(std::max<int16_t>(0, CodeSize)));
}

// Clears what is seen but keeps CodeBytes and CodeByteCount. The reset button disabled here is
// enabled again when a program with at least one byte is displayed.
void BinaryCodeForm::ResetCodeView() {
  BinaryCodeAddrText.Clear();
  BinaryCodeDataText.Clear();
  DumpLineCount = 0;
  CodeListVScrollBar.SetRange(0, 0);
  ResetDecodePosition();
  for (Button* command : {&NextInstructionCommand, &SkipToNextCommand, &SkipToPreviousCommand, &ResetCommand})
    command->SetEnabled(false);
  StartAddrText.SetText("");
  CodeSizeText.SetText("");
}

// ---------------------------------------------------------------------------
// Window handling

void BinaryCodeForm::Command1Click() { ForceFore::ForceForegroundWindow(Sim.Host(), Sim.InstructionStatsWindow()); }

void BinaryCodeForm::FormActivate() {
  Sim.StayOnTopOnActivate(StayOnTopCheck.Value(), *this);
  // The flag is cleared by the measuring itself, so later activations skip it until another
  // program is displayed.
  if (PageSizePending) MeasurePageSize();
}

void BinaryCodeForm::MeasurePageSize() {
  Sim.Host().SetFocus(BinaryCodeAddrText);
  PageSizePending = false;
  // The measuring moves the caret, so both ends of the user's selection are kept and put back
  // afterwards.
  const int32_t anchor = BinaryCodeDataText.SelAnchor();
  const int32_t active = BinaryCodeDataText.SelActive();
  BinaryCodeDataText.SetSelection(0);
  // The probe recognises the first scroll by a first visible line other than 0, so the box must
  // start at the top.
  BinaryCodeDataText.SetFirstVisibleLine(0);
  CodeListVScrollBar.SetLargeChange(2 * GetLastVisibleEditBoxLine(DumpLineCount));
  // The length is signed: it is negative when the active end lies before the anchor, which keeps
  // the direction of the selection.
  BinaryCodeDataText.SetSelection(anchor, active - anchor);
}

// Relies on the box scrolling its caret into view. Lines count from 0, so the line returned is
// also the number of lines that fit. The caret and the scroll position are left where the probe
// ended, and the caller has to restore the selection.
int16_t BinaryCodeForm::GetLastVisibleEditBoxLine(int16_t MaxLines) {
  for (int16_t line = 0; line < MaxLines; ++line) {
    BinaryCodeDataText.SetSelection(BinaryCodeDataText.LineIndex(line));
    if (BinaryCodeDataText.FirstVisibleLine() != 0) return line;
  }
  return MaxLines;
}

}  // namespace pentavore
