# The real installer stub: 32-bit, static, GUI subsystem.
enable_language(RC)
include(cmake/sources.cmake)
include(cmake/bzip2_mingw.cmake)
include(cmake/zlib_mingw.cmake)

# The programs run one thread: a function-local static needs no lock, and without the lock no
# part of the C++ run time's exception support is linked in. No -fdata-sections: for PE targets
# GCC then gives every zero-filled variable a .data$ section of its own, so its zeros are stored
# in the file (a 32 KB buffer costs 32 KB of program); without it they stay in .bss.
# Windows guarantees a 32-bit program a stack aligned to 4 bytes only, and no code here needs
# more: functions do not keep it aligned to 16 (-mpreferred-stack-boundary=2).
set(stub_compile_options -Os -fno-exceptions -fno-rtti -fno-threadsafe-statics -ffunction-sections
    -fno-asynchronous-unwind-tables -mpreferred-stack-boundary=2 -fno-ident -Wall -Wextra)

add_library(vizodiz_stub_core STATIC ${VIZODIZ_CORE_SOURCES} ${VIZODIZ_WIN32_PLATFORM_SOURCES})
target_include_directories(vizodiz_stub_core PUBLIC src)
target_compile_definitions(vizodiz_stub_core PUBLIC VIZODIZ_WIN32=1 WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601)
target_compile_options(vizodiz_stub_core PRIVATE ${stub_compile_options})
target_link_libraries(vizodiz_stub_core PUBLIC zlib_mingw bz2_mingw)

# The compiler's 64-bit division helpers, smaller than libgcc's (src/platform/win32/int64_division.h):
# an object of each program, so the calls that code generation adds after link-time optimisation
# find them before libgcc.
set(int64_division_source src/platform/win32/int64_division.cpp)
# The programs' own start (src/platform/win32/program_start.cpp) in place of the C run time's
# start-up objects: -nostartfiles and the entry point.
set(program_start_source src/platform/win32/program_start.cpp)
set_source_files_properties(${int64_division_source} ${program_start_source} PROPERTIES COMPILE_OPTIONS -fno-lto)
# Without the start-up objects, the linker (binutils 2.40) crashes after link-time optimisation
# when kernel32, which CMake names among the standard libraries, comes before msvcrt: each
# program names msvcrt first.
set(program_start_link_options -nostartfiles -Wl,-e,_ProgramStart)

add_executable(vizodiz-stub WIN32 ${VIZODIZ_ENTRY_SOURCE} ${int64_division_source} ${program_start_source}
               resources/stub.rc)
target_compile_options(vizodiz-stub PRIVATE ${stub_compile_options})
target_link_libraries(vizodiz-stub PRIVATE vizodiz_stub_core msvcrt)
# No DLL besides the system's; never run from a writable base address; data not executable.
# No unwind tables from the C run time (win32_no_unwind_tables.ld).
set(no_unwind_tables_script ${CMAKE_SOURCE_DIR}/cmake/win32_no_unwind_tables.ld)
target_link_options(vizodiz-stub PRIVATE -static -static-libgcc -static-libstdc++ -s
    -Wl,--gc-sections -Wl,--nxcompat -Wl,--dynamicbase -Wl,-T,${no_unwind_tables_script}
    ${program_start_link_options})
set_target_properties(vizodiz-stub PROPERTIES LINK_DEPENDS ${no_unwind_tables_script})
set_target_properties(vizodiz-stub PROPERTIES OUTPUT_NAME vizodiz-stub SUFFIX ".exe")

# The uninstaller: a second small program from the same library. Only what the removal needs is
# linked (the wizard and the package loader stay out); the builder stores it as the package's
# uninstaller image (tools/vizodiz/builder, docs/manifest.md).
add_executable(vizodiz-uninstall WIN32 ${VIZODIZ_UNINSTALLER_ENTRY_SOURCE} ${int64_division_source}
               ${program_start_source} resources/uninstall.rc)
target_compile_options(vizodiz-uninstall PRIVATE ${stub_compile_options})
target_link_libraries(vizodiz-uninstall PRIVATE vizodiz_stub_core msvcrt)
target_link_options(vizodiz-uninstall PRIVATE -static -static-libgcc -static-libstdc++ -s
    -Wl,--gc-sections -Wl,--nxcompat -Wl,--dynamicbase -Wl,-T,${no_unwind_tables_script}
    ${program_start_link_options})
set_target_properties(vizodiz-uninstall PROPERTIES LINK_DEPENDS ${no_unwind_tables_script})
set_target_properties(vizodiz-uninstall PROPERTIES OUTPUT_NAME vizodiz-uninstall SUFFIX ".exe")

