# `cmake --workflow --preset deb` makes the Debian package of the three programs, their
# manual pages, the documents and the systemd units; `cmake --workflow --preset windows-zip`
# (or windows32-zip) makes hourgate-<version>-win64.zip (or -win32.zip), one folder of that
# name with the programs, README.txt, LICENSE.txt and the manuals as text.
set(CPACK_PACKAGE_NAME hourgate)
set(CPACK_PACKAGE_VENDOR "the HOURGATE developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "hourly time limits for the RA bulletin-board system")
string(JOIN "\n" CPACK_PACKAGE_DESCRIPTION
  "HOURGATE runs from the board's start script just before RA, or hourly from"
  "a systemd timer. Once per clock hour it rewrites RA's per-level time limits"
  "(LIMITS.CTL) from a pristine copy (LIMITS.OLD), giving every level more"
  "minutes when the board is quiet at this hour of the day and fewer when it is"
  "busy, as measured from RA's call log (TIMELOG.BBS). HGSETUP is the one-time"
  "interactive setup of a board; hgview shows, without changing a file, what"
  "HOURGATE will do at every hour of a day.")
# Anyone who builds the package for others sets their own address here.
set(HG_PACKAGE_MAINTAINER "HOURGATE developers <hourgate@example.org>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${HG_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION comm)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME hourgate-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME hourgate-${PROJECT_VERSION}-win32)
  endif()
  set(CPACK_GENERATOR ZIP)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
include(CPack)
