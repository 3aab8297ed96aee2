# The version of the packages, read from the first line of the Debian
# changelog, "glimmora (VERSION) DISTRIBUTION; urgency=...", so a release
# changes it in one place: the changelog entry it needs anyway.
file(STRINGS ${PROJECT_SOURCE_DIR}/packaging/debian/changelog glimmora_changelog_top LIMIT_COUNT 1)
if(NOT glimmora_changelog_top MATCHES "^glimmora \\(([^) ]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: the first line is not "
                      "'glimmora (VERSION) ...': ${glimmora_changelog_top}")
endif()
set(GLIMMORA_PACKAGE_VERSION ${CMAKE_MATCH_1})
