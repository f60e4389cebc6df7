// Keeps the installer's windows responsive during long work.
#pragma once

// Dispatches the pending window messages; with wait, first waits for one to arrive.
void PumpMessages(bool wait);
