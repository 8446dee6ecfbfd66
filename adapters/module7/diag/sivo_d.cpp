// The 100-gigabit family's hook table: the slots of the open road, the
// family's register, EEPROM and interrupt tests and link poll, and the library's
// generic engines whose calls these slots take. The family's other tests
// and engines join their slots with the tests themselves; until then those
// slots stay null and the library's entries answer "not implemented".
#include "sivo_d.h"

#include "broxeng_feature.h"
#include "broxeng_txrx.h"
#include "broxfeatures.h"
#include "sivo_d_loopback.h"
#include "sivo_d_timing.h"
#include "sivo_d_tests.h"
#include "broxeng_slots.h"

KEP_STATUS _BroxSivoInitializeFunctionTable(BROX_ADAPTER_NODE *Node)
{
    BROX_FUNCTION_TABLE &f = Node->Functions;
    f.BroxFuncUpdateTxPacketCount = _BroxSivoUpdateTxPacketCount;
    f.BroxFuncPostInitialize = _BroxSivoPostInitialize;
    f.BroxFuncGetDefaultLinkSettings = _BroxSivoGetDefaultLinkSettings;
    f.BroxFuncInitHook = _BroxSivoInitHook;
    f.BroxFuncGetTxByteCount = _BroxSivoGetTxByteCount;
    f.BroxFuncGetRxByteCount = _BroxSivoGetRxByteCount;
    f.BroxFuncGetSupportedTests = _BroxSivoGetSupportedTests;
    f.BroxFuncGetHwStatistics = _BroxSivoGetHwStatistics;
    // The register and EEPROM tests, the link poll and the generic engines.
    f.BroxFuncTestRegisters = _BroxSivoTestAdapterRegisters;
    f.BroxFuncTestEeprom = _BroxSivoTestEeprom;
    f.BroxFuncTestInterrupts = _BroxSivoTestAdapterInterrupt;
    f.BroxFuncPollForValidLink = _BroxSivoPollForValidLink;
    f.BroxFuncTransmitAndReceiveSamePacket = _BroxGenericTransmitAndReceiveSamePacket;
    f.BroxFuncTransmitSamePacket = _BroxGenericTransmitSamePacket;
    f.BroxFuncTestLink = _BroxGenericTestLink;
    f.BroxFuncUpdateThroughput = _BroxGenericUpdateThroughput;
    // The loopback and MAC loopback tests on the family's loopback engine.
    f.BroxFuncTestLoopback = _BroxSivoTestLoopback;
    f.BroxFuncTestMacLoopback = _BroxSivoTestMacLoopback;
    // The library's wake-up filter test.
    f.BroxFuncTestWakeUpFilters = BroxTestWakeUpFilters;
    // The library's statistics summary from the hardware statistics.
    f.BroxFuncGetIeeeStatistics = _BroxGenericGetHwStatisticsSummary;
    // The library's checksum offload tests and the family's receive checksum check they call.
    f.BroxFuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.BroxFuncReceiveAndCheckIpv4Checksum = _BroxSivoReceiveAndCheckIpv4Checksum;
    f.BroxFuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    // The time-to-link test with the link events masked.
    f.BroxFuncTestTimeToLink = _BroxSivoTestTimeToLink;
    // The family's VLAN test.
    f.BroxFuncTestVlan = _BroxSivoTestVlan;
    // The responder test with the link events masked.
    f.BroxFuncTestResponder = _BroxSivoTestResponder;
    // The external loopback test through a loopback plug.
    f.BroxFuncTestExternalLoopback = _BroxSivoExternalLoopbackTest;
    // The library's generic transmit, receive, transmit-and-receive and lock-step tests.
    f.BroxFuncTestTransmit = _BroxGenericTestTransmitHook;
    f.BroxFuncTestReceive = _BroxGenericTestReceiveHook;
    f.BroxFuncTestTransmitAndReceive = _BroxGenericTestTransmitAndReceiveHook;
    f.BroxFuncTestTransmitAndReceiveLockStep = _BroxGenericTestTransmitAndReceiveLockStepHook;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxSivoInitializeFunctionTable(Node); }
