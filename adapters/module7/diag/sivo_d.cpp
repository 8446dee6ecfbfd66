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
    f.FuncCountTransmittedPacket = _BroxSivoUpdateTxPacketCount;
    f.FuncPostInitialize = _BroxSivoPostInitialize;
    f.FuncGetDefaultLinkSettings = _BroxSivoGetDefaultLinkSettings;
    f.FuncInitialize = _BroxSivoInitHook;
    f.FuncGetTransmittedBytes = _BroxSivoGetTxByteCount;
    f.FuncGetReceivedBytes = _BroxSivoGetRxByteCount;
    f.FuncGetSupportedTests = _BroxSivoGetSupportedTests;
    f.FuncGetHwStatistics = _BroxSivoGetHwStatistics;
    // The register and EEPROM tests, the link poll and the generic engines.
    f.FuncTestRegisters = _BroxSivoTestAdapterRegisters;
    f.FuncTestEeprom = _BroxSivoTestEeprom;
    f.FuncTestInterrupt = _BroxSivoTestAdapterInterrupt;
    f.FuncPollForValidLink = _BroxSivoPollForValidLink;
    f.FuncTransmitAndReceiveSamePacket = _BroxGenericTransmitAndReceiveSamePacket;
    f.FuncTransmitSamePacket = _BroxGenericTransmitSamePacket;
    f.FuncTestLink = _BroxGenericTestLink;
    f.FuncUpdateThroughput = _BroxGenericUpdateThroughput;
    // The loopback and MAC loopback tests on the family's loopback engine.
    f.FuncTestLoopback = _BroxSivoTestLoopback;
    f.FuncTestMacLoopback = _BroxSivoTestMacLoopback;
    // The library's wake-up filter test.
    f.FuncTestWakeUpFilters = BroxTestWakeUpFilters;
    // The library's statistics summary from the hardware statistics.
    f.FuncGetHwStatisticsSummary = _BroxGenericGetHwStatisticsSummary;
    // The library's checksum offload tests and the family's receive checksum check they call.
    f.FuncTestTxChecksumOffload = _BroxGenericTestTxChecksumOffload;
    f.FuncCheckRxIpv4Checksum = _BroxSivoReceiveAndCheckIpv4Checksum;
    f.FuncTestRxChecksumOffload = _BroxGenericTestRxChecksumOffload;
    // The time-to-link test with the link events masked.
    f.FuncTestTimeToLink = _BroxSivoTestTimeToLink;
    // The family's VLAN test.
    f.FuncTestVlan = _BroxSivoTestVlan;
    // The responder test with the link events masked.
    f.FuncTestResponder = _BroxSivoTestResponder;
    // The external loopback test through a loopback plug.
    f.FuncTestExternalLoopback = _BroxSivoExternalLoopbackTest;
    // The library's generic transmit, receive, transmit-and-receive and lock-step tests.
    f.FuncTestTransmit = _BroxGenericTestTransmitHook;
    f.FuncTestReceive = _BroxGenericTestReceiveHook;
    f.FuncTestTransmitAndReceive = _BroxGenericTestTransmitAndReceiveHook;
    f.FuncTestTransmitAndReceiveLockStep = _BroxGenericTestTransmitAndReceiveLockStepHook;
    return KEP_SUCCESS;
}

KEP_STATUS _BroxSivoFillFunctionTable(BROX_ADAPTER_NODE *Node) { return _BroxSivoInitializeFunctionTable(Node); }
