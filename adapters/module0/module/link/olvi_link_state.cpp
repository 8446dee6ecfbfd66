// The link reset and the link state report of a 1-gigabit adapter, the
// loopback mode in effect as the hardware shows it, and the media facts.
#include "kepdebugcategories.h"
#include "olvi_link.h"

#include <cstring>

#include "fumo_api.h"
#include "fumo_lom_mac.h"
#include "fumo_phy.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "keplinkstate.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "olvi_loopback.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kInterruptCause = 0xC0u;
constexpr uint32_t kLinkStatusChange = 0x4u;
constexpr uint32_t kReceiveControl = 0x100u;
constexpr uint32_t kRctlLoopbackShift = 6u;
constexpr uint32_t kRctlLoopbackMask = 0x3u;
constexpr uint32_t kPhyControl = 0u;
constexpr uint16_t kPhyControlLoopback = 0x4000u;
constexpr uint32_t kPhyStatus = 1u;
constexpr uint16_t kPhyStatusLink = 0x4u;
constexpr uint32_t kPhySpecificControl = 16u;
constexpr uint16_t kSmartSpeed = 0x80u;
constexpr uint32_t kTrallowLoopbackRegister = 3u;
constexpr uint16_t kTrallowLoopbackBits = 0x3000u;
constexpr uint16_t kTrallowPhyLoopback = 0x2000u;
constexpr uint16_t kTrallowMacLoopback = 0x1000u;
constexpr uint32_t kStatusLinkUp = 0x2u;
constexpr uint32_t kInitFlagsHigh = 0xFF000000u;
constexpr uint32_t kK1DisableRegister = 0x6053u;
constexpr uint16_t kK1DisableValue = 0x100u;
constexpr uint32_t kQ74ResetWaitMs = 100u;

void Put(void *State, uint32_t Offset, uint32_t Value) { std::memcpy(static_cast<uint8_t *>(State) + Offset, &Value, 4); }
uint32_t Get(const void *State, uint32_t Offset)
{
    uint32_t value = 0;
    std::memcpy(&value, static_cast<const uint8_t *>(State) + Offset, 4);
    return value;
}

uint32_t SpeedCode(uint16_t Speed, uint16_t Duplex)
{
    if (Duplex == FUMO_FULL_DUPLEX) {
        switch (Speed) {
        case FUMO_SPEED_2500: return OLVI_SPEED_2500_FULL;
        case FUMO_SPEED_1000: return OLVI_SPEED_1000_FULL;
        case FUMO_SPEED_100: return OLVI_SPEED_100_FULL;
        case FUMO_SPEED_10: return OLVI_SPEED_10_FULL;
        default: return OLVI_SPEED_NONE;
        }
    }
    switch (Speed) {
    case FUMO_SPEED_1000: return OLVI_SPEED_1000_HALF;
    case FUMO_SPEED_100: return OLVI_SPEED_100_HALF;
    case FUMO_SPEED_10: return OLVI_SPEED_10_HALF;
    default: return OLVI_SPEED_NONE;
    }
}

bool IsLoopbackSet(uint32_t Mode) { return Mode != OLVI_LOOPBACK_NONE && Mode != OLVI_LOOPBACK_UNCHANGED; }

// Copper: the PHY's latched link bit (read twice), and the shared code's
// speed while the link is up or a loopback holds.
void CopperLink(KEP_ADAPTER_STRUCTURE *Adapter, fumo_hw *Hw, uint32_t Loopback, bool *Link, uint32_t *Speed)
{
    uint16_t status = 0;
    (void)KepReadPhyRegister16(Adapter, kPhyStatus, &status);
    (void)KepReadPhyRegister16(Adapter, kPhyStatus, &status);
    *Link = (status & kPhyStatusLink) != 0;
    *Speed = OLVI_SPEED_NONE;
    KepDebugPrint(KEP_DEBUG_GET_LINK, "Loopback mode %d\n", Loopback);
    if (!*Link && !IsLoopbackSet(Loopback)) {
        return;
    }
    const bool trallow = Adapter->MacType == KEP_MAC_TYPE_1G_50;
    bool wasOn = false;
    if (trallow) {
        wasOn = fumo_get_trlw_lock_loss_workaround_rux8lan(Hw);
        if (IsLoopbackSet(Loopback)) {
            KepDebugPrint(KEP_DEBUG_GET_LINK, "Disable trlw lock loss for loopback mode %d\n", Loopback);
            fumo_set_trlw_lock_loss_workaround_rux8lan(Hw, true);
        }
    }
    uint16_t speed = 0;
    uint16_t duplex = 0;
    if (fumo_get_speed_and_duplex(Hw, &speed, &duplex) == FUMO_SUCCESS) {
        *Speed = SpeedCode(speed, duplex);
    }
    if (trallow && IsLoopbackSet(Loopback) && wasOn) {
        fumo_set_trlw_lock_loss_workaround_rux8lan(Hw, false);
    }
}

} // namespace

