# Read by ctest after the discovered tests: labels the slow ones `slow`, so
# `ctest -LE slow` runs the rest in a few seconds. These handle a million
# records, a 64 MB line or a hundred thousand records read while cut, sweep
# a command's memory limits (about 2 s a command, 21 s in all), or take
# 3 s or more alone: two exports of a million records at once, a rescue on
# every signal.
foreach(test IN LISTS mis_tests_TESTS)
  if(test MATCHES "^(LinkedStore\\.MillionRecords|Rescue\\.MillionRecords|Rescue\\.AKilledRescue|Loading\\.FileShrinksOrVanishesWhileRead|ConsoleInput\\.LongLinesAreDropped|Memory/MemoryCommand\\.|LargeExport\\.TwoExportsInPlaceAtOnceDoNotMix|LargeExport\\.ASignalWhileAWorkbookIsMadeLeavesNoScratchFolder|Rescue\\.EditsAreRescuedOnEverySignalInBothStores)")
    set_tests_properties(${test} PROPERTIES LABELS slow)
  endif()
endforeach()
