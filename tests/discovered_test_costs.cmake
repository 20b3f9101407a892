# Read by ctest after the plug-in test programs' tests are discovered: the
# longest of those tests, with about their run time in seconds on a busy
# machine, so that a build folder with no timings of its own starts them
# first rather than leaving one to run on alone at the end. A name that no
# longer exists is ignored; once ctest has timed a run it uses its own figures.
set_tests_properties(asan.Vst3Hosting.DamagedStateTrailersLoadTheDocumentAndNeverCrash PROPERTIES COST 25)
set_tests_properties(asan.ProcessorThreads.PatchTuningChoicePlaysItsOwnSlot PROPERTIES COST 9)
set_tests_properties(Vst3Hosting.DamagedStateTrailersLoadTheDocumentAndNeverCrash PROPERTIES COST 7)
set_tests_properties(ProcessorThreads.PatchTuningChoicePlaysItsOwnSlot PROPERTIES COST 4)
set_tests_properties(asan.Processor.InputToneHasNoGapOrRepeatAtAnyRateOrBlockSize PROPERTIES COST 30)
set_tests_properties(asan.Vst3HostTable.WritesJustBeforeARestoreNeverLandOnIt PROPERTIES COST 16)
set_tests_properties(Processor.InputToneHasNoGapOrRepeatAtAnyRateOrBlockSize PROPERTIES COST 10)
set_tests_properties(Vst3HostTable.WritesJustBeforeARestoreNeverLandOnIt PROPERTIES COST 6)
