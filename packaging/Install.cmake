# The desktop install: `cmake --install` lays the game out in the usual places under the prefix,
# and CPack makes a .deb of the same layout (cpack -G DEB in the build folder).
#
#   bin/keglaro                                         the game
#   share/keglaro/assets/...  share/keglaro/scenes/...  its data, found relative to bin/
#   share/applications/com.keglaro.bowling.desktop      the desktop's menu entry
#   share/metainfo/com.keglaro.bowling.metainfo.xml     AppStream metadata for software centres
#   share/icons/hicolor/{64x64,256x256}/apps/com.keglaro.bowling.png

set(KEGLARO_APP_ID com.keglaro.bowling)

install(TARGETS keglaro RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${KEGLARO_ASSETS_DIR}/ DESTINATION ${KEGLARO_DATA_INSTALL_DIR}/assets)
install(DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/scenes/ DESTINATION ${KEGLARO_DATA_INSTALL_DIR}/scenes
  FILES_MATCHING PATTERN "*.json")
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/${KEGLARO_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
configure_file(${CMAKE_CURRENT_SOURCE_DIR}/packaging/${KEGLARO_APP_ID}.metainfo.xml.in
  ${CMAKE_CURRENT_BINARY_DIR}/${KEGLARO_APP_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${KEGLARO_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${KEGLARO_ASSETS_DIR}/Icons/keglaro.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps RENAME ${KEGLARO_APP_ID}.png)
install(FILES ${KEGLARO_ASSETS_DIR}/Icons/keglaro-64.png
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps RENAME ${KEGLARO_APP_ID}.png)

set(CPACK_PACKAGE_NAME keglaro)
set(CPACK_PACKAGE_VENDOR "KEGLARO")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "3D ten-pin bowling with real physics")
set(CPACK_PACKAGE_DESCRIPTION "Slide the ball, swipe or hold to throw, curve it with a hook, and real \
rigid-body physics knocks the pins down. Ten frames, one to four players or a computer opponent, \
statistics and high scores that last. Plays with the mouse, a touch screen, the keyboard or a gamepad.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "KEGLARO developers")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
# The libraries come from dpkg-shlibdeps; the font is found at run time, so it is named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# libcurl4: loaded by the game when it first fetches, so the library scan does not see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fontconfig, fonts-dejavu-core, libcurl4")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
include(CPack)
