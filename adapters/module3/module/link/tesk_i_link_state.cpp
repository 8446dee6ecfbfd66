// The link state of a 10-gigabit port: the older generations read it from
// the MAC's link register through the shared code's link check, J63 asks
// its firmware for the link information under the tools' window. Also the
// media type the access layer reports.
#include "kepbytes.h"
#include "device_priv_i.h"
#include "kepdebugcategories.h"
#include "kephandle.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepmactypes.h"
#include "kepos_debug.h"
#include "kepregister.h"
#include "tesk_api.h"
#include "tesk_i.h"
#include "tesk_i_link.h"
#include "tesk_i_loopback.h"
#include "tesk_j63_link.h"
#include "tesk_link_mode.h"
#include "tesk_phy.h"
#include "tesk_port_services.h"
#include "tesk_tools_aci.h"

namespace {


struct MediaRow {
    uint32_t shared;
    uint32_t code;
    const char *line;
};
const MediaRow kMediaRows[] = {
    {1, TESK_MEDIA_CODE_FIBER, "Media type is fiber.\n"},
    {2, TESK_MEDIA_CODE_FIBER, "Media type is fiber.\n"},
    {6, TESK_MEDIA_CODE_FIBER, "Media type is fiber.\n"},
    {3, TESK_MEDIA_CODE_QSFP, "Media type is QSFP.\n"},
    {4, TESK_MEDIA_CODE_COPPER, "Media type is copper.\n"},
    {5, TESK_MEDIA_CODE_SERDES, "Media type is SerDes.\n"},
    {8, TESK_MEDIA_CODE_DIRECT_ATTACH, "Media type is Direct Attach.\n"},
};

struct SpeedLine {
    uint32_t speed;
    const char *line;
};
const SpeedLine kSpeedLines[] = {
    {TESK_LINK_SPEED_10_FULL, "10mb full link found.\n"},    {TESK_LINK_SPEED_100_FULL, "100mb full link found.\n"},
    {TESK_LINK_SPEED_1GB_FULL, "1gb full link found.\n"},    {TESK_LINK_SPEED_10GB_FULL, "10gb full link found.\n"},
    {TESK_LINK_SPEED_2_5GB_FULL, "2.5gb full link found.\n"}, {TESK_LINK_SPEED_5GB_FULL, "5gb full link found.\n"},
};

bool IsJ63(const KEP_ADAPTER_STRUCTURE *Adapter) { return Adapter->MacType == KEP_MAC_TYPE_10G_J63; }

void Put(uint8_t *State, uint32_t Offset, uint32_t Value) { KepPutLe32(State + Offset, Value); }

// Records a link found up, with its speed line; a speed the table does not
// know leaves the speed field as it was.
void StoreLinkUp(uint8_t *State, uint32_t Speed)
{
    Put(State, KEP_LINK_STATE_OFFSET_LINK_UP, 1);
    Put(State, KEP_LINK_STATE_OFFSET_LINK_INDICATOR, 1);
    for (const SpeedLine &row : kSpeedLines) {
        if (row.speed == Speed) {
            KepDebugPrint(KEP_DEBUG_GET_LINK, "%s", row.line);
            Put(State, KEP_LINK_STATE_OFFSET_SPEED, Speed);
            return;
        }
    }
}

void StoreLinkDown(uint8_t *State)
{
    KepDebugPrint(KEP_DEBUG_GET_LINK, "No Link according to bit 30 of LINKS register.\n");
    Put(State, KEP_LINK_STATE_OFFSET_LINK_UP, 0);
    Put(State, KEP_LINK_STATE_OFFSET_SPEED, 0);
    Put(State, KEP_LINK_STATE_OFFSET_LINK_INDICATOR, 0);
}

// The loopback mode the port is found in (0 when none is, or when the
// detection fails).
uint32_t LoopbackModeOf(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t mode = KEP_LOOPBACK_NONE;
    if (_KepTeskGetLoopbackMode(Handle, &mode) != KEP_SUCCESS) {
        mode = KEP_LOOPBACK_NONE;
    }
    return mode;
}

// The shared code's link check without waiting; where the generation has
// no check routine of its own the link register is read directly.
int32_t CheckLink(KEP_ADAPTER_HANDLE Handle, tesk_hw *Hw, bool *LinkUp, uint32_t *Speed, bool Wait)
{
    const int32_t result = tesk_check_link(Hw, Speed, LinkUp, Wait);
    if (result != TESK_NOT_IMPLEMENTED) {
        return result;
    }
    return _KepTeskReadLinks(Handle, LinkUp, Speed) == KEP_SUCCESS ? TESK_SUCCESS : TESK_ERR_PHY;
}

} // namespace

