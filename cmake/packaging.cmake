# `cpack -G DEB` in a build directory (or `cmake --workflow --preset deb`) makes the Debian
# package of both programs and their manual pages.
set(CPACK_PACKAGE_NAME hourgate)
set(CPACK_PACKAGE_VENDOR "the HOURGATE developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hourly time limits for the RA bulletin-board system")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "HOURGATE runs from the board's start script just before RA. Once per clock"
  "hour it rewrites RA's per-level time limits (LIMITS.CTL) from a pristine copy"
  "(LIMITS.OLD), giving every level more minutes when the board is quiet at this"
  "hour of the day and fewer when it is busy, as measured from RA's call log"
  "(TIMELOG.BBS). HGSETUP is the one-time interactive setup of a board.")
set(HG_PACKAGE_MAINTAINER "HOURGATE developers <hourgate@localhost>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HG_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
