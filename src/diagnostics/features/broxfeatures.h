// The generic feature tests: each exercises one offload of an adapter in
// MAC loopback (configure it, build test packets, send them, catch them
// where the feature puts them and judge what came back), and the shared
// steps they are made of. A family's hook filler stores the tests in the
// feature members of the node's function table.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"
#include "kepoffload.h"

// Debug output of the tests beside the engine's progress and failure
// categories: resource failures.
#define BROX_DEBUG_FEATURE_RESOURCE 0x800000u

// Every test that sends allocates a transmit and a receive buffer of this size.
#define BROX_FEATURE_BUFFER_BYTES 16384u

// Receive descriptor word bits the tests judge.
#define BROX_RX_L4_CHECKSUM_ERROR 0x20u
#define BROX_RX_IP_CHECKSUM_ERROR 0x40u
#define BROX_RX_MAC_SECURITY_PROCESSED 0x1000u
#define BROX_RX_IPSEC_PROCESSED 0x00010000u

// Offload mode bits the tests hand to KepSetOffloadMode.
#define BROX_OFFLOAD_IP_CHECKSUM KEP_OFFLOAD_IP_CHECKSUM
#define BROX_OFFLOAD_TCP_CHECKSUM KEP_OFFLOAD_TCP_CHECKSUM
#define BROX_OFFLOAD_UDP_CHECKSUM KEP_OFFLOAD_UDP_CHECKSUM
#define BROX_OFFLOAD_SCTP_CRC KEP_OFFLOAD_SCTP_CHECKSUM
#define BROX_OFFLOAD_MAC_SECURITY KEP_OFFLOAD_MAC_SECURITY
// EnableOffloads bits that select a tagged packet variant.
#define BROX_OFFLOAD_VARIANT_CTS_L2 0x10000000u
#define BROX_OFFLOAD_VARIANT_CTS_L3 0x20000000u
#define BROX_OFFLOAD_VARIANT_SIA 0x40000000u

// The two buffers of a sending test, freed with the record.
struct BROX_FEATURE_BUFFERS {
    uint8_t *Transmit = nullptr;
    uint8_t *Receive = nullptr;
    BROX_FEATURE_BUFFERS();
    ~BROX_FEATURE_BUFFERS();
    BROX_FEATURE_BUFFERS(const BROX_FEATURE_BUFFERS &) = delete;
    BROX_FEATURE_BUFFERS &operator=(const BROX_FEATURE_BUFFERS &) = delete;
    bool Allocated() const { return Transmit != nullptr && Receive != nullptr; }
};

