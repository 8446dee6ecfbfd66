// The link settings record of a 1-gigabit adapter: its defaults, its copy
// into the shared code's record and back, and the flow-control timer.
#include "olvi_link.h"

#include <cstring>

#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepregister.h"
#include "olvi_phy.h"

namespace {

constexpr uint32_t kFlowControlTimer = 0x170u;
constexpr uint32_t kHwSpeedMask = 0xFFFFu;

} // namespace

KEP_STATUS _KepOlviSetDefaultLinkSettings(KEP_ADAPTER_STRUCTURE *Adapter, KEP_LINK_SETTINGS *Settings)
{
    if (Adapter == nullptr || Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memset(Settings, 0, sizeof(*Settings));
    Settings->Size = OLVI_LINK_SETTINGS_SIZE;
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->LoopbackMode = OLVI_LOOPBACK_UNCHANGED;
    OlviWaitForLink(*Settings) = 0;
    if (KepGetMediaType(Adapter) != KEP_MEDIA_COPPER) {
        uint32_t capabilities = 0;
        (void)KepGetLinkCapabilities(Adapter, &capabilities);
        const uint32_t speed = (capabilities & OLVI_SPEED_1000_FULL) != 0 ? OLVI_SPEED_1000_FULL : OLVI_SPEED_100_FULL;
        Settings->AutoNegAdvertisedSpeedDuplex = speed;
        Settings->ForcedSpeedDuplex = speed;
    } else {
        Settings->AutoNegAdvertisedSpeedDuplex =
            Adapter->MacType == KEP_MAC_TYPE_1G_72 ? OLVI_ADVERTISE_COPPER_Q71 : OLVI_ADVERTISE_COPPER;
        Settings->ForcedSpeedDuplex = OLVI_SPEED_NONE;
    }
    return KEP_SUCCESS;
}

void _KepOlviApplyLinkSettings(const KEP_LINK_SETTINGS *Settings, KEP_OLVI_ADAPTER_INTERFACE *Interface)
{
    if (Settings == nullptr || Interface == nullptr) {
        return;
    }
    fumo_hw &hw = Interface->Hw;
    KEP_LINK_SETTINGS copy = *Settings;
    hw.mac.autoneg = static_cast<uint8_t>(copy.AutoNegEnabled != 0);
    hw.fc.requested_mode = copy.AutoNegAdvertisedFlowControl;
    uint32_t advertised = copy.AutoNegAdvertisedSpeedDuplex;
    if (advertised == OLVI_ADVERTISE_COPPER_Q71) {
        advertised = OLVI_HW_ADVERTISE_Q71;
    } else if (advertised == OLVI_ADVERTISE_COPPER_Q71_TRALLOW) {
        advertised = OLVI_HW_ADVERTISE_Q71_TRALLOW;
    }
    hw.phy.autoneg_advertised = static_cast<uint16_t>(advertised & kHwSpeedMask);
    hw.phy.autoneg_wait_to_complete = static_cast<uint8_t>(OlviWaitForLink(copy) != 0);
    hw.mac.forced_speed_duplex = static_cast<uint8_t>(copy.ForcedSpeedDuplex);
}

uint32_t _KepOlviReadForcedSpeedDuplex(const KEP_OLVI_ADAPTER_INTERFACE *Interface, KEP_LINK_SETTINGS *Settings)
{
    if (Interface != nullptr && Settings != nullptr) {
        Settings->ForcedSpeedDuplex = Interface->Hw.mac.forced_speed_duplex;
    }
    return 0;
}

uint32_t _KepOlviReadBackLinkSettings(const KEP_OLVI_ADAPTER_INTERFACE *Interface, KEP_LINK_SETTINGS *Settings)
{
    if (Interface == nullptr || Settings == nullptr) {
        return 0;
    }
    const fumo_hw &hw = Interface->Hw;
    Settings->Size = OLVI_LINK_SETTINGS_SIZE;
    Settings->AutoNegEnabled = hw.mac.autoneg;
    Settings->AutoNegAdvertisedFlowControl = hw.fc.requested_mode;
    uint32_t advertised = hw.phy.autoneg_advertised;
    if (advertised == OLVI_HW_ADVERTISE_Q71) {
        advertised = OLVI_ADVERTISE_COPPER_Q71;
    } else if (advertised == OLVI_HW_ADVERTISE_Q71_TRALLOW) {
        advertised = OLVI_ADVERTISE_COPPER_Q71_TRALLOW;
    }
    Settings->AutoNegAdvertisedSpeedDuplex = advertised;
    (void)_KepOlviReadForcedSpeedDuplex(Interface, Settings);
    Settings->LoopbackMode = OLVI_LOOPBACK_UNCHANGED;
    OlviWaitForLink(*Settings) = hw.phy.autoneg_wait_to_complete;
    return OlviWaitForLink(*Settings);
}

KEP_STATUS _KepOlviGetLinkSettings(KEP_ADAPTER_HANDLE Handle, void *Destination)
{
    KEP_ADAPTER_STRUCTURE *adapter = _KepOlviValidAdapter(Handle);
    if (adapter == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Destination == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    std::memcpy(Destination, &adapter->LinkSettings, sizeof(KEP_LINK_SETTINGS));
    return KEP_SUCCESS;
}

KEP_STATUS _KepOlviReadFlowControlTimer(KEP_ADAPTER_HANDLE Handle, uint32_t *Value)
{
    if (_KepOlviValidAdapter(Handle) == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Value == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    return KepReadMacRegister32(Handle, kFlowControlTimer, Value);
}

KEP_STATUS _KepOlviSetFlowControlTimer(KEP_ADAPTER_HANDLE Handle, uint32_t Value)
{
    KEP_OLVI_ADAPTER_INTERFACE *interface = _KepOlviValidInterface(Handle);
    if (interface == nullptr) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    interface->Hw.fc.pause_time = static_cast<uint16_t>(Value);
    return KEP_SUCCESS;
}
