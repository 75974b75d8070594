/*
 * Passes a key press or release to the platform once KeyByte has checked the code, so 256 raises
 * the fault and sends nothing.
 */
#include "shell/send_keys.h"

#include "shell/platform.h"
#include "shell/sim_error.h"

namespace pentavore::SendKeys {
namespace {

int KeyByte(int32_t key) {
  if (key < 0 || key > 255) throw OverflowFault();
  return key;
}

}  // namespace

void PressKey(Platform& Host, int32_t Key) { Host.SendKey(KeyByte(Key), true); }

void ReleaseKey(Platform& Host, int32_t Key) { Host.SendKey(KeyByte(Key), false); }

}  // namespace pentavore::SendKeys
