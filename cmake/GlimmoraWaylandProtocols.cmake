# Wayland protocol code, generated at build time by wayland-scanner: for the
# saver's Wayland back-end, glimmora-idle's idle sources and the test clients
# and stand-in compositors alike.
#
#   glimmora_wayland_protocols(<out-var> SIDE client|server XML <file>...)
#
# writes each protocol's header (<name>-client-protocol.h or
# <name>-server-protocol.h) and interface tables (<name>-protocol.c) into
# ${CMAKE_CURRENT_BINARY_DIR}/protocols, and sets <out-var> to those files, to
# be added to a target's sources (include the folder). The tables are not our
# code: keep them out of targets with our warning rules where they would trip
# them. GLIMMORA_WAYLAND_PROTOCOLS_DIR is wayland-protocols' folder of XML files.
find_package(PkgConfig REQUIRED)
pkg_get_variable(GLIMMORA_WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
pkg_get_variable(GLIMMORA_WAYLAND_SCANNER wayland-scanner wayland_scanner)

function(glimmora_wayland_protocols out_var)
  cmake_parse_arguments(arg "" "SIDE" "XML" ${ARGN})
  if(NOT GLIMMORA_WAYLAND_PROTOCOLS_DIR OR NOT GLIMMORA_WAYLAND_SCANNER)
    message(FATAL_ERROR "Wayland code needs wayland-protocols and wayland-scanner "
                        "(Debian: wayland-protocols, libwayland-bin, libwayland-dev)")
  endif()
  if(NOT arg_SIDE MATCHES "^(client|server)$")
    message(FATAL_ERROR "glimmora_wayland_protocols: SIDE is client or server, not '${arg_SIDE}'")
  endif()
  set(generated ${CMAKE_CURRENT_BINARY_DIR}/protocols)
  file(MAKE_DIRECTORY ${generated})
  set(files "")
  foreach(xml ${arg_XML})
    get_filename_component(name ${xml} NAME_WE)
    set(header ${generated}/${name}-${arg_SIDE}-protocol.h)
    set(code ${generated}/${name}-protocol.c)
    add_custom_command(
      OUTPUT ${header} ${code}
      COMMAND ${GLIMMORA_WAYLAND_SCANNER} ${arg_SIDE}-header ${xml} ${header}
      COMMAND ${GLIMMORA_WAYLAND_SCANNER} private-code ${xml} ${code}
      DEPENDS ${xml}
      COMMENT "wayland-scanner: ${name}"
      VERBATIM)
    list(APPEND files ${code} ${header})
  endforeach()
  set(${out_var} ${files} PARENT_SCOPE)
endfunction()
