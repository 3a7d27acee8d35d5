# The Debian package of the installed program: `cpack -G DEB` in the build folder writes
# vandrel_<version>_<arch>.deb. dpkg-shlibdeps (dpkg-dev) reads the Qt libraries the program links
# and declares their packages; the SVG plugins are loaded at run time, so no library names them.

set(CPACK_PACKAGE_NAME vandrel)
set(CPACK_PACKAGE_VENDOR "Vandrel developers")
set(CPACK_PACKAGE_CONTACT "Vandrel developers <vandrel@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "viewer for text files of any size")
# Lines as a control file wants them, under 80 columns.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Vandrel shows plain text files of any size: logs and dumps far larger than\n"
  "memory, over 4 GiB. It never loads the file: one background scan records\n"
  "where every line starts in an index file beside the text, and the window\n"
  "reads each visible line from disk when it paints.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION text)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The window's icon is an SVG, drawn by the plugin this package holds.
set(CPACK_DEBIAN_PACKAGE_DEPENDS libqt6svg6)

include(CPack)
