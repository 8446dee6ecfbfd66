// The quality of a serial link in dB, measured by the 10-gigabit MAC's
// analog lane: the eye's signal against its noise.
#pragma once

#include "ieee.h"

// The natural and the decimal logarithm computed without the math
// library (zero or negative arguments give -1e308).
double _IeeeLn(double Value);
double _IeeeLog10(double Value);

// The link quality in dB: 0xC86A2008 unless the link is up on a serial
// link mode (16 or 18, or bit 12 of the link status), 0xC86A2006 without a
// usable measurement, else the status of the link status read. The
// measurement takes 4 s.
KEP_STATUS _IeeeGetSerialLinkQuality(BROX_ADAPTER_NODE *Node, double *Quality);