uint32_t _KepTeskLinksSpeed(uint64_t MacType, uint32_t Links)
{
    const tesk_links_speed_rules rules = {
        .alternate_2_5g = MacType >= KEP_MAC_TYPE_10G_J47,
        .alternate_5g = MacType == KEP_MAC_TYPE_10G_J47 || MacType == KEP_MAC_TYPE_10G_J63,
        .other_is_10m = false,
    };
    return tesk_links_speed_by_rules(Links, rules);
}

KEP_STATUS _KepTeskReadLinks(KEP_ADAPTER_HANDLE Handle, bool *LinkUp, uint32_t *Speed)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    uint32_t links = 0;
    if (adapter == nullptr || KepReadMacRegister32(Handle, TESK_LINKS, &links) != KEP_SUCCESS) {
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    *LinkUp = (links & TESK_LINKS_UP) != 0;
    *Speed = *LinkUp ? _KepTeskLinksSpeed(adapter->MacType, links) : TESK_LINK_SPEED_UNKNOWN;
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskInitializePhy(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (hw == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    if (hw->phy.ops.init != nullptr) {
        (void)hw->phy.ops.init(hw);
    }
    return static_cast<KEP_STATUS>(tesk_identify_phy(hw));
}

uint32_t _KepTeskGetMediaType(KEP_ADAPTER_HANDLE Handle)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering %s\n", __func__);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || adapter == nullptr || hw == nullptr) {
        return TESK_MEDIA_CODE_UNKNOWN;
    }
    TeskToolsAciHold tools(Handle, IsJ63(adapter));
    if (!tools.Ok()) {
        return TESK_MEDIA_CODE_UNKNOWN;
    }
    const uint32_t shared = tesk_get_media_type(hw);
    uint32_t code = TESK_MEDIA_CODE_UNKNOWN;
    const char *line = "Media type unknown.\n";
    for (const MediaRow &row : kMediaRows) {
        if (row.shared == shared) {
            code = row.code;
            line = row.line;
            break;
        }
    }
    KepDebugPrint(KEP_DEBUG_GET_LINK, "%s", line);
    return code;
}

KEP_STATUS KepTeskGetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    uint8_t *state = static_cast<uint8_t *>(State);
    if (adapter == nullptr || hw == nullptr || state == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KepDebugPrint(KEP_DEBUG_GET_LINK, "Checking for loopback mode\n");
    Put(state, KEP_LINK_STATE_OFFSET_LOOPBACK, LoopbackModeOf(Handle));
    KepDebugPrint(KEP_DEBUG_GET_LINK, "No loopback mode. reading the LINKS register 0x42A4.\n");
    (void)_KepTeskInitializePhy(Handle);
    bool up = false;
    uint32_t speed = 0;
    (void)CheckLink(Handle, hw, &up, &speed, false);
    if (!up && hw->phy.multispeed_fiber) {
        (void)KepResetLink(Handle, nullptr, nullptr);
        (void)CheckLink(Handle, hw, &up, &speed, false);
    } else if (!up && adapter->MacType == KEP_MAC_TYPE_10G_J47EM_X && hw->phy.type == TESK_PHY_TYPE_EXT_10GBASE_T &&
               (hw->phy.alarm_flags & TESK_PHY_ALARM_FLAG_SKIP) == 0) {
        // The external copper PHY may hold a link the internal link has
        // not followed: its alarms retrain the internal link, and the check
        // then waits for it.
        (void)tesk_handle_ext_phy_alarms(hw);
        (void)CheckLink(Handle, hw, &up, &speed, true);
    }
    Put(state, KEP_LINK_STATE_OFFSET_SIZE, KEP_LINK_STATE_SIZE);
    if (up) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Links up bit Bit 30 indicates adapter has link.\n");
        StoreLinkUp(state, speed);
    } else {
        StoreLinkDown(state);
    }
    Put(state, KEP_LINK_STATE_OFFSET_FLOW_CONTROL, adapter->LinkSettings.AutoNegAdvertisedFlowControl);
    Put(state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE, _KepTeskGetMediaType(Handle));
    KepDebugPrint(KEP_DEBUG_GET_LINK, "KepTeskGetLinkState: returning(%08X)\n", 0u);
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LinkEstablished = %d\n",
                  static_cast<int>(KepGetLe32(state + KEP_LINK_STATE_OFFSET_LINK_UP)));
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LinkSpeedDuplex = 0x%x\n", KepGetLe32(state + KEP_LINK_STATE_OFFSET_SPEED));
    KepDebugPrint(KEP_DEBUG_GET_LINK, " MediaType       = %d\n",
                  static_cast<int>(KepGetLe32(state + KEP_LINK_STATE_OFFSET_MEDIA_TYPE)));
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LoopbackMode    = 0x%x\n", KepGetLe32(state + KEP_LINK_STATE_OFFSET_LOOPBACK));
    return KEP_SUCCESS;
}

