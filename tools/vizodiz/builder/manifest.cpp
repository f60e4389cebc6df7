/*
 * Turns a parsed JSON manifest into a Package. ReadManifest builds a single-use ManifestReader
 * whose Read checks the top-level field names and reads the product name and code page. It then
 * fills package_ section by section in a fixed order and finally moves the package out. The last
 * step settles the uninstaller image: the manifest's 'uninstaller' source, or else, when some file
 * list installs an uninstaller, the whole file named by defaultUninstaller.
 */
#include "builder/manifest.h"

#include <fstream>
#include <sstream>

#include "builder/defaults.h"
#include "builder/manifest_reader.h"

namespace builder {

ManifestReader::ManifestReader(const nlohmann::json& manifest, const std::string& folder,
                               const std::string& defaultUninstaller)
    : root_(manifest, ""), sources_(folder), defaultUninstaller_(defaultUninstaller) {}

Package ReadManifest(const nlohmann::json& manifest, const std::string& manifestFolder,
                     const std::string& defaultUninstaller) {
  return ManifestReader(manifest, manifestFolder, defaultUninstaller).Read();
}

// The whole file at path, or nullopt when it cannot be read.
static std::optional<std::string> ReadWholeFile(const std::string& path) {
  // Binary mode keeps the program's bytes unchanged. Checking bad() after the copy separates a
  // read error from simply reaching the end of the file.
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream content;
  content << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return content.str();
}

Package ManifestReader::Read() {
  root_.Keys({"product", "codepage", "display", "wizard", "installedProductKey", "requiredPath",
              "downloadPrefix", "pictures", "backgrounds", "title", "uninstaller", "preview", "compression",
              "languages", "publisher", "version", "displayIcon", "helpLink", "estimatedSize",
              "setupIcon", "description", "copyright",
              // defaults for every language
              "flags", "flags2", "defaultFolder", "folderRegistry", "folderIni", "pageOrder", "strings", "files",
              "ini", "registry", "fileEdits", "uninstallData", "uninstallerTexts"});
  product_ = root_.Get("product").String();
  // Get is called again only so that the error names the 'product' field.
  if (product_.empty()) root_.Get("product").Fail("the product name is empty");
  codePage_ = root_.StringOr("codepage", defaults::kCodePage);
  // A code page that TextEncoder rejects is reported against the 'codepage' field rather than as
  // the bare encoder message.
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
  ReadBranding();
  if (root_.Has("uninstaller")) {
    const Source& s = sources_.Load(root_.Get("uninstaller"));
    package_.uninstallerImage = s.content;
  }
  // A file list that installs an uninstaller gets our own uninstaller program unless the
  // manifest names another; a package without one carries no uninstaller image.
  for (size_t l = 0; l < package_.languages.size() && !package_.uninstallerImage; ++l)
    for (const FileEntry& e : package_.languages[l].files) {
      // The first uninstaller entry found settles the image: break, and then the outer loop's
      // condition, stop the search. An image named by the manifest skips the search entirely.
      if (!(e.kind & entry::kUninstallerEntry)) continue;
      const std::string installs = "language " + std::to_string(l) + " installs an uninstaller, but the manifest names no 'uninstaller' program";
      // When no default program is configured, the manifest itself must name the uninstaller.
      if (defaultUninstaller_.empty()) root_.Fail(installs);
      package_.uninstallerImage = ReadWholeFile(defaultUninstaller_);
      if (!package_.uninstallerImage) root_.Fail(installs + " and the built uninstaller '" + defaultUninstaller_ + "' cannot be read");
      break;
    }
  // package_ is moved out, so Read runs once per reader.
  return std::move(package_);
}

}  // namespace builder
