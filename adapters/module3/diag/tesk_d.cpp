// The 10-gigabit family's hook table: the slots of the open road, the same
// for every MAC generation, the hardware self-tests of each generation, the
// SCTP receive check, the cable tests of the PHYs, the fan and
// over-temperature checks, DMA coalescing, the DCE arbiter and multiple
// receive queue tests, the BCN transmit test and the
// library's VLAN, checksum and SCTP CRC tests, the loopback engine and its
// loopback tests. The library's generic engines join their slots with the
// tests themselves; until then those slots stay null and the library's
// entries answer "not implemented".
#include "tesk_d.h"

#include "broxeng_feature.h"
#include "broxeng_responder.h"
#include "broxeng_timesync.h"
#include "broxeng_txrx.h"
#include "broxfeatures.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepregister.h"
#include "tesk_d_alarms.h"
#include "tesk_d_checks.h"
#include "tesk_d_external.h"
#include "tesk_d_features.h"
#include "tesk_d_loopback.h"
#include "tesk_d_facts.h"
#include "tesk_d_offloads.h"
#include "tesk_d_selftests.h"
#include "tesk_d_tdr.h"
#include "tesk_d_tdr_serial.h"
#include "tesk_d_timing.h"
#include "broxeng_slots.h"

KEP_STATUS _BroxTeskInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.BroxFuncUpdateTxPacketCount = _BroxTeskUpdateTxPacketCount;
    f.BroxFuncPostInitialize = _BroxTeskPostInitialize;
    f.BroxFuncGetDefaultLinkSettings = _BroxTeskGetDefaultLinkSettings;
    f.BroxFuncGetIeeeStatistics = _BroxTeskGetIeeeStatistics;
    f.BroxFuncInitHook = _BroxTeskInitHook;
    f.BroxFuncGetTxByteCount = _BroxTeskGetTxByteCount;
    f.BroxFuncGetRxByteCount = _BroxTeskGetRxByteCount;
    f.BroxFuncGetSupportedTests = _BroxTeskGetSupportedTests;
    f.BroxFuncGetHwStatistics = _BroxTeskGetHwStatistics;
    // The hardware self-tests: the register script of the MAC generation.
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    f.BroxFuncTestRegisters = macType == KEP_MAC_TYPE_10G_J21   ? _BroxTeskTestRegistersGen1
                          : macType == KEP_MAC_TYPE_10G_J23 ? _BroxTeskTestRegistersGen2
                                                            : _BroxTeskTestRegistersGen3;
    // The packet-buffer tests; the ECC test from the second generation on.
    f.BroxFuncTestFifo = _BroxTeskTestFifo;
    f.BroxFuncTestMemoryShorts = _BroxTeskTestMemoryShorts;
    if (macType != KEP_MAC_TYPE_10G_J21) {
        f.BroxFuncTestEcc = _BroxTeskTestEcc;
    }
    // The EEPROM test: the J63's firmware checks its Shadow RAM.
    f.BroxFuncTestEeprom = macType == KEP_MAC_TYPE_10G_J63 ? _BroxJ63TestEeprom : _BroxTeskTestEeprom;
    // The J63's flash security test.
    if (macType == KEP_MAC_TYPE_10G_J63) {
        f.BroxFuncTestFlashSecurity = _BroxJ63TestFlashSecurity;
    }
    // The Shadow RAM's double commit from J46 on; the autoload check of J47EM-X.
    if (macType >= KEP_MAC_TYPE_10G_J46) {
        f.BroxFuncTestShadowRam = _BroxTeskTestShadowRam;
    }
    if (macType == KEP_MAC_TYPE_10G_J47EM_X) {
        f.BroxFuncTestAutoload = _BroxTeskTestAutoload;
    }
    // The interrupt test's MSI messages and the MSI-X test's vectors.
    f.BroxFuncTestInterrupts = _BroxTeskTestInterrupts;
    f.BroxFuncTestMsixInterrupts = _BroxTeskTestAdapterMsiXInterrupts;
    // The receive-side check of the generic SCTP offload tests.
    f.BroxFuncCheckSctpCrc = _BroxTeskCheckSctpCrc;
    // The generic receive coalescing test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestRscOffload = _BroxGenericTestRscOffload;
    }
    // The IOV test and its PF-to-VF mailbox test, from J23 on.
    f.BroxFuncTestIovMailbox = _BroxTeskTestIovMailbox;
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestIov = _BroxGenericTestIov;
    }
    // The library's NVGRE and VXLAN filtering and tunnel checksum tests, from J47 on.
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.BroxFuncTestNvgreFiltering = _BroxGenericTestNvgreFiltering;
        f.BroxFuncTestNvgreOffload = _BroxGenericTestNvgreOffload;
        f.BroxFuncTestVxlanFiltering = _BroxGenericTestVxlanFiltering;
        f.BroxFuncTestVxlanOffload = _BroxGenericTestVxlanOffload;
    }
    // The cable test of the PHY, on openings for the test resources of a
    // device that is not a variant: the copper PHY's own TDR registers, the
    // external PHYs' firmware-run test, the serial link's quality for the
    // other PHYs on a serial physical layer; the J63's firmware test
    // whatever the PHY.
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
        if (!facts.Variant) {
            uint16_t control = 0;
            (void)KepReadPhyRegister16(Node->AdapterHandle, 0, &control);
            if (facts.PhyType == TESK_DIAG_PHY_COPPER_TDR) {
                f.BroxFuncGetCableQuality = _BroxTeskGetCableQuality;
            } else if (facts.PhyType == TESK_DIAG_PHY_COPPER_AQ || facts.PhyType == TESK_DIAG_PHY_FW_COPPER) {
                f.BroxFuncGetCableQuality = _BroxTeskGetCableQualityAq;
            } else if (_BroxTeskTakesSerialLinkCableQuality(facts)) {
                f.BroxFuncGetCableQuality = _BroxTeskSerialLinkCableQualityHook;
            }
            if (facts.MacType == KEP_MAC_TYPE_10G_J63) {
                f.BroxFuncGetCableQuality = _BroxJ63GetCableQuality;
            }
        }
    }
    // The time-sync support test of the J23 and J46; the primary and secondary engines where the clock and stamps are.
    if (macType == KEP_MAC_TYPE_10G_J23 || macType == KEP_MAC_TYPE_10G_J46) {
        f.BroxFuncTestTimeSyncOffload = _BroxGenericTestTimeSync;
    }
    // From J47 on, the family's time-sync support test with its own loopback.
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.BroxFuncTestTimeSyncOffload = _BroxTeskTestTimeSyncOffload;
    }
    if (KepIsOffloadSupported(Node->AdapterHandle, BROX_TIMESYNC_OFFLOADS)) {
        f.BroxFuncTestTimesyncPrimaryMode = _BroxGenericTestTimesyncPrimaryMode;
        f.BroxFuncTestTimesyncSecondaryMode = _BroxGenericTestTimesyncSecondaryMode;
    }
    // The J63's time to link with its link events masked.
    if (macType == KEP_MAC_TYPE_10G_J63) {
        f.BroxFuncTestTimeToLink = _BroxJ63TestTimeToLink;
    }
    // The library's wake-up filter test, from the second generation on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestWakeUpFilters = BroxTestWakeUpFilters;
    }
    // The library's VLAN and checksum tests with the receive IPv4 check; the SCTP CRC tests from J23 on.
    f.BroxFuncTestVlan = _BroxGenericTestVlan;
    f.BroxFuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.BroxFuncReceiveAndCheckIpv4Checksum = _BroxTeskReceiveAndCheckIpv4Checksum;
    f.BroxFuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestSctpTxCrcOffload = _BroxGenericTestSctpTxCrcOffload;
        f.BroxFuncTestSctpRxCrcOffload = _BroxGenericTestSctpRxCrcOffload;
    }
    // The library's security offload tests, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestMacSecOffload = _BroxGenericTestQuellbindOffload;
        f.BroxFuncTestIpSecOffload = _BroxGenericTestIpSecOffload;
        f.BroxFuncTestIpSecTsoOffload = _BroxGenericTestIpSecTsoOffload;
    }
    // The fan alarm everywhere, the over-temperature check for the PHYs that
    // report one (openings for the test resources of a device that is not a
    // variant), and the DMA coalescing test from J47 on.
    f.BroxFuncTestFanFailure = _BroxTeskTestFanFailure;
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        uint16_t control = 0;
        (void)KepReadPhyRegister16(Node->AdapterHandle, 0, &control);
        const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
        const bool reports = facts.PhyType == TESK_DIAG_PHY_COPPER_TDR || facts.PhyType == TESK_DIAG_PHY_COPPER_AQ ||
                             facts.PhyType == TESK_DIAG_PHY_FW_COPPER || facts.PhyType == TESK_DIAG_PHY_EXTERNAL ||
                             facts.PhyType == TESK_DIAG_PHY_EXTERNAL_B;
        if (reports && !facts.Variant) {
            f.BroxFuncCheckOverheating = _BroxTeskCheckOverheating;
        }
    }
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.BroxFuncTestDmac = _BroxTeskTestDmac;
    }
    // The DCE arbiter test: the library's on J21, the family's eight-class one after it.
    f.BroxFuncTestDceArbiters = macType == KEP_MAC_TYPE_10G_J21 ? _BroxGenericTestDceArbiters : _BroxTeskTestDceArbiters;
    // The multiple receive queue test: by DCE class and pool on J21, by pool and RSS after it.
    f.BroxFuncTestMultipleRxQueues =
        macType == KEP_MAC_TYPE_10G_J21 ? _BroxTeskTestMultipleRxQueuesDce : _BroxTeskTestMultipleRxQueues;
    // The library's BCN transmit test, J23 to J47EM-X.
    if (macType >= KEP_MAC_TYPE_10G_J23 && macType <= KEP_MAC_TYPE_10G_J47EM_X) {
        f.BroxFuncTestBcnTx = _BroxGenericTestBcnTx;
    }
    // The NFS packet identification test, up to J46.
    if (macType <= KEP_MAC_TYPE_10G_J46) {
        f.BroxFuncTestNfsPacketIdentification = _BroxTeskTestNfsPacketIdentification;
    }
    // The five-tuple filter set-up and the library's tuple offload test, on J23 and J46.
    if (macType == KEP_MAC_TYPE_10G_J23 || macType == KEP_MAC_TYPE_10G_J46) {
        f.BroxFuncSetupTupleFilters = _BroxTeskSetupTupleFilters;
        f.BroxFuncTestTupleOffload = _BroxGenericTestTupleOffload;
    }
    // The custom blast test and its blast loop over every transmit queue.
    f.BroxFuncCustomBlastTransmit = _BroxCustomBlastTransmit;
    f.BroxFuncTestCustomTransmit = _BroxGenericTestCustomBlast;
    // The generic Qorvix set-up and pool test, from J23 on (the J21 gives the
    // test no receive resources on its first pool's queue).
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncSetupQorvixForTest = _BroxGenericSetupQorvix;
        f.BroxFuncTestQorvix = _BroxGenericTestQorvix;
    }
    // The library's FCoE transmit and receive features test and the family's
    // FCoE transmit CRC test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestFcoe = _BroxGenericTestFcoeTxRxFeatures;
        f.BroxFuncTestFcoeTxCrc = _BroxTeskTestFcoeTxCrc;
    }
    // The library's RSS test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestRss = _BroxGenericTestRssOffload;
    }
    // The library's Gorlance flow filter test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestGorlanceOffload = _BroxGenericTestGorlanceOffload;
    }
    // The loopback engine, the loopback tests in a given mode, in MAC and
    // transceiver loopback, and the preconfigured forms on them; the PHY
    // loopback joins the PHY-dependent slots below.
    f.BroxFuncLoopback = _BroxTeskLoopback;
    f.BroxFuncTestLoopback = _BroxTeskTestLoopback;
    f.BroxFuncTestMacLoopback = _BroxTeskTestMacLoopback;
    f.BroxFuncTestTcvrLoopback = _BroxTeskTestTcvrLoopback;
    f.BroxFuncPreconfiguredLoopback = _BroxTeskPreconfiguredLoopback;
    f.BroxFuncPreconfiguredExtendedLoopback = _BroxTeskPreconfiguredExtendedLoopback;
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        uint16_t control = 0;
        (void)KepReadPhyRegister16(Node->AdapterHandle, 0, &control);
        const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
        if (!facts.Variant && _BroxTeskHasPhyLoopback(facts.PhyType)) {
            f.BroxFuncTestPhyLoopback = _BroxTeskTestPhyLoopback;
        }
    }
    // The responder test: the J63's with its link events masked, the library's on the others.
    f.BroxFuncTestResponder = macType == KEP_MAC_TYPE_10G_J63 ? _BroxJ63TestResponder : _BroxGenericTestResponderHook;
    // The external loopback test through a loopback plug, every generation.
    f.BroxFuncTestExternalLoopback = _BroxTeskExternalLoopbackTest;
    // The library's generic engines: the same-packet loops, the link, transmit, receive, at-speed,
    // transmit-and-receive, sender, lock-step and loopback-data tests and the throughput update.
    _BroxInstallGenericTxRxTests(&f);
    // The library's receive address filter test, every generation.
    f.BroxFuncTestRxFilters = _BroxGenericTestRxFilters;
    // The library's BCN receive test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.BroxFuncTestBcnRx = _BroxGenericTestBcnRx;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxTeskInitializeFunctionTable(Node); }
