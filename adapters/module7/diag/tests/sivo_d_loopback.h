// The 100-gigabit loopback engine and the loopback tests built on it.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "broxdiag_family_loopback.h"

// The packets one loopback run sends.
#define SIVO_DIAG_LOOPBACK_PACKETS BROX_FAMILY_LOOPBACK_PACKETS

// How many times a run that missed a packet is started again.
uint64_t _BroxSivoLoopbackRetryLimit(uint64_t PacketsToSend);

// The engine of slots 18, 21 and 81 (not installed in slot 2).
KEP_STATUS _BroxSivoLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                             KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                             int32_t *StopFlag);
// Slot 18: the engine in the given loopback mode, the link reset and the
// adapter stopped afterwards. 0xC86B7015 when the adapter does not start.
KEP_STATUS _BroxSivoTestLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                 KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                 int32_t *StopFlag, uint32_t Mode);
// Slot 21: the engine in MAC loopback. 0xC86B8003 when the loop cannot be set.
KEP_STATUS _BroxSivoTestMacLoopback(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                    KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize, const uint8_t *PacketData,
                                    int32_t *StopFlag);
// Slot 81: the external loopback over the speeds of 10 Gb/s and up that
// the settings record (BROX_EXTERNAL_LOOPBACK_SETTINGS) gives counts for.
KEP_STATUS _BroxSivoExternalLoopbackTest(BROX_ADAPTER_NODE *Node, void *Settings, char *ResultText,
                                         int32_t *StopFlag);
