// Reading a JSON manifest into the package model (texts converted, files loaded, defaults
// filled in). Throws BuildError naming the manifest field at fault.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "builder/model.h"

namespace builder {

// defaultUninstaller: the program stored as the uninstaller image when a file list installs an
// uninstaller and the manifest names none ('uninstaller'); empty: the manifest must name one.
Package ReadManifest(const nlohmann::json& manifest, const std::string& manifestFolder,
                     const std::string& defaultUninstaller = std::string());

}  // namespace builder
