// The setup package appended to the installer file.
#pragma once

// Loads every package record from the file named by the setup program path.
bool LoadPackage();
// Releases everything LoadPackage kept; safe after a failed or partial load.
void FreePackage();
