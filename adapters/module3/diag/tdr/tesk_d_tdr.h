// The 10-gigabit cable tests of slot 44: the copper PHY's own TDR
// registers, the external PHY's firmware-run test and the J63 firmware's
// cable test.
#pragma once

#include <cstdint>

#include "broxapi.h"

// The J63 cable test's answer: a termination code and a length in meters
// a pair (pairs A to D).
#define TESK_TDR_CODE_INVALID 0u
#define TESK_TDR_CODE_OKAY 1u
#define TESK_TDR_CODE_OPEN 2u
#define TESK_TDR_CODE_INTRA_SHORT 3u
#define TESK_TDR_CODE_INTER_SHORT 4u

// Starts the firmware's cable test and waits for its result: 1 for a null
// node or output, 0xC86B6010 when it cannot be started or read, did not
// start or did not finish; else 0 with the codes and lengths.
KEP_STATUS _BroxJ63PerformTdrCheck(BROX_ADAPTER_NODE *Node, uint8_t *TerminationCodes, uint8_t *Lengths);
// Slot 44 of the J63 (MAC type 0x30007).
KEP_STATUS _BroxJ63GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);

// The copper PHY's own cable test (device 30): starts it, waits for it
// (0xC86B6010 when it never finishes) and gives each pair's length in
// tenths of a meter (pairs A to D) and whether the cable is good.
KEP_STATUS _BroxTeskPerformTdr(BROX_ADAPTER_NODE *Node, uint16_t *Lengths, bool *CableGood);
// Slot 44 of the copper PHY with its own TDR registers.
KEP_STATUS _BroxTeskGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// Slot 44 of the external copper PHYs whose firmware runs the cable test.
KEP_STATUS _BroxTeskGetCableQualityAq(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// Resets the port's PHY after a cable test (the shared code's PHY reset).
void _BroxTeskResetCablePhy(BROX_ADAPTER_NODE *Node);
