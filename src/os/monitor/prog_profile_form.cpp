#include "os/monitor/prog_profile_form.h"

#include <string>

#include "app/simulator.h"

namespace pentavore {

ProgProfileForm::ProgProfileForm(Simulator& sim, int16_t Pid) : ToolForm(sim, "ProgProfileForm"), ProfilePid(Pid) {
  SetCaption("Profile data for Pid " + std::to_string(Pid));
  ScaleWidth = 6000;
  ScaleHeight = 4000;
  AddWindowControls(false);
}

void ProgProfileForm::DisplayProfileInfo(bool LastProfile) { (void)LastProfile; }

}  // namespace pentavore
