#include "wizard/message_pump.h"

#include "platform/ui.h"

void PumpMessages(bool wait) {
  (void)wait;  // nothing waits for input before the wizard's windows exist
  plat::DispatchPendingMessages();
}
