#include "package/loader.h"

// This build reads no package records yet, so no package can be loaded and every run that
// reaches loading ends with exit code -1.
bool LoadPackage() { return false; }

void FreePackage() {}
