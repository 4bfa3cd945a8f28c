# Desktop integration: the program's menu entry and its icon, installed with the program.
include(GNUInstallDirs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/vaultwick.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
install(FILES ${CMAKE_CURRENT_LIST_DIR}/resources/vaultwick-icon.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
        RENAME vaultwick.svg COMPONENT programs)
