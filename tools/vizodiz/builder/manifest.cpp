#include "builder/manifest.h"

#include "builder/defaults.h"
#include "builder/manifest_reader.h"

namespace builder {

ManifestReader::ManifestReader(const nlohmann::json& manifest, const std::string& folder)
    : root_(manifest, ""), sources_(folder) {}

Package ReadManifest(const nlohmann::json& manifest, const std::string& manifestFolder) {
  return ManifestReader(manifest, manifestFolder).Read();
}

Package ManifestReader::Read() {
  root_.Keys({"product", "codepage", "display", "wizard", "installedProductKey", "requiredPath",
              "downloadPrefix", "pictures", "backgrounds", "title", "uninstaller", "preview", "compression",
              "languages", "publisher", "version", "displayIcon", "helpLink", "estimatedSize",
              // defaults for every language
              "flags", "flags2", "defaultFolder", "folderRegistry", "folderIni", "pageOrder", "strings", "files",
              "ini", "registry", "fileEdits", "uninstallData", "uninstallerTexts"});
  product_ = root_.Get("product").String();
  if (product_.empty()) root_.Get("product").Fail("the product name is empty");
  codePage_ = root_.StringOr("codepage", defaults::kCodePage);
  try {
    encoder_ = std::make_unique<TextEncoder>(codePage_);
  } catch (const BuildError& e) {
    root_.Get("codepage").Fail(e.what());
  }
  ReadCompression();
  ReadLanguages();  // first: the default look depends on the number of languages
  ReadHeader();
  ReadPictures();
  ReadTitle();
  ReadPreview();
  if (root_.Has("uninstaller")) {
    const Source& s = sources_.Load(root_.Get("uninstaller"));
    package_.uninstallerImage = s.content;
  }
  for (size_t l = 0; l < package_.languages.size(); ++l)
    for (const FileEntry& e : package_.languages[l].files)
      if ((e.kind & entry::kUninstallerEntry) && !package_.uninstallerImage)
        root_.Fail("language " + std::to_string(l) +
                   " installs an uninstaller, but the manifest names no 'uninstaller' program");
  return std::move(package_);
}

}  // namespace builder
