// The Nistrum TDR's analysis of one capture (the echo of a pulse after the
// capture's start mark, sampled as signed bytes) and the average of a
// pair's eight analysed captures.
#include <cmath>
#include <cstdlib>

#include "kepos_debug.h"
#include "olvi_d_tdr_nistrum.h"
#include "olvi_d_tdr_nistrum_tables.h"

namespace {

// Classifies one capture as short, open or good, and boils eight such verdicts down to one for the
// pair. The analysis finds the start mark, measures the DC level, unpacks the echo and then tests
// for a dip, a strong near-end pulse and a peak, in that order; the first match ends it.
// Thresholds come from the process-wide settings, which it fills with the defaults if nobody has
// set them. The averaging works only on the results' kinds, distances and amplitudes, so it needs
// eight filled entries but no capture.
constexpr uint32_t kCategory = 0x100000u;
constexpr uint8_t kStartMark = 0x7F;
// The furthest byte used is 19 + 250 = 269 after the mark. Raising the echo offset or the last
// sample means raising this as well, or the unpacking could run past the capture.
constexpr uint32_t kBytesAfterMark = 270;
constexpr uint32_t kDcFirst = 5;
constexpr uint32_t kDcSamples = 10;
constexpr int32_t kDcLimit = 100;
constexpr uint32_t kEchoOffset = 19;
constexpr uint32_t kLastEcho = 250;     // echo samples 0 to 250
// Starts right after the near-end samples 0 to 4, which are judged by their sum instead.
constexpr uint32_t kFirstSearched = 5;  // the peak and dip are looked for from here
constexpr uint32_t kNearSamples = 5;    // the near-end samples 0 to 4
// Samples are signed bytes, -128 to 127. One below -125 or above 125 is nearly at the end of that
// range and is taken as a fault whatever the scaled limit says.
constexpr int32_t kShortFloor = -125;
constexpr int32_t kOpenCeiling = 125;
constexpr int32_t kNeighbourSpread = 3;
constexpr double kAverageWindowMeters = 14.0;
// The thresholds by their place: 1 the near-end pulse limit, 5 the short
// and 6 the open percentage.
constexpr uint32_t kNearLimit = 0;
constexpr uint32_t kShortPercent = 4;
constexpr uint32_t kOpenPercent = 5;

struct Echo {
    int32_t s[kLastEcho + 1];
    int32_t Dc;
};

uint32_t FirstMaximum(const Echo &Samples, uint32_t First, uint32_t Last)
{
    uint32_t at = First;
    for (uint32_t i = First + 1; i <= Last; i++) {
        // The strict comparison keeps the earliest of equal samples. A flat top is therefore
        // reported by its first sample, and the distance lookup only has to count forwards from
        // there.
        if (Samples.s[i] > Samples.s[at]) {
            at = i;
        }
    }
    return at;
}

uint32_t FirstMinimum(const Echo &Samples, uint32_t First, uint32_t Last)
{
    uint32_t at = First;
    for (uint32_t i = First + 1; i <= Last; i++) {
        if (Samples.s[i] < Samples.s[at]) {
            at = i;
        }
    }
    return at;
}

// The meters of an echo at sample P: a peak at the last sample or flat up
// to it is at the far end; flat over three samples the middle one, over two
// half way between; otherwise the sample and its neighbours weighted by
// their amplitudes above DC when the neighbours are alike and not both
// below it, else the sample's own meters.
double MetersAt(const Echo &Samples, uint32_t P)
{
    if (P >= kLastEcho) {
        return kOlviNistrumMeters[kLastEcho];
    }
    uint32_t run = 1;
    // The bound is tested before the sample is read, so the count stops at sample 250.
    while (P + run <= kLastEcho && Samples.s[P + run] == Samples.s[P]) {
        run++;
    }
    if (P + run - 1 >= kLastEcho) {
        return kOlviNistrumMeters[kLastEcho];
    }
    if (run >= 3) {
        return kOlviNistrumMeters[P + 1];
    }
    if (run == 2) {
        return (kOlviNistrumMeters[P] + kOlviNistrumMeters[P + 1]) / 2;
    }
    // Sample 0 has no left neighbour, so it must leave before P - 1 is formed. P + 1 is in range
    // because the last sample has already returned.
    if (P == 0) {
        return kOlviNistrumMeters[0];
    }
    const int32_t before = Samples.s[P - 1] - Samples.Dc;
    const int32_t at = Samples.s[P] - Samples.Dc;
    const int32_t after = Samples.s[P + 1] - Samples.Dc;
    if (std::abs(Samples.s[P - 1] - Samples.s[P + 1]) < kNeighbourSpread && !(before < 0 && after < 0)) {
        // With amplitudes of 10, 20 and 11 the meters are weighted 10, 20 and 11 and divided by
        // 41, which pulls the result slightly towards the later sample. If all three lie exactly
        // at DC the sum is 0, and the division is skipped.
        const double weights = std::abs(before) + std::abs(at) + std::abs(after);
        if (weights > 0) {
            return (std::abs(before) * kOlviNistrumMeters[P - 1] + std::abs(at) * kOlviNistrumMeters[P] +
                    std::abs(after) * kOlviNistrumMeters[P + 1]) /
                   weights;
        }
    }
    return kOlviNistrumMeters[P];
}

void Found(OLVI_NISTRUM_RESULT *Result, uint32_t Kind, double Meters, uint32_t Index, int32_t Amplitude,
           int32_t Threshold)
{
    Result->Kind = Kind;
    // Whole meters, with the fraction cut off. Negative meters become 0, since converting a
    // negative double to an unsigned type is undefined.
    Result->Distance = Meters > 0 ? static_cast<uint32_t>(Meters) : 0;
    Result->Index = Index;
    Result->Amplitude = Amplitude;
    Result->Threshold = Threshold;
    Result->AmplitudeAverage = Amplitude;
}

} // namespace

