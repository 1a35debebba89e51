# The workbook libraries as imported targets: mis::xlsxwriter writes .xlsx,
# mis::minizip (zlib's) and mis::expat read .xlsx and .ods.
#  - On Linux and macOS the system's (Debian: libxlsxwriter-dev libminizip-dev
#    libexpat1-dev zlib1g-dev), found without pkg-config; `make` installs them
#    as root (tools/needs.sh).
#  - In the Windows cross build, static libraries built from Debian's source
#    packages by tools/windows-libraries.sh into MIS_WINDOWS_LIBRARIES (as
#    `make test-windows` does), so that mis.exe needs no DLL. A build on
#    Windows itself without that folder looks for them as on Linux, where
#    CMAKE_PREFIX_PATH says (vcpkg's libxlsxwriter, minizip and expat, say).
# Both headers' forms work: <unzip.h> as minizip's pkg-config file has it, and
# <minizip/unzip.h>.
set(mis_workbook_packages "libxlsxwriter-dev libminizip-dev libexpat1-dev zlib1g-dev (Fedora: libxlsxwriter-devel minizip-compat-devel expat-devel zlib-devel; Homebrew: libxlsxwriter minizip expat)")

set(MIS_WINDOWS_LIBRARIES "" CACHE PATH
  "Folder of the Windows workbook libraries (tools/windows-libraries.sh FOLDER)")
set(prefix "${MIS_WINDOWS_LIBRARIES}")
set(mis_workbook_missing "mis needs the workbook libraries: install ${mis_workbook_packages}")
if(WIN32 AND CMAKE_CROSSCOMPILING AND NOT prefix)
  set(mis_workbook_missing "The Windows build needs the workbook libraries: run "
    "tools/windows-libraries.sh FOLDER and give -DMIS_WINDOWS_LIBRARIES=FOLDER "
    "(make test-windows does both)")
endif()
if(WIN32 AND prefix)
  if(NOT EXISTS "${prefix}/built")
    message(FATAL_ERROR "${prefix} holds no workbook libraries: run "
      "tools/windows-libraries.sh ${prefix} (make test-windows does)")
  endif()
  foreach(library zlib minizip expat xlsxwriter)
    add_library(mis::${library} STATIC IMPORTED)
  endforeach()
  set_target_properties(mis::zlib PROPERTIES
    IMPORTED_LOCATION "${CMAKE_FIND_ROOT_PATH}/lib/libz.a")
  set_target_properties(mis::minizip PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libminizip.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include;${prefix}/include/minizip"
    INTERFACE_LINK_LIBRARIES mis::zlib)
  set_target_properties(mis::expat PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libexpat.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_COMPILE_DEFINITIONS XML_STATIC)
  set_target_properties(mis::xlsxwriter PROPERTIES
    IMPORTED_LOCATION "${prefix}/lib/libxlsxwriter.a"
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_LINK_LIBRARIES mis::minizip)
  return()
endif()

find_path(MIS_XLSXWRITER_INCLUDE xlsxwriter.h)
find_library(MIS_XLSXWRITER_LIBRARY xlsxwriter)
find_path(MIS_MINIZIP_INCLUDE unzip.h PATH_SUFFIXES minizip)
find_library(MIS_MINIZIP_LIBRARY minizip)
find_package(EXPAT QUIET)
find_package(ZLIB QUIET)
if(NOT (MIS_XLSXWRITER_INCLUDE AND MIS_XLSXWRITER_LIBRARY AND MIS_MINIZIP_INCLUDE AND
        MIS_MINIZIP_LIBRARY AND TARGET EXPAT::EXPAT AND TARGET ZLIB::ZLIB))
  message(FATAL_ERROR ${mis_workbook_missing})
endif()
add_library(mis::xlsxwriter UNKNOWN IMPORTED)
set_target_properties(mis::xlsxwriter PROPERTIES
  IMPORTED_LOCATION "${MIS_XLSXWRITER_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${MIS_XLSXWRITER_INCLUDE}")
add_library(mis::minizip UNKNOWN IMPORTED)
get_filename_component(mis_minizip_parent "${MIS_MINIZIP_INCLUDE}" DIRECTORY)
set_target_properties(mis::minizip PROPERTIES
  IMPORTED_LOCATION "${MIS_MINIZIP_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${MIS_MINIZIP_INCLUDE};${mis_minizip_parent}"
  INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
add_library(mis::expat ALIAS EXPAT::EXPAT)
