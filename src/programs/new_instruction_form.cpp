#include "programs/new_instruction_form.h"

#include "shell/simulator.h"

namespace pentavore {

NewInstructionForm::NewInstructionForm(Simulator& sim) : Form("NewInstructionForm"), Sim(sim) {
  ScaleWidth = 9000;
  ScaleHeight = 6000;
  Add(BaseAddressText).Move(120, 120, 1200, 315);
  BaseAddressText.Caption = "Base Address";
  Add(LabelTextBox).Move(1440, 120, 2400, 315);
  Add(EnterLabelCommand).Move(3960, 120, 1800, 435);
  Add(InstHelpText).Move(120, 4200, 8760, 900);
  InstHelpText.MultiLine = true;
  InstHelpText.Locked = true;
  Add(ApplyCommand).Move(6240, 5280, 1200, 435);
  Add(CloseCommand).Move(7680, 5280, 1200, 435);
  CloseCommand.Click = [this] {
    NewInstruction.clear();
    Hide();
  };
  Initialise();
}

void NewInstructionForm::Initialise() {}

void NewInstructionForm::SetProcessorNo(int16_t CPUNo) {
  MyProcessorNo = CPUNo;
  CPUWindow = Sim.CPUTable.at(CPUNo).CPUWindow;
}

}  // namespace pentavore
