// What the simulated PHYs' cable testers read off a described cable
// (sim_phy_tdr.h).
#include "sim_phy_tdr.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The m88 tester's sample: 0.8018 m of cable per sample of echo delay,
// after 28.751 m of the PHY's own path.
constexpr double kM88MetersPerSample = 0.8018;
constexpr double kM88InternalMeters = 28.751;
constexpr uint16_t kM88Short = 0x2000;  // bits 14:13 = 01
constexpr uint16_t kM88Open = 0x4000;   // bits 14:13 = 10
constexpr uint16_t kM88DelayMask = 0x00FF;

constexpr uint8_t kCodeGood = 1;
constexpr uint8_t kCodeOpen = 2;
constexpr uint8_t kCodeShort = 3;

// The status registers' code a pair, four bits apart.
constexpr uint32_t kBitsPerPair = 4;

// A code a pair, four bits apart (pair A in bits 3-0): the short's or the
// open's, 0 for a good pair.
uint16_t PairNibbles(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS], uint16_t Short, uint16_t Open)
{
    uint16_t nibbles = 0;
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        const uint16_t code = Pairs[pair].state == SIM_CABLE_SHORT  ? Short
                              : Pairs[pair].state == SIM_CABLE_OPEN ? Open
                                                                    : 0;
        nibbles = static_cast<uint16_t>(nibbles | code << (kBitsPerPair * pair));
    }
    return nibbles;
}
// The 88EC022 tester's count: 0.8018 m a count after 8.751 m of its own path.
constexpr double kEc022MetersPerCount = 0.8018;
constexpr double kEc022InternalMeters = 8.751;
constexpr uint16_t kEc022Open = 0x8000;
constexpr long kEc022CountMask = 0xFF;
constexpr long kEc022FaultNibble = 0xF;

constexpr uint16_t kLsiOpenOrShort = 0x8000;  // bits 15:14 = 10
constexpr uint16_t kLsiMismatch = 0x4000;     // bits 15:14 = 01
constexpr uint32_t kLsiMetersShift = 2;
constexpr uint16_t kLsiPairMask = 0x3;

constexpr uint16_t kAthShort = 0x0100;  // bits 9:8 = 01
constexpr uint16_t kAthOpen = 0x0200;   // bits 9:8 = 10

constexpr uint8_t kLsiExWellTerminated = 1;
constexpr uint8_t kLsiExOpen = 2;
constexpr uint8_t kLsiExShort = 3;

} // namespace

bool SimPhyTdrFaulted(const SimCablePair &pair)
{
    return pair.state == SIM_CABLE_OPEN || pair.state == SIM_CABLE_SHORT;
}

uint16_t SimPhyTdrM88Word(const SimCablePair &pair)
{
    if (!SimPhyTdrFaulted(pair)) {
        return 0;
    }
    // The nearest sample of the echo's delay.
    const double samples = (pair.meters + kM88InternalMeters) / kM88MetersPerSample;
    long delay = std::lround(samples);
    if (delay > kM88DelayMask) {
        delay = kM88DelayMask;
    }
    return static_cast<uint16_t>((pair.state == SIM_CABLE_SHORT ? kM88Short : kM88Open) | delay);
}

uint16_t SimPhyTdrZavWord(const SimCablePair &pair, uint32_t unsteady)
{
    constexpr double kMetersPerCount = 0.8;
    constexpr uint16_t kShort = 0x0400;
    constexpr uint16_t kOpen = 0x0200;
    constexpr uint32_t kCountMask = 0x01FF;
    if (pair.state == SIM_CABLE_GOOD && unsteady == 0) {
        return 0;
    }
    const uint32_t count = static_cast<uint32_t>(std::lround(pair.meters / kMetersPerCount)) + unsteady;
    const uint16_t kind = pair.state == SIM_CABLE_SHORT ? kShort : pair.state == SIM_CABLE_OPEN ? kOpen : 0;
    return static_cast<uint16_t>(kind | (count & kCountMask));
}

SimPhyTdrCapture SimPhyTdrNistrumCapture(const SimCablePair &pair, bool shortCapture)
{
    constexpr uint32_t kPacketBytes = 2048;
    constexpr uint32_t kPackets = 128;  // 256 KB, what the capture holds
    constexpr uint8_t kMark = 0x7F;
    constexpr int32_t kDc = 4;
    constexpr uint32_t kEchoOffset = 19;
    constexpr uint32_t kLastSample = 250;
    constexpr uint32_t kNearSamples = 5;
    constexpr uint32_t kShortCaptureBytes = 101;
    std::vector<uint8_t> rest(kPacketBytes, static_cast<uint8_t>(kDc));
    std::vector<uint8_t> first = rest;
    first[0] = kMark;
    auto sample = [&](uint32_t index, int32_t level) {
        first[kEchoOffset + index] = static_cast<uint8_t>(static_cast<int8_t>(kDc + level));
    };
    if (pair.state != SIM_CABLE_GOOD) {
        const double meters = pair.meters;
        long at = meters <= 4.2 ? 2 + std::lround((meters - 0.1) / 0.82) : 7 + std::lround((meters - 4.2) / 0.81411);
        at = std::max(2L, std::min(static_cast<long>(kLastSample), at));
        const bool open = pair.state == SIM_CABLE_OPEN;
        if (static_cast<uint32_t>(at) < kNearSamples) {
            for (uint32_t i = 0; i < kNearSamples; i++) {
                sample(i, open ? 55 : -70);
            }
            sample(static_cast<uint32_t>(at), open ? 70 : -55);
        } else {
            sample(static_cast<uint32_t>(at), open ? 100 : -120);
        }
    }
    SimPhyTdrCapture capture;
    if (shortCapture) {
        first.resize(kShortCaptureBytes);
        capture.first = std::move(first);
        capture.packets = 1;
        return capture;
    }
    capture.first = std::move(first);
    capture.rest = std::move(rest);
    capture.packets = kPackets;
    return capture;
}

