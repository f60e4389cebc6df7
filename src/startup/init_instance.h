// Start and end of the process: the single-instance guard, the OS class, libraries and buffers.
#pragma once
#include "platform/types.h"

// The class name of the installer's main window, and the message that asks it for its path hash.
#define VIZODIZ_WINDOW_CLASS "VizodizClass"
constexpr uint32_t kPathHashQuery = 0x8001;

// 1 to go on; 0 when another copy of the same installer file runs and was brought to the front.
int InitInstance(plat::InstanceHandle instance);
// Releases what InitInstance acquired. Safe to call more than once.
void ExitInstance();
