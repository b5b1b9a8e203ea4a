# cmake -DHOURGATE=<path of hourgate> -DUNIT_DIR=<directory> -P write_units.cmake
# writes hourgate@.service, whose ExecStart runs that hourgate, and hourgate@.timer into
# UNIT_DIR. Run at install time, when the prefix is known, and at build time for the tests.
set(here ${CMAKE_CURRENT_LIST_DIR})
# systemd reads % as a specifier and splits the command line at blanks.
string(REPLACE "%" "%%" HG_UNIT_HOURGATE "${HOURGATE}")
if(HG_UNIT_HOURGATE MATCHES "[ \t\"\\\\']")
  string(REPLACE "\\" "\\\\" HG_UNIT_HOURGATE "${HG_UNIT_HOURGATE}")
  string(REPLACE "\"" "\\\"" HG_UNIT_HOURGATE "${HG_UNIT_HOURGATE}")
  set(HG_UNIT_HOURGATE "\"${HG_UNIT_HOURGATE}\"")
endif()
configure_file(${here}/hourgate@.service.in ${UNIT_DIR}/hourgate@.service @ONLY)
configure_file(${here}/hourgate@.timer ${UNIT_DIR}/hourgate@.timer COPYONLY)
