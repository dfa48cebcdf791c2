# make install / cmake --install [--prefix DIR]: the program, the libraries
# it links and the web engine's module, a launcher for the desktop's menus
# and the program's icon in the hicolor theme. The installed program finds
# its libraries through its RUNPATH and the module from its own folder
# (WebView), so nothing of the build tree is read once it is installed.

install(TARGETS sonviplayer RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
set_target_properties(sonviplayer PROPERTIES INSTALL_RPATH "\$ORIGIN/${SONVI_PRIVATE_LIBDIR_FROM_BIN}")
install(TARGETS sonvi_core sonvi_communite sonvi_webengine
        LIBRARY DESTINATION ${SONVI_INSTALL_PRIVATE_LIBDIR})

install(FILES ${PROJECT_SOURCE_DIR}/resources/desktop/sonviplayer.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# Drawn by the artwork generator with the program's other pictures.
install(DIRECTORY ${PROJECT_BINARY_DIR}/resources/artwork/icons/
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