// On failure Result is left zeroed, so its kind is undetermined. A successful analysis yields only
// good, open or short; the impedance kind is never set here.
KEP_STATUS _BroxOlviNistrumTdrAnalyze(const uint8_t *Capture, uint32_t Length, OLVI_NISTRUM_RESULT *Result)
{
    if (!_BroxOlviNistrumThresholdsSet()) {
        _BroxOlviNistrumSetThresholds(nullptr);
    }
    uint32_t thresholds[OLVI_NISTRUM_THRESHOLDS] = {};
    _BroxOlviNistrumGetThresholds(thresholds);
    *Result = {};
    uint32_t mark = 0;
    while (mark < Length && Capture[mark] != kStartMark) {
        mark++;
    }
    // The first test keeps the subtraction from wrapping. With 300 bytes, a mark at 29 leaves
    // exactly 270 and passes, while one at 30 leaves 269 and fails.
    if (mark >= Length || Length - mark - 1 < kBytesAfterMark) {
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    const uint8_t *raw = Capture + mark;
    int32_t sum = 0;
    for (uint32_t i = kDcFirst; i < kDcFirst + kDcSamples; i++) {
        // The cast restores the sign: a raw byte of 0xFB counts as -5, not 251.
        sum += static_cast<int8_t>(raw[i]);
    }
    Echo echo = {};
    // The ten samples 5 to 14 after the mark give the level; integer division cuts towards zero,
    // so a sum of -57 gives -5.
    echo.Dc = sum / static_cast<int32_t>(kDcSamples);
    if (std::abs(echo.Dc) > kDcLimit) {
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    for (uint32_t i = 0; i <= kLastEcho; i++) {
        echo.s[i] = static_cast<int8_t>(raw[kEchoOffset + i]);
    }
    const int32_t dc = echo.Dc;
    const uint32_t h = FirstMaximum(echo, kFirstSearched, kLastEcho);
    uint32_t l = FirstMinimum(echo, kFirstSearched, kLastEcho);
    // No later sample lies below the first one, so there is no dip; index 0 then picks the first
    // sample and the first table entry for the short test.
    if (echo.s[l] >= echo.s[0]) {
        l = 0;
    }
    Result->Peak = echo.s[h];
    Result->Minimum = echo.s[l];

    const double shortLimit = thresholds[kShortPercent] / 100.0 * kOlviNistrumShortThreshold[l];
    // Both sides are relative to DC and a dip is negative. If the table entry were -40, 75 percent
    // would give -30; a sample of -30 at a DC level of 5 is -35, deep enough for a short. This
    // test comes first, so a capture with both a dip and a peak is reported as a short.
    if (shortLimit >= echo.s[l] - dc || echo.s[l] < kShortFloor) {
        const double meters = MetersAt(echo, l);
        KepDebugPrint(kCategory, "Short at %.1f meters\n", meters);
        Found(Result, OLVI_NISTRUM_KIND_SHORT, meters, l, echo.s[l] - dc, static_cast<int32_t>(shortLimit));
        return KEP_SUCCESS;
    }
    int32_t near = 0;
    for (uint32_t i = 0; i < kNearSamples; i++) {
        near += echo.s[i];
    }
    // The sum holds the DC level once per sample, so it is taken off five times: samples adding up
    // to 250 at a DC level of 5 leave 225, above the default limit of 200. This sum, not a single
    // sample, becomes the result's amplitude.
    near -= static_cast<int32_t>(kNearSamples) * dc;
    KepDebugPrint(kCategory, "PulseNear0 substract DC Value %d", std::abs(near));
    if (static_cast<uint32_t>(std::abs(near)) > thresholds[kNearLimit]) {
        const uint32_t position = FirstMaximum(echo, 0, kNearSamples - 1);
        const double meters = kOlviNistrumMeters[position];
        KepDebugPrint(kCategory, "OpenS at %.1f meters\n", meters);
        Found(Result, near <= 0 ? OLVI_NISTRUM_KIND_SHORT : OLVI_NISTRUM_KIND_OPEN, meters, position, near,
              static_cast<int32_t>(thresholds[kNearLimit]));
        return KEP_SUCCESS;
    }
    const double openLimit = thresholds[kOpenPercent] / 100.0 * kOlviNistrumOpenThreshold[h];
    // Good needs both conditions: a peak of 126 is an open even when it lies under the scaled
    // limit.
    if (echo.s[h] - dc < openLimit && echo.s[h] <= kOpenCeiling) {
        KepDebugPrint(kCategory, "No problem found in channel\n");
        Found(Result, OLVI_NISTRUM_KIND_GOOD, 0, h, echo.s[h] - dc, static_cast<int32_t>(openLimit));
        return KEP_SUCCESS;
    }
    const double meters = MetersAt(echo, h);
    KepDebugPrint(kCategory, "Open at %.1f meters\n", meters);
    Found(Result, OLVI_NISTRUM_KIND_OPEN, meters, h, echo.s[h] - dc, static_cast<int32_t>(openLimit));
    return KEP_SUCCESS;
}

void _BroxOlviNistrumTdrGetAverageResults(const OLVI_NISTRUM_RESULT *Iterations, OLVI_NISTRUM_RESULT *Average)
{
    double mean = 0;
    // All eight distances enter the mean, outliers and undefined kinds too; the window below is
    // then laid around it. Seven at 30 and one at 90 give 37.5: the 30s are 7.5 away and stay, the
    // 90 is dropped, and the pair reports 30.
    for (uint32_t i = 0; i < OLVI_NISTRUM_ITERATIONS; i++) {
        mean += Iterations[i].Distance;
    }
    mean /= OLVI_NISTRUM_ITERATIONS;
    // Per kind (1 to 4): the iterations near the mean, their distances and amplitudes.
    uint32_t counts[OLVI_NISTRUM_KIND_SHORT + 1] = {};
    double meters[OLVI_NISTRUM_KIND_SHORT + 1] = {};
    double amplitudes = 0;
    for (uint32_t i = 0; i < OLVI_NISTRUM_ITERATIONS; i++) {
        const OLVI_NISTRUM_RESULT &iteration = Iterations[i];
        // Widely split distances can lose every iteration: four at 0 and four at 60 have a mean of
        // 30, all are 30 away, and the pair ends undetermined.
        if (std::fabs(iteration.Distance - mean) > kAverageWindowMeters) {
            continue;
        }
        // Also guards the arrays below, which are indexed by kind and have room for 0 to 4.
        if (iteration.Kind < OLVI_NISTRUM_KIND_GOOD || iteration.Kind > OLVI_NISTRUM_KIND_SHORT) {
            KepDebugPrint(kCategory,
                          "_BroxOlviNistrumTdrGetAverageResults: Error ChannelStatus of iteration %u is undefined\n",
                          i);
            continue;
        }
        counts[iteration.Kind]++;
        meters[iteration.Kind] += iteration.Distance;
        if (iteration.Kind == OLVI_NISTRUM_KIND_GOOD || iteration.Kind == OLVI_NISTRUM_KIND_IMPEDANCE) {
            amplitudes += iteration.AmplitudeAverage;
        }
    }
    const uint32_t k = counts[OLVI_NISTRUM_KIND_GOOD];
    const uint32_t l = counts[OLVI_NISTRUM_KIND_IMPEDANCE];
    const uint32_t o = counts[OLVI_NISTRUM_KIND_OPEN];
    const uint32_t m = counts[OLVI_NISTRUM_KIND_SHORT];
    uint32_t kind = OLVI_NISTRUM_KIND_UNDETERMINED;
    // A kind needs four iterations, with at most one of each rival among short, good and open. Six
    // shorts, one good and one open make a short; four shorts and two opens stay undetermined.
    // Impedance is not counted as a rival, so four shorts beside four impedance results still make
    // a short.
    if (m >= 4 && k <= 1 && o <= 1) {
        kind = OLVI_NISTRUM_KIND_SHORT;
    } else if (k >= 4 && m <= 1 && o <= 1) {
        kind = OLVI_NISTRUM_KIND_GOOD;
    } else if (o >= 4 && k <= 1 && m <= 1) {
        kind = OLVI_NISTRUM_KIND_OPEN;
    } else if (l >= 4) {
        kind = OLVI_NISTRUM_KIND_IMPEDANCE;
    }
    // Only kind, distance and average amplitude are written; the other fields of Average keep what
    // the caller had in them.
    Average->Kind = kind;
    Average->Distance = kind != OLVI_NISTRUM_KIND_UNDETERMINED && counts[kind] != 0
                            ? static_cast<uint32_t>(meters[kind] / counts[kind])
                            : 0;
    // Averages the good and impedance iterations together, whichever kind won, and gives 0 when
    // there were none to divide by.
    Average->AmplitudeAverage = k + l != 0 ? amplitudes / (k + l) : 0;
}
