# GoogleTest and hg_add_tests(<target> files...), which makes one test program.
#
# A native build uses the installed GoogleTest and registers every test with CTest on its
# own. A cross-build compiles GoogleTest from the sources that Debian's googletest package
# installs, and registers each test program once, as a whole: every process started under
# Wine costs seconds.
if(CMAKE_CROSSCOMPILING)
  set(HG_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for a cross-build")
  set(INSTALL_GTEST OFF)
  add_subdirectory(${HG_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
  if(CMAKE_CROSSCOMPILING_EMULATOR)
    # Wine makes its prefix once, before the test programs start side by side in it: several
    # first starts at once can fail. Its output goes nowhere, so that the Wine server, which
    # stays for a few seconds, holds no pipe of CTest's open and the test programs that
    # follow at once use that server.
    add_test(NAME emulator_prefix
      COMMAND sh -c "\"$@\" wineboot --init >/dev/null 2>&1" emulator ${CMAKE_CROSSCOMPILING_EMULATOR})
    set_tests_properties(emulator_prefix PROPERTIES FIXTURES_SETUP emulator_prefix)
  endif()
else()
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()

function(hg_add_tests name)
  add_executable(${name} ${ARGN})
  target_link_libraries(${name} PRIVATE ${HG_TEST_LIBRARIES} GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    HG_HOURGATE_BINARY="$<TARGET_FILE:hourgate>"
    HG_HGSETUP_BINARY="$<TARGET_FILE:hgsetup>")
  add_dependencies(${name} hourgate hgsetup)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED emulator_prefix)
  else()
    # A case's name is its name alone: CMake would otherwise append the printed parameter,
    # a whole board for some, to every name.
    gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES)
  endif()
endfunction()
