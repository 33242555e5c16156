# muParser, built from the source that scripts/setup fetched, as a static library for the target.
# Only its C interface (muParserDLL.h) is used by our code, so no C++ exception of the library
# ever leaves a call. It is built with narrow characters: callers hand it code page 936 text.
if(TARGET muparser)
  return()
endif()
set(MUPARSER_DIR ${CMAKE_SOURCE_DIR}/third_party/src/muparser)
if(NOT EXISTS ${MUPARSER_DIR}/src/muParserDLL.cpp)
  message(FATAL_ERROR "muParser source missing in ${MUPARSER_DIR}: run scripts/setup")
endif()
add_library(muparser STATIC
  ${MUPARSER_DIR}/src/muParser.cpp
  ${MUPARSER_DIR}/src/muParserBase.cpp
  ${MUPARSER_DIR}/src/muParserBytecode.cpp
  ${MUPARSER_DIR}/src/muParserCallback.cpp
  ${MUPARSER_DIR}/src/muParserDLL.cpp
  ${MUPARSER_DIR}/src/muParserError.cpp
  ${MUPARSER_DIR}/src/muParserInt.cpp
  ${MUPARSER_DIR}/src/muParserTokenReader.cpp)
# MUPARSER_DLL compiles the C interface in; MUPARSER_STATIC keeps its functions unexported, so
# they never show up in the export table of the library that links them.
target_compile_definitions(muparser PUBLIC MUPARSER_STATIC PRIVATE MUPARSER_DLL)
target_include_directories(muparser SYSTEM PUBLIC ${MUPARSER_DIR}/include)
# The project builds wide-character Windows code; muParser keeps its narrow interface.
target_compile_options(muparser PRIVATE -U_UNICODE -UUNICODE -w)
set_target_properties(muparser PROPERTIES POSITION_INDEPENDENT_CODE ON)