bool _KepOlviHasLinkChanged(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t cause = 0;
    return _KepOlviValidAdapter(Handle) != nullptr &&
           KepReadMacRegister32(Handle, kInterruptCause, &cause) == KEP_SUCCESS && (cause & kLinkStatusChange) != 0;
}

void _KepOlviGetLoopbackMode(KEP_ADAPTER_STRUCTURE *Adapter, uint32_t *Mode, uint32_t MediaType)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(Adapter);
    if (interface == nullptr || Mode == nullptr) {
        return;
    }
    if (OlviIsLom(Adapter->MacType)) {
        if (interface->Hw.phy.type == OLVI_PHY_TYPE_TRALLOW) {
            *Mode = interface->LoopbackMode;
            return;
        }
        uint16_t trallow = 0;
        (void)fumo_read_trlw_reg_generic(&interface->Hw, kTrallowLoopbackRegister, &trallow);
        if ((trallow & kTrallowLoopbackBits) == kTrallowPhyLoopback) {
            *Mode = OLVI_LOOPBACK_PHY;
        } else if ((trallow & kTrallowLoopbackBits) == kTrallowMacLoopback) {
            *Mode = OLVI_LOOPBACK_MAC;
        }
    } else {
        uint32_t rctl = 0;
        (void)KepReadMacRegister32(Adapter, kReceiveControl, &rctl);
        switch ((rctl >> kRctlLoopbackShift) & kRctlLoopbackMask) {
        case 1: *Mode = OLVI_LOOPBACK_MAC; break;
        case 3: *Mode = OLVI_LOOPBACK_TRANSCEIVER; break;
        case 2: break;  // a caller's mode stays
        default: *Mode = OLVI_LOOPBACK_NONE; break;
        }
        if (MediaType == KEP_MEDIA_COPPER || Adapter->MacType >= KEP_MAC_TYPE_1G_8) {
            uint16_t control = 0;
            if (KepReadPhyRegister16(Adapter, kPhyControl, &control) == KEP_SUCCESS &&
                (control & kPhyControlLoopback) != 0) {
                *Mode = OLVI_LOOPBACK_PHY;
            }
        }
    }
    if (!IsLoopbackSet(*Mode)) {
        *Mode = interface->LoopbackMode;
    }
}

KEP_STATUS _KepOlviGetLinkState(KEP_ADAPTER_HANDLE Handle, void *LinkState)
{
    if (LinkState == nullptr) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "_KepOlviGetLinkState: returning(%08X)\n", KEP_INVALID_PARAMETER);
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_GET_LINK, "_KepOlviGetLinkState: returning(%08X)\n",
                      KEP_STATUS_ADAPTER_HANDLE_INVALID);
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    fumo_hw *hw = &interface->Hw;
    hw->mac.get_link_status = 0;
    if (KepHasLinkChanged(Handle)) {
        hw->mac.get_link_status = 1;
        if ((adapter->InitFlags & kInitFlagsHigh) != 0) {
            (void)fumo_check_for_link(hw);
        }
        if (adapter->MacType == KEP_MAC_TYPE_1G_53) {
            KepDebugPrint(KEP_DEBUG_GET_LINK, "VOG disabling K1\n");
            if (hw->phy.type == OLVI_PHY_TYPE_ATH && hw->phy.ops.write_reg_locked != nullptr) {
                (void)hw->phy.ops.write_reg_locked(hw, kK1DisableRegister, kK1DisableValue);
            }
            (void)fumo_configure_k1_rux8lan(hw, false);
        }
    }
    const uint32_t media = KepGetMediaType(Handle);
    uint32_t loopback = Get(LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK);
    _KepOlviGetLoopbackMode(adapter, &loopback, media);
    bool link = false;
    uint32_t speed = OLVI_SPEED_NONE;
    if (hw->phy.media_type == FUMO_MEDIA_TYPE_COPPER) {
        CopperLink(adapter, hw, loopback, &link, &speed);
    } else if (hw->phy.media_type == FUMO_MEDIA_TYPE_INTERNAL_SERDES) {
        hw->mac.serdes_has_link = 0;
        (void)fumo_check_for_link(hw);
        link = hw->mac.serdes_has_link != 0;
        uint32_t capabilities = 0;
        (void)KepGetLinkCapabilities(Handle, &capabilities);
        speed = (capabilities & OLVI_SPEED_2500_FULL) != 0   ? OLVI_SPEED_2500_FULL
                : (capabilities & OLVI_SPEED_1000_FULL) != 0 ? OLVI_SPEED_1000_FULL
                                                              : OLVI_SPEED_100_FULL;
    } else {
        uint32_t status = 0;
        (void)KepReadMacRegister32(Handle, OLVI_REGISTER_STATUS, &status);
        link = (status & kStatusLinkUp) != 0;
        speed = link ? OLVI_SPEED_1000_FULL : OLVI_SPEED_NONE;
    }
    Put(LinkState, KEP_LINK_STATE_OFFSET_SIZE, KEP_LINK_STATE_SIZE);
    Put(LinkState, KEP_LINK_STATE_OFFSET_LINK_UP, link ? 1u : 0u);
    Put(LinkState, KEP_LINK_STATE_OFFSET_SPEED, speed);
    Put(LinkState, KEP_LINK_STATE_OFFSET_FLOW_CONTROL, hw->fc.requested_mode);
    Put(LinkState, KEP_LINK_STATE_OFFSET_LINK_INDICATOR, link ? 1u : 0u);
    Put(LinkState, KEP_LINK_STATE_OFFSET_MEDIA_TYPE, media);
    Put(LinkState, KEP_LINK_STATE_OFFSET_LOOPBACK, loopback);
    KepDebugPrint(KEP_DEBUG_GET_LINK, "_KepOlviGetLinkState: returning(%08X)\n", KEP_SUCCESS);
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LinkEstablished = %d\n", link ? 1 : 0);
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LinkSpeedDuplex = 0x%x\n", speed);
    KepDebugPrint(KEP_DEBUG_GET_LINK, " MediaType       = %d\n", media);
    KepDebugPrint(KEP_DEBUG_GET_LINK, " LoopbackMode    = 0x%x\n", loopback);
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviResetLink(KEP_ADAPTER_HANDLE Handle, void *NewSettings, void *LinkState)
{
    KepDebugPrint(KEP_DEBUG_ENTRY, "Entering _KepOlviResetLink ....\n");
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    if (interface == nullptr) {
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "KepOlvi failed because parameters were invalid\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    KEP_LINK_SETTINGS settings = {};
    if (NewSettings != nullptr) {
        std::memcpy(&settings, NewSettings, sizeof(settings));
        _KepOlviApplyLinkSettings(&settings, interface);
        adapter->LinkSettings = settings;
        KepDebugPrint(KEP_DEBUG_LINK_RESET, "_KepOlviResetLink - New specified settings:\n");
        KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegEnabled               = %d\n", settings.AutoNegEnabled);
        KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegAdvertisedFlowControl = 0x%X\n",
                      settings.AutoNegAdvertisedFlowControl);
        KepDebugPrint(KEP_DEBUG_LINK_RESET, " AutoNegAdvertisedSpeedDuplex = 0x%X\n",
                      settings.AutoNegAdvertisedSpeedDuplex);
        KepDebugPrint(KEP_DEBUG_LINK_RESET, " ForcedSpeedDuplex            = 0x%X\n", settings.ForcedSpeedDuplex);
        KepDebugPrint(KEP_DEBUG_LINK_RESET, " LoopbackMode                 = 0x%X\n", settings.LoopbackMode);
    } else {
        (void)KepGetLinkSettings(Handle, &settings);
    }
    KEP_STATUS status = KEP_SUCCESS;
    uint32_t mode = settings.LoopbackMode;
    if (mode == OLVI_LOOPBACK_NONE) {
        (void)_KepOlviSetLoopbackMode(adapter, &settings);
        mode = OLVI_LOOPBACK_UNCHANGED;
    } else if (mode != OLVI_LOOPBACK_UNCHANGED) {
        status = _KepOlviSetLoopbackMode(adapter, &settings) ? KEP_SUCCESS : KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (mode == OLVI_LOOPBACK_UNCHANGED) {
        int32_t ret = FUMO_SUCCESS;
        {
            OlviDebugScope scope(KEP_DEBUG_LINK_RESET, KEP_DEBUG_SHARED_CODE);
            ret = fumo_setup_link(&interface->Hw);
        }
        if (ret != FUMO_SUCCESS) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "fumo_setup_link failed\n");
            status = KEP_STATUS_ADAPTER_HANDLE_INVALID;
        } else {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "fumo_setup_link success\n");
            status = KEP_SUCCESS;
        }
        if (adapter->MacType == KEP_MAC_TYPE_1G_53) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Reset Link: VOG disabling K1\n");
            (void)fumo_configure_k1_rux8lan(&interface->Hw, false);
        }
        if (adapter->MacType == KEP_MAC_TYPE_1G_63 || adapter->MacType == KEP_MAC_TYPE_1G_64) {
            KepDebugPrint(KEP_DEBUG_LINK_RESET, "Reset Link: Disabling SmartSpeed functionality.\n");
            uint16_t value = 0;
            if (KepReadPhyRegister16(Handle, kPhySpecificControl, &value) == KEP_SUCCESS) {
                (void)KepWritePhyRegister16(Handle, kPhySpecificControl, static_cast<uint16_t>(value & ~kSmartSpeed));
            }
        }
    }
    if (settings.LoopbackMode == OLVI_LOOPBACK_UNCHANGED) {
        settings.LoopbackMode = OLVI_LOOPBACK_NONE;
    }
    KepDebugPrint(KEP_DEBUG_LINK_RESET, "Calling KepGetLinkState\n");
    KEP_LINK_STATE temporary = {};
    void *state = LinkState != nullptr ? LinkState : &temporary;
    (void)_KepOlviGetLinkState(Handle, state);
    if (Get(state, KEP_LINK_STATE_OFFSET_LINK_UP) == 0) {
        status = KEP_STATUS_NO_LINK;
    }
    if (adapter->MacType == KEP_MAC_TYPE_1G_69) {
        KepDelayMilliseconds(kQ74ResetWaitMs);
    }
    return status;
}

