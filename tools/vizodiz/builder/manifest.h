// Reading a JSON manifest into the package model (texts converted, files loaded, defaults
// filled in). Throws BuildError naming the manifest field at fault.
#pragma once
#include <nlohmann/json.hpp>
#include <string>

#include "builder/model.h"

namespace builder {

Package ReadManifest(const nlohmann::json& manifest, const std::string& manifestFolder);

}  // namespace builder
