// The generic feature tests: each exercises one offload of an adapter in
// MAC loopback (configure it, build test packets, send them, catch them
// where the feature puts them and judge what came back), and the shared
// steps they are made of. A family's hook filler stores the tests in the
// feature members of the node's function table.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxtxrx_parameters.h"

// Debug output of the tests beside the engine's progress and failure
// categories: resource failures.
#define BROX_DEBUG_FEATURE_RESOURCE 0x800000u

// Every test that sends allocates a transmit and a receive buffer of this size.
#define BROX_FEATURE_BUFFER_BYTES 16384u

// Receive descriptor word bits the tests judge.
#define BROX_RX_L4_CHECKSUM_ERROR 0x20u
#define BROX_RX_IP_CHECKSUM_ERROR 0x40u

// Offload mode bits the tests hand to KepSetOffloadMode.
#define BROX_OFFLOAD_IP_CHECKSUM 0x1u
#define BROX_OFFLOAD_TCP_CHECKSUM 0x4u
#define BROX_OFFLOAD_UDP_CHECKSUM 0x8u
#define BROX_OFFLOAD_SCTP_CRC 0x200000u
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
KEP_STATUS _BroxJudgeSctpTxCrc(uint32_t PacketCrc, uint32_t ExpectedCrc, bool CrcError);
KEP_STATUS _BroxJudgeSctpRxCrc(bool CrcError, uint32_t Pass);
KEP_STATUS _BroxGenericTestSctpTxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS _BroxGenericTestSctpRxCrcOffload(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                            KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
KEP_STATUS BroxGenericTestFlashSecurity(BROX_ADAPTER_NODE *Node);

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
