# The Debian packages: `cpack -G DEB` in a build folder writes vaultwick_<version>_<arch>.deb
# and vaultwick-update-server_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vaultwick)
# All four parts: the fourth is the build number the update client compares.
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Vaultwick developers")
set(CPACK_PACKAGE_CONTACT "${VAULTWICK_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${VAULTWICK_PRODUCT_URL}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs update_server)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vaultwick)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION utils)
# vaultwick-cli update opens a fetched installer with xdg-open.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS xdg-utils)
file(READ ${CMAKE_CURRENT_LIST_DIR}/vaultwick.description CPACK_COMPONENT_PROGRAMS_DESCRIPTION)

set(CPACK_DEBIAN_UPDATE_SERVER_PACKAGE_NAME vaultwick-update-server)
set(CPACK_DEBIAN_UPDATE_SERVER_PACKAGE_SECTION net)
file(READ ${CMAKE_CURRENT_LIST_DIR}/vaultwick-update-server.description CPACK_COMPONENT_UPDATE_SERVER_DESCRIPTION)

include(CPack)
