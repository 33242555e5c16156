# corvane_pack(OUTPUT file.zip [STRIP] FILES f... FOLDERS src|name... EMPTY_FOLDERS name... DEPENDS ...)
# Builds a ZIP archive at build time: FILES land at the top of the archive (generator
# expressions such as $<TARGET_FILE:x> are fine), each FOLDERS entry "source|name" lands whole
# under `name`, EMPTY_FOLDERS become empty folders. The archive is rebuilt when a file, a target
# or anything inside a folder changes. Entries keep their build times, which the installer
# compares to skip files that are already in place. With STRIP the programs and libraries are
# packed without their debugging information.
function(corvane_pack)
  cmake_parse_arguments(A "STRIP" "OUTPUT" "FILES;FOLDERS;EMPTY_FOLDERS;DEPENDS" ${ARGN})
  get_filename_component(_name ${A_OUTPUT} NAME_WE)
  set(_stage ${CMAKE_CURRENT_BINARY_DIR}/${_name}_stage)
  set(_commands
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${_stage}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage})
  set(_depends ${A_DEPENDS})
  foreach(_file IN LISTS A_FILES)
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy ${_file} ${_stage}/)
    list(APPEND _depends ${_file})
  endforeach()
  foreach(_folder IN LISTS A_FOLDERS)
    string(REPLACE "|" ";" _pair "${_folder}")
    list(GET _pair 0 _source)
    list(GET _pair 1 _target)
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E copy_directory ${_source} ${_stage}/${_target})
    file(GLOB_RECURSE _inside CONFIGURE_DEPENDS ${_source}/*)
    list(APPEND _depends ${_inside})
  endforeach()
  foreach(_empty IN LISTS A_EMPTY_FOLDERS)
    list(APPEND _commands COMMAND ${CMAKE_COMMAND} -E make_directory ${_stage}/${_empty})
  endforeach()
  set(_strip)
  if(A_STRIP)
    set(_strip -DSTRIP=${CMAKE_STRIP})
  endif()
  add_custom_command(OUTPUT ${A_OUTPUT}
    ${_commands}
    COMMAND ${CMAKE_COMMAND} -DSTAGE=${_stage} -DOUTPUT=${A_OUTPUT} ${_strip}
            -P ${CMAKE_SOURCE_DIR}/cmake/pack_zip.cmake
    DEPENDS ${_depends} ${CMAKE_SOURCE_DIR}/cmake/pack_zip.cmake
    COMMENT "Packing ${_name}.zip"
    VERBATIM)
endfunction()
