#include "compiler/window/binary_code_form.h"

#include <algorithm>
#include <vector>

#include "shell/number_text.h"
#include "shell/simulator.h"

namespace pentavore {

namespace {
constexpr int kBytesPerLine = 16;
}

BinaryCodeForm::BinaryCodeForm(Simulator& sim) : ToolForm(sim, "BinaryCodeForm") {
  SetCaption("Binary Code");
  ScaleWidth = 7200;
  ScaleHeight = 6000;
  Add(InfoFrame).Move(120, 60, 6960, 900);
  StartAddrText.Caption = "Start Address";
  CodeSizeText.Caption = "Code Size (Bytes)";
  Add(StartAddrText, &InfoFrame).Move(120, 360, 3240, 315);
  Add(CodeSizeText, &InfoFrame).Move(3600, 360, 3240, 315);
  Add(DataFrame).Move(120, 1020, 6960, 4260);
  BinaryCodeAddrText.Caption = "ADDRESS";
  BinaryCodeDataText.Caption = "PROGRAM CODE";
  Add(BinaryCodeAddrText, &DataFrame).Move(120, 240, 1320, 3900);
  Add(BinaryCodeDataText, &DataFrame).Move(1560, 240, 5280, 3900);
  for (TextBox* box : {&StartAddrText, &CodeSizeText, &BinaryCodeAddrText, &BinaryCodeDataText}) box->Locked = true;
  BinaryCodeAddrText.MultiLine = BinaryCodeDataText.MultiLine = true;
  BinaryCodeAddrText.FontName = BinaryCodeDataText.FontName = "Courier New";
  AddWindowControls(true);
}

void BinaryCodeForm::DisplayCodeData(bool, int16_t CodeBytesSize) {
  const CompilerState& s = Sim.Compiler;
  CodeSizeText.SetText(std::to_string(CodeBytesSize));
  StartAddrText.SetText(std::to_string(s.ProgramStartAddress));
  BinaryCodeAddrText.SetText("");
  BinaryCodeDataText.SetText("");
  if (CodeBytesSize <= 0) return;
  std::vector<uint8_t> bytes;
  bytes.reserve(static_cast<size_t>(CodeBytesSize));
  for (int i = 0; i < s.CodeCount && i < static_cast<int>(s.CodeBuffer.size()); ++i) {
    const auto view = s.CodeBuffer[static_cast<size_t>(i)].Code.View();
    bytes.insert(bytes.end(), view.begin(), view.end());
  }
  bytes.resize(static_cast<size_t>(CodeBytesSize));
  std::string addresses, data;
  for (size_t at = 0; at < bytes.size(); at += kBytesPerLine) {
    addresses += SupportModule::PaddedNumber(static_cast<int>(at), 4) + ": \r\n";
    data += SupportModule::BytesToHex(bytes.data() + at, std::min<size_t>(kBytesPerLine, bytes.size() - at)) + "\r\n";
  }
  BinaryCodeAddrText.SetText(addresses);
  BinaryCodeDataText.SetText(data);
}

void BinaryCodeForm::ResetCodeView() {
  for (TextBox* box : {&StartAddrText, &CodeSizeText, &BinaryCodeAddrText, &BinaryCodeDataText}) box->SetText("");
}

}  // namespace pentavore
