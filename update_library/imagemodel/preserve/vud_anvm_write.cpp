// Feature settings carried by a PFA feature-configuration TLV, written into
// the device through its firmware one (id, value) pair at a time.
#include <cstring>

#include "kepeeprom.h"
#include "kepflash.h"
#include "kepos_time.h"
#include "kepstatus.h"
#include "vud_log.h"
#include "vud_pfa.h"
#include "vud_status.h"

#define VUD_ANVM_LOG_ERROR(callee, status) KEP_LOG_FAILURE("vud_anvm.c", callee, status, VudDebugPrint)

namespace {

constexpr uint32_t kOwnershipSettleMilliseconds = 100;
constexpr uint16_t kFeatureRecordBytes = 6;

}  // namespace

uint32_t _VudWriteConfig(VUD_DEVICE *Device, VUD_TLV *Tlv)
{
    if (Device == nullptr || Tlv == nullptr || (Tlv->Data == nullptr && Tlv->Length != 0)) {
        return VUD_INVALID_PARAMETER;
    }
    bool feature = Tlv->Type == Device->Pfa.FeatureTlvTypes[0];
    if (!feature && Tlv->Type != Device->Pfa.FeatureTlvTypes[1]) {
        VUD_ANVM_LOG_ERROR("Feature-configuration TLV type", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_ANVM_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t result = VUD_SUCCESS;
    KEP_STATUS status = KepAcquireFlashOwnership(handle, true);
    if (status != KEP_SUCCESS) {
        VUD_ANVM_LOG_ERROR("KepAcquireFlashOwnership", status);
        result = VUD_UPDATE_ERROR;
    }
    KepDelayMilliseconds(kOwnershipSettleMilliseconds);
    uint32_t words = Tlv->Length == 0 ? 0 : Tlv->Data[0];
    // Pairs (data word i + 1, data word i + 2) while i < W - 2, never past
    // the TLV's data.
    for (uint32_t i = 0; i + 2 < words && i + 2 < Tlv->Length; i += 2) {
        uint16_t id = Tlv->Data[i + 1];
        uint16_t value = Tlv->Data[i + 2];
        if (id == 0) {
            continue;
        }
        uint8_t record[kFeatureRecordBytes] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), 0, 0,
                                               static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
        if (feature) {
            VudDebugPrint("Write feature: 0x%04X 0x%04X\n", id, value);
            status = KepWriteNvmFeatureConfig(handle, record, kFeatureRecordBytes, 1);
        } else {
            VudDebugPrint("Write Immediate Fields: 0x%04X 0x%04X\n", id, value);
            status = KepWriteNvmImmediateFields(handle, record, kFeatureRecordBytes, 1);
        }
        if (status != KEP_SUCCESS) {
            if (feature) {
                VUD_ANVM_LOG_ERROR("KepWriteNvmFeatureConfig", status);
            } else {
                VUD_ANVM_LOG_ERROR("KepWriteNvmImmediateFields", status);
            }
            result = VUD_UPDATE_ERROR;
            break;
        }
    }
    status = KepReleaseFlashOwnership(handle);
    if (status != KEP_SUCCESS) {
        VUD_ANVM_LOG_ERROR("KepReleaseFlashOwnership", status);
    }
    return result;
}
