// Commands that Windows starts once at its next start: values of the system's run-once key,
// named "DODarava" and three digits, numbered by one counter for the whole run.
#pragma once

enum RunOnceResult {
  kRunOnceStored = 0,
  kRunOnceNoKey = 1,       // the key can be opened or created neither for the machine nor the user
  kRunOnceNotStored = 2,   // the value could not be set
  kRunOnceNamesTaken = 3,  // all 100 names of this run are in use
};

// Stores the command line under the next free name: the run-once key of HKEY_LOCAL_MACHINE,
// else of HKEY_CURRENT_USER. A name whose value exists is passed over.
RunOnceResult AddRunOnceCommand(const char* commandLine);
