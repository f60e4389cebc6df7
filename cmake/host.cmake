# The host build: the vizodiz tool, the simulated Windows machine and the tests.
include(cmake/sources.cmake)
find_package(ZLIB REQUIRED)
find_package(BZip2 REQUIRED)
find_package(nlohmann_json REQUIRED)
find_package(GTest REQUIRED)
# The simulated machine's network client.
find_package(CURL REQUIRED)

set(host_warnings -Wall -Wextra -Wno-unused-parameter)

# The sanitizer build: every host target with AddressSanitizer and UndefinedBehaviorSanitizer,
# and, with clang, the fuzz targets.
option(VIZODIZ_SANITIZE "Build the host targets with ASan and UBSan" OFF)
if(VIZODIZ_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(-fsanitize=address,undefined)
endif()

add_library(vizodiz_core STATIC ${VIZODIZ_CORE_SOURCES} ${VIZODIZ_ENTRY_SOURCE} ${VIZODIZ_SIM_PLATFORM_SOURCES})
target_include_directories(vizodiz_core PUBLIC src)
target_compile_definitions(vizodiz_core PUBLIC VIZODIZ_SIM=1)
target_compile_options(vizodiz_core PRIVATE ${host_warnings})
target_link_libraries(vizodiz_core PUBLIC ZLIB::ZLIB BZip2::BZip2 nlohmann_json::nlohmann_json CURL::libcurl)
# The fuzz targets are guided by the coverage of the code they run: the installer's, in the core
# library (the sanitizers' runtime answers the coverage calls in programs that do not fuzz).
if(VIZODIZ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  target_compile_options(vizodiz_core PRIVATE -fsanitize=fuzzer-no-link)
endif()

# The package builder and the other publisher-side pieces of the tool, shared with the tests.
file(GLOB VIZODIZ_BUILDER_SOURCES CONFIGURE_DEPENDS tools/vizodiz/builder/*.cpp)
if(VIZODIZ_BUILDER_SOURCES)
  add_library(vizodiz_builder STATIC ${VIZODIZ_BUILDER_SOURCES})
  target_compile_options(vizodiz_builder PRIVATE ${host_warnings})
  target_include_directories(vizodiz_builder PUBLIC tools/vizodiz)
  target_link_libraries(vizodiz_builder PUBLIC vizodiz_core)
else()
  add_library(vizodiz_builder INTERFACE)
  target_include_directories(vizodiz_builder INTERFACE tools/vizodiz)
  target_link_libraries(vizodiz_builder INTERFACE vizodiz_core)
endif()

file(GLOB VIZODIZ_TOOL_SOURCES CONFIGURE_DEPENDS tools/vizodiz/*.cpp)
add_executable(vizodiz ${VIZODIZ_TOOL_SOURCES})
target_compile_options(vizodiz PRIVATE ${host_warnings})
target_link_libraries(vizodiz PRIVATE vizodiz_builder)

if(VIZODIZ_WITH_STUB)
  include(ExternalProject)
  ExternalProject_Add(stub_win32
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${CMAKE_BINARY_DIR}/win32
    CMAKE_ARGS -DVIZODIZ_TARGET=win32 -DCMAKE_BUILD_TYPE=MinSizeRel
               -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw32.cmake
               -G ${CMAKE_GENERATOR}
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  set(VIZODIZ_STUB ${CMAKE_BINARY_DIR}/win32/vizodiz-stub.exe)
endif()

if(VIZODIZ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  add_executable(loader_fuzz tests/fuzz/loader_fuzz.cpp)
  target_compile_options(loader_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(loader_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(loader_fuzz PRIVATE vizodiz_core)
  # A whole installation through WinMain on a simulated machine, for any package bytes.
  add_executable(install_fuzz tests/fuzz/install_fuzz.cpp)
  target_compile_options(install_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(install_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(install_fuzz PRIVATE vizodiz_core)
  add_executable(markup_fuzz tests/fuzz/markup_fuzz.cpp)
  target_compile_options(markup_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(markup_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(markup_fuzz PRIVATE vizodiz_core)
  # The full name of a font file, read from a file on a machine without a folder.
  add_executable(font_name_fuzz tests/fuzz/font_name_fuzz.cpp)
  target_compile_options(font_name_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(font_name_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(font_name_fuzz PRIVATE vizodiz_core)
  # The uninstall log behind a small image: located, checked, walked and its paths resolved.
  add_executable(patch_fuzz tests/fuzz/patch_fuzz.cpp)
  target_compile_options(patch_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(patch_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(patch_fuzz PRIVATE vizodiz_core)

  add_executable(uninstall_log_fuzz tests/fuzz/uninstall_log_fuzz.cpp)
  target_compile_options(uninstall_log_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_options(uninstall_log_fuzz PRIVATE -fsanitize=fuzzer)
  target_link_libraries(uninstall_log_fuzz PRIVATE vizodiz_core)
endif()

enable_testing()
add_subdirectory(tests)