// Link set-up: the preferred loopback, the link poll, the adapter's MAC
// address into the node, both units on. No status is judged: a test
// without link finds no packets.
void _BroxFeatureLinkSetup(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// Send and catch: sends Length bytes of the transmit buffer on the current
// transmit queue with the options word, then receives into the zeroed
// receive buffer (Received in: its size; out: the length) on the current
// receive queue, the descriptor word set to 0 first.
[[nodiscard]] KEP_STATUS _BroxFeatureSendAndCatch(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  BROX_FEATURE_BUFFERS *Buffers, uint32_t Length,
                                                  uint32_t *Options, uint32_t *Received, int32_t *StopFlag,
                                                  uint32_t *DescriptorWord);
// Link restore: the default link settings without loopback.
void _BroxFeatureLinkRestore(BROX_ADAPTER_NODE *Node);
// Shutdown with link restore between the units and the offloads: units
// off, link restore, offloads 0, adapter stopped.
void _BroxFeatureShutdownWithLinkRestore(BROX_ADAPTER_NODE *Node);

KEP_STATUS _BroxGenericTestVlan(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestTxChecksumOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                             KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestRxChecksumOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                             KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The verdicts of the families' SCTP CRC checks: the transmit test's
// (the CRC the adapter put in the packet, no CRC error reported) and the
// receive test's (the CRC error bit set on pass 1 only); 0 or 0x486B701A,
// each with its line.
// The IPv4 checksum check of the families whose legacy receive descriptor
// reports it in word 3 (IPCS, status bit 6) with the family's error bit:
// receives one packet on the current receive queue and writes 1 to
// ChecksumGood for a good checksum, 0 for a bad one; 0x486B701A when the
// descriptor does not report the check, 0xC86B7014 when no packet
// arrives, 0xC86A0002 without a buffer.
KEP_STATUS _BroxReceiveAndCheckLegacyIpv4Checksum(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  uint32_t ErrorBit, uint8_t *ChecksumGood);
KEP_STATUS _BroxJudgeSctpTxCrc(uint32_t PacketCrc, uint32_t ExpectedCrc, bool CrcError);
KEP_STATUS _BroxJudgeSctpRxCrc(bool CrcError, uint32_t Pass);
KEP_STATUS _BroxGenericTestSctpTxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestSctpRxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxGenericTestFlashSecurity(BROX_ADAPTER_NODE *Node);
// The security offload tests in loopback: MAC security (every frame's tag
// processed and removed again), IPsec under a table of test associations,
// and IPsec with transmit segmentation; 0x486B701A at the first bad packet.
KEP_STATUS _BroxGenericTestQuellbindOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestIpSecOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestIpSecTsoOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The IPsec tests' security associations, in the access layer's entry
// words: the IPv4 destination, the SPI, the key, the salt and the mode (0
// AH, 1 ESP with integrity only, 2 ESP encrypted).
#define BROX_SA_ADDRESS_WORD 0u
#define BROX_SA_SPI_WORD 4u
#define BROX_SA_KEY_WORD 5u
#define BROX_SA_KEY_WORDS 4u
#define BROX_SA_SALT_WORD 9u
#define BROX_SA_MODE_WORD 10u
#define BROX_IPSEC_MODE_AH 0u
#define BROX_IPSEC_MODES 3u
#define BROX_IPSEC_ICV_BYTES 16u
#define BROX_IPSEC_FULL_INDEX_ENTRIES 256u
#define BROX_IPSEC_ADDRESS_WRAP 128u
#define BROX_IPSEC_TEST_NETWORK 0xC0A80000u  // 192.168.0.0
#define BROX_IPSEC_TEST_SPI_BASE 0x1000u
// Fills Count test entries from their index (all AH when asked); every
// entry's words differ from every other's and none is zero.
void _BroxFillIpsecTestEntries(KEP_IPSEC_SA_ENTRY *Entries, uint32_t Count, bool AuthenticationOnly);
// Fills the entries and installs them with the three enable flags set
// (nothing for a count of 0); the installation's status.
KEP_STATUS _BroxInstallIpsecTestTable(BROX_ADAPTER_NODE *Node, KEP_IPSEC_SA_ENTRY *Entries, uint32_t Count,
                                      bool AuthenticationOnly);

// One row of the receive-side scaling test: the packet's addresses (an
// IPv4 address in the last word as a host value, an IPv6 address as four
// words of two 16-bit groups each, the low half first) and ports, the hash
// the adapter must report and the RSS type of its headers (1 TCP over
// IPv4, 2 IPv4, 3 TCP over IPv6, 5 IPv6). The packet builder reads the
// rows as its RSS tuples.
struct BROX_RSS_TEST_ROW {
    uint32_t Source[4];
    uint32_t Destination[4];
    uint16_t SourcePort;
    uint16_t DestinationPort;
    uint32_t Hash;
    uint8_t Type;
};
#define BROX_RSS_TEST_ROWS 88u
extern const BROX_RSS_TEST_ROW BroxRssTestTable[BROX_RSS_TEST_ROWS];
// The queue the redirection table must give a hash: the low eight bits of
// the hash under the table's index mask (127 for tables of up to 128
// entries, else 511), modulo the queue count (a count of 0 taken as 1).
uint32_t _BroxRssExpectedQueue(uint32_t Hash, uint32_t TableSize, uint32_t QueueCount);
// The filter steering tests' ring move: when Expected is not 0 and not
// the queue that held the last packet (*LastQueue), that queue's receive
// ring and buffers go to Expected, the old queue is disabled and Expected
// becomes the parameters' current receive queue and *LastQueue.
void _BroxFeatureMoveReceiveRing(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Expected,
                                 uint32_t *LastQueue);
// Builds the frame of the header list, sends it on the current transmit
// queue with the default options word and polls receive queue Queue for
// it; *Sent false (and 0 returned) when the send failed, else the poll's
// status (0xC86B7014 when nothing arrived).
[[nodiscard]] KEP_STATUS _BroxFeatureSendAndPollQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                      BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue,
                                                      int32_t *StopFlag, bool *Sent);
// Polls receive queue Queue into the zeroed receive buffer.
[[nodiscard]] KEP_STATUS _BroxFeaturePollQueue(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                               BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue, int32_t *StopFlag);
// The five-tuple filter test: packets built from each filter and from the
// packet descriptions must arrive on the queue the filter names.
KEP_STATUS _BroxGenericTestTupleOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The Gorlance flow filters of the test: filter i (of KepGetFilterCount
// kind 2) gets VLAN (i + 1) mod 4095, source address i + 1, destination
// address and source port 257 + i, destination port i + 1, flexible word
// 0x0800, layer-4 kind i AND 1 and target queue (i + 1) mod the receive
// queue count; TCP, UDP and SCTP allowed, the unit enabled with
// perfect-match filters, table packets on queue 0. Stored as the adapter's
// configuration; its status.
KEP_STATUS _BroxSetupGorlanceFilters(BROX_ADAPTER_NODE *Node, KEP_GORLANCE_CONFIGURATION *Configuration);
// The Gorlance filter test: round 1 sends a packet built from every
// filter, round 2 adds one built from a packet description behind each;
// each must arrive on its filter's target queue (a description's on the
// queue for table packets). 0xC86A0002 without memory or on a failed
// send, 0xC86B7014 for the first packet missing from its queue.
KEP_STATUS _BroxGenericTestGorlanceOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                           KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestRssOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The FCoE transmit and receive features test in loopback: 1,000 frames of
// each of two FCoE kinds per mode round, sent without their FC CRC and
// trailer; frame i must arrive on receive queue i mod 7 (by its exchange
// identifier) with the CRC the builder computed. 1 for a null node or
// parameters, the filtering set-up's status when it fails, 0xC86A0002
// without buffers, 0xC86B7014 for a frame missing from its queue,
// 0x486B701A for a wrong CRC, else 0.
KEP_STATUS _BroxGenericTestFcoeTxRxFeatures(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestRscOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestIov(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The family's mailbox test between the node and a virtual function's node:
// 1 for a null argument, 0xC86A0003 without the family's hook.
KEP_STATUS _BroxTestIovMailbox(BROX_ADAPTER_NODE *Node, BROX_ADAPTER_NODE *VirtualNode, int32_t *StopFlag);
// One packet from the first virtual function to the second through the
// adapter's switch.
KEP_STATUS _BroxTestIovTwoVfTxRx(BROX_ADAPTER_NODE *First, BROX_ADAPTER_NODE *Second);
// The address of receive entry Index as the Qorvix set-ups program it and
// the pool test sends to: the adapter's address plus the entry number.
void _BroxQorvixPoolAddress(const uint8_t *MacAddress, uint32_t Index, uint8_t *Address);
// The Qorvix pool test and the generic Qorvix set-up of its families.
KEP_STATUS _BroxGenericSetupQorvix(BROX_ADAPTER_NODE *Node, uint32_t *AddressCount, uint32_t *PoolCount,
                                   uint32_t *QueueStride, bool *StrideFlag, uint8_t Enable);
KEP_STATUS _BroxGenericTestQorvix(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The DCE arbiter test: each priority on its class's first queue.
// The DCE arbiter tests' packet of a traffic class: one VLAN-tagged
// Ethernet header with the class in its priority bits, to the node's own
// address; the built length (0 when no header could be added).
uint32_t _BroxBuildDceClassPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Class,
                                  uint8_t *Buffer);
// The same packet to another destination (a receive pool's address).
uint32_t _BroxBuildDceClassPacketTo(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, uint32_t Class,
                                    const uint8_t *Destination, uint8_t *Buffer);
// The DCE arbiter tests' receive of a class's packet on its queue (made
// current): the receive's status, with "Packet was not received on
// expected queue in DCE arbiter test.\n" for a packet that did not arrive
// (0xC86B7014).
KEP_STATUS _BroxReceiveDceClassPacket(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      BROX_FEATURE_BUFFERS *Buffers, uint32_t Queue, int32_t *StopFlag);
// The DCE arbiter tests' frame: the adapter started for the test, the
// VLAN-tagged packet format, the multi-class DCE mode on (its failure
// returned after the mode is turned off again), the preferred loopback,
// the link and the node's address; then Rounds with the class count the
// mode reported and two buffers (0xC86A0002 without them); the units off,
// the adapter stopped and the DCE mode off in every case.
typedef KEP_STATUS (*BROX_DCE_ROUNDS)(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                      BROX_FEATURE_BUFFERS *Buffers, uint32_t Classes, int32_t *StopFlag);
KEP_STATUS _BroxRunDceArbiterTest(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                  KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag, BROX_DCE_ROUNDS Rounds);
KEP_STATUS _BroxGenericTestDceArbiters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The BCN transmit test: the congestion-management tag on every queue.
KEP_STATUS _BroxGenericTestBcnTx(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The receive address filter test (no parameters, the stop flag unread).
KEP_STATUS _BroxGenericTestRxFilters(BROX_ADAPTER_NODE *Node, int32_t *StopFlag);
// The time-sync support test in loopback: 0, the first failing status, or
// 0xC86B8017 when a frame's time stamps were not captured.
KEP_STATUS _BroxGenericTestTimeSync(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// What the time-to-link test answers when the link never settled.
#define BROX_TIME_TO_LINK_FAILED 0xFFFFFFFFu
// The milliseconds from the link reset until a link that stays up.
uint32_t _BroxGenericTestTimeToLink(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
// The wake-up filter test: a broadcast magic packet, a magic packet to the
// port's own address and a plain broadcast frame, each in loopback with
// every wake-up filter on; a wake-up status bit the frame cannot raise
// fails with 0xC86B8020. The filters stay programmed.
KEP_STATUS BroxTestWakeUpFilters(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// The four counters of the generic statistics summary.
enum BROX_HW_SUMMARY_COUNTER : uint32_t {
    BROX_HW_SUMMARY_PACKETS_RECEIVED = 0,
    BROX_HW_SUMMARY_CRC_ERRORS = 1,
    BROX_HW_SUMMARY_PACKETS_DISCARDED = 2,
    BROX_HW_SUMMARY_PACKETS_TRANSMITTED = 3,
    BROX_HW_SUMMARY_COUNT = 4,
};
// The summary (four counters) from the node's hardware statistics hook;
// that hook's failure as it stands, 1 for a null node or summary.
KEP_STATUS _BroxGenericGetHwStatisticsSummary(BROX_ADAPTER_NODE *Node, uint64_t *Summary);
// The generic EEE test: low-power idle before, during and after traffic in
// PHY loopback (LinkSettings null) or the given loopback; 0xC86B8022 when
// the state was missing. The port's EEE support is restored.
KEP_STATUS BroxGenericTestEee(BROX_ADAPTER_NODE *Node, KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);

// The external PHY's cable test: the four pairs' worst reflections in
// meters (pair A in Distances[3], D in Distances[0]) and whether the cable
// is good; 1 when the measurement finished, 0 when it did not within 20 s.
#define BROX_TDR_PAIRS 4u
uint32_t _BroxRunExternalPhyTdr(BROX_ADAPTER_NODE *Node, uint32_t *Distances, uint8_t *CableGood);
// The cable quality from the external PHY's cable test: a good cable is
// the good quality with a clear record ("Final Result: Channel Good\n");
// for a bad one the PHY's cable status register (30.0xC800: 4 short, 7
// open, 1-3 not measured; three bits a pair, pair A lowest) gives each
// faulty pair with its length, counted, the nearest within 100 m the worst
// fault, and the fault quality; a pair not measured before any fault is
// the worst fault alone and gives 0xC86B6010, as does a test that does not
// finish. With no faulty pair the quality is the good one.
KEP_STATUS _BroxExternalPhyCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// ---- Tunnel tests ---------------------------------------------------------------------

// The UDP port both VXLAN tests open for the tunnel.
#define BROX_VXLAN_TEST_PORT 1023u
// Adds the VXLAN tunnel on the test port and points the adapter's VXLAN
// port at it (the tunnel's index out); an operation the family does not
// have counts as done; 0 or 0xC86B7024, with the failing operation's line.
KEP_STATUS _BroxAddVxlanTunnel(BROX_ADAPTER_NODE *Node, uint8_t *TunnelIndex);
// Removes the tunnel: 0 (also when the family has no such operation) or 0xC86B7024.
KEP_STATUS _BroxRemoveVxlanTunnel(BROX_ADAPTER_NODE *Node, uint8_t TunnelIndex);
// Frees a receive queue's resources and disables it.
void _BroxReleaseReceiveQueue(BROX_ADAPTER_NODE *Node, uint32_t Queue);

KEP_STATUS _BroxGenericTestNvgreFiltering(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestVxlanFiltering(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                          KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestNvgreOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestVxlanOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