KEP_STATUS _KepTeskReadLinksRegister(KEP_ADAPTER_HANDLE Handle, void *State)
{
    uint8_t *state = static_cast<uint8_t *>(State);
    bool up = false;
    uint32_t speed = 0;
    if (state == nullptr || _KepTeskReadLinks(Handle, &up, &speed) != KEP_SUCCESS) {
        return KEP_STATUS_CANNOT_ACCESS_REGISTERS;
    }
    if (!up) {
        StoreLinkDown(state);
        return KEP_SUCCESS;
    }
    KepDebugPrint(KEP_DEBUG_GET_LINK, "Bit 30 of LINKS register indicates that link is up.\n");
    StoreLinkUp(state, speed);
    return KEP_SUCCESS;
}

uint32_t _KepJ63GetLinkStatus(KEP_ADAPTER_HANDLE Handle)
{
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Adapter handle is invalid\n");
        return 0;
    }
    bool up = false;
    const int32_t result = tesk_get_link_status(hw, &up);
    if (result != TESK_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Cannot read link from shared code: %d\n", result);
        return 0;
    }
    if (hw->mac.fpga_platform) {
        if (!up) {
            KepDebugPrint(KEP_DEBUG_GET_LINK, "Link not detected, but as FPGA has been detected, forcing link UP state "
                                           "as workaround\n");
        }
        return 1;
    }
    return up ? 1u : 0u;
}

KEP_STATUS _KepJ63GetLinkState(KEP_ADAPTER_HANDLE Handle, void *State)
{
    uint8_t *state = static_cast<uint8_t *>(State);
    if (state == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < KEP_LINK_STATE_SIZE; i++) {
        state[i] = 0;
    }
    Put(state, KEP_LINK_STATE_OFFSET_SIZE, KEP_LINK_STATE_SIZE);
    KEP_ADAPTER_STRUCTURE *adapter = _KepTeskGetAdapter(Handle);
    tesk_hw *hw = _KepTeskGetHw(Handle);
    if (!KepIsAdapterHandleValid(Handle) || adapter == nullptr || hw == nullptr) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Invalid adapter handle!\n");
        return KEP_INVALID_PARAMETER;
    }
    if (adapter->InitFlags == 0) {
        return _KepTeskReadLinksRegister(Handle, State);
    }
    bool recovery = false;
    (void)_KepTeskIsRecoveryMode(Handle, &recovery);
    if (recovery) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "Link state is not accessible in recovery mode.\n");
        return KEP_SUCCESS;
    }
    KEP_STATUS status = KEP_SUCCESS;
    {
        TeskToolsAciHold tools(Handle);
        if (!tools.Ok()) {
            return tools.Status();
        }
        hw->j63_phy.get_link_info = true;
        bool up = false;
        tesk_link_status info = {};
        if (tesk_get_link_status(hw, &up) != TESK_SUCCESS) {
            status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
        } else {
            Put(state, KEP_LINK_STATE_OFFSET_LINK_INDICATOR,
                (hw->j63_phy.link_info.link_info & TESK_ACI_MEDIA_AVAILABLE) != 0 ? 1u : 0u);
            Put(state, KEP_LINK_STATE_OFFSET_LINK_UP, _KepJ63GetLinkStatus(Handle));
            if (tesk_aci_get_link_info(hw, true, &info) != TESK_SUCCESS) {
                status = KEP_STATUS_ADMINQ_COMMAND_FAILED;
            }
        }
        if (status != KEP_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_GET_LINK, "Couldn't get link info.\n");
        } else {
            _KepJ63PrintLinkInfo(info);
            Put(state, KEP_LINK_STATE_OFFSET_SPEED, tesk_j63_speed_of(info.link_speed));
            Put(state, KEP_LINK_STATE_OFFSET_MEDIA_TYPE, _KepTeskGetMediaType(Handle));
            Put(state, KEP_LINK_STATE_OFFSET_FLOW_CONTROL, tesk_j63_fc_mode_of(info.an_info));
            Put(state, KEP_LINK_STATE_OFFSET_LOOPBACK, LoopbackModeOf(Handle));
        }
    }
    KepDebugPrint(KEP_DEBUG_GET_LINK, "Link status: %s, speed: 0x%X, loopback: 0x%X\n",
                  KepGetLe32(state + KEP_LINK_STATE_OFFSET_LINK_UP) != 0 ? "UP" : "DOWN",
                  KepGetLe32(state + KEP_LINK_STATE_OFFSET_SPEED), KepGetLe32(state + KEP_LINK_STATE_OFFSET_LOOPBACK));
    return status;
}
