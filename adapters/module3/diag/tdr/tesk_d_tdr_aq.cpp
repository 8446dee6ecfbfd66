// The cable test of the external copper PHYs whose firmware measures the
// cable: the library's external-PHY test gives each pair's length and
// whether the cable is good, and the PHY's status register (device 30,
// 0xC800, 3 bits a pair four bits apart) tells a bad cable's faults.
#include "broxfeatures.h"
#include "devicegen_i.h"
#include "kepmactypes.h"
#include "kepoffload.h"
#include "kepos_debug.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "tesk_d_tdr.h"

namespace {

constexpr uint32_t kCategory = 0x100000u;
// The MAC's link reset (register 0 bit 3) that the J46 takes around the
// test, then an adapter reset.
constexpr uint32_t kMacControl = 0x0;
constexpr uint32_t kMacLinkReset = 0x8;
constexpr uint32_t kLinkResetPolls = 10;
constexpr uint32_t kLinkResetPollMs = 1;
constexpr uint32_t kLinkResetSettleMs = 50;

void ResetLink(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t control = 0;
    (void)KepReadMacRegister32(Handle, kMacControl, &control);
    (void)KepWriteMacRegister32(Handle, kMacControl, control | kMacLinkReset);
    for (uint32_t poll = 0; poll < kLinkResetPolls; poll++) {
        KepDelayMilliseconds(kLinkResetPollMs);
        if (KepReadMacRegister32(Handle, kMacControl, &control) != KEP_SUCCESS || (control & kMacLinkReset) == 0) {
            break;
        }
    }
    KepDelayMilliseconds(kLinkResetSettleMs);
    (void)KepResetAdapter(Handle);
}

} // namespace

KEP_STATUS _BroxTeskGetCableQualityAq(BROX_ADAPTER_NODE *Node, uint32_t *Quality, BROX_CABLE_QUALITY *Details)
{
    KepDebugPrint(kCategory, "Entering function _BroxTeskGetCableQualityAq ...");
    if (Node == nullptr || Quality == nullptr || Details == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = Node->AdapterHandle;
    const bool resetsLink = KepGetMacType(handle) == KEP_MAC_TYPE_10G_J46;
    if (resetsLink) {
        ResetLink(handle);
    }
    const KEP_STATUS status = _BroxExternalPhyCableQuality(Node, Quality, Details);
    _BroxTeskResetCablePhy(Node);
    if (resetsLink) {
        ResetLink(handle);
    }
    return status;
}
