// The 10-gigabit cable test of serial links (slot 44): the link quality in
// dB graded 0 to 5 by the port's physical layers.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "tesk_d_facts.h"

// The physical layers whose thresholds are 19, 17.5, 16, 15 and 14 dB, and
// those whose thresholds are 21, 19.5, 18, 17 and 16 dB.
#define TESK_SERIAL_LINK_LAYERS_LOW 0x2808u
#define TESK_SERIAL_LINK_LAYERS_HIGH 0x70u

// The grade of a quality: 5 above the first threshold ... 1 above the
// last, else 0 (the comparisons are strict).
uint32_t _BroxTeskSerialLinkGrade(uint64_t PhysicalLayers, double QualityDb);
// The link quality's grade in *Quality, 5 in *Count when given: 1 for a
// null node or quality, the quality measurement's failure.
KEP_STATUS _BroxTeskGetCableQualitySerialLink(BROX_ADAPTER_NODE *Node, uint32_t *Quality, uint32_t *Count);
// Slot 44's form: the count goes into the record's first field.
KEP_STATUS _BroxTeskSerialLinkCableQualityHook(BROX_ADAPTER_NODE *Node, uint32_t *Quality,
                                               BROX_CABLE_QUALITY *Details);
// Whether the filler installs the serial-link cable test: a PHY type
// without a cable test of its own on a port with a serial physical layer.
bool _BroxTeskTakesSerialLinkCableQuality(const TESK_DIAG_FACTS &Facts);
