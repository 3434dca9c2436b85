# The Debian packages (scripts/package): the app (marlune) and the loopback stand-in with its demo
# data (marlune-demo-server, the install rules' "demo" component), each with what `cmake --install`
# puts under the prefix, in /usr, its dependencies read by dpkg-shlibdeps from the libraries it links.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marlune)
set(CPACK_PACKAGE_VERSION ${MARLUNE_VERSION})
set(CPACK_PACKAGE_VENDOR Tessavorn)
set(CPACK_PACKAGE_CONTACT "Marlune developers <marlune@tessavorn.example>")
# Each package's description begins with its own synopsis line (a common summary would be put
# before both).
set(CPACK_PACKAGE_DESCRIPTION "client of an enterprise online-learning platform
Marlune signs a learner in with a corporation code, browses the
course catalogue, studies video and lecture units online or from downloads,
and takes exams, surveys, questions and answers and the micro-blog.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION education)
# Each package depends on what its program links, read at cpack time by PackageDepends.cmake. CPack's
# own reading (CPACK_DEBIAN_PACKAGE_SHLIBDEPS) starts `file` on every file of a package, some six
# hundred processes for the bundle's pictures, minutes on a busy machine, while only the programs
# link anything.
file(WRITE ${CMAKE_BINARY_DIR}/shlibdeps/debian/control "")
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackDepends.cmake CONTENT
  "set(MARLUNE_APP_PROGRAM \"$<TARGET_FILE:marlune>\")
set(MARLUNE_DEMO_PROGRAM \"$<TARGET_FILE:marlune-devserver>\")
set(MARLUNE_SHLIBDEPS_DIR \"${CMAKE_BINARY_DIR}/shlibdeps\")
include(\"${CMAKE_CURRENT_LIST_DIR}/PackageDepends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackDepends.cmake)
# Text is drawn with a CJK font found through fontconfig; the tests' font is the one installed.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-wqy-microhei | fonts-noto-cjk")
# The desktop services the app speaks to: the portal's file chooser and opener, and notifications of
# finished downloads. Without them it falls back to its own list of pictures and stays silent.
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_RECOMMENDS "xdg-desktop-portal, xdg-desktop-portal-gtk | xdg-desktop-portal-backend, notification-daemon")
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Unspecified demo)
set(CPACK_DEBIAN_UNSPECIFIED_PACKAGE_NAME marlune)
set(CPACK_DEBIAN_DEMO_PACKAGE_NAME marlune-demo-server)
set(CPACK_DEBIAN_UNSPECIFIED_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_DEBIAN_DEMO_DESCRIPTION "demo server for trying Marlune without a platform
marlune-devserver --open serves the platform's interface on 127.0.0.1:8080
with demo corporations, learners, courses with videos, exams, surveys,
questions and answers and a micro-blog; Marlune connects to it by default.")
# What Debian asks of every package's documentation folder: the copyright and a compressed changelog.
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in ${CMAKE_BINARY_DIR}/debian/changelog @ONLY)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/debian/changelog.gz
  COMMAND gzip -9nkf ${CMAKE_BINARY_DIR}/debian/changelog
  DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog)
add_custom_target(package_changelog ALL DEPENDS ${CMAKE_BINARY_DIR}/debian/changelog.gz)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marlune)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/debian/copyright ${CMAKE_BINARY_DIR}/debian/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/marlune-demo-server COMPONENT demo)
# Everything the packages install, and nothing more: scripts/package builds this before cpack, and CI
# packs a build folder that built only this (scripts/test), so a file installed but not built here
# fails there rather than on a fresh clone.
add_custom_target(package_contents)
add_dependencies(package_contents marlune marlune-devserver demo_videos app_icons package_changelog
  manual_page_marlune.1 manual_page_marlune-devserver.1)
include(CPack)
