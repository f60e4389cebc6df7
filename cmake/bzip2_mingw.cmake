# Debian ships no bzip2 library for mingw: build libbz2 from Debian's bzip2 source package.
# The sources are fetched once into the build folder with `apt-get source` (deb-src entries are
# set up by scripts/setup.sh) unless VIZODIZ_BZIP2_SOURCE names an unpacked bzip2 folder.
set(VIZODIZ_BZIP2_SOURCE "" CACHE PATH "Unpacked bzip2 sources (default: fetched with apt-get source)")
if(NOT VIZODIZ_BZIP2_SOURCE)
  set(bz_dl ${CMAKE_BINARY_DIR}/bzip2-src)
  file(GLOB bz_tar ${bz_dl}/bzip2_*.orig.tar.gz)
  if(NOT bz_tar)
    file(MAKE_DIRECTORY ${bz_dl})
    execute_process(COMMAND apt-get source --download-only bzip2
                    WORKING_DIRECTORY ${bz_dl} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    file(GLOB bz_tar ${bz_dl}/bzip2_*.orig.tar.gz)
    if(NOT bz_tar)
      message(FATAL_ERROR "could not fetch Debian's bzip2 sources (apt-get source bzip2 gave ${rc}); run scripts/setup.sh")
    endif()
  endif()
  list(GET bz_tar 0 bz_tar)
  file(GLOB bz_unpacked LIST_DIRECTORIES true ${bz_dl}/bzip2-*/bzlib.c)
  if(NOT bz_unpacked)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xzf ${bz_tar} WORKING_DIRECTORY ${bz_dl})
    file(GLOB bz_unpacked ${bz_dl}/bzip2-*/bzlib.c)
  endif()
  get_filename_component(VIZODIZ_BZIP2_SOURCE ${bz_unpacked} DIRECTORY)
endif()

# The linker keeps every function of an object it links, so the compressor's files are left
# out: the stub only decompresses. The library's two tables (crctable.c, randtable.c) are built
# on first use by bzip2_tables.c instead of stored as 3 KB of initialised data; it starts the
# library's BZ2_bzDecompressInit, which bzlib.c defines under another name.
add_library(bz2_mingw STATIC
  ${VIZODIZ_BZIP2_SOURCE}/huffman.c ${CMAKE_SOURCE_DIR}/cmake/bzip2_tables.c
  ${VIZODIZ_BZIP2_SOURCE}/decompress.c ${VIZODIZ_BZIP2_SOURCE}/bzlib.c
  ${CMAKE_SOURCE_DIR}/cmake/bzip2_decompress_only.c)
target_include_directories(bz2_mingw PUBLIC ${VIZODIZ_BZIP2_SOURCE})
# Decompression only, without the library's file functions and their stdio: the stub provides
# bz_internal_error itself.
target_compile_definitions(bz2_mingw PUBLIC BZ_NO_STDIO)
set_source_files_properties(${VIZODIZ_BZIP2_SOURCE}/bzlib.c TARGET_DIRECTORY bz2_mingw PROPERTIES
                            COMPILE_DEFINITIONS BZ2_bzDecompressInit=BZ2_bzDecompressInitLibrary)
target_compile_options(bz2_mingw PRIVATE -Os -ffunction-sections -fno-asynchronous-unwind-tables -fno-ident -w)
