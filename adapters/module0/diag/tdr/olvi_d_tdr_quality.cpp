// The m88 PHYs' cable quality (slot 44): the TDR of the MAC id, each pair's
// status and distance, and the nearest fault; the reading of such words,
// which the Q67 PHY's cable quality shares.
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "olvi_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
// The older tester's count: 0.8018 m of cable a count after 28.751 m of
// the PHY's own path.
constexpr double kMetersPerCount = 0.8018;
constexpr double kInternalMeters = 28.751;

bool UsesLaterTester(uint64_t MacId) { return MacId > KEP_MAC_TYPE_1G_68; }

uint32_t DistanceOf(bool CountIsMeters, uint16_t Word)
{
    const uint32_t count = Word & OLVI_M88_TDR_COUNT_MASK;
    if (CountIsMeters) {
        return count;
    }
    const double meters = count * kMetersPerCount - kInternalMeters;
    return meters > 0 ? static_cast<uint32_t>(meters) : 0;
}

} // namespace

KEP_STATUS _BroxOlviM88WordsQuality(const OLVI_M88_TDR_RESULT *Result, bool CountIsMeters, uint32_t *Quality,
                                    BROX_CABLE_QUALITY *Details)
{
    BROX_CABLE_QUALITY &details = *Details;
    details = {};
    if (Result->Good) {
        KepDebugPrint(kCategory, "Final Result: Channel Good\n");
        *Quality = BROX_CABLE_QUALITY_GOOD;
        return KEP_SUCCESS;
    }
    details.WorstDistance = BROX_CABLE_NO_FAULT_DISTANCE;
    *Quality = BROX_CABLE_QUALITY_GOOD;
    bool fault = false;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint16_t word = Result->Words[pair];
        const uint32_t pairStatus = (word & OLVI_M88_TDR_STATUS_MASK) >> OLVI_M88_TDR_STATUS_SHIFT;
        const uint32_t distance = DistanceOf(CountIsMeters, word);
        details.Pairs[pair] = {pairStatus, distance};
        if (pairStatus == BROX_CABLE_FAULT_SHORT || pairStatus == BROX_CABLE_FAULT_OPEN) {
            details.FaultyPairs++;
            *Quality = BROX_CABLE_QUALITY_FAULT;
            if (!fault || distance < details.WorstDistance) {
                details.WorstFault = pairStatus;
                details.WorstDistance = distance;
            }
            fault = true;
        } else if (pairStatus == BROX_CABLE_FAULT_TEST_ERROR && !fault) {
            details.WorstFault = BROX_CABLE_FAULT_TEST_ERROR;
            details.WorstDistance = distance;
            *Quality = BROX_CABLE_QUALITY_FAULT;
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS _BroxM88GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_CABLE_QUALITY scratch = {};
    BROX_CABLE_QUALITY &details = Details != nullptr ? *Details : scratch;
    details = {};
    details.WorstDistance = BROX_CABLE_NO_FAULT_DISTANCE;
    KepDebugPrint(kCategory, "... In _BroxM88GetCableQuality\n");
    const uint64_t macId = KepGetMacType(Node->AdapterHandle);
    OLVI_M88_TDR_RESULT result = {};
    const KEP_STATUS status =
        UsesLaterTester(macId) ? _BroxM88PerformTdrEx(Node, &result) : _BroxM88PerformTdr(Node, &result);
    if (status != KEP_SUCCESS) {
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    return _BroxOlviM88WordsQuality(&result, UsesLaterTester(macId), Quality, &details);
}
