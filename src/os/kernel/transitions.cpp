// Moves out of RUNNING into WAITING or READY, waking a waiting process, pre-emption on
// wake-up, and the WAIT, QUEUE and RESUME commands of the queue frames.

#include "os/kernel/os_user_form.h"

namespace pentavore {

void OSUserForm::RunningToWaitingState(int16_t PidIndex, int16_t WaitTimeout, int16_t EventType,
                                       bool ExpOnWaitTimeout) {
  (void)PidIndex, (void)WaitTimeout, (void)EventType, (void)ExpOnWaitTimeout;
}
void OSUserForm::RunningToReadyState(int16_t PidIndex) { (void)PidIndex; }
void OSUserForm::WaitingToReadyState(int16_t PIndex) { (void)PIndex; }
void OSUserForm::ResumeNextWaitingProcess(int16_t PIndex) { (void)PIndex; }
void OSUserForm::ForceToWaitingState(int16_t WaitingTime, int16_t EventType) { (void)WaitingTime, (void)EventType; }
void OSUserForm::ForceToQueueState() {}
void OSUserForm::WaitCommandButtonClick() {}
void OSUserForm::QueueCommandButtonClick() {}
void OSUserForm::ResumeCommandButtonClick() {}

}  // namespace pentavore