uint8_t SimPhyTdrM88Code(const SimCablePair &pair) { return SimPhyTdrTerminationCode(pair); }

uint16_t SimPhyTdrM88Distance(const SimCablePair &pair) { return SimPhyTdrLength(pair); }

uint8_t SimPhyTdrTerminationCode(const SimCablePair &pair)
{
    switch (pair.state) {
    case SIM_CABLE_OPEN:
        return kCodeOpen;
    case SIM_CABLE_SHORT:
        return kCodeShort;
    default:
        return kCodeGood;
    }
}

uint8_t SimPhyTdrLength(const SimCablePair &pair)
{
    return static_cast<uint8_t>(pair.meters > SIM_CABLE_MAX_METERS ? SIM_CABLE_MAX_METERS : pair.meters);
}

uint16_t SimPhyTdrExternalStatus(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS])
{
    constexpr uint16_t kStatusShort = 4;
    constexpr uint16_t kStatusOpen = 7;
    return PairNibbles(Pairs, kStatusShort, kStatusOpen);
}

uint16_t SimPhyTdrExternalStatusWithErrors(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS], uint16_t Errors)
{
    constexpr uint16_t kNibble = 0xF;
    constexpr uint16_t kStatusBits = 0x7;
    uint16_t status = SimPhyTdrExternalStatus(Pairs);
    for (uint32_t pair = 0; pair < SIM_CABLE_PAIRS; pair++) {
        const uint32_t shift = kBitsPerPair * pair;
        const uint16_t error = static_cast<uint16_t>((Errors >> shift) & kNibble);
        if (error != 0) {
            status = static_cast<uint16_t>((status & ~(kNibble << shift)) | (error & kStatusBits) << shift);
        }
    }
    return status;
}

uint16_t SimPhyTdrOwnResults(const SimCablePair (&Pairs)[SIM_CABLE_PAIRS])
{
    constexpr uint16_t kResultShort = 0x3;
    constexpr uint16_t kResultOpen = 0x2;
    return PairNibbles(Pairs, kResultShort, kResultOpen);
}

uint16_t SimPhyTdrOwnLength(const SimCablePair &Pair)
{
    constexpr uint32_t kTenthsPerMeter = 10;
    return Pair.state == SIM_CABLE_GOOD ? 0 : static_cast<uint16_t>(SimPhyTdrLength(Pair) * kTenthsPerMeter);
}

uint16_t SimPhyTdrExternalDistance(const SimCablePair &Pair)
{
    constexpr uint32_t kMetersShift = 8;
    return !SimPhyTdrFaulted(Pair) ? 0 : static_cast<uint16_t>((Pair.meters & 0xFFu) << kMetersShift);
}

uint16_t SimPhyTdrLsiWord(const SimCablePair &Pair, uint32_t Index)
{
    const uint16_t status = SimPhyTdrFaulted(Pair)               ? kLsiOpenOrShort
                            : Pair.state == SIM_CABLE_MISMATCH ? kLsiMismatch
                                                               : 0;
    return static_cast<uint16_t>(status | SimPhyTdrLength(Pair) << kLsiMetersShift | (Index & kLsiPairMask));
}

uint8_t SimPhyTdrLsiExCode(const SimCablePair &Pair)
{
    switch (Pair.state) {
    case SIM_CABLE_OPEN:
        return kLsiExOpen;
    case SIM_CABLE_SHORT:
        return kLsiExShort;
    default:
        return kLsiExWellTerminated;
    }
}

uint16_t SimPhyTdrAthWord(const SimCablePair &Pair)
{
    const uint16_t status = Pair.state == SIM_CABLE_OPEN ? kAthOpen : Pair.state == SIM_CABLE_SHORT ? kAthShort : 0;
    return static_cast<uint16_t>(status | SimPhyTdrLength(Pair));
}

uint16_t SimPhyTdrEc022Word(const SimCablePair &Pair)
{
    if (!SimPhyTdrFaulted(Pair)) {
        return 0;
    }
    long count = std::lround((Pair.meters + kEc022InternalMeters) / kEc022MetersPerCount);
    if ((count & kEc022FaultNibble) == 0) {
        count++;  // the tester never reports a fault on a count of a whole 16
    }
    if (count > kEc022CountMask) {
        count = kEc022CountMask;
    }
    return static_cast<uint16_t>((Pair.state == SIM_CABLE_OPEN ? kEc022Open : 0) | count);
}
