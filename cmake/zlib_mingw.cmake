# The stub only inflates zlib streams: zlib's inflate side is built from Debian's zlib source
# package (fetched like bzip2's, see bzip2_mingw.cmake) instead of linking the whole prebuilt
# library, and without gzip support (NO_GZIP), which would bring in crc32 and its tables.
# The inner loop (inffast.c) and the checksum over every output byte (adler32.c) are built for
# speed, the rest for size. The tables of fixed Huffman codes are built on first use
# (BUILDFIXED, 2 KB less in the program), which zlib allows where one thread inflates: the
# programs run one.
set(VIZODIZ_ZLIB_SOURCE "" CACHE PATH "Unpacked zlib sources (default: fetched with apt-get source)")
if(NOT VIZODIZ_ZLIB_SOURCE)
  set(z_dl ${CMAKE_BINARY_DIR}/zlib-src)
  file(GLOB z_tar ${z_dl}/zlib_*.orig.tar.*)
  if(NOT z_tar)
    file(MAKE_DIRECTORY ${z_dl})
    execute_process(COMMAND apt-get source --download-only zlib
                    WORKING_DIRECTORY ${z_dl} RESULT_VARIABLE rc OUTPUT_QUIET ERROR_QUIET)
    file(GLOB z_tar ${z_dl}/zlib_*.orig.tar.*)
    if(NOT z_tar)
      message(FATAL_ERROR "could not fetch Debian's zlib sources (apt-get source zlib gave ${rc}); run scripts/setup.sh")
    endif()
  endif()
  list(GET z_tar 0 z_tar)
  file(GLOB z_unpacked ${z_dl}/zlib-*/inflate.c)
  if(NOT z_unpacked)
    execute_process(COMMAND ${CMAKE_COMMAND} -E tar xf ${z_tar} WORKING_DIRECTORY ${z_dl})
    file(GLOB z_unpacked ${z_dl}/zlib-*/inflate.c)
  endif()
  get_filename_component(VIZODIZ_ZLIB_SOURCE ${z_unpacked} DIRECTORY)
endif()

add_library(zlib_mingw STATIC
  ${VIZODIZ_ZLIB_SOURCE}/inflate.c ${VIZODIZ_ZLIB_SOURCE}/inftrees.c ${VIZODIZ_ZLIB_SOURCE}/inffast.c
  ${VIZODIZ_ZLIB_SOURCE}/adler32.c ${VIZODIZ_ZLIB_SOURCE}/zutil.c)
target_include_directories(zlib_mingw PUBLIC ${VIZODIZ_ZLIB_SOURCE})
target_compile_definitions(zlib_mingw PRIVATE NO_GZIP BUILDFIXED)
target_compile_options(zlib_mingw PRIVATE -Os -ffunction-sections -fno-asynchronous-unwind-tables -fno-ident -w)
set_source_files_properties(${VIZODIZ_ZLIB_SOURCE}/inffast.c ${VIZODIZ_ZLIB_SOURCE}/adler32.c
                            TARGET_DIRECTORY zlib_mingw PROPERTIES COMPILE_OPTIONS -O2)
