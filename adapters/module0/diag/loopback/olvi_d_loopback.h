// The 1-gigabit traffic tests of the diagnostics library: the loopback
// engine behind the library's loopback entries, the fixed-mode loopback
// tests and the preconfigured loopback tests.
#pragma once

#include <cstdint>

#include "broxapi.h"

// Slot 2: the loopback engine (the link settings carry the loopback mode).
KEP_STATUS _BroxOlviLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                             uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag);
// Slot 18 and the fixed-mode slots 21 (MAC), 19 (PHY) and 23 (transceiver).
KEP_STATUS _BroxOlviTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t LoopbackMode);
KEP_STATUS _BroxOlviTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxOlviTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxOlviTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag);
// Slots 48 and 49: the preconfigured loopback and its extended (TSO) form.
KEP_STATUS _BroxOlviPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);
KEP_STATUS _BroxOlviPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);

// Slot 81: the external loopback at 10, 100 and 1000 Mb/s (MAC id 72: and
// 2500 Mb/s); Parameters points to the packet counts by speed.
KEP_STATUS _BroxOlviTestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText,
                                         int32_t *StopFlag);
KEP_STATUS _BroxQ71TestExternalLoopback(BROX_ADAPTER_NODE *Node, void *Parameters, char *ResultText,
                                        int32_t *StopFlag);

// Installs the traffic tests' slots of an opened node.
void _BroxOlviInstallLoopbackTests(BROX_ADAPTER_NODE *Node);
