// The progress display of the installation: the bar, the percentage and the current file.
#pragma once
#include <stdint.h>

#include "common/user_port.h"
#include "platform/windows.h"

// Remembers the page as the progress page and its control 1009 as the bar (range 0 to 100).
void InitProgress(plat::WindowHandle page);
// Forgets the page and the percentage (a new run).
void ResetProgress();
// Forgets the progress page (when it ends); later calls only remember the percentage.
void EndProgress();
// Shows a percentage; values above 100 (a negative number passed as unsigned too) show 100.
void WizardSetProgress(uint32_t percent);
uint32_t CurrentProgress();
// Shows a file's path, shortened to 30 characters, as the current file.
void WizardSetProgressFile(const char* path);
// The texts of the installation's phase on the progress page: the banner's subtitle and the
// page's message, string (5, 4) and (5, 5) while files are downloaded, (5, 1) and (5, 3) while
// they are copied.
void WizardShowInstallPhase(bool downloading);
