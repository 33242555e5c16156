# The codec's portable sources, shared by the DLL (CMakeLists.txt) and the native fuzz build
# (fuzz/CMakeLists.txt). The one platform call lives in ansi_text_win32.cpp / ansi_text_posix.cpp.
set(QUORZIPUNIT_CODEC_SOURCES
  packing.cpp fieldseq.cpp codelist.cpp snapshot_codec.cpp snapshot_exports.cpp
  option.cpp minute.cpp daily.cpp)
list(TRANSFORM QUORZIPUNIT_CODEC_SOURCES PREPEND ${CMAKE_CURRENT_LIST_DIR}/)
