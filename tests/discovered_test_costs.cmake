# Read by ctest after the plug-in test programs' tests are discovered: the
# longest of those tests, with about their run time in seconds on a busy
# machine, so that a build folder with no timings of its own starts them
# first rather than leaving one to run on alone at the end. A name that no
# longer exists is ignored; once ctest has timed a run it uses its own figures.
foreach(cost IN ITEMS
    asan.Vst3Hosting.DamagedStateTrailersLoadTheDocumentAndNeverCrash:25
    asan.ProcessorThreads.PatchTuningChoicePlaysItsOwnSlot:9
    Vst3Hosting.DamagedStateTrailersLoadTheDocumentAndNeverCrash:7
    ProcessorThreads.PatchTuningChoicePlaysItsOwnSlot:4)
  string(REPLACE ":" ";" cost "${cost}")
  list(GET cost 0 test)
  list(GET cost 1 seconds)
  set_tests_properties(${test} PROPERTIES COST ${seconds})
endforeach()
