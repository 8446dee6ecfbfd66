// What a 10-gigabit port can do: its physical layers in the access layer's
// bit positions, its link speeds, and the link modes it names.
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "keplink.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_link.h"
#include "tesk_j63_link.h"
#include "tesk_link_mode.h"
#include "tesk_tools_aci.h"

namespace {

// The module type with no module present.
constexpr uint32_t kNoModule = 0xFFFEu;

// Physical-layer bits the access layer keeps elsewhere than the shared code.
struct LayerMove {
    uint64_t from;
    uint64_t to;
};
const LayerMove kLayerMoves[] = {
    {0x4000, uint64_t{1} << 31}, {0x8000, uint64_t{1} << 29}, {0x10000, uint64_t{1} << 30},
    {0x20000, uint64_t{1} << 32}, {0x40000, uint64_t{1} << 33},
};

constexpr uint32_t kCapabilitySpeeds = TESK_LINK_SPEED_10_FULL | TESK_LINK_SPEED_100_FULL | TESK_LINK_SPEED_1GB_FULL |
                                       TESK_LINK_SPEED_10GB_FULL | TESK_LINK_SPEED_2_5GB_FULL |
                                       TESK_LINK_SPEED_5GB_FULL;

struct LinkMode {
    uint32_t code;
    const char *name;
};
const LinkMode kJ21Modes[] = {
    {6, "XAUI 10gb No AN"}, {7, "CX4 10gb No AN"}, {8, "KX/KX4 1gb/10gb"},
    {9, "KX/KX4 1g/10g with Clause 37 1gb AN "}, {10, "BX 1gb"}, {11, "BX 1gb with Clause 37 AN"},
    {12, "KX4 10gb No AN"}, {13, "KX 1gb"},
};
const LinkMode kJ23Modes[] = {
    {6, "XAUI 10gb No AN"},
    {7, "CX4 10gb No AN"},
    {22, "SGMII KX 100mb/1gb"},
    {23, "SGMII SFI 100mb/1gb"},
    {24, "KX/BX 1gb"},
    {25, "KX/BX 1gb with Clause 37 AN"},
    {14, "SFI 1gb"},
    {15, "SFI 1gb with Clause 37 AN"},
    {16, "SFI 10gb Serial No Backplane AN"},
    {17, "KR 10gb Serial No Backplane AN"},
    {18, "XFI 10gb Serial No Backplane AN"},
    {19, "KR/KX4/KX 1gb/10gb No 1gb AN"},
    {20, "KR/KX4/KX with Clause 37 1gb AN"},
    {21, "KR/KX4/KX/SGMII 100mb/1gb/10gb"},
    {12, "KX4 10gb No AN"},
};
template <size_t N>
void ListFixed(const LinkMode (&Modes)[N], uint32_t *Codes, uint32_t *Count)
{
    for (size_t i = 0; i < N; i++) {
        Codes[i] = static_cast<uint32_t>(KepRegisterLinkModeName(static_cast<int32_t>(Modes[i].code), Modes[i].name));
    }
    *Count = static_cast<uint32_t>(N);
}

bool IsJ63(const KEP_ADAPTER_STRUCTURE *Adapter) { return Adapter->MacType == KEP_MAC_TYPE_10G_J63; }

} // namespace

KEP_STATUS _KepTeskGetSupportedPhysicalLayer(KEP_ADAPTER_HANDLE Handle, uint64_t *Layer)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Layer == nullptr || adapter == nullptr || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold window(Handle, IsJ63(adapter));
    if (window.Status() != KEP_SUCCESS) {
        return window.Status();
    }
    if (hw->phy.sfp_type == kNoModule) {
        *Layer = 0;
        return KEP_SUCCESS;
    }
    uint64_t layer = tesk_get_supported_physical_layer(hw);
    uint64_t moved = 0;
    for (const LayerMove &row : kLayerMoves) {
        if ((layer & row.from) != 0) {
            moved |= row.to;
        }
        layer &= ~row.from;
    }
    *Layer = layer | moved;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetLinkCapabilities(KEP_ADAPTER_HANDLE Handle, void *Capabilities)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint32_t *speeds = static_cast<uint32_t *>(Capabilities);
    if (speeds == nullptr || adapter == nullptr || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    TeskToolsAciHold window(Handle, IsJ63(adapter));
    if (window.Status() != KEP_SUCCESS) {
        return window.Status();
    }
    (void)_KepTeskInitializePhy(Handle);
    uint32_t speed = 0;
    bool autoneg = false;
    (void)tesk_get_link_capabilities(hw, &speed, &autoneg);
    *speeds = speed & kCapabilitySpeeds;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskGetSupportedLinkModes(KEP_ADAPTER_HANDLE Handle, uint32_t *Codes, uint32_t *Count)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (Codes == nullptr || Count == nullptr || adapter == nullptr || hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->MacType == KEP_MAC_TYPE_10G_J21) {
        ListFixed(kJ21Modes, Codes, Count);
        return KEP_SUCCESS;
    }
    if (adapter->MacType == KEP_MAC_TYPE_10G_J23) {
        ListFixed(kJ23Modes, Codes, Count);
        return KEP_SUCCESS;
    }
    if (!IsJ63(adapter)) {
        *Count = 0;
        return KEP_STATUS_FEATURE_NOT_SUPPORTED;
    }
    TeskToolsAciHold tools(Handle);
    if (!tools.Ok()) {
        *Count = 0;
        return tools.Status();
    }
    tesk_aci_get_phy_caps_data caps = {};
    if (tesk_aci_get_phy_caps(hw, false, TESK_ACI_REPORT_DFLT_CFG, &caps) != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "ERROR: Failed to get PHY capabilities\n");
        *Count = 0;
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    uint32_t count = 0;
    uint32_t rows = 0;
    const TeskJ63LinkModeMask *modes = _KepJ63LinkModeMasks(&rows);
    for (uint32_t i = 0; i < rows; i++) {
        if ((caps.phy_type_low & modes[i].Mask) != 0) {
            Codes[count++] = _KepTeskRegisteredLinkMode(modes[i].Code);
        }
    }
    *Count = count;
    return KEP_SUCCESS;
}
