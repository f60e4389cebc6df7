// What `vizodiz info` prints for a package whose records were read by ReadPackage.
#pragma once
#include <string>
#include <vector>

#include "inspect.h"
#include "inspect_records.h"

namespace inspect {

// What the installer's own loader made of the package.
struct LoaderVerdict {
  bool loaded = false;
  std::string error;                 // why it refused the package
  std::vector<std::string> folders;  // the installation folder it computed for each language
  int screenWidth = 1024, screenHeight = 768;  // the screen it chose background pictures for
};

// Shows everything the package holds; damage goes to the report as problems. setupPath is
// where continuation volumes are looked for.
void InspectPackage(const PackageFile& package, const std::string& setupPath, const LoaderVerdict& loader,
                    Report& out);

}  // namespace inspect
