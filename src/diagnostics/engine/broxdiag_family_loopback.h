// The loopback engine the 10-, 40- and 100-gigabit families share:
// lock-step runs in the loop the link settings ask for, started again (a
// bounded number of times) when a packet went missing after others came
// back. What differs per family is its record and, for a family that does
// not run fixed-length runs, its steps.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The packets one run sends, and the request from which on the retry limit
// grows with it.
#define BROX_FAMILY_LOOPBACK_PACKETS 5000u
#define BROX_FAMILY_LOOPBACK_SCALED_RETRIES_FROM 20000u
#define BROX_FAMILY_LOOPBACK_RETRIES 3u

struct BROX_FAMILY_LOOPBACK {
    const char *Name; // logged on entry (null: no entry line)
    // The address the lock-step packets go to.
    const uint8_t *(*Destination)(BROX_ADAPTER_NODE *Node, const KEP_LINK_SETTINGS *LinkSettings);
    // Logs the restart after a missed packet, before the adapter starts again.
    void (*Restarting)(uint64_t PacketsSent);
    // Sets the packets-sent counter the next run starts from.
    void (*Recount)(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters);
};

// How many times a run that missed a packet is started again.
uint64_t _BroxFamilyLoopbackRetryLimit(uint64_t PacketsToSend);

// The engine with the fixed-run steps of the 40- and 100-gigabit families.
KEP_STATUS _BroxFamilyLoopback(const BROX_FAMILY_LOOPBACK &Family, BROX_ADAPTER_NODE *Node,
                               BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                               uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag);

// How a family's engine prepares and ends its runs.
struct BROX_FAMILY_LOOPBACK_STEPS {
    // Before the first start: what the family sets in the parameters and on the port.
    void (*Prepare)(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters, const KEP_LINK_SETTINGS *LinkSettings);
    // After the first start (may be null): a status other than 0 ends the
    // test before any packet is sent.
    KEP_STATUS (*Started)(BROX_ADAPTER_NODE *Node, const BROX_TXRX_PARAMETERS *Parameters,
                          const KEP_LINK_SETTINGS *LinkSettings, int32_t *StopFlag);
    const char *ZeroSent;        // a run that passed without sending
    const char *HardwareErrors;  // too many receive errors
    const char *TooManyRetries;  // the retry limit reached
    // Whether a run is started again before the retry limit is checked
    // (else the limit ends the test without the restart).
    bool RestartBeforeLimit;
};

// The fixed-run steps: runs of BROX_FAMILY_LOOPBACK_PACKETS packets, a
// missed packet the engine's to retry, broadcasts accepted, the link
// ignored through the switch loop.
extern const BROX_FAMILY_LOOPBACK_STEPS kBroxFixedRunLoopbackSteps;

KEP_STATUS _BroxFamilyLoopbackWithSteps(const BROX_FAMILY_LOOPBACK &Family, const BROX_FAMILY_LOOPBACK_STEPS &Steps,
                                        BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                        KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                        const uint8_t *PacketData, int32_t *StopFlag);

// A family's loopback engine (slot 2).
typedef KEP_STATUS (*BROX_FAMILY_LOOPBACK_ENGINE)(BROX_ADAPTER_NODE *Node, BROX_TXRX_PARAMETERS *Parameters,
                                                  KEP_LINK_SETTINGS *LinkSettings, uint16_t PacketSize,
                                                  const uint8_t *PacketData, int32_t *StopFlag);

// Runs the engine in a loopback mode on the link settings, then takes the
// port out of the loop again: the link reset with no loop and the adapter
// stopped. A failed reset or stop logs its line (none when null) and
// leaves the engine's status.
KEP_STATUS _BroxFamilyLoopbackInMode(BROX_FAMILY_LOOPBACK_ENGINE Engine, BROX_ADAPTER_NODE *Node,
                                     BROX_TXRX_PARAMETERS *Parameters, KEP_LINK_SETTINGS *LinkSettings,
                                     uint16_t PacketSize, const uint8_t *PacketData, int32_t *StopFlag,
                                     uint32_t Mode, const char *ResetFailed, const char *StopFailed);
