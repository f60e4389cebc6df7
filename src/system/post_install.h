// The end of an installation: what follows the last file (the uninstall log, the system
// changes, the programs of the first moment) and what a cancelled installation cleans up.
#pragma once

// The post-install step, run once after the installation loop. True when the wizard goes on
// to the finish page (false in preview mode, where the progress page stays).
bool FinishInstallation();

// The outcome of an installation once it has run, as the finish page shows it and a quiet
// installation reports it: a package whose finish page always asks for a restart (string
// (6, 9)) needs one; an installation that failed needs none; a file left in place because it
// could not be replaced makes a success status 22.
void SettleInstallOutcome();

// A cancelled installation: closes the data stream, releases the download library and deletes
// the temporary files still kept. Nothing is logged or registered.
void AbortInstallation();

// Deletes the temporary file of every entry that still keeps one to be placed after the loop
// (result 502) and forgets its name.
void DeletePendingFiles();
