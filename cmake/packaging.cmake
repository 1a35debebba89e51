# What `cmake --install` puts where, and the packages CPack makes of it:
#  - Linux: `cpack -G DEB` gives mis_VERSION_ARCH.deb, which lintian accepts and
#    which is the same bytes at every build of one commit (the time stamp is the
#    commit's, from SOURCE_DATE_EPOCH; files are sorted and owned by root);
#  - Windows (the mingw-w64 cross build): `cpack -G ZIP` gives
#    mis-VERSION-win64.zip with mis.exe and the notes beside it.
set(MIS_MAINTAINER "mis developers <mis-developers@example.org>" CACHE STRING
  "Maintainer of the Debian package, as 'Name <address>': whoever publishes it puts their own")
set(MIS_PACKAGE_FILES ${CMAKE_BINARY_DIR}/package)
# Folders the install makes are 0755 whatever the umask of whoever builds.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

if(WIN32)
  # One folder: the program and the notes a Windows user opens by double-click.
  install(TARGETS mis RUNTIME DESTINATION .)
  install(FILES README.md CHANGELOG.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
else()
  include(GNUInstallDirs)
  find_program(GZIP_EXECUTABLE gzip REQUIRED)

  # The manual page and the Debian changelog, gzipped as Debian wants them: the
  # strongest compression, no file name and no time stamp inside (-9n).
  add_custom_command(OUTPUT ${MIS_PACKAGE_FILES}/mis.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/man/mis.1 ${MIS_PACKAGE_FILES}/mis.1
    COMMAND ${GZIP_EXECUTABLE} -9nf ${MIS_PACKAGE_FILES}/mis.1
    DEPENDS man/mis.1
    VERBATIM)
  # The changelog is signed by the maintainer: written again when that changes.
  file(CONFIGURE OUTPUT ${MIS_PACKAGE_FILES}/signature
    CONTENT "${PROJECT_NAME} ${PROJECT_VERSION} ${MIS_MAINTAINER}\n")
  add_custom_command(OUTPUT ${MIS_PACKAGE_FILES}/changelog.gz ${MIS_PACKAGE_FILES}/changelog_epoch
    COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_SOURCE_DIR}/CHANGELOG.md
      -DOUTPUT=${MIS_PACKAGE_FILES}/changelog -DEPOCH_OUTPUT=${MIS_PACKAGE_FILES}/changelog_epoch
      -DPACKAGE=${PROJECT_NAME} -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${MIS_MAINTAINER}
      -P ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake
    COMMAND ${GZIP_EXECUTABLE} -9nf ${MIS_PACKAGE_FILES}/changelog
    DEPENDS CHANGELOG.md ${CMAKE_CURRENT_LIST_DIR}/debian-changelog.cmake
      ${MIS_PACKAGE_FILES}/signature
    VERBATIM)
  add_custom_target(mis_package_files ALL
    DEPENDS ${MIS_PACKAGE_FILES}/mis.1.gz ${MIS_PACKAGE_FILES}/changelog.gz)

  # The license in Debian's machine-readable copyright format, from LICENSE.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)
  file(READ LICENSE license)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" found "${license}")
  set(holder "${CMAKE_MATCH_1}")
  string(REGEX REPLACE "^.*\n\n(Permission is hereby granted)" "\\1" terms "${license}")
  if(NOT found OR terms STREQUAL license)
    message(FATAL_ERROR "LICENSE: no copyright line or no MIT terms")
  endif()
  string(REGEX REPLACE "\n+$" "" terms "${terms}")
  string(REGEX REPLACE "\n\n" "\n.\n" terms "${terms}")
  string(REGEX REPLACE "\n" "\n " terms "${terms}")
  file(WRITE ${MIS_PACKAGE_FILES}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${PROJECT_NAME}

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")

  install(TARGETS mis RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${MIS_PACKAGE_FILES}/mis.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES ${MIS_PACKAGE_FILES}/copyright ${MIS_PACKAGE_FILES}/changelog.gz
    DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # Where bash-completion looks for the completion of `mis`, under /usr and
  # under ~/.local alike.
  install(FILES completion/mis.bash RENAME mis
    DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
endif()

set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VENDOR "the mis developers")
set(CPACK_PACKAGE_CONTACT "${MIS_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "console dialog that keeps a list of student records")
set(CPACK_STRIP_FILES ON)
if(WIN32)
  set(CPACK_GENERATOR ZIP)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
  else()
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win32)
  endif()
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MIS_MAINTAINER}")
  set(CPACK_DEBIAN_PACKAGE_SECTION utils)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The first line of the description, the synopsis, is the summary above.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "mis keeps student records (serial number, student number, name, gender and
score) in a table of at most 200 records or in a linked list, loaded from a
data file of fixed 28-byte records. One user looks them up, lists them by
score, counts them in ten score ranges, and, behind a password, inserts,
deletes and changes them, then writes them out as a data file or as
tab-separated text. Names are GBK text, shown converted in a UTF-8 locale.
.
Every question is printed before its answer is read, so scripts can drive
mis through a pipe; the commands list, stats, export and import work on a
data file directly, without the dialog.")
endif()
# Decided when cpack runs: the library versions the Debian package depends on,
# and the time stamp of every package (cmake/cpack-project.cmake.in).
set(MIS_CHANGELOG_EPOCH ${MIS_PACKAGE_FILES}/changelog_epoch)
configure_file(${CMAKE_CURRENT_LIST_DIR}/cpack-project.cmake.in
  ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
