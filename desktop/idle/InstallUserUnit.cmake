# Writes glimmora-idle's systemd user unit at install time, when the prefix is
# known (cmake --install --prefix may differ from the configured one), and
# installs it.
#
# Set by the install step before this runs:
#   GLIMMORA_UNIT_TEMPLATE  glimmora-idle.service.in
#   GLIMMORA_UNIT_STAGE     where to write the finished file in the build folder
#   GLIMMORA_UNIT_DIR       destination folder, relative to the prefix or absolute
#   GLIMMORA_BIN_DIR        the programs' folder, relative to the prefix or absolute

foreach(var GLIMMORA_UNIT_DIR GLIMMORA_BIN_DIR)
  if(NOT IS_ABSOLUTE "${${var}}")
    set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
  endif()
endforeach()

# systemd reads % as the start of a specifier and splits ExecStart like a
# shell line: % is doubled, and a path with a blank, a quote or a backslash
# goes in double quotes, inside which " and \ take a backslash.
set(exec "${GLIMMORA_BIN_DIR}/glimmora-idle")
string(REPLACE "%" "%%" exec "${exec}")
if(exec MATCHES "[ \t\"'\\\\]")
  string(REGEX REPLACE "([\"\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()

set(GLIMMORA_IDLE_EXEC "${exec}")
configure_file("${GLIMMORA_UNIT_TEMPLATE}" "${GLIMMORA_UNIT_STAGE}" @ONLY)
file(INSTALL DESTINATION "${GLIMMORA_UNIT_DIR}" TYPE FILE FILES "${GLIMMORA_UNIT_STAGE}")
