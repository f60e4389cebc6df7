/*
 * Builds the default folder layout of a simulated Windows machine from its platform id, version
 * numbers and user name. DefaultFolders chooses one of four layouts: any platform id other than
 * kPlatformNt gets the 9x layout, NT below major 5 gets the Profiles layout, major 5 gets the
 * Documents and Settings layout, and every higher major gets the C:\Users layout. Each layout
 * fills windows, system and temp, and a map of shell folders keyed by CSIDL. A CSIDL left out of
 * the map is one the shell of that version lacks. The user name is spliced into the profile paths
 * exactly as given.
 */
#include "platform/sim/folders.h"

#include "platform/folders.h"
#include "platform/types.h"

namespace sim {

Folders DefaultFolders(uint32_t platformId, uint32_t major, uint32_t minor, const std::string& user) {
  Folders f;
  using namespace plat;
  // Only kPlatformNt counts as NT, so any other id, known or not, falls into the 9x layout.
  if (platformId != kPlatformNt) {
    // The 9x family: everything under the Windows folder, no per-user profile.
    f.windows = "C:\\WINDOWS";
    f.system = "C:\\WINDOWS\\SYSTEM";
    f.temp = "C:\\WINDOWS\\TEMP";
    f.shell = {{kCsidlPersonal, "C:\\My Documents"},
               {kCsidlDesktopDirectory, "C:\\WINDOWS\\Desktop"},
               {kCsidlAppData, "C:\\WINDOWS\\Application Data"},
               {kCsidlFonts, "C:\\WINDOWS\\FONTS"},
               {kCsidlStartMenu, "C:\\WINDOWS\\Start Menu"},
               {kCsidlPrograms, "C:\\WINDOWS\\Start Menu\\Programs"},
               {kCsidlStartup, "C:\\WINDOWS\\Start Menu\\Programs\\StartUp"}};
    // A 9x version gains the two common folders only when its major exceeds 4 or its minor is at
    // least 90. For example, 4.90 passes on the minor, while 4.10 fails both tests and gets
    // neither folder.
    if (major > 4 || minor >= 90) {  // Me
      f.shell[kCsidlCommonAppData] = "C:\\WINDOWS\\All Users\\Application Data";
      f.shell[kCsidlCommonDocuments] = "C:\\WINDOWS\\All Users\\Documents";
    }
    return f;
  }
  // This is tested before major == 5, so every NT version below 5 shares the layout under
  // C:\WINNT\Profiles.
  if (major < 5) {  // NT 4: profiles below the Windows folder
    std::string profile = "C:\\WINNT\\Profiles\\" + user, all = "C:\\WINNT\\Profiles\\All Users";
    f.windows = "C:\\WINNT";
    f.system = "C:\\WINNT\\system32";
    f.temp = "C:\\TEMP";
    f.shell = {{kCsidlPersonal, profile + "\\Personal"},
               {kCsidlDesktopDirectory, profile + "\\Desktop"},
               {kCsidlAppData, profile + "\\Application Data"},
               {kCsidlFonts, "C:\\WINNT\\Fonts"},
               {kCsidlStartMenu, profile + "\\Start Menu"},
               {kCsidlPrograms, profile + "\\Start Menu\\Programs"},
               {kCsidlStartup, profile + "\\Start Menu\\Programs\\Startup"},
               {kCsidlCommonDesktopDirectory, all + "\\Desktop"},
               {kCsidlCommonStartMenu, all + "\\Start Menu"},
               {kCsidlCommonPrograms, all + "\\Start Menu\\Programs"},
               {kCsidlCommonStartup, all + "\\Start Menu\\Programs\\Startup"}};
    return f;
  }
  if (major == 5) {  // 2000, XP
    std::string profile = "C:\\Documents and Settings\\" + user, all = "C:\\Documents and Settings\\All Users";
    // Minor 0 keeps C:\WINNT and any other minor uses C:\WINDOWS. The system and fonts folders are
    // derived from f.windows, so they follow that choice.
    f.windows = minor == 0 ? "C:\\WINNT" : "C:\\WINDOWS";
    f.system = f.windows + "\\system32";
    // Like every temp value here, this is stored without a trailing backslash; TempFolder adds the
    // backslash when it hands the path out.
    f.temp = profile + "\\Local Settings\\Temp";
    f.shell = {{kCsidlProfile, profile},
               {kCsidlPersonal, profile + "\\My Documents"},
               {kCsidlDesktopDirectory, profile + "\\Desktop"},
               {kCsidlAppData, profile + "\\Application Data"},
               {kCsidlLocalAppData, profile + "\\Local Settings\\Application Data"},
               {kCsidlFonts, f.windows + "\\Fonts"},
               {kCsidlStartMenu, profile + "\\Start Menu"},
               {kCsidlPrograms, profile + "\\Start Menu\\Programs"},
               {kCsidlStartup, profile + "\\Start Menu\\Programs\\Startup"},
               {kCsidlCommonAppData, all + "\\Application Data"},
               {kCsidlCommonDocuments, all + "\\Documents"},
               {kCsidlCommonDesktopDirectory, all + "\\Desktop"},
               {kCsidlCommonStartMenu, all + "\\Start Menu"},
               {kCsidlCommonPrograms, all + "\\Start Menu\\Programs"},
               {kCsidlCommonStartup, all + "\\Start Menu\\Programs\\Startup"}};
    return f;
  }
  // Vista and later.
  std::string profile = "C:\\Users\\" + user, roaming = profile + "\\AppData\\Roaming";
  // Every major above 5 arrives here. The per-user start menu lies under the roaming folder, and
  // the common one lies under C:\ProgramData.
  std::string menu = roaming + "\\Microsoft\\Windows\\Start Menu", common = "C:\\ProgramData\\Microsoft\\Windows\\Start Menu";
  f.windows = "C:\\Windows";
  f.system = "C:\\Windows\\system32";
  f.temp = profile + "\\AppData\\Local\\Temp";
  f.shell = {{kCsidlProfile, profile},
             {kCsidlPersonal, profile + "\\Documents"},
             {kCsidlDesktopDirectory, profile + "\\Desktop"},
             {kCsidlAppData, roaming},
             {kCsidlLocalAppData, profile + "\\AppData\\Local"},
             {kCsidlFonts, "C:\\Windows\\Fonts"},
             {kCsidlStartMenu, menu},
             {kCsidlPrograms, menu + "\\Programs"},
             {kCsidlStartup, menu + "\\Programs\\Startup"},
             {kCsidlCommonAppData, "C:\\ProgramData"},
             {kCsidlCommonDocuments, "C:\\Users\\Public\\Documents"},
             {kCsidlCommonDesktopDirectory, "C:\\Users\\Public\\Desktop"},
             {kCsidlCommonStartMenu, common},
             {kCsidlCommonPrograms, common + "\\Programs"},
             {kCsidlCommonStartup, common + "\\Programs\\Startup"}};
  return f;
}

}  // namespace sim
