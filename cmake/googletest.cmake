# GoogleTest for the tests: an installed one, else one built from a source
# folder (MIS_GTEST_SOURCE, by default Debian's `googletest` package in
# /usr/src/googletest). Without either the program still builds; the tests are
# left out and MIS_GOOGLETEST says `missing`, which `make test` acts on.
# Included before the project's warning flags, so a GoogleTest built here gets
# its own flags and never our -Werror.
set(MIS_GTEST_SOURCE "" CACHE PATH "GoogleTest source folder to build the tests with")

if(NOT MIS_GTEST_SOURCE)
  find_package(GTest QUIET)
  if(NOT TARGET GTest::gtest_main AND EXISTS /usr/src/googletest/CMakeLists.txt)
    set(mis_gtest_source /usr/src/googletest)
  endif()
else()
  set(mis_gtest_source "${MIS_GTEST_SOURCE}")
endif()

if(mis_gtest_source)
  set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${mis_gtest_source} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(MIS_GOOGLETEST "source ${mis_gtest_source}" CACHE INTERNAL "")
elseif(TARGET GTest::gtest_main)
  set(MIS_GOOGLETEST installed CACHE INTERNAL "")
else()
  set(MIS_GOOGLETEST missing CACHE INTERNAL "")
  message(STATUS "GoogleTest not found: the tests are left out. Install it, or give "
                 "-DMIS_GTEST_SOURCE=<its source folder>.")
endif()
