# GoogleTest from Debian's source package, built for the target like our own code.
set(CORVANE_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest source folder")
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)   # Win32 threads on Windows
add_subdirectory(${CORVANE_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
