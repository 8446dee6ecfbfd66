// The Tamsker copper PHY's firmware version: five parts from three
// registers of device 0x1E, read with the safe PHY register read.
#include "dorv_ext_phy.h"

#include "device_priv_i.h"
#include "dorv_i_phy.h"
#include "kepdebugcategories.h"
#include "kepos_debug.h"
#include "kepos_string.h"
#include "kepphyeeprom.h"
#include "kepregister.h"

namespace {
constexpr uint32_t kDevice = 0x1E;
constexpr uint32_t kVersionRegisters[3] = {0x0020, 0xC885, 0xC88F};
constexpr uint32_t kDebugFail = KEP_DEBUG_PHY_READ | KEP_DEBUG_PHY_WRITE;

uint32_t Present(uint32_t Value) { return KEP_PHY_VERSION_PRESENT | Value; }
} // namespace

KEP_STATUS _KepDorvTamskerGetPhyFirmwareVersionEx(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, void *Record)
{
    if (Kind != 0 || Record == nullptr) {
        return KEP_INVALID_PARAMETER;
    }
    uint16_t r[3] = {};
    for (uint32_t i = 0; i < 3; i++) {
        KEP_STATUS status = _KepDorvReadPhyRegisterSafe16Ex(Handle, kDevice, kVersionRegisters[i], &r[i]);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    KEP_PHY_FIRMWARE_VERSION *version = static_cast<KEP_PHY_FIRMWARE_VERSION *>(Record);
    version->Field[0] = Present(r[0] >> 8);
    version->Field[1] = Present(r[0] & 0xFFu);
    version->Field[2] = Present((r[1] >> 4) & 0xFu);
    version->Field[3] = Present(r[1] & 0xFu);
    version->Field[4] = Present(r[2] & 0xFFu);
    return KEP_SUCCESS;
}

KEP_STATUS _KepDorvTamskerGetPhyFirmwareVersionExString(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, char *Text,
                                                        uint64_t Size)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        KepDebugPrint(kDebugFail, "ERROR: Invalid adapter handle.\n");
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    if (Text == nullptr || Size == 0) {
        KepDebugPrint(kDebugFail, "ERROR: Invalid parameter.\n");
        return KEP_INVALID_PARAMETER;
    }
    KEP_PHY_FIRMWARE_VERSION version = {};
    KEP_STATUS status = _KepDorvTamskerGetPhyFirmwareVersionEx(Handle, Kind, &version);
    if (status != KEP_SUCCESS) {
        KepDebugPrint(kDebugFail, "ERROR: Failed to get Phy Firmware version.\n");
        return status;
    }
    uint32_t v[KEP_PHY_VERSION_FIELD_COUNT];
    for (uint32_t i = 0; i < KEP_PHY_VERSION_FIELD_COUNT; i++) {
        v[i] = version.Field[i] & ~KEP_PHY_VERSION_PRESENT;
    }
    KepPrintStringFormattedSafe(Text, Size, "%X.%X.%X.%X.%X", v[0], v[1], v[2], v[3], v[4]);
    return KEP_SUCCESS;
}
