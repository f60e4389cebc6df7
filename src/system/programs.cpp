#include "system/programs.h"

void RunProgramsAt(int moment, int kind, bool afterInstall) {
  // Not built yet: will run the programs and open the documents due at this moment.
  (void)moment, (void)kind, (void)afterInstall;
}
