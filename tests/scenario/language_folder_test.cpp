// Each language's installation folder: the default, or a folder remembered in the registry or
// an INI file by an earlier installation.
#include <gtest/gtest.h>

#include <fstream>

#include "common/run_state.h"
#include "install/language_folder.h"
#include "scenario/sim_machine.h"
#include "startup/init_instance.h"

namespace {

// One row of the table: what the simulated machine holds, the LanguageBlock fields to set, and the
// folder expected in g_text.installFolder afterwards.
struct Case {
  const char* what;
  const char* registry;  // REGEDIT4 body added to the machine's registry
  const char* ini;       // content of C:\WINDOWS\demo.ini, or null
  const char* defaultFolder;
  int32_t rootIndex;
  const char* key;
  // With root index 4 this holds two names joined by a backslash: the first is read under
  // HKEY_LOCAL_MACHINE, the second under HKEY_CURRENT_USER if the first is absent.
  const char* value;
  bool useIni;
  uint32_t flags;
  const char* expected;
};


// Every case runs on a fresh machine where only C:\Games\Tool, its Data folder and tool.exe exist.
// So C:\Gone\Tool falls back to the default, and a path to tool.exe gives its folder. A quoted
// value keeps only the quoted path. "#parent#" gives the remembered folder's parent, and a
// registry value wins over the INI entry.
const Case kCases[] = {
    {"no remembered folder", "", nullptr, "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0,
     "C:\\Program Files\\Demo"},
    {"remembered folder exists", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\\\\Tool\"\n", nullptr,
     "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0, "C:\\Games\\Tool"},
    {"remembered folder is gone", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Gone\\\\Tool\"\n", nullptr,
     "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0, "C:\\Program Files\\Demo"},
    {"a file in an existing folder", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\\\\Tool\\\\tool.exe\"\n",
     nullptr, "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0, "C:\\Games\\Tool"},
    {"quoted", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"\\\"C:\\\\Games\\\\Tool\\\" -run\"\n", nullptr,
     "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0, "C:\\Games\\Tool"},
    {"names as stored on disk", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"c:\\\\GAMES\\\\tool\"\n", nullptr,
     "#Program Files#\\Demo", 1, "Software\\Demo", "Path", false, 0, "c:\\Games\\Tool"},
    {"parent of the remembered folder", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\\\\Tool\\\\Data\"\n",
     nullptr, "#parent#", 1, "Software\\Demo", "Path", false, 0, "C:\\Games\\Tool"},
    {"no folder key: no registry lookup", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\\\\Tool\"\n",
     nullptr, "#Program Files#\\Demo", 1, nullptr, "Path", false, 0, "C:\\Program Files\\Demo"},
    {"index 4: the machine's value first",
     "[HKEY_LOCAL_MACHINE\\Software\\Demo]\n\"InstallPath\"=\"C:\\\\Games\"\n[HKEY_CURRENT_USER\\Software\\Demo]\n"
     "\"UserPath\"=\"C:\\\\Games\\\\Tool\"\n",
     nullptr, "#Program Files#\\Demo", 4, "Software\\Demo", "InstallPath\\UserPath", false, 0, "C:\\Games"},
    {"index 4: then the user's", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"UserPath\"=\"C:\\\\Games\\\\Tool\"\n", nullptr,
     "#Program Files#\\Demo", 4, "Software\\Demo", "InstallPath\\UserPath", false, 0, "C:\\Games\\Tool"},
    {"index 7 reads the current user", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\\\\Tool\"\n",
     nullptr, "#Program Files#\\Demo", 7, "Software\\Demo", "Path", false, 0, "C:\\Games\\Tool"},
    {"INI file", "", "[Demo]\nFolder=C:\\Games\\Tool\n", "#Program Files#\\Demo", 1, nullptr, nullptr, true, 0,
     "C:\\Games\\Tool"},
    {"registry before the INI file", "[HKEY_CURRENT_USER\\Software\\Demo]\n\"Path\"=\"C:\\\\Games\"\n",
     "[Demo]\nFolder=C:\\Games\\Tool\n", "#Program Files#\\Demo", 1, "Software\\Demo", "Path", true, 0, "C:\\Games"},
};

TEST(LanguageFolder, DefaultOrRemembered) {
  for (const Case& c : kCases) {
    // A new machine per case keeps one row's files, registry and INI file from reaching the next.
    TestMachine m("xp");
    m.WriteFile("C:\\Games\\Tool\\Data\\x", "");
    m.WriteFile("C:\\Games\\Tool\\tool.exe", "");
    if (c.ini) m.WriteFile("C:\\WINDOWS\\demo.ini", c.ini);
    // The row's keys are appended before sim::OpenMachine loads the folder. The leading newline
    // keeps the first line of the body off the file's last line.
    std::ofstream(m.folder() + "/registry.reg", std::ios::app) << "\n" << c.registry;
    std::string error;
    ASSERT_TRUE(sim::OpenMachine(m.folder(), &error)) << error;
    // Clears the state of the previous case before InitInstance sets up this one, with
    // C:\setup.exe as the running program.
    ResetRunState();
    sim::Current().programPath = "C:\\setup.exe";
    InitInstance(nullptr);
    // Zero-initialised, so the INI fields stay null and no INI file is read unless the row sets
    // useIni.
    LanguageBlock l{};
    l.defaultFolder = c.defaultFolder;
    l.folderRootKey = c.rootIndex;
    l.folderKey = c.key;
    l.folderValue = c.value;
    l.flags = c.flags;
    if (c.useIni) {
      l.folderIniFile = "demo.ini";
      l.folderIniSection = "Demo";
      l.folderIniKey = "Folder";
    }
    // The result is read from g_text.installFolder rather than from the block.
    ComputeLanguageFolder(&l);
    EXPECT_STREQ(g_text.installFolder, c.expected) << c.what;
    // Paired with InitInstance so the next case starts from an ended instance.
    ExitInstance();
  }
}

// NormalisePath rewrites the buffer in place. Existing components, including short names such as
// progra~1 and MYAPP~1, take the case and long name stored on disk. The drive letter keeps the
// case it was given. A path below a missing folder comes back unchanged.
TEST(LanguageFolder, NormalisePathUsesTheStoredNames) {
  TestMachine m("xp");
  m.WriteFile("C:\\Program Files\\My App\\x", "");
  ResetRunState();
  struct {
    const char* given;
    const char* expected;
  } cases[] = {{"c:\\progra~1\\my app", "c:\\Program Files\\My App"},
               {"C:\\PROGRAM FILES\\MY APP", "C:\\Program Files\\My App"},
               {"C:\\Program Files\\Missing\\x", "C:\\Program Files\\Missing\\x"},
               {"c:\\progra~1\\MYAPP~1", "c:\\Program Files\\My App"}};
  for (const auto& c : cases) {
    // 260 bytes is room enough for every given path and its longer normalised form.
    char path[260];
    strcpy(path, c.given);
    NormalisePath(path);
    EXPECT_STREQ(path, c.expected) << c.given;
  }
}

}  // namespace
