// The J63 cable test: the firmware's TDR commands and the cable quality
// they give.
#include "devicegen_i.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "tesk_d_tdr.h"
#include "tesk_i.h"
#include "tesk_j63_phy_ctrl.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
constexpr uint32_t kEntryCategory = 0x10000u;
constexpr uint32_t kStartMs = 10;
constexpr uint32_t kPollMs = 100;
constexpr uint32_t kPolls = 130;
constexpr uint32_t kResetSettleMs = 500;
constexpr uint8_t kTdrNotStarted = 2;
// The cable quality's status for a reset or TDR failure.
constexpr KEP_STATUS kJ63TdrFailed = 3;

const char *TerminationText(uint8_t Code)
{
    switch (Code) {
    case TESK_TDR_CODE_INVALID: return "Invalid or incomplete test";
    case TESK_TDR_CODE_OKAY: return "Pair okay, no fault";
    case TESK_TDR_CODE_OPEN: return "Pair open";
    case TESK_TDR_CODE_INTRA_SHORT: return "Intra pair short";
    case TESK_TDR_CODE_INTER_SHORT: return "Inter pair short";
    default: return "Unexpected error";
    }
}

} // namespace

KEP_STATUS _BroxJ63PerformTdrCheck(BROX_ADAPTER_NODE *Node, uint8_t *TerminationCodes, uint8_t *Lengths)
{
    KepDebugPrint(kEntryCategory, "Entering %s\n", __func__);
    if (Node == nullptr) {
        KepDebugPrint(kCategory, "ERROR: Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (TerminationCodes == nullptr || Lengths == nullptr) {
        KepDebugPrint(kCategory, "ERROR: TerminationCodes or Lengths is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
    if (hw == nullptr || tesk_aci_set_tdr_test(hw, true, true) != TESK_SUCCESS) {
        KepDebugPrint(kCategory, "ERROR: Failed to set TDR test\n");
        return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
    }
    KepDelayMilliseconds(kStartMs);
    for (uint32_t poll = 0; poll < kPolls; poll++) {
        uint8_t state = 0;
        if (tesk_aci_get_tdr_test_results(hw, &state, TerminationCodes, Lengths) != TESK_SUCCESS) {
            KepDebugPrint(kCategory, "ERROR: Failed to get TDR test results\n");
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
        if (state == kTdrNotStarted) {
            KepDebugPrint(kCategory, "ERROR: TDR test has not started\n\n");
            return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
        }
        if (state == TESK_TDR_DONE) {
            for (uint32_t pair = 0; pair < TESK_TDR_PAIRS; pair++) {
                const char name = static_cast<char>('A' + pair);
                KepDebugPrint(kCategory, "TDR Pair %c termination code: %s\n", name,
                              TerminationText(TerminationCodes[pair]));
                KepDebugPrint(kCategory, "TDR Pair %c cable length - %d meters\n", name,
                              static_cast<int>(Lengths[pair]));
            }
            return KEP_SUCCESS;
        }
        KepDelayMilliseconds(kPollMs);
    }
    // The test never finished.
    return BROX_STATUS_CABLE_DIAGNOSTIC_FAILURE;
}

KEP_STATUS _BroxJ63GetCableQuality(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KepDebugPrint(kEntryCategory, "Entering %s\n", __func__);
    if (Node == nullptr) {
        KepDebugPrint(kCategory, "ERROR: Invalid node.\n");
        return KEP_INVALID_PARAMETER;
    }
    if (Quality == nullptr || Details == nullptr) {
        KepDebugPrint(kCategory, "ERROR: TerminationCodes or Lengths is NULL.\n");
        return KEP_INVALID_PARAMETER;
    }
    *Details = {};
    Details->WorstDistance = BROX_CABLE_NO_FAULT_DISTANCE;
    // A test that cannot run reports no quality.
    *Quality = BROX_CABLE_QUALITY_FAULT;
    const KEP_STATUS reset = KepResetAdapter(Node->AdapterHandle);
    if (reset != KEP_SUCCESS) {
        KepDebugPrint(kCategory, "ERROR: Failed to reset adapter, KepStatus = 0x%08X", reset);
        return kJ63TdrFailed;
    }
    KepDelayMilliseconds(kResetSettleMs);
    uint8_t codes[TESK_TDR_PAIRS] = {};
    uint8_t lengths[TESK_TDR_PAIRS] = {};
    if (_BroxJ63PerformTdrCheck(Node, codes, lengths) != KEP_SUCCESS) {
        return kJ63TdrFailed;
    }
    bool allGood = true;
    for (uint8_t code : codes) {
        allGood = allGood && code == TESK_TDR_CODE_OKAY;
    }
    if (allGood) {
        KepDebugPrint(kCategory, "Final Result: Channels are Good\n");
        *Quality = BROX_CABLE_QUALITY_GOOD;
        *Details = {};
        return KEP_SUCCESS;
    }
    KepDebugPrint(kCategory, "TDR results indicate bad cable\n");
    *Quality = BROX_CABLE_QUALITY_GOOD;
    bool fault = false;
    for (uint32_t pair = 0; pair < TESK_TDR_PAIRS; pair++) {
        uint32_t status = BROX_CABLE_FAULT_NONE;
        if (codes[pair] == TESK_TDR_CODE_OPEN) {
            status = BROX_CABLE_FAULT_OPEN;
        } else if (codes[pair] == TESK_TDR_CODE_INTRA_SHORT || codes[pair] == TESK_TDR_CODE_INTER_SHORT) {
            status = BROX_CABLE_FAULT_SHORT;
        }
        Details->Pairs[pair] = {status, lengths[pair]};
        if (status == BROX_CABLE_FAULT_NONE) {
            continue;
        }
        Details->FaultyPairs++;
        *Quality = BROX_CABLE_QUALITY_FAULT;
        if (!fault || lengths[pair] < Details->WorstDistance) {
            Details->WorstFault = status;
            Details->WorstDistance = lengths[pair];
        }
        fault = true;
    }
    return KEP_SUCCESS;
}
