// The hot keys of the adapter list: blink the highlighted adapter's LED,
// switch the description between interface and branding name, and
// substitute a device ID.
#include <cstdio>

#include "device_i.h"
#include "kepfunctiontable.h"
#include "keplink.h"
#include "kepoffload.h"
#include "kepmodule.h"
#include "qelbox_i.h"
#include "qelhelper_i.h"
#include "qeladapterselect_i.h"
#include "qelscreen_i.h"
#include "qelwindow_i.h"

namespace {

constexpr uint32_t kBlinkSeconds = 1;
constexpr uint32_t kBlinkPeriodMs = 250;
constexpr uint32_t kBlinkRounds = 10;
constexpr uint32_t kFortyGigabitModule = 5;
constexpr uint32_t kHundredGigabitModule = 7;
constexpr uint32_t kBlinkInitFlags = 0x60000000u;
// MAC types whose LED blinks through the family's second method (the
// second of them only on SerDes media).
constexpr uint64_t kSecondBlinkMacType = 69;
constexpr uint64_t kSerdesBlinkMacType = 70;
constexpr uint32_t kSerdesMedia = 3;
constexpr uint16_t kSubstituteVendorId = 0x8086;

QEL_SCREEN_CELL g_Image[QEL_SCREEN_MAX_ROWS * QEL_SCREEN_COLUMNS] = {};

BROX_ADAPTER_NODE *NodeAt(void *List, uint32_t Current)
{
    return List == nullptr ? nullptr : BroxGetNthAdapter(*static_cast<BROX_ADAPTER_LIST *>(List),
                                                         static_cast<int32_t>(Current));
}

bool BlinksOnce(KEP_ADAPTER_HANDLE Handle)
{
    uint64_t macType = KepGetMacType(Handle);
    return macType == kSecondBlinkMacType || (macType == kSerdesBlinkMacType && KepGetMediaType(Handle) == kSerdesMedia);
}

}  // namespace

void _QelBlinkAdapter(void *List, uint32_t Current)
{
    BROX_ADAPTER_NODE *node = NodeAt(List, Current);
    if (node == nullptr) {
        return;
    }
    if (!KepIsDeviceSupported(&node->DeviceLocation)) {
        QelInfoMessage("This device is not a supported network adapter");
        return;
    }
    if (node->AdapterHandle != nullptr) {
        return;
    }
    uint32_t module = KepGetModuleIdFromDeviceLocation(&node->DeviceLocation);
    uint32_t flags = module == kFortyGigabitModule || module == kHundredGigabitModule ? kBlinkInitFlags : 0;
    if (BroxInitializeAdapterNode(node->DeviceLocation, nullptr, 1, flags, node) != KEP_SUCCESS ||
        node->AdapterHandle == nullptr) {
        QelErrorMessage("Adapter could not be initialized for blinking");
        return;
    }
    (void)QelSaveScreen(g_Image);
    (void)QelShowInfoBox("Blinking Adapter, press [ESC] to stop..", 0, 0, QEL_BOX_SCHEME_COLOR, QEL_BOX_SCHEME_COLOR);
    KEP_ADAPTER_HANDLE handle = node->AdapterHandle;
    if (BlinksOnce(handle)) {
        (void)KepBlinkAdapterLedEx(handle, kBlinkSeconds, kBlinkPeriodMs);
    } else {
        for (uint32_t round = 0; round < kBlinkRounds; round++) {
            (void)KepBlinkAdapterLed(handle, kBlinkSeconds, kBlinkPeriodMs);
            QEL_KEY key = {0, 0};
            if (QelPollKey(&key) == KEP_SUCCESS && key.Plain == 0 && key.Code == QEL_KEY_ESCAPE) {
                break;
            }
        }
    }
    (void)QelRestoreScreen(g_Image);
    (void)BroxReleaseAdapter(node);
}

void _QelToggleAdapterDescription(void *, uint32_t)
{
    _QelFlipConnectionNameShown();
    QelInfoMessage("%s", _QelIsConnectionNameShown()
                             ? "Showing friendly interface name as description.\nRefresh selection window using ESC."
                             : "Showing branding name as description.\nRefresh selection window using ESC.");
}

void _QelSubstituteDeviceId(void *List, uint32_t Current)
{
    BROX_ADAPTER_NODE *node = NodeAt(List, Current);
    if (node == nullptr) {
        return;
    }
    char current[8];
    std::snprintf(current, sizeof current, "%04X", node->PciDevice.DeviceId);
    const char *answer = QelInputBox("Please enter the device ID to substitute (Vendor ID will be automatically set to "
                                     "0x8086)\n\nCommon IDs - 1079 (Pelgrum), 105E (Quendral), 1229 (10/100), 10A7 "
                                     "(Yelbrin), 10C8 (Zanquill):",
                                     current, true, QEL_BOX_STYLE_SCHEME);
    if (answer == nullptr || answer[0] == '\0') {
        return;
    }
    uint16_t id = static_cast<uint16_t>(QelHexStringToValue(answer));
    if (id != node->PciDevice.DeviceId || node->PciDevice.VendorId != kSubstituteVendorId) {
        (void)KepSetDeviceIdOverride(&node->DeviceLocation, id, &node->KepDevice);
        QelInfoMessage("The device has been set to device id 0x%04x. Press [ESC] at the device selection screen if you "
                       "wish to refresh the device listing",
                       id);
    }
    _QelSetAdapterListRefresh(true);
}
