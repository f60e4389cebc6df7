// Renames and deletions that wait for the next start of Windows.
#pragma once

// Renames (newName given) or deletes (newName null) path at the next start of Windows.
bool ScheduleDeleteAtRestart(const char* newName, const char* path);
