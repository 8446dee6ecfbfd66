// The Nistrum PHYs' (PHY types 4 and 6) TDR settings and register dump:
// the process-wide thresholds and raw-capture flag, and the dump of the
// PHY's TDR registers to "RegDump.txt" in the current directory.
#pragma once

#include <cstdint>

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

// Puts the thresholds and the capture flag back as a new process has them.
void _BroxOlviNistrumResetStateForTest(void);