# Test helpers that run under Wine next to the stub: DLLs planted beside it, one for each name a
# program may look for in its own folder, in a folder of their own (tests/wine/dll_planting.sh).
set(planted_dll_names version msimg32 rpcrt4 imm32 uxtheme dwmapi cryptbase profapi userenv winmm
    propsys secur32 wininet cabinet sspicli riched20 riched32 comctl32 dbghelp setupapi netapi32
    oleacc winspool usp10 msctf)
foreach(name ${planted_dll_names})
  add_library(planted_${name} SHARED tests/wine/planted_dll.c)
  target_compile_definitions(planted_${name} PRIVATE MARKER_NAME="${name}-loaded.txt")
  target_link_options(planted_${name} PRIVATE -static-libgcc -s)
  set_target_properties(planted_${name} PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".dll"
                        RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}/planted)
endforeach()
add_executable(naive_loader tests/wine/naive_loader.c)
target_link_options(naive_loader PRIVATE -static-libgcc -s)

# The registry probe: the platform layer's registry calls over the real registry, run under
# Wine and compared with the same calls on a simulated machine (tests/wine/registry_compare.sh).
add_executable(registry_probe tests/wine/registry_probe.cpp)
target_compile_options(registry_probe PRIVATE ${stub_compile_options})
target_link_libraries(registry_probe PRIVATE vizodiz_stub_core)
target_link_options(registry_probe PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)

# The file probe: attributes and last-write times of installed files through the platform
# layer, run under Wine and compared with the same on a simulated machine
# (tests/wine/install_compare.sh).
add_executable(file_probe tests/wine/file_probe.cpp)
target_compile_options(file_probe PRIVATE ${stub_compile_options})
target_link_libraries(file_probe PRIVATE vizodiz_stub_core)
target_link_options(file_probe PRIVATE -static -static-libgcc -static-libstdc++ -s -Wl,--gc-sections)

# The wizard driver: walks the stub's wizard under Wine as the simulated default user does and
# prints the pages like `vizodiz run` (tests/wine/wizard_walk.sh). A console program.
add_executable(wizard_driver tests/wine/wizard_driver.cpp)
target_compile_options(wizard_driver PRIVATE -Os -Wall -Wextra)
target_link_libraries(wizard_driver PRIVATE gdi32)
target_link_options(wizard_driver PRIVATE -static -static-libgcc -static-libstdc++ -s)

# What the programs test installs (tests/wine/programs_compare.sh), in programs/: a COM server
# whose entry points keep their plain names (--kill-at), a program that leaves a marker file,
# and, when wixl (msitools) is there, a Windows Installer package of one file.
set(test_programs_dir ${CMAKE_CURRENT_BINARY_DIR}/programs)
add_library(vizodiz_test_server SHARED tests/wine/programs/com_server.c)
target_compile_options(vizodiz_test_server PRIVATE -Os -Wall -Wextra)
target_link_options(vizodiz_test_server PRIVATE -static-libgcc -s -Wl,--kill-at)
set_target_properties(vizodiz_test_server PROPERTIES PREFIX "" SUFFIX ".dll" RUNTIME_OUTPUT_DIRECTORY ${test_programs_dir})
add_executable(marker_program WIN32 tests/wine/programs/marker_program.c)
target_compile_options(marker_program PRIVATE -Os -Wall -Wextra)
target_link_options(marker_program PRIVATE -static-libgcc -s)
set_target_properties(marker_program PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${test_programs_dir})
find_program(WIXL wixl)
if(WIXL)
  add_custom_command(OUTPUT ${test_programs_dir}/test_package.msi
                     COMMAND ${WIXL} -o ${test_programs_dir}/test_package.msi ${CMAKE_SOURCE_DIR}/tests/wine/programs/test_package.wxs
                     DEPENDS ${CMAKE_SOURCE_DIR}/tests/wine/programs/test_package.wxs
                             ${CMAKE_SOURCE_DIR}/tests/wine/programs/installed-by-msi.txt
                     WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/tests/wine/programs
                     COMMENT "Building the test MSI with wixl")
  add_custom_target(test_package_msi ALL DEPENDS ${test_programs_dir}/test_package.msi)
else()
  message(STATUS "wixl not found: no test MSI for tests/wine/programs_compare.sh (scripts/setup.sh installs it)")
endif()

# The version probe: what Windows reads of a setup file's version resource and icon
# (tests/wine/branded_setup.sh). A console program.
add_executable(version_probe tests/wine/version_probe.c)
target_compile_options(version_probe PRIVATE -Os -Wall -Wextra -municode)
target_link_libraries(version_probe PRIVATE version shell32)
target_link_options(version_probe PRIVATE -static-libgcc -s -municode)

# The installer's own code is optimised across its files at link time (-flto): functions called
# from one place are inlined and what no program calls is dropped. The C libraries are not.
set_property(TARGET vizodiz_stub_core vizodiz-stub vizodiz-uninstall registry_probe file_probe
             PROPERTY INTERPROCEDURAL_OPTIMIZATION ON)
