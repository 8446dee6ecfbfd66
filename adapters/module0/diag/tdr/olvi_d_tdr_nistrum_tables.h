// The Nistrum TDR's tables by echo sample: meters, short and open thresholds.
#pragma once

#define OLVI_NISTRUM_SAMPLES 252u

extern const double kOlviNistrumMeters[OLVI_NISTRUM_SAMPLES];
extern const double kOlviNistrumShortThreshold[OLVI_NISTRUM_SAMPLES];
extern const double kOlviNistrumOpenThreshold[OLVI_NISTRUM_SAMPLES];
