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
    "Ports/TsoPreconfiguredTest.LoopsItsSegmentedPacketsAndLeavesTheOffloadModeAsFound/j23  # GetParam() = j23"
    TeskLoopbackTest.ThePreconfiguredLoopbackTestsRunTheFamilysSetOrTheTsoTest
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J21_18  # GetParam() = J21 test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J21_19  # GetParam() = J21 test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J23_18  # GetParam() = J23 test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J23_19  # GetParam() = J23 test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J46_18  # GetParam() = J46 test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J46_19  # GetParam() = J46 test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47_18  # GetParam() = J47 test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47_19  # GetParam() = J47 test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47EMx_18  # GetParam() = J47EMx test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47EMx_19  # GetParam() = J47EMx test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47EMa_18  # GetParam() = J47EMa test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J47EMa_19  # GetParam() = J47EMa test 19"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J63_18  # GetParam() = J63 test 18"
    "Hooks/TeskSweepId.PassesOnAHealthyPort/J63_19  # GetParam() = J63 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q36_TSO  # GetParam() = Q36 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q38_TSO  # GetParam() = Q38 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q39_TSO  # GetParam() = Q39 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Vog29_TSO  # GetParam() = Vog29 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q60_TSO  # GetParam() = Q60 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q61_TSO  # GetParam() = Q61 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q64_TSO  # GetParam() = Q64 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q73_TSO  # GetParam() = Q73 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q74_TSO  # GetParam() = Q74 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q70_TSO  # GetParam() = Q70 test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q70Flashless_TSO  # GetParam() = Q70Flashless test 19"
    "Generations/OlviSupportedSweep.PassesHealthyAndFailsByNameUnderItsBreak/Q71_TSO  # GetParam() = Q71 test 19"
    "Generations/OlviExtendedTsoPass.ComparesTheSegmentsThatCameBackWithTheSoftwareCut/Q36  # GetParam() = Q36"
    "Generations/OlviExtendedTsoPass.ComparesTheSegmentsThatCameBackWithTheSoftwareCut/Q38  # GetParam() = Q38"
    FeatureOffloadTest.TxChecksumOffloadPassesOnThe1gPortAndFailsWhenItsInsertedChecksumsAreWrong
    FeatureOffloadTest.RxChecksumAndSctpCrcTestsPassOnThe1gPortsAndFailWhenTheirChecksumsAreWrong
    "Ports/TsoPreconfiguredTest.LoopsItsSegmentedPacketsAndLeavesTheOffloadModeAsFound/olvi0  # GetParam() = olvi0"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_erasefail_1  # GetParam() = J46 erase_fail = 1"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_erasefail_63  # GetParam() = J46 erase_fail = 63"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_writefail_1  # GetParam() = J46 write_fail = 1"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_writefail_2017  # GetParam() = J46 write_fail = 2017"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_powercuterase_100  # GetParam() = J46 power_cut_erase = 100"
    "J46/TeskFaultMatrix.LeavesTheOldFlashOrIsRestoredAndNamesTheFailure/J46_powercutwrite_1500  # GetParam() = J46 power_cut_write = 1500"
    "Boards/DorvPhyRun.EveryFormOfThePhyEntryUpdates/Device1589  # GetParam() = copper PHY with an SPI flash")
  set_tests_properties("${name}" PROPERTIES COST 40)
endforeach()
