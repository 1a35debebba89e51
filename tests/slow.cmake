# Read by ctest after the discovered tests: labels the slow ones `slow`, so
# `ctest -LE slow` runs the rest in a few seconds. These handle a million
# records, a 64 MB line or a hundred thousand records read while cut.
foreach(test IN LISTS mis_tests_TESTS)
  if(test MATCHES "^(LinkedStore\\.MillionRecords|Rescue\\.MillionRecords|Rescue\\.AKilledRescue|Loading\\.FileShrinksOrVanishesWhileRead|ConsoleInput\\.LongLinesAreDropped)")
    set_tests_properties(${test} PROPERTIES LABELS slow)
  endif()
endforeach()
