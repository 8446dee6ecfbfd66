// The default link settings of a 40-gigabit port at module start: auto-
// negotiation of every speed the port can link at, unless the PHY cannot
// negotiate; the emulation platform advertises its one speed.
#include <cstring>

#include "dorv_i.h"
#include "dorv_link.h"
#include "dorv_module_aq.h"
#include "dorv_services.h"
#include "kepdebugcategories.h"
#include "keplink.h"
#include "kepos_debug.h"

namespace {
constexpr uint32_t kSettingsSize = sizeof(KEP_LINK_SETTINGS);
constexpr uint32_t kForcedSpeedDuplex = 0x80;
constexpr uint32_t kDefaultReserved0 = 1;
constexpr uint32_t kFecModeQeb = 10;
constexpr uint32_t kFecModeDefault = 1;
constexpr uint32_t kSlowPlatformSpeeds = 32;
constexpr uint8_t kAbilityAutonegotiation = 0x10;

bool QebBoard(uint16_t DeviceId) { return DeviceId == 0x158A || DeviceId == 0x158B; }
} // namespace

KEP_STATUS _KepDorvSetDefaultLinkSettings(KEP_ADAPTER_HANDLE Handle, KEP_LINK_SETTINGS *Settings)
{
    if (Settings == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    KEP_ADAPTER_STRUCTURE *adapter = _KepDorvAdapter(Handle);
    struct dorv_hw *hw = _KepDorvHw(Handle);
    std::memset(Settings, 0, sizeof(*Settings));
    Settings->Size = kSettingsSize;
    Settings->AutoNegEnabled = 1;
    Settings->AutoNegAdvertisedFlowControl = 0;
    Settings->ForcedSpeedDuplex = kForcedSpeedDuplex;
    Settings->Reserved0 = kDefaultReserved0;
    Settings->FecMode = QebBoard(adapter->DeviceId) ? kFecModeQeb : kFecModeDefault;
    if (hw->fpga_platform) {
        Settings->AutoNegAdvertisedSpeedDuplex = kSlowPlatformSpeeds;
        return KEP_SUCCESS;
    }
    uint32_t speeds = 0;
    (void)KepGetLinkCapabilities(Handle, &speeds);
    Settings->AutoNegAdvertisedSpeedDuplex = speeds;
    Settings->ForcedSpeedDuplex = speeds;
    struct dorv_phy_capabilities abilities = {};
    if (dorv_aq_get_phy_capabilities(hw, false, false, &abilities, nullptr) != DORV_SUCCESS) {
        KepDebugPrint(KEP_DEBUG_BUS_SCAN, "ERROR: Cannot get PHY abilities - AQ cmd failed 0x%X\n",
                      static_cast<uint32_t>(hw->aq.asq_last_status));
        return KEP_STATUS_ADMINQ_COMMAND_FAILED;
    }
    if ((abilities.abilities & kAbilityAutonegotiation) == 0) {
        Settings->AutoNegEnabled = 0;
    }
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, "_KepDorvSetDefaultLinkSettings - link settings:\n");
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegEnabled               = %d\n", static_cast<int>(Settings->AutoNegEnabled));
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegAdvertisedFlowControl = 0x%X\n", Settings->AutoNegAdvertisedFlowControl);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " AutoNegAdvertisedSpeedDuplex = 0x%X\n", Settings->AutoNegAdvertisedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " ForcedSpeedDuplex            = 0x%X\n", Settings->ForcedSpeedDuplex);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " LoopbackMode                 = 0x%X\n", Settings->LoopbackMode);
    KepDebugPrint(KEP_DEBUG_BUS_SCAN, " FecMode                      = 0x%X\n", Settings->FecMode);
    return KEP_SUCCESS;
}
