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
    f.FuncCountTransmittedPacket = _BroxTeskUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxTeskPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxTeskGetDefaultLinkSettings;
    f.FuncGetHwStatisticsSummary = _BroxTeskGetIeeeStatistics;
    f.FuncInitialize = _BroxTeskInitHook;
    f.FuncGetTransmittedBytes = _BroxTeskGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxTeskGetRxByteCount;
    f.FuncGetSupportedTests = _BroxTeskGetSupportedTests;
    f.FuncGetHwStatistics = _BroxTeskGetHwStatistics;
    // The hardware self-tests: the register script of the MAC generation.
    const uint64_t macType = KepGetMacType(Node->AdapterHandle);
    f.FuncTestRegisters = macType == KEP_MAC_TYPE_10G_J21   ? _BroxTeskTestRegistersGen1
                          : macType == KEP_MAC_TYPE_10G_J23 ? _BroxTeskTestRegistersGen2
                                                            : _BroxTeskTestRegistersGen3;
    // The packet-buffer tests; the ECC test from the second generation on.
    f.FuncTestFifo = _BroxTeskTestFifo;
    f.FuncTestMemoryShorts = _BroxTeskTestMemoryShorts;
    if (macType != KEP_MAC_TYPE_10G_J21) {
        f.FuncTestEcc = _BroxTeskTestEcc;
    }
    // The EEPROM test: the J63's firmware checks its Shadow RAM.
    f.FuncTestEeprom = macType == KEP_MAC_TYPE_10G_J63 ? _BroxJ63TestEeprom : _BroxTeskTestEeprom;
    // The J63's flash security test.
    if (macType == KEP_MAC_TYPE_10G_J63) {
        f.FuncTestFlashSecurity = _BroxJ63TestFlashSecurity;
    }
    // The Shadow RAM's double commit from J46 on; the autoload check of J47EM-X.
    if (macType >= KEP_MAC_TYPE_10G_J46) {
        f.FuncTestShadowRam = _BroxTeskTestShadowRam;
    }
    if (macType == KEP_MAC_TYPE_10G_J47EM_X) {
        f.FuncTestAutoload = _BroxTeskTestAutoload;
    }
    // The interrupt test's MSI messages and the MSI-X test's vectors.
    f.FuncTestInterrupt = _BroxTeskTestInterrupts;
    f.FuncTestMsixInterrupts = _BroxTeskTestAdapterMsiXInterrupts;
    // The receive-side check of the generic SCTP offload tests.
    f.FuncCheckSctpCrc = _BroxTeskCheckSctpCrc;
    // The generic receive coalescing test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestRscOffload = _BroxGenericTestRscOffload;
    }
    // The IOV test and its PF-to-VF mailbox test, from J23 on.
    f.FuncTestIovMailbox = _BroxTeskTestIovMailbox;
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestIov = _BroxGenericTestIov;
    }
    // The library's NVGRE and VXLAN filtering and tunnel checksum tests, from J47 on.
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.FuncTestNvgreFiltering = _BroxGenericTestNvgreFiltering;
        f.FuncTestNvgreOffload = _BroxGenericTestNvgreOffload;
        f.FuncTestVxlanFiltering = _BroxGenericTestVxlanFiltering;
        f.FuncTestVxlanOffload = _BroxGenericTestVxlanOffload;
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
                f.FuncGetCableQuality = _BroxTeskGetCableQuality;
            } else if (facts.PhyType == TESK_DIAG_PHY_COPPER_AQ || facts.PhyType == TESK_DIAG_PHY_FW_COPPER) {
                f.FuncGetCableQuality = _BroxTeskGetCableQualityAq;
            } else if (_BroxTeskTakesSerialLinkCableQuality(facts)) {
                f.FuncGetCableQuality = _BroxTeskSerialLinkCableQualityHook;
            }
            if (facts.MacType == KEP_MAC_TYPE_10G_J63) {
                f.FuncGetCableQuality = _BroxJ63GetCableQuality;
            }
        }
    }
    // The time-sync support test of the J23 and J46; the primary and secondary engines where the clock and stamps are.
    if (macType == KEP_MAC_TYPE_10G_J23 || macType == KEP_MAC_TYPE_10G_J46) {
        f.FuncTestTimeSyncOffload = _BroxGenericTestTimeSync;
    }
    // From J47 on, the family's time-sync support test with its own loopback.
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.FuncTestTimeSyncOffload = _BroxTeskTestTimeSyncOffload;
    }
    if (KepIsOffloadSupported(Node->AdapterHandle, BROX_TIMESYNC_OFFLOADS)) {
        f.FuncTestTimesyncPrimary = _BroxGenericTestTimesyncPrimaryMode;
        f.FuncTestTimesyncSecondary = _BroxGenericTestTimesyncSecondaryMode;
    }
    // The J63's time to link with its link events masked.
    if (macType == KEP_MAC_TYPE_10G_J63) {
        f.FuncTestTimeToLink = _BroxJ63TestTimeToLink;
    }
    // The library's wake-up filter test, from the second generation on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestWakeUpFilters = BroxTestWakeUpFilters;
    }
    // The library's VLAN and checksum tests with the receive IPv4 check; the SCTP CRC tests from J23 on.
    f.FuncTestVlan = _BroxGenericTestVlan;
    f.FuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.FuncCheckRxIpv4Checksum = _BroxTeskReceiveAndCheckIpv4Checksum;
    f.FuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestSctpTxCrcOffload = _BroxGenericTestSctpTxCrcOffload;
        f.FuncTestSctpRxCrcOffload = _BroxGenericTestSctpRxCrcOffload;
    }
    // The library's security offload tests, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestQuellbindOffload = _BroxGenericTestQuellbindOffload;
        f.FuncTestIpSecOffload = _BroxGenericTestIpSecOffload;
        f.FuncTestIpSecTsoOffload = _BroxGenericTestIpSecTsoOffload;
    }
    // The fan alarm everywhere, the over-temperature check for the PHYs that
    // report one (openings for the test resources of a device that is not a
    // variant), and the DMA coalescing test from J47 on.
    f.FuncTestHwAlarm = _BroxTeskTestFanFailure;
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        uint16_t control = 0;
        (void)KepReadPhyRegister16(Node->AdapterHandle, 0, &control);
        const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
        const bool reports = facts.PhyType == TESK_DIAG_PHY_COPPER_TDR || facts.PhyType == TESK_DIAG_PHY_COPPER_AQ ||
                             facts.PhyType == TESK_DIAG_PHY_FW_COPPER || facts.PhyType == TESK_DIAG_PHY_EXTERNAL ||
                             facts.PhyType == TESK_DIAG_PHY_EXTERNAL_B;
        if (reports && !facts.Variant) {
            f.FuncHardwareAlarmHook = _BroxTeskCheckOverheating;
        }
    }
    if (macType >= KEP_MAC_TYPE_10G_J47) {
        f.FuncTestDmac = _BroxTeskTestDmac;
    }
    // The DCE arbiter test: the library's on J21, the family's eight-class one after it.
    f.FuncTestDceArbiters = macType == KEP_MAC_TYPE_10G_J21 ? _BroxGenericTestDceArbiters : _BroxTeskTestDceArbiters;
    // The multiple receive queue test: by DCE class and pool on J21, by pool and RSS after it.
    f.FuncTestMultipleRxQueues =
        macType == KEP_MAC_TYPE_10G_J21 ? _BroxTeskTestMultipleRxQueuesDce : _BroxTeskTestMultipleRxQueues;
    // The library's BCN transmit test, J23 to J47EM-X.
    if (macType >= KEP_MAC_TYPE_10G_J23 && macType <= KEP_MAC_TYPE_10G_J47EM_X) {
        f.FuncTestBcnTx = _BroxGenericTestBcnTx;
    }
    // The NFS packet identification test, up to J46.
    if (macType <= KEP_MAC_TYPE_10G_J46) {
        f.FuncTestNfs = _BroxTeskTestNfsPacketIdentification;
    }
    // The five-tuple filter set-up and the library's tuple offload test, on J23 and J46.
    if (macType == KEP_MAC_TYPE_10G_J23 || macType == KEP_MAC_TYPE_10G_J46) {
        f.FuncConfigureTupleFilters = _BroxTeskSetupTupleFilters;
        f.FuncTestTupleOffload = _BroxGenericTestTupleOffload;
    }
    // The custom blast test and its blast loop over every transmit queue.
    f.FuncCustomBlastTransmit = _BroxCustomBlastTransmit;
    f.FuncTestTransmitCustomBlast = _BroxGenericTestCustomBlast;
    // The generic Qorvix set-up and pool test, from J23 on (the J21 gives the
    // test no receive resources on its first pool's queue).
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncSetupQorvixForTest = _BroxGenericSetupQorvix;
        f.FuncTestQorvix = _BroxGenericTestQorvix;
    }
    // The library's FCoE transmit and receive features test and the family's
    // FCoE transmit CRC test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestFcoeTxRxFeatures = _BroxGenericTestFcoeTxRxFeatures;
        f.FuncTestFcoeTxCrc = _BroxTeskTestFcoeTxCrc;
    }
    // The library's RSS test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestRssOffload = _BroxGenericTestRssOffload;
    }
    // The library's Gorlance flow filter test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestGorlanceOffload = _BroxGenericTestGorlanceOffload;
    }
    // The loopback engine, the loopback tests in a given mode, in MAC and
    // transceiver loopback, and the preconfigured forms on them; the PHY
    // loopback joins the PHY-dependent slots below.
    f.FuncLoopback = _BroxTeskLoopback;
    f.FuncTestLoopback = _BroxTeskTestLoopback;
    f.FuncTestMacLoopback = _BroxTeskTestMacLoopback;
    f.FuncTestTcvrLoopback = _BroxTeskTestTcvrLoopback;
    f.FuncPreconfiguredLoopback = _BroxTeskPreconfiguredLoopback;
    f.FuncPreconfiguredExtendedLoopback = _BroxTeskPreconfiguredExtendedLoopback;
    if ((Node->InitFlags & BROX_INIT_TEST_RESOURCES) != 0) {
        uint16_t control = 0;
        (void)KepReadPhyRegister16(Node->AdapterHandle, 0, &control);
        const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
        if (!facts.Variant && _BroxTeskHasPhyLoopback(facts.PhyType)) {
            f.FuncTestPhyLoopback = _BroxTeskTestPhyLoopback;
        }
    }
    // The responder test: the J63's with its link events masked, the library's on the others.
    f.FuncTestResponder = macType == KEP_MAC_TYPE_10G_J63 ? _BroxJ63TestResponder : _BroxGenericTestResponderHook;
    // The external loopback test through a loopback plug, every generation.
    f.FuncTestExternalLoopback = _BroxTeskExternalLoopbackTest;
    // The library's generic engines: the same-packet loops, the link, transmit, receive, at-speed,
    // transmit-and-receive, sender, lock-step and loopback-data tests and the throughput update.
    _BroxInstallGenericTxRxTests(&f);
    // The library's receive address filter test, every generation.
    f.FuncTestRxFilters = _BroxGenericTestRxFilters;
    // The library's BCN receive test, from J23 on.
    if (macType >= KEP_MAC_TYPE_10G_J23) {
        f.FuncTestBcnRx = _BroxGenericTestBcnRx;
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxTeskFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxTeskInitializeFunctionTable(Node); }
