// The 40-gigabit loopback engine and the loopback tests built on it: the
// test in a given mode, the fixed-mode tests and the preconfigured forms
// the library's MAC and extended loopback tests ask for.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxdiag_family_loopback.h"

// The packets one loopback run sends, and the request from which on the
// retry limit grows with it (the engine the 100-gigabit family shares).
#define DORV_DIAG_LOOPBACK_PACKETS BROX_FAMILY_LOOPBACK_PACKETS
#define DORV_DIAG_LOOPBACK_SCALED_RETRIES_FROM BROX_FAMILY_LOOPBACK_SCALED_RETRIES_FROM
#define DORV_DIAG_LOOPBACK_RETRIES BROX_FAMILY_LOOPBACK_RETRIES

// How many times a run that missed a packet is started again.
uint64_t _BroxDorvLoopbackRetryLimit(uint64_t PacketsToSend);

// Slot 2.
KEP_STATUS _BroxDorvLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag);
// Slot 18: the engine in the given loopback mode.
KEP_STATUS _BroxDorvTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode);
// Slots 19 to 23.
KEP_STATUS _BroxDorvTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxDorvTestPcsPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxDorvTestSwitchLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                       KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                       const uint8_t *PacketData, int32_t *StopFlag);
KEP_STATUS _BroxDorvTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag);

// The family's preconfigured parameter set (50,000 random packets of up to
// 4,096 bytes, every one verified).
BROX_TXRX_PARAMETERS _BroxDorvPreconfiguredParameters(void);
// Slots 48 and 49: the PHY or MAC loopback test (48), the TSO test (49),
// on the preconfigured parameter set.
KEP_STATUS _BroxDorvPerformPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Tso,
                                                     int32_t *StopFlag);
KEP_STATUS _BroxDorvPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);
KEP_STATUS _BroxDorvPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);

// Slot 81: the external loopback over the speeds the settings record
// (BROX_EXTERNAL_LOOPBACK_SETTINGS) gives counts for, and one speed of it
// (a speed bit: 0x8 100 Mb/s ... 0x200 40 Gb/s).
KEP_STATUS _BroxDorvExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag);
KEP_STATUS _BroxDorvExternalLoopbackAtSpeed(BROX_ADAPTER_NODE *Node, uint32_t SpeedBit, uint32_t PacketCount,
                                            char *ResultText, int32_t *StopFlag);

// Slot 83: the link polled for the family's time-out.
bool _BroxDorvPollForValidLink(BROX_ADAPTER_NODE *Node, int32_t *StopFlag, uint32_t TimeoutMilliseconds);
