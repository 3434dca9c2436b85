# Read by cpack for each generator (CPACK_PROJECT_CONFIG_FILE): each Debian package depends on the
# packages of the libraries its program links, as dpkg-shlibdeps finds them. The generated file that
# includes this one sets MARLUNE_APP_PROGRAM, MARLUNE_DEMO_PROGRAM and MARLUNE_SHLIBDEPS_DIR (a folder
# with the empty debian/control dpkg-shlibdeps asks for).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

function(marlune_linked_packages program out)
  execute_process(COMMAND dpkg-shlibdeps -O "${program}"
    WORKING_DIRECTORY "${MARLUNE_SHLIBDEPS_DIR}"
    OUTPUT_VARIABLE found ERROR_VARIABLE why RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(failed OR NOT found MATCHES "Depends=.")
    message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${program}: ${why}")
  endif()
  string(REGEX REPLACE "^.*Depends=" "" found "${found}")
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

marlune_linked_packages("${MARLUNE_APP_PROGRAM}" app_depends)
marlune_linked_packages("${MARLUNE_DEMO_PROGRAM}" demo_depends)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_DEPENDS "${CPACK_DEBIAN_PACKAGE_DEPENDS}, ${app_depends}")
set(CPACK_DEBIAN_DEMO_PACKAGE_DEPENDS "${demo_depends}")
