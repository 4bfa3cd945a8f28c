# Build-time settings a publisher may override with -D on the cmake command line.
set(VAULTWICK_UPDATE_HOST "127.0.0.1" CACHE STRING "Default update server host")
set(VAULTWICK_UPDATE_PORT "4995" CACHE STRING "Default update server port")
# The installer and its change notes: Windows's installer program, Linux's self-extracting one.
if(WIN32)
  set(vaultwick_installer "VaultwickInstall.exe")
  set(vaultwick_notes "VaultwickInstall.txt")
else()
  set(vaultwick_installer "vaultwick-setup.run")
  set(vaultwick_notes "vaultwick-changes.txt")
endif()
set(VAULTWICK_UPDATE_INSTALLER "${vaultwick_installer}" CACHE STRING "Default installer file name on the update server")
set(VAULTWICK_UPDATE_NOTES "${vaultwick_notes}" CACHE STRING "Default change-notes file name on the update server")
# A Windows build folder made before Windows had names of its own holds the Linux defaults.
if(WIN32 AND VAULTWICK_UPDATE_INSTALLER STREQUAL "vaultwick-setup.run")
  set(VAULTWICK_UPDATE_INSTALLER "${vaultwick_installer}" CACHE STRING "Default installer file name on the update server" FORCE)
endif()
if(WIN32 AND VAULTWICK_UPDATE_NOTES STREQUAL "vaultwick-changes.txt")
  set(VAULTWICK_UPDATE_NOTES "${vaultwick_notes}" CACHE STRING "Default change-notes file name on the update server" FORCE)
endif()
set(VAULTWICK_UPDATE_PUBLIC_KEY "" CACHE STRING "Base64 key line of the publisher's minisign public key")
set(VAULTWICK_UPDATE_MAX_INSTALLER_BYTES "1073741824" CACHE STRING "Largest installer the update client downloads, in bytes")
set(VAULTWICK_PRODUCT_URL "https://vaultwick.example.org/" CACHE STRING "Product web page opened by the about box")

# Compiled-in version record: major.minor.release.build.
configure_file(${CMAKE_CURRENT_LIST_DIR}/version.h.in ${CMAKE_BINARY_DIR}/generated/vaultwick/version.h @ONLY)
