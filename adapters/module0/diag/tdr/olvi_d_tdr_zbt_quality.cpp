// The LSI and Ath PHYs' cable quality (slot 44): up to three checks, then
// each pair's status; the last faulty pair is the worst, an open (or, on
// the LSI, an open or short) makes the quality 0, and each pair of the
// lesser fault (a mismatch on the LSI, a short on the Ath) takes one off 7.
#include "kepos_debug.h"
#include "kepos_time.h"
#include "olvi_d_tdr.h"
#include "olvi_i.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kChecks = 3;
constexpr uint32_t kDegradedBase = 7;

uint32_t Bit(uint32_t Status) { return 1u << Status; }

// One family's rule: its check, the wait between checks, the statuses
// that make the quality 0 and those that take one off 7 each.
struct QualityRule {
    const char *Entry;
    KEP_STATUS (*Check)(BROX_ADAPTER_NODE *, OLVI_ZBT_TDR_RESULT *);
    uint32_t RetryMs;
    uint32_t FaultStatuses;
    uint32_t DegradingStatuses;
};

// The later LSI form reports a short apart from an open: it is as faulty
// as the open (a shorted pair is never a good cable).
const QualityRule kLsiRule = {"... In _BroxZbtLsiGetCableQuality\n", _BroxZbtLsiPerformTdrCheck, 1500,
                              Bit(BROX_CABLE_FAULT_OPEN) | Bit(BROX_CABLE_FAULT_SHORT),
                              Bit(BROX_CABLE_FAULT_IMPEDANCE)};
const QualityRule kAthRule = {"... In _BroxZbtAthGetCableQuality\n", _BroxZbtAthPerformTdrCheck, 0,
                              Bit(BROX_CABLE_FAULT_OPEN), Bit(BROX_CABLE_FAULT_SHORT)};

uint32_t PhyTypeOf(BROX_ADAPTER_NODE *Node)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(_KepOlviAdapter(Node->AdapterHandle));
    return interface != nullptr ? interface->Hw.phy.type : 0;
}

KEP_STATUS CableQuality(const QualityRule &Rule, BROX_ADAPTER_NODE *Node, uint32_t *Quality,
                        BROX_CABLE_QUALITY *Details)
{
    if (Node == nullptr || Quality == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    BROX_CABLE_QUALITY scratch = {};
    BROX_CABLE_QUALITY &details = Details != nullptr ? *Details : scratch;
    details = {};
    KepDebugPrint(kCategory, "%s", Rule.Entry);
    auto check = Rule.Check;
    if (check == _BroxZbtLsiPerformTdrCheck && PhyTypeOf(Node) == FUMO_PHY_TYPE_VOG_EEE2) {
        check = _BroxZbtLsiPerformTdrCheckEx;
    }
    OLVI_ZBT_TDR_RESULT result = {};
    KEP_STATUS status = BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    for (uint32_t attempt = 0; attempt < kChecks && status != KEP_SUCCESS; attempt++) {
        if (attempt > 0 && Rule.RetryMs != 0) {
            KepDelayMilliseconds(Rule.RetryMs);
        }
        status = check(Node, &result);
    }
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kCategory, "_BroxZbtLsiPerformTdrCheck did not get a valid cable status\n");
        *Quality = BROX_CABLE_QUALITY_FAULT;
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    *Quality = BROX_CABLE_QUALITY_GOOD;
    if (result.AllGood) {
        return KEP_SUCCESS;
    }
    uint32_t degraded = 0;
    for (uint32_t pair = 0; pair < BROX_CABLE_PAIRS; pair++) {
        const uint32_t pairStatus = result.Status[pair];
        details.Pairs[pair] = {pairStatus, result.Meters[pair]};
        const bool fault = (Bit(pairStatus) & Rule.FaultStatuses) != 0;
        const bool degrading = (Bit(pairStatus) & Rule.DegradingStatuses) != 0;
        if (!fault && !degrading) {
            continue;
        }
        details.FaultyPairs++;
        details.WorstFault = pairStatus;
        details.WorstDistance = result.Meters[pair];
        if (fault) {
            *Quality = BROX_CABLE_QUALITY_FAULT;
        } else {
            degraded++;
        }
    }
    if (*Quality == BROX_CABLE_QUALITY_GOOD && degraded > 0) {
        *Quality = kDegradedBase - degraded;
    }
    return KEP_SUCCESS;
}

} // namespace

KEP_STATUS _BroxZbtLsiGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    return CableQuality(kLsiRule, Node, Quality, Details);
}

KEP_STATUS _BroxZbtAthGetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    return CableQuality(kAthRule, Node, Quality, Details);
}
