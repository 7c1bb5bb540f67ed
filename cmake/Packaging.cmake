# Installation and the Debian package (`cmake --build BUILD --target package`,
# or `cpack -G DEB` in BUILD).
#
# The host loads the module from its own folder and hands its command lines
# to the goodsback-cli beside it, so the files stay together in
# /usr/lib/goodsback, with the picture library (loaded by the screenshot
# tour, goodsback-tour, which stays in the build tree and is not installed:
# the package check runs it on the unpacked files); /usr/bin holds links to the two
# programs (the programs find their folder through /proc/self/exe, which names
# the link's target). The data service is a static library linked into both
# programs. Where the programs' folder cannot be written to, the module keeps
# its INI file in the user's config folder.

set(GOODSBACK_PRIVATE_DIR lib/goodsback)

install(TARGETS goodsback goodsback-cli RUNTIME DESTINATION ${GOODSBACK_PRIVATE_DIR})
# The picture library belongs to the screenshot tour, which is not installed.
install(TARGETS DllGoodsBackSet LIBRARY DESTINATION ${GOODSBACK_PRIVATE_DIR})

# Relative links, right under any installation prefix.
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
foreach(program goodsback goodsback-cli)
  file(CREATE_LINK ../${GOODSBACK_PRIVATE_DIR}/${program} ${CMAKE_BINARY_DIR}/packaging/${program} SYMBOLIC)
  install(FILES ${CMAKE_BINARY_DIR}/packaging/${program} DESTINATION bin)
endforeach()

install(FILES ${CMAKE_SOURCE_DIR}/packaging/goodsback.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/app/icons/goodsback.svg DESTINATION share/icons/hicolor/scalable/apps)
# The roles' script for psql (what goodsback init --roles runs) goes with the documents.
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/packaging/copyright
  ${CMAKE_SOURCE_DIR}/packaging/postgresql-roles.sql DESTINATION share/doc/goodsback)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME goodsback)
if(PROJECT_VERSION)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
else()
  set(CPACK_PACKAGE_VERSION 0.1.0)
endif()
set(CPACK_PACKAGE_CONTACT "GoodsBack Dev <dev@goodsback.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "returnable goods settings for a retail chain (退货设置)")
# The summary is the first line of the package's description; this the rest.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "Sets which goods each store may return to which supplier and when,
searches the settings and the return bills, prints and exports them. The host
window opens the forms on SQLite, PostgreSQL or ODBC databases; goodsback-cli
runs the same work without a window (init, load-master, check, search).")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries the programs link, found by dpkg-shlibdeps, and what they load
# at run time that it cannot see: the SQL drivers, the SVG plugins for the
# icon, a font for the Chinese texts and Qt's own Chinese translation (the
# standard buttons and dialogs).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "libqt6sql6-sqlite, libqt6sql6-psql, libqt6sql6-odbc, libqt6svg6, qt6-translations-l10n, libsodium23,
  fonts-wqy-microhei | fonts-noto-cjk")
# The package's host has no screenshot mode (that is goodsback-tour, a program
# of the build tree linking Qt Test), so nothing here needs pdftoppm.
set(CPACK_STRIP_FILES ON)

include(CPack)
