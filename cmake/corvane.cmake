# Build conventions shared by every library and program of the project.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)

# Everything lands in one bin/ folder, so programs find their DLLs beside them.
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

# The Wine wrapper needs the build folder for the prefix it keeps there.
set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/scripts/wine-run;--build;${CMAKE_BINARY_DIR}")

add_compile_options(-Wall -Wextra -Wno-missing-field-initializers -finput-charset=UTF-8 -fexec-charset=UTF-8)
# A printf-style call whose format is not a literal and has no arguments fails the build: a text
# from the network, a file or the user is passed as an argument ("%s"), never as the format.
add_compile_options(-Wformat -Werror=format-security)
# WIN32_LEAN_AND_MEAN: <windows.h> brings no WinSock 1, OLE or shell headers along, so every file
# includes what it uses and no header depends on coming before <windows.h>.
add_compile_definitions(UNICODE _UNICODE _WIN32_WINNT=0x0601 WINVER=0x0601 NOMINMAX WIN32_LEAN_AND_MEAN)
# One C++ runtime for every module: libstdc++, libgcc and winpthread as DLLs.
add_link_options(-shared-libgcc)
# A linker warning fails the link. Above all ".rsrc merge failure: duplicate leaf": two resource
# scripts of one module that hold the same resource (windres numbers every script's icon images
# from 1) leave only one of them in the module, and the other's icons show the wrong pictures.
add_link_options(-Wl,--fatal-warnings)

include_directories(${CMAKE_SOURCE_DIR}/include)

# Copy the runtime DLLs of the compiler into bin/.
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libgcc_s_dw2-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE _path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(IS_ABSOLUTE "${_path}" AND EXISTS "${_path}")
    file(COPY "${_path}" DESTINATION ${CMAKE_BINARY_DIR}/bin)
  endif()
endforeach()

# corvane_library(name SOURCES ... [DEF file.def] [LIBS ...])
# A DLL whose folder is its public include folder.
function(corvane_library name)
  cmake_parse_arguments(A "" "DEF" "SOURCES;LIBS" ${ARGN})
  add_library(${name} SHARED ${A_SOURCES})
  set_target_properties(${name} PROPERTIES PREFIX "")
  target_include_directories(${name} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  if(A_DEF)
    # The .def file fixes the undecorated export names in both builds.
    target_sources(${name} PRIVATE ${A_DEF})
    target_link_options(${name} PRIVATE -Wl,--kill-at)
  endif()
  if(A_LIBS)
    target_link_libraries(${name} PRIVATE ${A_LIBS})
  endif()
endfunction()

# corvane_test(name SOURCES ... [LIBS ...] [WINDOW] [SERIAL] [HTTP] [GUEST_ARGS ...])
# A GoogleTest program run by ctest under Wine, one ctest entry per program (label "headless"
# or "window"). Tests are headless unless marked WINDOW: they create windows or need a display.
# Headless programs are built in the i686 build as well and run by scripts/test32 as 32-bit code
# in an emulated guest that sees only the bin/ folder; GUEST_ARGS are added there only (for
# example --gtest_filter=... when a whole suite is too slow under emulation).
# Window programs are built and run in the x86_64 build only.
# SERIAL (window programs that depend on focus, activation or mouse capture: menus, popups,
#   modal dialogs, the main frame): ctest runs the program with no other test beside it. All
#   programs share one display and one desktop, where any window that is shown or activated
#   can take the focus from another program's window; the other tests still run in parallel.
# HTTP: the program runs through tools/testkit/run_with_http_server.sh, with a loopback HTTP
#   server serving a folder that the test fills (tools/testkit/http_fixture.h). The server is a
#   Linux process, so such programs run in the x86_64 build only.
function(corvane_test name)
  cmake_parse_arguments(A "WINDOW;SERIAL;HTTP" "" "SOURCES;LIBS;GUEST_ARGS" ${ARGN})
  set(_host_only FALSE)
  if(A_WINDOW OR A_SERIAL OR A_HTTP)
    set(_host_only TRUE)
  endif()
  if(NOT CORVANE_TESTS OR (_host_only AND NOT CORVANE_WINDOW_TESTS))
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS} testkit GTest::gmock GTest::gtest_main)
  if(A_HTTP)
    add_test(NAME ${name}
             COMMAND bash ${CMAKE_SOURCE_DIR}/tools/testkit/run_with_http_server.sh ${CMAKE_BINARY_DIR}
                     $<TARGET_FILE:${name}> --gtest_color=no
             WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  endif()
  if(A_SERIAL)
    set_tests_properties(${name} PROPERTIES RUN_SERIAL TRUE)
  endif()
  if(A_WINDOW OR A_SERIAL)
    set_tests_properties(${name} PROPERTIES LABELS window)
  elseif(A_HTTP)
    set_tests_properties(${name} PROPERTIES LABELS http)
  else()
    set_tests_properties(${name} PROPERTIES LABELS headless)
    list(JOIN A_GUEST_ARGS " " _args)
    string(STRIP "${name} ${_args}" _line)
    set_property(GLOBAL APPEND PROPERTY CORVANE_HEADLESS_TESTS "${_line}")
  endif()
endfunction()

# corvane_bench(name SOURCES ... [LIBS ...]): a console program of the bench target.
function(corvane_bench name)
  cmake_parse_arguments(A "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_LIBS})
  set_target_properties(${name} PROPERTIES EXCLUDE_FROM_ALL ON)
  add_dependencies(bench ${name})
endfunction()
