// What a manifest leaves out: the default look of the wizard, the English texts and the
// other defaults, kept together so that the default installer can grow in one place.
// Texts here are UTF-8, like the manifest's; they are converted with the language's code page.
#pragma once
#include <stdint.h>

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "builder/model.h"

namespace builder {
namespace defaults {

extern const char kCodePage[];
extern const char kLanguageName[];
constexpr uint32_t kLanguageFlags = 0x2 | 0x2000;  // folder can be changed; browse appends product
constexpr uint32_t kOsMask = 0xFE000;             // every Windows version

// Welcome, folder, confirmation, progress, finish.
std::vector<uint8_t> PageOrder();
// The installation folder under the system's program folder, with its path variable.
std::string InstallFolder(const std::string& product);

// The setup header of the default look; languageCount decides the language page's choices.
SetupHeader Header(size_t languageCount);
LogFont DialogFont();
TitleStyle Title();

// The texts of the string groups (pages, messages, buttons) for the product.
std::array<std::optional<std::vector<std::string>>, kStringGroupCount> StringGroups(const std::string& product);
// The 16 texts the uninstaller shows.
std::vector<std::string> UninstallerTexts(const std::string& product);
// What the uninstaller removes besides the logged files when the product registers for
// removal: its registration key under both roots, the product's own keys that the registry list
// writes to and the key where the folder is remembered (see KeyOwnedByProduct in defaults.cpp), and
// the installation folder (#InstallDir#: the uninstaller's own folder). Texts in the language's
// code page.
UninstallData RemovalData(const std::string& productAnsi, const std::vector<RegistryEntry>& registry,
                          const LanguageBlock& block);

}  // namespace defaults
}  // namespace builder
