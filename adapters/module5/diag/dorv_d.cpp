// The 40-gigabit family's hook table: the slots of the open road, each
// always installed, then the loopback engine and tests, the link poll and
// the self-tests. The feature tests and the library's generic engines join
// their slots with the tests themselves; until then those slots stay null
// and the library's entries answer "not implemented".
#include "dorv_d.h"
#include "broxeng_txrx.h"
#include "broxfeatures.h"
#include "dorv_d_facts.h"
#include "dorv_d_features.h"
#include "dorv_d_loopback.h"
#include "dorv_d_rdma.h"
#include "dorv_d_selftests.h"
#include "broxeng_responder.h"
#include "broxeng_slots.h"
#include "broxeng_timesync.h"

KEP_STATUS _BroxDorvInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.FuncCountTransmittedPacket = _BroxDorvUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxDorvPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxDorvGetDefaultLinkSettings;
    f.FuncInitialize = _BroxDorvInitHook;
    f.FuncGetTransmittedBytes = _BroxDorvGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxDorvGetRxByteCount;
    f.FuncGetSupportedTests = _BroxDorvGetSupportedTests;
    f.FuncGetHwStatistics = _BroxDorvGetHwStatistics;
    // The RDMA tests over the protocol engine.
    f.FuncTestPeBasic = _BroxDorvPreconfiguredPeBasicTest;
    f.FuncTestIwarpLoopback = _BroxDorvPreconfiguredIwarpLoopbackTest;
    // The library's generic feature tests this family runs.
    f.FuncTestFlashSecurity = BroxGenericTestFlashSecurity;
    // The loopback engine, its tests and the link poll; the self-tests.
    const uint32_t groups = _BroxDorvDeviceGroups(_BroxDorvGetFacts(Node).DeviceId);
    f.FuncLoopback = _BroxDorvLoopback;
    f.FuncTestLoopback = _BroxDorvTestLoopback;
    f.FuncTestPhyLoopback = _BroxDorvTestPhyLoopback;
    if ((groups & (DORV_DIAG_25G | DORV_DIAG_LATER_BASE_T)) != 0) {
        f.FuncTestPcsPhyLoopback = _BroxDorvTestPcsPhyLoopback;
    }
    f.FuncTestMacLoopback = _BroxDorvTestMacLoopback;
    f.FuncTestSwitchLoopback = _BroxDorvTestSwitchLoopback;
    f.FuncTestTcvrLoopback = _BroxDorvTestTcvrLoopback;
    f.FuncPreconfiguredLoopback = _BroxDorvPreconfiguredLoopback;
    f.FuncPreconfiguredExtendedLoopback = _BroxDorvPreconfiguredExtendedLoopback;
    f.FuncPollForValidLink = _BroxDorvPollForValidLink;
    f.FuncTestRegisters = _BroxDorvTestRegisters;
    f.FuncTestEeprom = _BroxDorvTestEeprom;
    f.FuncTestInterrupt = _BroxDorvTestAdapterInterrupt;
    f.FuncTestMsixInterrupts = _BroxDorvTestAdapterMsiXInterrupts;
    if ((groups & DORV_DIAG_25G) != 0) {
        f.FuncTestFifo = _BroxDorvTestFifo;
    }
    // The receive checks of the generic offload tests.
    f.FuncCheckRxIpv4Checksum = _BroxDorvReceiveAndCheckIpv4Checksum;
    f.FuncCheckSctpCrc = _BroxDorvCheckSctpCrc;
    // The IOV mailbox test.
    f.FuncTestIov = _BroxDorvTestIov;
    // The overheating alarm test of the 25-gigabit boards' PHY.
    if ((groups & DORV_DIAG_25G) != 0) {
        f.FuncTestOverheatingAlarm = _BroxDorvTestOverheatingAlarms;
    }
    // The library's statistics summary from the hardware statistics.
    f.FuncGetHwStatisticsSummary = _BroxGenericGetHwStatisticsSummary;
    // The library's NVGRE and VXLAN filtering and tunnel checksum tests.
    f.FuncTestNvgreFiltering = _BroxGenericTestNvgreFiltering;
    f.FuncTestNvgreOffload = _BroxGenericTestNvgreOffload;
    f.FuncTestVxlanFiltering = _BroxGenericTestVxlanFiltering;
    f.FuncTestVxlanOffload = _BroxGenericTestVxlanOffload;
    // The library's transmit and receive checksum tests (every board offers the offloads).
    f.FuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.FuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    // The library's receive-side scaling and VLAN tests.
    f.FuncTestRssOffload = _BroxGenericTestRssOffload;
    f.FuncTestVlan = _BroxGenericTestVlan;
    // The port VLAN test through the switch's VLAN filtering.
    f.FuncTestPortVlan = _BroxDorvTestPortVlan;
    // The custom blast test and its blast loop over every transmit queue.
    f.FuncCustomBlastTransmit = _BroxCustomBlastTransmit;
    f.FuncTestTransmitCustomBlast = _BroxGenericTestCustomBlast;
    // The library's Qorvix pool test on the family's ten-pool set-up.
    f.FuncSetupQorvixForTest = _BroxDorvSetupQorvixForTest;
    f.FuncTestQorvix = _BroxGenericTestQorvix;
    // The library's DCE arbiter test (the module's DCE mode answers not implemented).
    f.FuncTestDceArbiters = _BroxGenericTestDceArbiters;
    // The library's receive address filter test (it stops at the transmit descriptor format).
    f.FuncTestRxFilters = _BroxGenericTestRxFilters;
    // The external loopback test through a loopback plug.
    f.FuncTestExternalLoopback = _BroxDorvExternalLoopbackTest;
    // The Shadow RAM commit test; the multiple receive queue test answers not implemented.
    f.FuncTestShadowRam = _BroxDorvTestShadowRam;
    f.FuncTestMultipleRxQueues = _BroxDorvNotImplemented;
    // The wake-up filter test.
    f.FuncTestWakeUpFilters = _BroxDorvTestWakeUpFilters;
    // The cloud filters of the tunnel filtering tests.
    f.FuncConfigureCloudFilters = _BroxDorvConfigureFiltersForTunneledPackets;
    f.FuncConfigureCloudFiltersAlt = _BroxDorvRemoveFiltersForTunneledPackets;
    // The library's SCTP transmit and receive CRC tests.
    f.FuncTestSctpTxCrcOffload = _BroxGenericTestSctpTxCrcOffload;
    f.FuncTestSctpRxCrcOffload = _BroxGenericTestSctpRxCrcOffload;
    // The library's FCoE transmit and receive features test.
    f.FuncTestFcoeTxRxFeatures = _BroxGenericTestFcoeTxRxFeatures;
    // The cable quality of the BASE-T pair's external PHY.
    if ((groups & (DORV_DIAG_BASE_T_CONTROLLER | DORV_DIAG_BASE_T_QUAD)) != 0) {
        f.FuncGetCableQuality = _BroxDorvGetCableQualityAq;
    }
    // The library's generic engines: the same-packet loops, the link, transmit, receive, at-speed,
    // transmit-and-receive, sender, time-sync, lock-step and loopback-data tests and the throughput
    // update; the generic responder where the device is not partitioned (NPAR).
    _BroxInstallGenericTxRxTests(&f);
    f.FuncTestTimesyncPrimary = _BroxGenericTestTimesyncPrimaryMode;
    f.FuncTestTimesyncSecondary = _BroxGenericTestTimesyncSecondaryMode;
    if (!_BroxDorvGetFacts(Node).NparEnabled) {
        f.FuncTestResponder = _BroxGenericTestResponderHook;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxDorvInitializeFunctionTable(Node); }
