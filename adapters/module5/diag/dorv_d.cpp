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
    f.BroxFuncUpdateTxPacketCount = _BroxDorvUpdateTxPacketCount;
    f.BroxFuncPostInitialize = _BroxDorvPostInitialize;
    f.BroxFuncGetDefaultLinkSettings = _BroxDorvGetDefaultLinkSettings;
    f.BroxFuncInitHook = _BroxDorvInitHook;
    f.BroxFuncGetTxByteCount = _BroxDorvGetTxByteCount;
    f.BroxFuncGetRxByteCount = _BroxDorvGetRxByteCount;
    f.BroxFuncGetSupportedTests = _BroxDorvGetSupportedTests;
    f.BroxFuncGetHwStatistics = _BroxDorvGetHwStatistics;
    // The RDMA tests over the protocol engine.
    f.BroxFuncPreconfiguredPeBasicTest = _BroxDorvPreconfiguredPeBasicTest;
    f.BroxFuncPreconfiguredIwarpLoopbackTest = _BroxDorvPreconfiguredIwarpLoopbackTest;
    // The library's generic feature tests this family runs.
    f.BroxFuncTestFlashSecurity = BroxGenericTestFlashSecurity;
    // The loopback engine, its tests and the link poll; the self-tests.
    const uint32_t groups = _BroxDorvDeviceGroups(_BroxDorvGetFacts(Node).DeviceId);
    f.BroxFuncLoopback = _BroxDorvLoopback;
    f.BroxFuncTestLoopback = _BroxDorvTestLoopback;
    f.BroxFuncTestPhyLoopback = _BroxDorvTestPhyLoopback;
    if ((groups & (DORV_DIAG_25G | DORV_DIAG_LATER_BASE_T)) != 0) {
        f.BroxFuncTestPcsPhyLoopback = _BroxDorvTestPcsPhyLoopback;
    }
    f.BroxFuncTestMacLoopback = _BroxDorvTestMacLoopback;
    f.BroxFuncTestSwitchLoopback = _BroxDorvTestSwitchLoopback;
    f.BroxFuncTestTcvrLoopback = _BroxDorvTestTcvrLoopback;
    f.BroxFuncPreconfiguredLoopback = _BroxDorvPreconfiguredLoopback;
    f.BroxFuncPreconfiguredExtendedLoopback = _BroxDorvPreconfiguredExtendedLoopback;
    f.BroxFuncPollForValidLink = _BroxDorvPollForValidLink;
    f.BroxFuncTestRegisters = _BroxDorvTestRegisters;
    f.BroxFuncTestEeprom = _BroxDorvTestEeprom;
    f.BroxFuncTestInterrupts = _BroxDorvTestAdapterInterrupt;
    f.BroxFuncTestMsixInterrupts = _BroxDorvTestAdapterMsiXInterrupts;
    if ((groups & DORV_DIAG_25G) != 0) {
        f.BroxFuncTestFifo = _BroxDorvTestFifo;
    }
    // The receive checks of the generic offload tests.
    f.BroxFuncReceiveAndCheckIpv4Checksum = _BroxDorvReceiveAndCheckIpv4Checksum;
    f.BroxFuncCheckSctpCrc = _BroxDorvCheckSctpCrc;
    // The IOV mailbox test.
    f.BroxFuncTestIov = _BroxDorvTestIov;
    // The overheating alarm test of the 25-gigabit boards' PHY.
    if ((groups & DORV_DIAG_25G) != 0) {
        f.BroxFuncTestOverheatingAlarms = _BroxDorvTestOverheatingAlarms;
    }
    // The library's statistics summary from the hardware statistics.
    f.BroxFuncGetIeeeStatistics = _BroxGenericGetHwStatisticsSummary;
    // The library's NVGRE and VXLAN filtering and tunnel checksum tests.
    f.BroxFuncTestNvgreFiltering = _BroxGenericTestNvgreFiltering;
    f.BroxFuncTestNvgreOffload = _BroxGenericTestNvgreOffload;
    f.BroxFuncTestVxlanFiltering = _BroxGenericTestVxlanFiltering;
    f.BroxFuncTestVxlanOffload = _BroxGenericTestVxlanOffload;
    // The library's transmit and receive checksum tests (every board offers the offloads).
    f.BroxFuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.BroxFuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    // The library's receive-side scaling and VLAN tests.
    f.BroxFuncTestRss = _BroxGenericTestRssOffload;
    f.BroxFuncTestVlan = _BroxGenericTestVlan;
    // The port VLAN test through the switch's VLAN filtering.
    f.BroxFuncTestPortVlan = _BroxDorvTestPortVlan;
    // The custom blast test and its blast loop over every transmit queue.
    f.BroxFuncCustomBlastTransmit = _BroxCustomBlastTransmit;
    f.BroxFuncTestCustomTransmit = _BroxGenericTestCustomBlast;
    // The library's Qorvix pool test on the family's ten-pool set-up.
    f.BroxFuncSetupQorvixForTest = _BroxDorvSetupQorvixForTest;
    f.BroxFuncTestQorvix = _BroxGenericTestQorvix;
    // The library's DCE arbiter test (the module's DCE mode answers not implemented).
    f.BroxFuncTestDceArbiters = _BroxGenericTestDceArbiters;
    // The library's receive address filter test (it stops at the transmit descriptor format).
    f.BroxFuncTestRxFilters = _BroxGenericTestRxFilters;
    // The external loopback test through a loopback plug.
    f.BroxFuncTestExternalLoopback = _BroxDorvExternalLoopbackTest;
    // The Shadow RAM commit test; the multiple receive queue test answers not implemented.
    f.BroxFuncTestShadowRam = _BroxDorvTestShadowRam;
    f.BroxFuncTestMultipleRxQueues = _BroxDorvNotImplemented;
    // The wake-up filter test.
    f.BroxFuncTestWakeUpFilters = _BroxDorvTestWakeUpFilters;
    // The cloud filters of the tunnel filtering tests.
    f.BroxFuncSetCloudFilters = _BroxDorvConfigureFiltersForTunneledPackets;
    f.BroxFuncClearCloudFilters = _BroxDorvRemoveFiltersForTunneledPackets;
    // The library's SCTP transmit and receive CRC tests.
    f.BroxFuncTestSctpTxCrcOffload = _BroxGenericTestSctpTxCrcOffload;
    f.BroxFuncTestSctpRxCrcOffload = _BroxGenericTestSctpRxCrcOffload;
    // The library's FCoE transmit and receive features test.
    f.BroxFuncTestFcoe = _BroxGenericTestFcoeTxRxFeatures;
    // The cable quality of the BASE-T pair's external PHY.
    if ((groups & (DORV_DIAG_BASE_T_CONTROLLER | DORV_DIAG_BASE_T_QUAD)) != 0) {
        f.BroxFuncGetCableQuality = _BroxDorvGetCableQualityAq;
    }
    // The library's generic engines: the same-packet loops, the link, transmit, receive, at-speed,
    // transmit-and-receive, sender, time-sync, lock-step and loopback-data tests and the throughput
    // update; the generic responder where the device is not partitioned (NPAR).
    _BroxInstallGenericTxRxTests(&f);
    f.BroxFuncTestTimesyncPrimaryMode = _BroxGenericTestTimesyncPrimaryMode;
    f.BroxFuncTestTimesyncSecondaryMode = _BroxGenericTestTimesyncSecondaryMode;
    if (!_BroxDorvGetFacts(Node).NparEnabled) {
        f.BroxFuncTestResponder = _BroxGenericTestResponderHook;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxDorvFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxDorvInitializeFunctionTable(Node); }
