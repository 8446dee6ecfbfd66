// The cable tests (time-domain reflectometry) of the simulated PHYs: what
// each PHY's TDR reports of the cable the host description plugs into its
// port (SimAdapter::cable). A pulse sent down a pair comes back from the
// first impedance step: an open end reflects it in phase, a short inverted,
// and a well-terminated far end not at all. Each PHY turns the echo's delay
// into its own register units, given with each function below.
#pragma once

#include <cstdint>
#include <vector>

#include "sim_host.h"

// Whether the pair reflects as an open or a short (a mismatch does not).
bool SimPhyTdrFaulted(const SimCablePair &pair);

// The m88 virtual cable tester of the older MACs (one 16-bit word a pair,
// selected by the page register): bits 14:13 the pair's status (00 good,
// 01 short, 10 open), bits 7:0 the echo's delay in samples, which the
// PHY's makers convert to meters as samples x 0.8018 - 28.751 (the delay
// includes the PHY's own 28.751 m of internal path). A good pair reports no
// echo (delay 0).
uint16_t SimPhyTdrM88Word(const SimCablePair &pair);

// The m88 cable tester of the later MACs (page 7): a 4-bit termination code
// per pair (1 good, 2 open, 3 short between the pair's wires) and a word per
// pair whose low byte is the distance in meters (the far end's for a good
// pair).
uint8_t SimPhyTdrM88Code(const SimCablePair &pair);
uint16_t SimPhyTdrM88Distance(const SimCablePair &pair);

// The ZAV PHY's tester (register 29), which looks down pair A only: bit 10
// short, bit 9 open, bits 8:0 the distance in counts of 0.8 m (rounded; 0
// for a good pair). Unsteady adds the reading's number to the count, so
// that no two readings agree.
uint16_t SimPhyTdrZavWord(const SimCablePair &pair, uint32_t unsteady);

// The Nistrum PHYs' capture of one pulse down a pair, as the MAC receives
// it: 2,048-byte packets of signed samples, the first starting with the
// start mark 0x7F, then 18 samples of the line's DC level and the echo's
// 251 samples; every sample after them at the DC level. The echo has one
// reflection at the sample of the fault's delay (0.8 m a sample from
// sample 2 on near the PHY, 0.8141 m a sample after 4.2 m at sample 7):
// in phase for an open end, inverted for a short, none for a good pair; a
// fault within the first five samples spreads over all five. Short
// gives one packet ending 100 bytes after the mark and nothing after it.
struct SimPhyTdrCapture {
    std::vector<uint8_t> first;  // the mark and the echo
    std::vector<uint8_t> rest;   // each later packet: the DC level
    uint32_t packets = 0;        // in all, the first included (256 KB)
};
SimPhyTdrCapture SimPhyTdrNistrumCapture(const SimCablePair &pair, bool shortCapture);

// The firmware-run cable test of the J63 PHY: the same termination codes
// (1 okay, 2 open, 3 short within the pair) and a length byte in meters.
uint8_t SimPhyTdrTerminationCode(const SimCablePair &pair);
uint8_t SimPhyTdrLength(const SimCablePair &pair);

// The cable test of the plain clause-45 PHY ("mdio"), in device 30: a
// 3-bit status per pair, four bits apart (pair A in bits 2-0 of the status
// register: 0 good, 4 short, 7 open), and a word per pair whose high byte
// is the distance in meters of its worst reflection (0 for a good pair).
uint16_t SimPhyTdrExternalStatus(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS]);
// The same with the pairs whose nibble of Errors is not 0 reporting that
// nibble's low 3 bits instead (1 to 3: the pair could not be measured).
uint16_t SimPhyTdrExternalStatusWithErrors(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS], uint16_t Errors);
uint16_t SimPhyTdrExternalDistance(const SimCablePair &Pair);

// The copper PHY's own TDR (device 30 registers 17 to 21): a 4-bit result
// per pair (pair A in bits 3-0: 0 good, 2 open, 3 short; bit 1 marks a
// fault) and each pair's length in tenths of a meter to its fault (0 for a
// good pair).
uint16_t SimPhyTdrOwnResults(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS]);
uint16_t SimPhyTdrOwnLength(const SimCablePair &Pair);
// The LSI tester's analysis word of a pair (one read of register 31 a
// pair): bits 15:14 10 open or short, 01 mismatched, 00 good; bits 9:2 the
// meters to the reflection (the far end's for a good pair); bits 1:0 the
// pair's index.
uint16_t SimPhyTdrLsiWord(const SimCablePair &Pair, uint32_t Index);
// The LSI tester's later (indirect) form: a 4-bit termination code a pair
// (1 well terminated, 2 open, 3 short; a mismatch reads well terminated);
// the meters are SimPhyTdrLength's.
uint8_t SimPhyTdrLsiExCode(const SimCablePair &Pair);
// The Ath tester's status word of a pair (register 28): bits 9:8 00 good,
// 01 short, 10 open; bits 7:0 the meters (the far end's for a good pair).
uint16_t SimPhyTdrAthWord(const SimCablePair &Pair);
// The 88EC022 tester's word of a pair (page 5 registers 16 to 19): 0 for a
// good pair; a fault's echo delay in counts in bits 7:0, (meters + 8.751) /
// 0.8018 rounded, never a whole 16 (the tester flags a fault by the low
// four bits), and bit 15 for an open.
uint16_t SimPhyTdrEc022Word(const SimCablePair &Pair);
