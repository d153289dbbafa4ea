# The Debian package: the client (started through a launcher that gives it a program folder in the
# user's home), vellum-admin, the shipped configuration files, the icon and the desktop entry.
install(TARGETS vellum-sys RUNTIME DESTINATION lib/vellum-sys)
install(TARGETS vellum-admin RUNTIME DESTINATION bin)
install(PROGRAMS ${CMAKE_SOURCE_DIR}/packaging/vellum-sys.sh DESTINATION bin RENAME vellum-sys)
install(DIRECTORY ${CMAKE_SOURCE_DIR}/cfg/ DESTINATION share/vellum-sys/cfg)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vellum-sys.desktop DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/vellum-sys.png DESTINATION share/icons/hicolor/256x256/apps)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vellum-sys)
set(CPACK_PACKAGE_VENDOR Vellum)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "System management client of the Vellum library automation suite")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Vellum developers <dev@vellum.invalid>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
# The libraries the programs link come from dpkg-shlibdeps; these are loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qt6-qpa-plugins, libqt6sql6-sqlite, libqt6sql6-psql, qt6-translations-l10n, fonts-noto-cjk, libqt6charts6, libxlsxwriter4, libyaz5")
include(CPack)
