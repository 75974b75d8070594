// The OS window's requests for process control blocks.

#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::ShowPCBInfo(int16_t Pid, std::optional<int16_t> CPUNo, std::optional<bool> ShowAllPCB) {
  (void)Pid, (void)CPUNo, (void)ShowAllPCB;
}

void OSUserForm::UpdatePCBChainInfo(int16_t Pid, std::optional<bool> ShowAllPCB) { (void)Pid, (void)ShowAllPCB; }

void OSUserForm::ShowSelectedProcessPCB(const ListView& View) { (void)View; }

}  // namespace pentavore
