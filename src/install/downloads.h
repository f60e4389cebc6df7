// File data fetched over the network.
#pragma once

// Releases the network library once the installation is over (nothing to do when it was never loaded).
void ReleaseDownloadLibrary();
