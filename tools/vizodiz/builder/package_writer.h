// Writing the setup file (stub, signature, records, data section), its continuation volumes
// and the download files.
#pragma once
#include <string>
#include <vector>

#include "builder/builder.h"
#include "builder/data_stream.h"
#include "builder/model.h"

namespace builder {

// The package records in loading order, ending before the data section.
std::string EncodeRecords(const Package& package);

// The stub image padded for the signature; throws BuildError for a stub that holds the
// signature where the installer would find it, or one too large for the signature to be found.
std::string PrepareStub(const std::string& stub, const std::string& stubPath);

// Writes everything; on failure removes what it wrote and throws BuildError.
void WritePackage(const Package& package, const StreamLayout& layout, const BuildOptions& options,
                  BuildResult* result);

}  // namespace builder
