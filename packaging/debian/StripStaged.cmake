# Run by CPack once the files are installed into its staging folder: strips
# every program as Debian's dh_strip does, also dropping the .comment and .note
# sections (compiler versions) that a plain strip keeps.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file ${staged})
  if(IS_SYMLINK "${file}")
    continue()
  endif()
  file(READ "${file}" magic LIMIT 4 HEX)
  if(NOT magic STREQUAL "7f454c46")  # "\x7fELF"
    continue()
  endif()
  execute_process(
    COMMAND "${CPACK_GLIMMORA_STRIP}" --remove-section=.comment --remove-section=.note "${file}"
    RESULT_VARIABLE status ERROR_VARIABLE error)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot strip ${file}: ${error}")
  endif()
endforeach()
