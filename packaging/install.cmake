# Installing the game (cmake --install, GNUInstallDirs) and its Debian package (make package).
# The program goes to bin/; its assets, with the sounds and pictures the build made, to
# share/busbay/, which the program finds from its own place (../share/busbay), so the whole prefix
# may be moved. Included from CMakeLists.txt after the targets.
include(GNUInstallDirs)
set(BUSBAY_APP_ID org.busbay.Busbay)
set(BUSBAY_HOMEPAGE "https://busbay.example" CACHE STRING "The game's home page (the software centre's link)")
set(BUSBAY_DATA ${CMAKE_INSTALL_DATADIR}/busbay)

install(TARGETS busbay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${BUSBAY_DATA})
# The sounds as they ship: the effects as WAV, the long clips only as Ogg Vorbis.
set(BUSBAY_SHIPPED_SOUNDS ${BUSBAY_OGG_SOUNDS})
foreach(file ${BUSBAY_GENERATED_SOUNDS})
  get_filename_component(clip ${file} NAME_WE)
  if(NOT clip IN_LIST BUSBAY_LONG_SOUNDS)
    list(APPEND BUSBAY_SHIPPED_SOUNDS ${file})
  endif()
endforeach()
install(FILES ${BUSBAY_SHIPPED_SOUNDS} DESTINATION ${BUSBAY_DATA}/sounds)
install(FILES ${BUSBAY_GENERATED_PICTURES} DESTINATION ${BUSBAY_DATA}/pictures)

# The menu entry, its icon in the theme's sizes, and the software centre's description.
install(FILES packaging/busbay.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications
  RENAME ${BUSBAY_APP_ID}.desktop)
install(FILES art/icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME ${BUSBAY_APP_ID}.svg)
foreach(size 64 128 256)
  install(FILES ${BUSBAY_GENERATED_DIR}/pictures/icon-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${BUSBAY_APP_ID}.png)
endforeach()
configure_file(packaging/busbay.metainfo.xml.in ${BUSBAY_GENERATED_DIR}/${BUSBAY_APP_ID}.metainfo.xml @ONLY)
install(FILES ${BUSBAY_GENERATED_DIR}/${BUSBAY_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The manual page, written from the README's own sections, compressed as distributions ship them.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(BUSBAY_MANPAGE ${BUSBAY_GENERATED_DIR}/busbay.6)
add_custom_command(OUTPUT ${BUSBAY_MANPAGE}.gz
  COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/make-manpage.py ${CMAKE_SOURCE_DIR}/README.md
    ${PROJECT_VERSION} ${BUSBAY_MANPAGE}
  COMMAND gzip -9 -n -f -k ${BUSBAY_MANPAGE}
  DEPENDS ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/tools/make-manpage.py
  COMMENT "Writing the manual page busbay.6 from the README"
  VERBATIM)
# The package's own documents: its copyright and changelog, as Debian's tools look for them.
set(BUSBAY_CHANGELOG ${BUSBAY_GENERATED_DIR}/changelog)
add_custom_command(OUTPUT ${BUSBAY_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog ${BUSBAY_CHANGELOG}
  COMMAND gzip -9 -n -f ${BUSBAY_CHANGELOG}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(busbay_docs ALL DEPENDS ${BUSBAY_MANPAGE}.gz ${BUSBAY_CHANGELOG}.gz)
install(FILES ${BUSBAY_MANPAGE}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright ${BUSBAY_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})

# make package: a Debian package of the same install, its binary stripped (no debug symbols).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME busbay)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "top-down bus parking game")
set(CPACK_PACKAGE_DESCRIPTION "Steer a bus through a small lot and park it, nose in the marked
bay and pointing the right way, before the countdown runs out. Every collision
costs one of your three stars. Levels come in seasons, with several buses,
achievements, music and sounds.")
set(CPACK_PACKAGE_CONTACT "The Busbay developers <busbay@busbay.example>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${BUSBAY_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The fonts the interface draws with, named by path in assets/ui/theme.json.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-inter, fonts-material-design-icons-iconfont, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libgl1-mesa-dri")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Debian keeps games' programs in /usr/games: the package moves it there (its assets stay
# ../share/busbay from it, as the program looks).
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/packaging/deb-games-dir.cmake)
include(CPack)
