#pragma once
// The instruction dialog of one CPU: composes instruction texts for the program being edited.

#include <cstdint>
#include <string>

#include "shell/form.h"

namespace pentavore {

class Simulator;
class SimForm;

class NewInstructionForm : public Form {
 public:
  explicit NewInstructionForm(Simulator& sim);

  TextBox BaseAddressText{"BaseAddressText", "0"};
  TextBox LabelTextBox{"LabelTextBox"};
  Button EnterLabelCommand{"EnterLabelCommand", "ENTER LABEL -->"};
  Button ApplyCommand{"ApplyCommand", "APPLY"};
  Button CloseCommand{"CloseCommand", "CLOSE"};
  TextBox InstHelpText{"InstHelpText"};

  // Builds the instruction set shared by every CPU window.
  void Initialise();
  void SetProcessorNo(int16_t CPUNo);

  int16_t MyProcessorNo = -1;
  SimForm* CPUWindow = nullptr;
  int16_t CodeMode = 0;
  std::string NewInstruction;
  int16_t InstructionType = 0;
  int16_t InstBytes = 0;

 private:
  Simulator& Sim;
};

}  // namespace pentavore
