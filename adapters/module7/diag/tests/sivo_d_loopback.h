// The 100-gigabit loopback engine and the loopback tests built on it.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The packets one loopback run sends, and the request from which on the
// retry limit grows with it.
#define SIVO_DIAG_LOOPBACK_PACKETS 5000u
#define SIVO_DIAG_LOOPBACK_SCALED_RETRIES_FROM 20000u
#define SIVO_DIAG_LOOPBACK_RETRIES 3u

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
