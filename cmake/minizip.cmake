# minizip's reader, built from the zlib source that scripts/setup fetched, as a static library
# for the target. Only the reading side is compiled: the installation programs never write
# archives and never take passwords. zlib itself is the mingw package's static library.
if(TARGET minizip)
  return()
endif()
set(MINIZIP_DIR ${CMAKE_SOURCE_DIR}/third_party/src/zlib/contrib/minizip)
if(NOT EXISTS ${MINIZIP_DIR}/unzip.c)
  message(FATAL_ERROR "minizip source missing in ${MINIZIP_DIR}: run scripts/setup")
endif()
add_library(minizip STATIC ${MINIZIP_DIR}/unzip.c ${MINIZIP_DIR}/ioapi.c)
target_include_directories(minizip SYSTEM PUBLIC ${MINIZIP_DIR})
# NOUNCRYPT leaves the password code out, so an encrypted entry can only be refused.
target_compile_definitions(minizip PUBLIC NOUNCRYPT)
target_compile_options(minizip PRIVATE -w)
target_link_libraries(minizip PUBLIC -l:libz.a)
