// The data section of a setup file and the continuation volumes found beside it.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "inspect.h"
#include "inspect_records.h"

namespace inspect {

// The file lists to check against the data found, by language.
using FileLists = std::vector<std::pair<int, std::vector<FileSummary>>>;

void ShowDataSection(const PackageFile& package, const std::string& setupPath, bool preview, const FileLists& lists,
                     Report& out);

}  // namespace inspect
