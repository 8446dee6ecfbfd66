// The CIVD record of the option ROM in a device's flash: found by scanning
// the option-ROM area in 512-byte steps for its "$CIV" signature.
#include <cstring>

#include "kepflash.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_log.h"
#include "wyxflash.h"

namespace {

constexpr uint32_t kCivdStep = 512;
constexpr uint32_t kCivdTextCharacters = 32;

}  // namespace

uint32_t _VudReadCivdModuleFromDevice(KEP_ADAPTER_HANDLE Handle, uint32_t Start, WYX_CIVD *Record)
{
    if (Handle == nullptr || Record == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t maximum = 0;
    KEP_STATUS status = WyxGetMaximumOpRomSize(Handle, &maximum);
    if (status != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetMaximumOpRomSize", status);
        return VUD_DEVICE_ERROR;
    }
    const uint64_t end = static_cast<uint64_t>(Start) + maximum;
    uint64_t at = Start;
    for (; at < end; at += kCivdStep) {
        uint32_t signature = 0;
        if ((status = KepReadFlash32(Handle, static_cast<uint32_t>(at), &signature)) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepReadFlash32", status);
            return VUD_DEVICE_ERROR;
        }
        if (signature == WYX_CIVD_SIGNATURE) {
            break;
        }
    }
    // No record in the area: an empty record, and the callers see no CIVD.
    std::memset(Record, 0, sizeof(*Record));
    if (at >= end) {
        return VUD_SUCCESS;
    }
    const uint32_t base = static_cast<uint32_t>(at);
    for (uint32_t i = 0; i < WYX_CIVD_OFFSET_TEXT; i++) {
        if ((status = KepReadFlash8(Handle, base + i, &Record->Bytes[i])) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepReadFlash8", status);
            return VUD_DEVICE_ERROR;
        }
    }
    for (uint32_t i = 0; i < kCivdTextCharacters; i++) {
        uint16_t character = 0;
        if ((status = KepReadFlash16(Handle, base + WYX_CIVD_OFFSET_TEXT + 2 * i, &character)) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepReadFlash16", status);
            return VUD_DEVICE_ERROR;
        }
        Record->Bytes[WYX_CIVD_OFFSET_TEXT + 2 * i] = static_cast<uint8_t>(character);
        Record->Bytes[WYX_CIVD_OFFSET_TEXT + 2 * i + 1] = static_cast<uint8_t>(character >> 8);
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetCivd(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    uint32_t start = 0;
    KEP_STATUS kepStatus = WyxGetOpRomStart(handle, &start);
    if (kepStatus != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetOpRomStart", kepStatus);
        return VUD_INVENTORY_ERROR;
    }
    WYX_CIVD &record = Device->Orom.CivdRecord;
    uint32_t status = _VudReadCivdModuleFromDevice(handle, start, &record);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadCivdModuleFromDevice", status);
        return status;
    }
    uint8_t length = record.Bytes[WYX_CIVD_OFFSET_TEXT_LENGTH];
    if (length > WYX_CIVD_TEXT_MAX) {
        std::memset(&record, 0, sizeof(record));
        VudLogMessage(VUD_LOG_ERROR, "Combo Image Version Name length is incorrect (length = %d).\n", length);
        return VUD_INVENTORY_ERROR;
    }
    // The name ends with a zero character after its length.
    if (length < kCivdTextCharacters) {
        record.Bytes[WYX_CIVD_OFFSET_TEXT + 2 * length] = 0;
        record.Bytes[WYX_CIVD_OFFSET_TEXT + 2 * length + 1] = 0;
    }
    return VUD_SUCCESS;
}
