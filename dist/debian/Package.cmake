# The Debian package, made by CPack from the install rules (scripts/package).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME pelmora)
set(CPACK_PACKAGE_VENDOR Vantrel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "download daily price history for charting programs")
set(CPACK_PACKAGE_DESCRIPTION "\
Pelmora keeps a list of tickers for each of its data sources (Yahoo, MSN,
Google, OTC Markets and Yahoo Chart) and saves each ticker's daily price
history for a charting program: one CSV quote file per ticker, one MetaStock
ASCII history file per ticker, or one MetaStock daily-update file.

It has a window and a command line for schedulers (pelmora --get). The
package also holds pelmora-standin, a local stand-in for the data services,
to try a download offline.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${PELMORA_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries as dpkg-shlibdeps finds them, and the zone database the Yahoo Chart
# source reads its exchanges' days from (read at run time, so no library names it).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "tzdata")
# F1 and the maker's site go through xdg-open; the window is laid out for DejaVu Sans
# and its condensed face.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "xdg-utils, fonts-dejavu-core, fonts-dejavu-extra")
set(CPACK_STRIP_FILES ON)
# As Debian's own packages are stripped: without the compiler's notes either.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program pelmora pelmora-standin)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\"
        COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
  endif()")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
