// The diagnostics library's test entries: the adapter self-tests, the
// loopback tests and the offload and feature tests. Each frames one family
// hook with a begin line, the preparation the test needs, TestProgress
// around the hook and an end line with the status and its text; a missing
// hook answers 0xC86A0003, a null node 1 unless said otherwise.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepadapter.h"
#include "kepstatus.h"

// ---- Adapter self-tests -------------------------------------------------------------

KEP_STATUS BroxTestEeprom(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestFifo(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxTestRegisters(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord, int32_t *StopFlag);
KEP_STATUS BroxTestInterrupt(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestMsixInterrupts(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestIpSecurity(BROX_ADAPTER_NODE *Node, void *Parameters, int32_t *StopFlag);
KEP_STATUS BroxTestModem(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxTestXrq(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestFirmwareInterface(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestShadowRam(BROX_ADAPTER_NODE *Node);
// A failed reset returns 1.
KEP_STATUS BroxTestDmac(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestQavBandwidth1Q(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag);
KEP_STATUS BroxTestQavBandwidth2Q(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag);
KEP_STATUS BroxTestQavPriority(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag);
KEP_STATUS BroxTestQavFetchConstTime(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag);
KEP_STATUS BroxTestFlashSecurity(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestPhyPowerDown(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestLinkDisconnect(BROX_ADAPTER_NODE *Node, uint32_t Flag);
// Test entries that need the stop flag return 1 without one.
KEP_STATUS BroxTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxTestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestPushMode(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxPreconfiguredPeBasicTest(BROX_ADAPTER_NODE *Node);
// The family's RDMA loopback; its hook takes the node alone, so the five
// values the entry takes are not handed on.
KEP_STATUS BroxPreconfiguredIwarpLoopbackTest(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second,
                                              uint64_t Third, uint64_t Fourth, uint64_t Fifth);
KEP_STATUS BroxTestAutoload(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// Does not start when the stop flag holds 1 on entry (answers 1).
KEP_STATUS BroxPreconfiguredRxFilterTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxTestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText,
                                    int32_t *StopFlag);

KEP_STATUS BroxTestLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxTestTdr(BROX_ADAPTER_NODE *Node, char *ResultText, int32_t *StopFlag);
KEP_STATUS BroxTestFlash(BROX_ADAPTER_NODE *Node);
// The alarm hook, then the overheating hook; an adapter with neither passes.
KEP_STATUS BroxTestHwAlarms(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxCallHwAlarmHook(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestOverheatingAlarm(BROX_ADAPTER_NODE *Node);
KEP_STATUS BroxTestMemoryShorts(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord);
KEP_STATUS BroxTestEcc(BROX_ADAPTER_NODE *Node, uint32_t *ResultWord);

// ---- Loopback tests ----------------------------------------------------------------

// Link settings, payload and its size are handed to the family's loopback
// hook; the parameters come by value.
KEP_STATUS BroxTestLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                            const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestPhyLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                               const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestPcsPhyLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                  const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestMacLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                               const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestSwitchLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                  const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestTcvrLoopback(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                                const uint8_t *Payload, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);

// The parameters of the generic preconfigured loopback tests.
BROX_TXRX_PARAMETERS BroxGenericLoopbackPreset(void);

// The preconfigured loopback tests need the node and the stop flag (else 1)
// and do not start when the flag holds 1 on entry (answer 1).
KEP_STATUS BroxPreconfiguredMacLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The PHY test's generic form loops through the transceiver on a port that
// is not copper.
KEP_STATUS BroxPreconfiguredPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxPreconfiguredSwitchLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxPreconfiguredPcsPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxPreconfiguredExtendedMacLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
KEP_STATUS BroxPreconfiguredExtendedPhyLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// By the node's loopback mode: the PHY test for the PHY modes, the switch
// test for the switch mode, else the MAC test when the adapter supports it,
// else 0xC86A0003.
KEP_STATUS BroxPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The extended PHY test for the PHY loopback modes, else the extended MAC
// test when the adapter supports MAC loopback, else 0xC86A0003.
KEP_STATUS BroxPreconfiguredExtendedLoopbackTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The loopback test with segmentation offload and advanced transmit
// descriptors; the offload mode and descriptor type are restored after.
KEP_STATUS BroxPreconfiguredTsoTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);

// ---- Offload and feature tests -----------------------------------------------------
// (node, link settings or null, stop); 1 for a null node, 0xC86B8014 when
// the adapter lacks the offload the test needs (the SCTP tests answer
// 0xC86A0003 for both).

KEP_STATUS BroxTestTxChecksumOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestRxChecksumOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestVlan(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestPortVlan(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestQorvix(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestDceArbiters(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestMultipleRxQueues(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestNfs(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestQuellbindOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestIpSecOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestIpSecTsoOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestTimeSyncOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestBcnTx(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestFcoeTxRxFeatures(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestTupleOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestTupleOffloadEntry(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestRss(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestGorlanceOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestNvgreFiltering(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestVxlanFiltering(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestNvgreOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestVxlanOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestSctpTxCrcOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestSctpRxCrcOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxTestRscOffload(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The BCN receive test: the short form (one pass) or the full one (eight
// passes, up to the first that fails); 0xC86A0003 when the access layer
// cannot program EtherType filters.
#define BROX_BCN_RX_SHORT 1u
#define BROX_BCN_RX_FULL 2u
KEP_STATUS BroxTestBcnRx(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Mode, int32_t *StopFlag);
// Node and stop flag required (else 1).
KEP_STATUS BroxRunWakeUpFiltersTest(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);

// ---- Transmit/receive tests that hand on to the family -------------------------------
// The parameters come by value and go to the hook by address; payload
// sizes reach the hook as 16 bits.

KEP_STATUS BroxTestSender(BROX_ADAPTER_NODE *Node, uint32_t Value, KEP_LINK_SETTINGS *LinkSettings,
                          uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag);
KEP_STATUS BroxTestTransmitOnQueues(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, const uint8_t *Data,
                                    uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag,
                                    BROX_TXRX_PARAMETERS Parameters);
// The transmit test with preloaded packets (the family's custom blast):
// the packets of a file when the format's variant asks for them, then
// Count must not be 0.
KEP_STATUS BroxTestTransmit(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, const char *PacketFile,
                            uint32_t Count, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t PayloadSize,
                           uint32_t Count, int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestTransmitAndReceive(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                      const uint8_t *Destination, uint32_t PayloadSize, uint32_t Count,
                                      int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestTransmitAndReceiveLockStep(BROX_ADAPTER_NODE *Node, const uint8_t *Destination,
                                              uint32_t PayloadSize, uint32_t Count, int32_t *StopFlag,
                                              BROX_TXRX_PARAMETERS Parameters);
// Reruns the lock-step while a packet goes missing and the parameters
// allow it; 0 when the caller stopped the test.
KEP_STATUS BroxTestLockStepAfterLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings,
                                     const uint8_t *Destination, uint32_t PayloadSize, uint32_t Count,
                                     int32_t *StopFlag, BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestTransmitAndReceivePayload(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag,
                                             BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestResponder(BROX_ADAPTER_NODE *Node, uint32_t Value, int32_t *StopFlag,
                             BROX_TXRX_PARAMETERS Parameters);
// The adapter's link set for the speed code, then the family's side.
KEP_STATUS BroxTestTransmitToResponderAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                              uint32_t Value);
KEP_STATUS BroxTestReceiveCountAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                       uint32_t Value);

// ---- Network tests against a responder on the link ---------------------------------------

// Prepares the adapter, looks for a responder and runs the sender's
// lock-step against it (0 packets: 20,000); with Retry a lock-step that
// lost a packet runs again, at most five more times. 1 without node or
// stop flag.
KEP_STATUS _BroxRunNetworkTest(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint64_t PacketCount,
                               bool Retry, int32_t *StopFlag);
// 5,000 packets with retry, the responder looked for up to three times.
KEP_STATUS BroxPreconfiguredNetworkTest(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The network test once per link speed the adapter can do, slowest first
// (0 packets: each speed's own count); the link settings restored after.
KEP_STATUS BroxMultispeedNetworkTest(BROX_ADAPTER_NODE *Node, uint32_t PacketCount, bool Retry, int32_t *StopFlag);
// The responder's MAC address into ResponderMac; the stop flag may be null.
KEP_STATUS BroxTestFindResponder(BROX_ADAPTER_NODE *Node, uint8_t *ResponderMac, KEP_LINK_SETTINGS *LinkSettings,
                                 int32_t *StopFlag);

// ---- Tests with a second party -----------------------------------------------------------

// The two sides of the command protocol at a speed code: the receiver asks
// the sender for PacketCount packets (the sender's statistics summary into
// PeerRecord), the sender waits for that request.
KEP_STATUS BroxTestReceiveFromSender(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, uint64_t PacketCount,
                                     int32_t *StopFlag, uint64_t *PeerRecord);
KEP_STATUS BroxTestSendToReceiver(BROX_ADAPTER_NODE *Node, uint32_t SpeedCode, int32_t *StopFlag);
// The peer test toward the adapter at PeerLocation, opened for the test
// and released after it.
KEP_STATUS BroxTestPeerSenderResponder(BROX_ADAPTER_NODE *Node, const KEP_DEVICE_LOCATION *PeerLocation,
                                       int32_t *StopFlag);
// The lock-step of a virtual function toward its own MAC address, run once
// more after a reset when it fails.
KEP_STATUS BroxTestIovTransmitAndReceive(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The multi-adapter table's transmit/receive test (0xC86B600E while the
// table is empty).
KEP_STATUS BroxTestMultipleAdapterTxRx(BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                       uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag);
// The external loopback over the multi-adapter table: each row's family
// sets up its loop with Argument, then the rows run in lock-step on a copy
// of the parameters; a given stop flag is set to 0 first.
KEP_STATUS BroxLaunchMultipleAdapterExternalLoopback(uint32_t Argument, int32_t *StopFlag,
                                                     BROX_TXRX_PARAMETERS Parameters);
KEP_STATUS BroxTestDualAdapterSenderResponder(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *Peer,
                                              BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                              uint32_t PacketSize, const uint8_t *Payload, int32_t *StopFlag);

// ---- Time-sync and time-to-link tests ---------------------------------------------------

// The time-sync set-up (queues, mode, clock period, SDP output) and the
// family's primary or secondary engine; 1 for a null node, 0xC86B8014
// without the time-sync offloads.
KEP_STATUS BroxTestTimesync(BROX_ADAPTER_NODE *Node, BROX_TIMESYNC_PARAMETERS *Parameters, int32_t *StopFlag);
// The time to link in milliseconds (0xFFFFFFFF: none), from the family's
// hook or the library's measurement; 0 for a null node.
uint32_t BroxTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, uint32_t Timeout);