uint32_t _KepOlviGetMediaType(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return 0xFFFFu;
    }
    switch (interface->Hw.phy.media_type) {
    case FUMO_MEDIA_TYPE_COPPER: return KEP_MEDIA_COPPER;
    case FUMO_MEDIA_TYPE_FIBER: return KEP_MEDIA_FIBER;
    case FUMO_MEDIA_TYPE_INTERNAL_SERDES: return KEP_MEDIA_SERDES;
    default: return 0xFFFFu;
    }
}

bool _KepOlviIsSfpModulePlugged(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviInterface(adapter);
    return interface != nullptr && OlviIsServerOrNewer(adapter->MacType) &&
           interface->Hw.dev_spec._Q60.module_plugged != 0;
}

uint32_t _KepOlviGetSfpType(KEP_ADAPTER_HANDLE Handle)
{
    constexpr uint32_t kNoModule = 2u;
    constexpr uint32_t kOther = 3u;
    const KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr || !_KepOlviIsSfpModulePlugged(Handle)) {
        return kNoModule;
    }
    switch (interface->Hw.phy.media_type) {
    case FUMO_MEDIA_TYPE_COPPER: return 0;
    case FUMO_MEDIA_TYPE_FIBER:
    case FUMO_MEDIA_TYPE_INTERNAL_SERDES: return 1;
    default: return kOther;
    }
}
