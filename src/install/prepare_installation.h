// The preparation of an installation, when the progress page opens (or before the finish page
// when there is none).
#pragma once

// Runs the checks the folder page has not passed yet, decides what must be decided before the
// first file (identical locked files, newer files to keep), and opens the data stream. True when
// copying may begin (the installing flag is then raised); false with the install status set.
bool PrepareInstallation();
