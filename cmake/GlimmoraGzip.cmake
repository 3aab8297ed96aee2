# glimmora_gzip_files(TARGET OUT_VAR FILE...): compressed copies FILE.gz in the
# current build folder, made by target TARGET (part of "all"); OUT_VAR gets
# their paths. gzip -9n stores no name and no time, so every build makes the
# same bytes, as Debian wants of manual pages and changelogs.
find_program(GLIMMORA_GZIP gzip REQUIRED)

function(glimmora_gzip_files target out_var)
  set(outputs "")
  foreach(file ${ARGN})
    get_filename_component(name ${file} NAME)
    set(compressed ${CMAKE_CURRENT_BINARY_DIR}/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${GLIMMORA_GZIP} -9n -c ${file} > ${compressed}
      DEPENDS ${file}
      VERBATIM)
    list(APPEND outputs ${compressed})
  endforeach()
  add_custom_target(${target} ALL DEPENDS ${outputs})
  set(${out_var} ${outputs} PARENT_SCOPE)
endfunction()
