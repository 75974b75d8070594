#pragma once
// The binary code window as far as the compiler window needs it now: the compiled
// program's start address, its size and its bytes as a hex dump beside their addresses,
// sixteen bytes a line. Its decoder and the instruction statistics come with the code
// files.

#include <cstdint>

#include "shell/tool_form.h"

namespace pentavore {

class BinaryCodeForm : public ToolForm {
 public:
  explicit BinaryCodeForm(Simulator& sim);

  Frame InfoFrame{"InfoFrame", "Code Information"};
  TextBox StartAddrText{"StartAddrText"};
  TextBox CodeSizeText{"CodeSizeText"};
  Frame DataFrame{"DataFrame", "Binary Code Data"};
  TextBox BinaryCodeAddrText{"BinaryCodeAddrText"};
  TextBox BinaryCodeDataText{"BinaryCodeDataText"};

  // Shows the program in the code buffer: CodeBytesSize is the number of its code bytes.
  // UpdateTotal is for the instruction counts, which are not kept yet.
  void DisplayCodeData(bool UpdateTotal, int16_t CodeBytesSize);
  void ResetCodeView();
};

}  // namespace pentavore
