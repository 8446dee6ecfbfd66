// The 1-gigabit family's hook table: the slots of the open road, the same
// for every MAC id, and the cable slots of copper ports. The family's other
// tests and the library's generic engines join their slots with the tests
// themselves; until then those slots stay null and the library's entries
// answer "not implemented".
#include "olvi_d.h"
#include "olvi_d_breaker.h"
#include "broxeng_feature.h"
#include "broxeng_timesync.h"
#include "broxeng_txrx.h"
#include "broxfeatures.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "olvi_d_checks.h"
#include "olvi_d_hwtests.h"
#include "olvi_d_linktests.h"
#include "olvi_d_loopback.h"
#include "olvi_d_qav.h"
#include "olvi_d_selftest.h"
#include "olvi_d_tdr.h"
#include "broxeng_responder.h"
#include "broxeng_slots.h"

KEP_STATUS _BroxOlviInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    f.FuncCountTransmittedPacket = _BroxOlviCountTransmittedPacket;
    f.FuncPostInitialize = _BroxOlviPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxOlviGetDefaultLinkSettings;
    f.FuncGetHwStatisticsSummary = _BroxOlviGetIeeeStatistics;
    f.FuncInitialize = _BroxOlviInitHook;
    f.FuncGetTransmittedBytes = _BroxOlviGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxOlviGetRxByteCount;
    f.FuncGetSupportedTests = _BroxOlviGetSupportedTests;
    f.FuncGetHwStatistics = _BroxOlviGetHwStatistics;
    _BroxOlviInstallCableTests(Node);
    // The library's generic feature tests this family runs: the VLAN test
    // from MAC id 20 on (over the enabled identifiers only for MAC ids 50 to
    // 62), the flash security test on MAC id 70.
    if (macId >= KEP_MAC_TYPE_1G_20) {
        f.FuncTestVlan = macId >= KEP_MAC_TYPE_1G_50 && macId <= KEP_MAC_TYPE_1G_62 ? _BroxGenericTestVlanEnabledIds
                                                                                    : _BroxGenericTestVlan;
    }
    f.FuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    if (macId == KEP_MAC_TYPE_1G_70) {
        f.FuncTestFlashSecurity = BroxGenericTestFlashSecurity;
    }
    // The loopback engine and the loopback, external loopback and preconfigured loopback tests.
    _BroxOlviInstallLoopbackTests(Node);
    // The EEE test of the 2.5-gigabit part.
    _BroxOlviInstallLinkTests(Node);
    // The register and interrupt self-tests.
    f.FuncTestRegisters = macId <= KEP_MAC_TYPE_1G_62 ? _BroxOlviTestRegisters : _BroxOlviTestServerRegisters;
    f.FuncTestInterrupt = _BroxOlviTestInterrupts;
    f.FuncTestMsixInterrupts = _BroxOlviTestMsixInterrupts;
    // The FIFO, link and firmware interface tests.
    f.FuncTestFifo = _BroxOlviTestFifo;
    f.FuncTestLink = _BroxGenericTestLink;
    f.FuncTestFirmwareInterface = _BroxOlviTestFirmwareInterface;
    // The receive checks and the generic receive checksum and SCTP CRC tests (SCTP from MAC id 66 on).
    f.FuncCheckRxIpv4Checksum = _BroxOlviReceiveAndCheckIpv4Checksum;
    f.FuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    if (macId > KEP_MAC_TYPE_1G_65) {
        f.FuncCheckSctpCrc = _BroxOlviCheckSctpCrc;
        f.FuncTestSctpTxCrcOffload = _BroxGenericTestSctpTxCrcOffload;
        f.FuncTestSctpRxCrcOffload = _BroxGenericTestSctpRxCrcOffload;
    }
    // The generic receive-side scaling test, from MAC id 66 on.
    if (macId > KEP_MAC_TYPE_1G_65) {
        f.FuncTestRssOffload = _BroxGenericTestRssOffload;
    }
    // The generic receive address filter test.
    f.FuncTestRxFilters = _BroxGenericTestRxFilters;
    // The generic Qorvix set-up, and its pool test up to MAC id 69.
    f.FuncSetupQorvixForTest = _BroxGenericSetupQorvix;
    if (macId <= KEP_MAC_TYPE_1G_69) {
        f.FuncTestQorvix = _BroxGenericTestQorvix;
    }
    // The generic BCN transmit test (the tag offload is the MAC id 64's).
    f.FuncTestBcnTx = _BroxGenericTestBcnTx;
    // The generic DCE arbiter test where the module turns the traffic classes on (MAC id 64).
    if (macId == KEP_MAC_TYPE_1G_64) {
        f.FuncTestDceArbiters = _BroxGenericTestDceArbiters;
    }
    // The time-sync support test; the primary and secondary engines where the clock and stamps are.
    f.FuncTestTimeSyncOffload = _BroxGenericTestTimeSync;
    if (KepIsOffloadSupported(Node->AdapterHandle, BROX_TIMESYNC_OFFLOADS)) {
        f.FuncTestTimesyncPrimary = _BroxGenericTestTimesyncPrimaryMode;
        f.FuncTestTimesyncSecondary = _BroxGenericTestTimesyncSecondaryMode;
    }
    // The manageability circuit-breaker test from MAC id 50 on (the test
    // itself answers "not supported" where the port has no breaker).
    if (macId >= KEP_MAC_TYPE_1G_50) {
        f.FuncLaterMacTest = _BroxOlviTestCircuitBreakerHook;
    }
    // The EEPROM, manageability and overheating-alarm tests.
    _BroxOlviInstallHardwareTests(Node);
    // The library's wake-up filter test, from MAC id 66 on.
    if (macId > KEP_MAC_TYPE_1G_65) {
        f.FuncTestWakeUpFilters = BroxTestWakeUpFilters;
    }
    // The QAV tests of MAC ids 70 and 72.
    if (macId == KEP_MAC_TYPE_1G_70 || macId == KEP_MAC_TYPE_1G_72) {
        f.FuncTestQav = _BroxQ70QavTestsEngine;
    }
    // The BCN receive test over the EtherType queue filters.
    f.FuncTestBcnRx = _BroxGenericTestBcnRx;
    // The speed forcing of every port.
    f.FuncSetupExternalLoopback = _BroxOlviForceSpeed;
    // The five-tuple filter set-up and the library's tuple offload test, on MAC ids 66 and 67.
    if (macId == KEP_MAC_TYPE_1G_66 || macId == KEP_MAC_TYPE_1G_67) {
        f.FuncConfigureTupleFilters = _BroxOlviSetupTupleFilters;
        f.FuncTestTupleOffload = _BroxGenericTestTupleOffload;
    }
    // The IOV mailbox check of every port.
    f.FuncTestIovMailbox = _BroxOlviTestIovMailbox;
    // The library's security offload tests.
    f.FuncTestQuellbindOffload = _BroxGenericTestQuellbindOffload;
    f.FuncTestIpSecOffload = _BroxGenericTestIpSecOffload;
    f.FuncTestIpSecTsoOffload = _BroxGenericTestIpSecTsoOffload;
    // The library's generic engines: the same-packet loops, the transmit, receive, at-speed,
    // transmit-and-receive, sender, responder, lock-step and loopback-data tests and the throughput update.
    _BroxInstallGenericTxRxTests(&f);
    f.FuncTestResponder = _BroxGenericTestResponderHook;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxOlviFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxOlviInitializeFunctionTable(Node); }
