// The fan and over-temperature alarms of the 10-gigabit boards: the fan
// sense line of the one board with an onboard fan (software-definable pin
// 1 of the extended SDP register, an input once its direction bit is
// clear), the PHY alarm of the one 10GBASE-T board whose PHY has one, and
// the module's own over-temperature check for the later copper PHYs.
#include "tesk_d_alarms.h"

#include "broxentries.h"
#include "kepregister.h"
#include "kepstatus.h"
#include "tesk_d_facts.h"
#include "tesk_i.h"
#include "tesk_phy.h"

namespace {

constexpr uint32_t kExtendedSdp = 0x20;
constexpr uint32_t kFanSense = 1u << 1;         // SDP1: the fan has failed
constexpr uint32_t kFanSenseOutput = 1u << 9;   // SDP1 direction: driven by the MAC

bool HasRole(const TESK_DIAG_FACTS &Facts, uint32_t Role) { return (_BroxTeskDeviceRoles(Facts.DeviceId) & Role) != 0; }

} // namespace

KEP_STATUS _BroxTeskTestFanFailure(BROX_ADAPTER_NODE *Node)
{
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
    if (facts.PhyType != TESK_DIAG_PHY_COPPER_TDR || !HasRole(facts, TESK_DIAG_ONBOARD_FAN)) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    uint32_t pins = 0;
    (void)KepReadMacRegister32(Node->AdapterHandle, kExtendedSdp, &pins);
    if ((pins & kFanSenseOutput) != 0) {
        // The sense line reads the fan only as an input.
        pins &= ~kFanSenseOutput;
        (void)KepWriteMacRegister32(Node->AdapterHandle, kExtendedSdp, pins);
        (void)KepReadMacRegister32(Node->AdapterHandle, kExtendedSdp, &pins);
    }
    return (pins & kFanSense) != 0 ? BROX_STATUS_FAN_FAILED : KEP_SUCCESS;
}

KEP_STATUS _BroxTeskCheckOverheating(BROX_ADAPTER_NODE *Node, uint64_t First, uint64_t Second, uint64_t Third,
                                     uint64_t Fourth, uint64_t Fifth)
{
    (void)First, (void)Second, (void)Third, (void)Fourth, (void)Fifth;
    if (Node == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    const TESK_DIAG_FACTS facts = _BroxTeskGetFacts(Node);
    switch (facts.PhyType) {
    case TESK_DIAG_PHY_COPPER_TDR: {
        if (HasRole(facts, TESK_DIAG_ONBOARD_FAN)) {
            return BroxCallHwAlarmHook(Node);
        }
        tesk_hw *hw = _KepTeskGetHw(Node->AdapterHandle);
        if (hw == nullptr || !HasRole(facts, TESK_DIAG_PHY_OVERTEMP)) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
        return tesk_tn_check_overtemp(hw) != TESK_SUCCESS ? BROX_STATUS_OVERHEATED : KEP_SUCCESS;
    }
    case TESK_DIAG_PHY_COPPER_AQ:
    case TESK_DIAG_PHY_EXTERNAL_B: {
        bool overheated = false;
        if (KepCheckOverheating(Node->AdapterHandle, &overheated) != KEP_SUCCESS) {
            return KEP_STATUS_NOT_IMPLEMENTED;
        }
        return overheated ? BROX_STATUS_OVERHEATED : KEP_SUCCESS;
    }
    default:
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
}
