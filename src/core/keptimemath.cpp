// Arithmetic on time quantities {value, exponent in powers of 1000}.
#include <cstdint>
#include <limits>

#include "keptimesync.h"

namespace {
constexpr uint64_t kStep = 1000;
constexpr uint64_t kLargestBeforeStep = std::numeric_limits<uint64_t>::max() / kStep;
} // namespace

KEP_STATUS KepFrequencyToPeriod(uint64_t Frequency, int32_t Exponent, KEP_TIME_QUANTITY *Period)
{
    if (Period == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (Exponent < -1) {
        Period->Value = 0;
        Period->Exponent = 0;
        return KEP_INVALID_PARAMETER;
    }
    uint64_t numerator = kStep;
    int64_t exponent = static_cast<int64_t>(Exponent) + 1;
    Period->Exponent = static_cast<uint32_t>(exponent);
    if (Frequency == 0) {
        Period->Value = 0;
        return KEP_INVALID_PARAMETER;
    }
    // Each step denotes the same amount one unit finer.
    while (exponent != 0 && numerator % Frequency != 0 && numerator <= kLargestBeforeStep) {
        numerator *= kStep;
        exponent--;
    }
    Period->Exponent = static_cast<uint32_t>(exponent);
    Period->Value = numerator / Frequency;
    return KEP_SUCCESS;
}

KEP_STATUS KepNormalizeTimeUnits(KEP_TIME_QUANTITY *First, KEP_TIME_QUANTITY *Second)
{
    if (First == nullptr || Second == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_TIME_QUANTITY *coarse = First->Exponent > Second->Exponent ? First : Second;
    const KEP_TIME_QUANTITY *fine = coarse == First ? Second : First;
    uint64_t value = coarse->Value;
    for (uint32_t e = coarse->Exponent; e > fine->Exponent; e--) {
        if (value > kLargestBeforeStep) {
            return KEP_INVALID_PARAMETER;
        }
        value *= kStep;
    }
    coarse->Value = value;
    coarse->Exponent = fine->Exponent;
    return KEP_SUCCESS;
}

uint64_t KepDivideTimeValues(uint64_t Base, uint32_t BaseExponent, uint64_t Value, uint32_t ValueExponent)
{
    if (Base == 0) {
        return 0;
    }
    using Wide = unsigned __int128;
    const Wide largestQuotient = std::numeric_limits<uint64_t>::max();
    Wide value = Value;
    for (uint32_t e = ValueExponent; e > BaseExponent; e--) {
        // Once the value is this large the quotient no longer fits.
        if (value > static_cast<Wide>(-1) / kStep || value / Base > largestQuotient) {
            return std::numeric_limits<uint64_t>::max();
        }
        value *= kStep;
    }
    for (uint32_t e = ValueExponent; e < BaseExponent; e++) {
        value /= kStep;
    }
    Wide quotient = value / Base;
    return quotient > largestQuotient ? std::numeric_limits<uint64_t>::max() : static_cast<uint64_t>(quotient);
}
