# The end-to-end tests on the Windows executables: Tarsel.exe and
# Vennick.exe are cross-built with mingw-w64 into windows/ of this build
# and run under Wine, in a Wine prefix of their own. A test fixture sets up
# the prefix before the first test and stops its wineserver after the last.
#
# Sets MAPTEXT_TARSEL_UNDER_TEST, MAPTEXT_VENNICK_UNDER_TEST,
# MAPTEXT_LAUNCHER_UNDER_TEST, MAPTEXT_TEST_PROPERTIES and
# MAPTEXT_TEST_DEPENDENCIES for the tests.
include(ExternalProject)

find_program(MAPTEXT_WINE wine REQUIRED)
set(MAPTEXT_WINE_PREFIX "${CMAKE_BINARY_DIR}/wine-prefix" CACHE PATH
    "Wine prefix of the tests, used when WINEPREFIX is not set")

set(windows_build "${CMAKE_BINARY_DIR}/windows")
ExternalProject_Add(windows_programs
  SOURCE_DIR "${PROJECT_SOURCE_DIR}"
  BINARY_DIR "${windows_build}"
  CMAKE_ARGS
    "-DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/mingw-w64.cmake"
    -DCMAKE_BUILD_TYPE=Release
    -DBUILD_TESTING=OFF
    "-DMAPTEXT_WARNINGS_AS_ERRORS=${MAPTEXT_WARNINGS_AS_ERRORS}"
    -DMAPTEXT_WINDOWS_TEST_LAUNCHER=ON
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS "${windows_build}/Tarsel.exe" "${windows_build}/Vennick.exe"
                   "${windows_build}/start_without_window.exe")

# Runs a command with the tests' Wine settings.
set(run_under_wine "${CMAKE_BINARY_DIR}/run-under-wine")
configure_file("${PROJECT_SOURCE_DIR}/cmake/run-under-wine.in" "${run_under_wine}"
               @ONLY FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
               GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

add_test(NAME wine.start COMMAND "${run_under_wine}" --start)
add_test(NAME wine.stop COMMAND "${run_under_wine}" --stop)
set_tests_properties(wine.start PROPERTIES FIXTURES_SETUP wine TIMEOUT 300)
set_tests_properties(wine.stop PROPERTIES FIXTURES_CLEANUP wine)

# The version information and the manifest, read back from the built files.
add_test(NAME windows.resources
         COMMAND "${PROJECT_SOURCE_DIR}/packaging/windows/check-resources" "${PROJECT_VERSION}"
                 "${windows_build}/Tarsel.exe" "${windows_build}/Vennick.exe")

set(MAPTEXT_TARSEL_UNDER_TEST "${windows_build}/Tarsel.exe")
set(MAPTEXT_VENNICK_UNDER_TEST "${windows_build}/Vennick.exe")
set(MAPTEXT_NO_WINDOW_LAUNCHER "${windows_build}/start_without_window.exe")
set(MAPTEXT_LAUNCHER_UNDER_TEST "${run_under_wine} ${MAPTEXT_WINE}")
set(MAPTEXT_TEST_PROPERTIES PROPERTIES FIXTURES_REQUIRED wine)
set(MAPTEXT_TEST_DEPENDENCIES windows_programs)
