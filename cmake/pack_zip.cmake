# cmake -DSTAGE=folder -DOUTPUT=file.zip -P pack_zip.cmake
# Zips everything in STAGE, with names relative to it (no "./" prefix).
file(GLOB _entries RELATIVE ${STAGE} ${STAGE}/*)
list(SORT _entries)
file(REMOVE ${OUTPUT})
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf ${OUTPUT} --format=zip ${_entries}
                WORKING_DIRECTORY ${STAGE} RESULT_VARIABLE _result)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "packing ${OUTPUT} failed")
endif()
