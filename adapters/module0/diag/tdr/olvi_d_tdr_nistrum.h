// The Nistrum PHYs' (PHY types 4 and 6) TDR: the process-wide thresholds,
// raw-capture flag and raw results, the dumps of the PHY's TDR registers
// ("RegDump.txt") and of the captures ("GcdRxPac.hex") in the current
// directory, the pulse, its capture and analysis, and the cable quality.
#pragma once

#include <cstdint>

#include "broxapi.h"
#include "kephandle.h"

#define OLVI_NISTRUM_THRESHOLDS 6u
// The thresholds: near-end pulse limits 200, 400, 60, 100; short and open
// threshold percentages 75.
void _BroxOlviNistrumSetThresholds(const uint32_t *Thresholds);
void _BroxOlviNistrumGetThresholds(uint32_t *Thresholds);
// Whether thresholds were ever set (the analysis loads the defaults when not).
bool _BroxOlviNistrumThresholdsSet(void);

// The raw-capture flag: each analysed capture is then appended to
// "GcdRxPac.hex".
void _BroxOlviNistrumEnableCapture(void);
void _BroxOlviNistrumDisableCapture(void);
bool _BroxOlviNistrumIsCaptureEnabled(void);

// Appends one line per TDR register of the PHY to "RegDump.txt"; a file
// that cannot be opened or written is logged as a failure.
void _BroxOlviNistrumDumpRegisters(KEP_ADAPTER_HANDLE Adapter);

// ---- The pulse, its capture and the analysis --------------------------------------

// Iteration and pair kinds: no problem, the averaged impedance result, open,
// short; 0 when the iterations did not agree.
#define OLVI_NISTRUM_KIND_UNDETERMINED 0u
#define OLVI_NISTRUM_KIND_GOOD 1u
#define OLVI_NISTRUM_KIND_IMPEDANCE 2u
#define OLVI_NISTRUM_KIND_OPEN 3u
#define OLVI_NISTRUM_KIND_SHORT 4u
#define OLVI_NISTRUM_ITERATIONS 8u
#define OLVI_NISTRUM_PAIRS 4u
#define OLVI_NISTRUM_CAPTURE_BYTES (256u * 1024u)
#define OLVI_NISTRUM_PACKET_BYTES 2048u

// What one analysed capture, or the average of a pair's eight, found.
typedef struct {
    uint32_t Distance;   // meters
    uint32_t Kind;       // OLVI_NISTRUM_KIND_*
    uint32_t Index;      // the echo sample chosen
    int32_t Amplitude;   // of that sample above DC
    int32_t Threshold;   // the threshold it was held against
    int32_t Peak;        // the highest echo sample
    int32_t Minimum;     // the lowest (the dip), or the first sample without one
    double Weights[2];   // the pair result's amplitude weights
    double AmplitudeAverage;
} OLVI_NISTRUM_RESULT;

// Waits for the PHY's link (register 17 bit 10) to come up (State 1, at
// most 1,000 reads) or go down (0, at most 960), 1 us apart; 0xC86B6010
// when it did not.
KEP_STATUS _BroxOlviWaitForPhyLink(KEP_ADAPTER_HANDLE Adapter, uint32_t State);
// Puts the PHY into its TDR mode; 0xC86B6012 when it would not get there.
KEP_STATUS _BroxOlviNistrumTdrSetup(BROX_ADAPTER_NODE *Node);
// One pulse of type 0 to 3 (the pair) and the packets captured after it,
// appended to the buffer (OLVI_NISTRUM_CAPTURE_BYTES); Length out the bytes
// captured. 0xC86B6010 when nothing was captured.
KEP_STATUS _BroxOlviNistrumTdrPulseAndExtract(BROX_ADAPTER_NODE *Node, uint32_t PulseType, uint8_t *Capture,
                                              uint32_t *Length);
// Analyses one capture; 0xC86B6010 without a start mark and 270 bytes
// after it, or with a DC level beyond +-100.
KEP_STATUS _BroxOlviNistrumTdrAnalyze(const uint8_t *Capture, uint32_t Length, OLVI_NISTRUM_RESULT *Result);
// Averages a pair's eight iterations into Average (its kind, distance and amplitude).
void _BroxOlviNistrumTdrGetAverageResults(const OLVI_NISTRUM_RESULT *Iterations, OLVI_NISTRUM_RESULT *Average);
// The TDR of one pair (0 to 3): eight analysed captures out of at most 50
// attempts, averaged into Result.
KEP_STATUS _BroxOlviNistrumTdr(BROX_ADAPTER_NODE *Node, uint32_t Pair, OLVI_NISTRUM_RESULT *Result);
// Slot 44 of PHY types 4 and 6.
KEP_STATUS _BroxOlviNistrumGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details);
// Combines the four pair results into the quality and details; the status
// of the cable quality (Status, the last pair run's, when nothing failed).
KEP_STATUS _BroxOlviNistrumReportCableQuality(const OLVI_NISTRUM_RESULT *Pairs, KEP_STATUS Status, uint32_t *Quality,
                                              BROX_CABLE_QUALITY *Details);
// The quality of 1 to 4 pairs of the averaged impedance kind (6 to 3);
// 0xC86B6010 for another count.
KEP_STATUS _BroxOlviNistrumQualityFromCount(uint32_t Count, uint32_t *Quality);

// The raw results of the last runs: Count out 8, and per pair p and
// iteration i (element p x 8 + i) the kind, distance, sample index, peak,
// minimum and threshold.
void _BroxOlviNistrumGetRawResults(uint32_t *Count, uint32_t *Kinds, uint32_t *Distances, uint32_t *Indexes,
                                   uint32_t *Peaks, uint32_t *Minimums, uint32_t *Thresholds);
void _BroxOlviNistrumSaveRawResults(uint32_t Pair, const OLVI_NISTRUM_RESULT *Iterations);
// Appends the capture to "GcdRxPac.hex" followed by 15 asterisks; false
// when the file could not be opened or written.
bool _BroxOlviNistrumDumpCapture(const uint8_t *Capture, uint32_t Length);

// Puts the thresholds and the capture flag back as a new process has them.
void _BroxOlviNistrumResetStateForTest(void);
