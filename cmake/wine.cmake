# Tests of the Windows cross-build: GoogleTest built from the sources Debian ships, and the Wine
# prefix the test executables run in.

if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "no Wine to run the Windows tests: install wine64 (scripts/install-deps.sh)")
endif()

# GoogleTest and GoogleMock for this target, from the googletest package's sources.
set(QUINTAR_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources to build")
if(NOT EXISTS ${QUINTAR_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "no GoogleTest sources in ${QUINTAR_GOOGLETEST_SOURCE}; "
                      "install the googletest package (scripts/install-deps.sh)")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${QUINTAR_GOOGLETEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
foreach(lib gtest gtest_main gmock gmock_main)
  target_compile_options(${lib} PRIVATE -w)
  add_library(GTest::${lib} ALIAS ${lib})
endforeach()

# One private prefix for the whole run: made (wineboot, the slow part) by the first test of the
# run and removed by the last. Its wineserver is kept up in between, so each test executable
# starts in a fraction of a second.
set(QUINTAR_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
set(QUINTAR_WINE_ENVIRONMENT
  WINEPREFIX=${QUINTAR_WINE_PREFIX}
  WINEARCH=win64
  WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and a fresh prefix would offer to fetch them.
  WINEDLLOVERRIDES=mscoree,mshtml=
)
add_test(NAME wine_prefix_create
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh create ${CMAKE_CROSSCOMPILING_EMULATOR})
add_test(NAME wine_prefix_remove
  COMMAND sh ${CMAKE_SOURCE_DIR}/scripts/wine-prefix.sh remove ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(wine_prefix_create PROPERTIES
  FIXTURES_SETUP wine ENVIRONMENT "${QUINTAR_WINE_ENVIRONMENT}" TIMEOUT 180)
set_tests_properties(wine_prefix_remove PROPERTIES
  FIXTURES_CLEANUP wine ENVIRONMENT "${QUINTAR_WINE_ENVIRONMENT}" TIMEOUT 60)

# A test that runs TARGET (a Windows executable) with ARGS under Wine in the run's prefix. The
# emulator is prepended by CTest; an X display must be set (scripts/with-display.sh).
function(quintar_add_windows_test name target)
  add_test(NAME ${name} COMMAND ${target} ${ARGN})
  # A GTEST_SKIP inside the executable shows as a skip of the whole entry, never as a pass.
  set_tests_properties(${name} PROPERTIES
    FIXTURES_REQUIRED wine ENVIRONMENT "${QUINTAR_WINE_ENVIRONMENT}" TIMEOUT 120
    SKIP_REGULAR_EXPRESSION "\\[  SKIPPED \\]" LABELS windows)
endfunction()
