# Included by CTest after the discovered tests: the single cases that run for
# tens of seconds under the sanitizers (most on a fresh default host on the
# real clock, or a whole update of every sample adapter) get a cost above
# their suites', so that a pass without timings of an earlier run starts
# them first rather than leaving one of them to run alone at the end. A name
# no longer found changes nothing.
foreach(name
    SivoPhyBackupRun.BackupHoldsTheOldPhyFlashAndTheUpdateGoesOn
    ImageFileOpens.AnUpdateOfEveryAdapterOpensEachFileOnce
    DorvSampleRun.DefaultHostUpdatesEveryAdapterFromTheSample
    SampleInteractiveRun.TableAfterTheUpdateShowsTheNewVersions
    J46PowerCutAtTheFirstWrite.RollbackRestoresTheOptionRomAndSucceeds
    TeskJ63UpdateSimTest.WriteRoadFaultsLeaveTheRunningBanks
    UnreadableInputFile.TheFirstReaderSaysWhatIsWrong
    DorvOwnDriverRun.UpdateLeavesTheSameNvmAsTheBaseDriverRoad
    TeskFlashRoadOnSim.SharedImageWritesTheModulesAndKeepsTheDeviceWords
    OlviTrafficTest.PreconfiguredMacLoopbackRunsItsPasses
    TeskJ63UpdateSimTest.TheResetLevelFollowsTheFirmwareAnswers
    SivoSpiFlashTest.DebugModeReadsAndWritesTheFlashThroughTheSpiController
    Ports/TsoPreconfiguredTest.LoopsItsSegmentedPacketsAndLeavesTheOffloadModeAsFound/j23
    TeskLoopbackTest.ThePreconfiguredLoopbackTestsRunTheFamilysSetOrTheTsoTest)
  set_tests_properties(${name} PROPERTIES COST 40)
endforeach()
