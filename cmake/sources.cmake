# The installer's own code: compiled into both builds, with one platform layer each.
set(VIZODIZ_CORE_SOURCES
  src/common/checksum.cpp
  src/common/file_helpers.cpp
  src/common/format.cpp
  src/common/paths.cpp
  src/startup/command_line.cpp
  src/startup/init_instance.cpp
  src/startup/os_class.cpp
  src/startup/relaunch.cpp
  src/startup/run_state.cpp
  src/install/destinations.cpp
  src/install/file_list.cpp
  src/install/install_status.cpp
  src/install/path_variables.cpp
  src/install/prechecks.cpp
  src/package/data_stream.cpp
  src/package/decompress.cpp
  src/package/loader.cpp
  src/package/settings.cpp
  src/startup/languages.cpp
  src/system/root_keys.cpp
  src/wizard/link_table.cpp
  src/wizard/markup.cpp
  src/wizard/message_box.cpp
  src/wizard/message_pump.cpp
  src/wizard/wizard_state.cpp
  src/wizard/layout.cpp
  src/wizard/background_math.cpp
  src/wizard/shorten_path.cpp
  src/wizard/packed_bitmap.cpp
)

# The entry point and run sequence. The stub compiles it into the executable itself, so the
# C run-time's start-up code finds WinMain; the host build keeps it in its library.
set(VIZODIZ_ENTRY_SOURCE src/startup/win_main.cpp)

set(VIZODIZ_WIN32_PLATFORM_SOURCES
  src/platform/win32/clock.cpp
  src/platform/win32/files.cpp
  src/platform/win32/folders.cpp
  src/platform/win32/profile.cpp
  src/platform/win32/system.cpp
  src/platform/win32/version.cpp
  src/platform/win32/registry.cpp
  src/platform/win32/ui.cpp
  src/platform/win32/windows.cpp
  src/platform/win32/drawing.cpp
)

set(VIZODIZ_SIM_PLATFORM_SOURCES
  src/platform/sim/machine.cpp
  src/platform/sim/paths.cpp
  src/platform/sim/files.cpp
  src/platform/sim/folders.cpp
  src/platform/sim/folders_api.cpp
  src/platform/sim/metadata.cpp
  src/platform/sim/ini_text.cpp
  src/platform/sim/pe_resources.cpp
  src/platform/sim/profile.cpp
  src/platform/sim/system.cpp
  src/platform/sim/version.cpp
  src/platform/sim/registry.cpp
  src/platform/sim/registry_api.cpp
  src/platform/sim/registry_tree.cpp
  src/platform/sim/ui.cpp
  src/platform/sim/window_manager.cpp
  src/platform/sim/window_controls.cpp
  src/platform/sim/window_user.cpp
  src/platform/sim/window_drawing.cpp
)
