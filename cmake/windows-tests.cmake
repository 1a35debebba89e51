# The Windows build's tests, run under wine on a Linux machine:
#  - the in-process tests (mis_tests.exe), with standard input a pipe;
#  - their console tests again in a terminal (script), where wine gives the
#    program a console of its own;
#  - a native build's end-to-end, terminal and rescue tests against mis.exe,
#    with CR LF line ends: MIS_HOST_TESTS names that build's mis_tests.
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(STATUS "No wine: the Windows tests are built, not run.")
  return()
endif()

set(MIS_WINE_ENV "WINEPREFIX=${CMAKE_BINARY_DIR}/wine;WINEDEBUG=-all")

# Wine makes its prefix at the first start, which takes some seconds: once,
# before the tests that need it (tried twice: wine-prefix.sh).
add_test(NAME wine_prefix
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/wine-prefix.sh ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine ENVIRONMENT "${MIS_WINE_ENV}")

add_test(NAME windows_in_process COMMAND mis_tests)
add_test(NAME windows_console
  COMMAND script -qfec
    "${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:mis_tests> --gtest_filter=WindowsConsole.*"
    /dev/null)
set(MIS_WINDOWS_TESTS windows_in_process windows_console)

if(MIS_HOST_TESTS)
  add_test(NAME windows_transcripts
    COMMAND ${MIS_HOST_TESTS} --gtest_filter=EndToEnd.*:Terminal.*:Rescue.*)
  set_tests_properties(windows_transcripts PROPERTIES ENVIRONMENT
    "${MIS_WINE_ENV};MIS_PROGRAM=$<TARGET_FILE:mis>;MIS_LAUNCHER=${CMAKE_CROSSCOMPILING_EMULATOR};MIS_LINE_END=crlf")
  list(APPEND MIS_WINDOWS_TESTS windows_transcripts)
endif()

set_tests_properties(${MIS_WINDOWS_TESTS} PROPERTIES FIXTURES_REQUIRED wine TIMEOUT 600)
set_tests_properties(windows_in_process windows_console PROPERTIES ENVIRONMENT "${MIS_WINE_ENV}")
