// The loopback engine the 40- and 100-gigabit families share: lock-step runs
// of a fixed number of packets in the loop the link settings ask for,
// started again (a bounded number of times) when a packet went missing
// after others came back. What differs per family is its record.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The packets one run sends, and the request from which on the retry limit
// grows with it.
#define BROX_FAMILY_LOOPBACK_PACKETS 5000u
#define BROX_FAMILY_LOOPBACK_SCALED_RETRIES_FROM 20000u
#define BROX_FAMILY_LOOPBACK_RETRIES 3u

struct BROX_FAMILY_LOOPBACK {
    const char *Name; // logged on entry
    // The address the lock-step packets go to.
    const uint8_t *(*Destination)(BROX_ADAPTER_NODE *Node, const KEP_LINK_SETTINGS *LinkSettings);
    // Logs the restart after a missed packet, before the adapter starts again.
    void (*Restarting)(uint64_t PacketsSent);
    // Sets the packets-sent counter the next run starts from.
    void (*Recount)(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
};

// How many times a run that missed a packet is started again.
uint64_t _BroxFamilyLoopbackRetryLimit(uint64_t PacketsToSend);

KEP_STATUS _BroxFamilyLoopback(const BROX_FAMILY_LOOPBACK &Family, BROX_ADAPTER_NODE *Node,
                               BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                               uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag);
