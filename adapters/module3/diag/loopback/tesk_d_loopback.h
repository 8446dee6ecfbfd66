// The 10-gigabit loopback engine and the loopback tests built on it: the
// test in a given mode, the MAC, PHY and transceiver tests and the
// preconfigured forms the library's loopback and extended loopback tests
// ask for.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "tesk_d_facts.h"

// Whether a PHY type loops the port back in the PHY (slot 19 installed):
// the copper PHYs and the external 1-gigabit PHYs.
inline bool _BroxTeskHasPhyLoopback(uint32_t PhyType)
{
    return PhyType == TESK_DIAG_PHY_COPPER_TDR || PhyType == TESK_DIAG_PHY_COPPER_AQ ||
           PhyType == TESK_DIAG_PHY_FW_COPPER || PhyType == TESK_DIAG_PHY_EXTERNAL ||
           PhyType == TESK_DIAG_PHY_EXTERNAL_B;
}

// Slot 2: lock-step runs in the loop the link settings ask for, once the
// link state shows that loop.
KEP_STATUS _BroxTeskLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag);
// Slot 18: the engine in the given loopback mode.
KEP_STATUS _BroxTeskTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode);
// Slots 21, 19 and 23: the MAC, PHY and transceiver loops.
KEP_STATUS _BroxTeskTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxTeskTestPhyLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
KEP_STATUS _BroxTeskTestTcvrLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                     KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                     int32_t *StopFlag);

// The family's preconfigured parameter set: the 40-gigabit family's with
// up to ten missing packets allowed.
BROX_TXRX_PARAMETERS _BroxTeskPreconfiguredParameters(void);
// Slots 48 and 49: the MAC, PHY or transceiver loopback test (48), the
// library's TSO test (49).
KEP_STATUS _BroxTeskPreconfiguredLoopbackTest(BROX_ADAPTER_NODE *Node, uint8_t Phy, bool Tso, int32_t *StopFlag);
KEP_STATUS _BroxTeskPreconfiguredLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);
KEP_STATUS _BroxTeskPreconfiguredExtendedLoopback(BROX_ADAPTER_NODE *Node, uint8_t Phy, int32_t *StopFlag);
