# cmake -DSTAGE=folder -DOUTPUT=file.zip [-DSTRIP=strip-program] -P pack_zip.cmake
# Zips everything in STAGE, with names relative to it (no "./" prefix), after taking the
# debugging information out of the programs and libraries at its top.
if(STRIP)
  file(GLOB _binaries ${STAGE}/*.exe ${STAGE}/*.dll)
  foreach(_binary IN LISTS _binaries)
    execute_process(COMMAND ${STRIP} --strip-debug ${_binary} RESULT_VARIABLE _stripped)
    if(NOT _stripped EQUAL 0)
      message(FATAL_ERROR "stripping ${_binary} failed")
    endif()
  endforeach()
endif()
file(GLOB _entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT _entries)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip ${_entries}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "packing ${OUTPUT} failed")
endif()
