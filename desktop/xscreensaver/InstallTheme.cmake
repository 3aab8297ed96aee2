# Writes the MATE screensaver theme at install time, when the prefix is known
# (cmake --install --prefix may differ from the configured one), and installs it.
#
# Set by the install step before this runs:
#   GLIMMORA_THEME_TEMPLATE  glimmora.desktop.in
#   GLIMMORA_THEME_STAGE     where to write the finished file in the build folder
#   GLIMMORA_THEME_DIR       destination folder, relative to the prefix or absolute
#   GLIMMORA_HACK_DIR        the hack's folder, relative to the prefix or absolute

foreach(var GLIMMORA_THEME_DIR GLIMMORA_HACK_DIR)
  if(NOT IS_ABSOLUTE "${${var}}")
    set(${var} "${CMAKE_INSTALL_PREFIX}/${${var}}")
  endif()
endforeach()
set(hack "${GLIMMORA_HACK_DIR}/glimmora-xscreensaver")

# A desktop entry's values escape a backslash as "\\". Exec is further split
# like a shell command line: a path with a blank or another reserved character
# is put in double quotes, inside which ", `, $ and \ take a backslash.
string(REPLACE "\\" "\\\\" try_exec "${hack}")
set(exec "${hack}")
if(exec MATCHES "[] \t\"'\\\\<>~|&;$*?#()`[]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")

set(GLIMMORA_THEME_EXEC "${exec}")
set(GLIMMORA_THEME_TRY_EXEC "${try_exec}")
configure_file("${GLIMMORA_THEME_TEMPLATE}" "${GLIMMORA_THEME_STAGE}" @ONLY)
file(INSTALL DESTINATION "${GLIMMORA_THEME_DIR}" TYPE FILE FILES "${GLIMMORA_THEME_STAGE}")
