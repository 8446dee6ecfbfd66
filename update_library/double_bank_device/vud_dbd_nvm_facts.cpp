// Facts of a two-bank device's NVM: the PBA kept in a PFA TLV (slot 36),
// the running and the pending NVM version (slot 15) and the minimum
// security revisions of the PFA (slot 63).
#include <cstring>

#include "kepeeprom.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_nvm_layout.h"
#include "vud_pfa.h"

namespace {

constexpr uint16_t kPbaTlvType = 0x16;
// The generic PBA reader decodes at most this many words.
constexpr uint32_t kPbaMaxWords = 5;
constexpr uint16_t kMinSrevTlvType = 0x130;
constexpr uint16_t kNetlistMinSrevTlvType = 0x146;

}  // namespace

uint32_t _VudDoubleBankDeviceReadPbaFromDevice(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_TLV tlv = {kPbaTlvType, 0, nullptr};
    uint32_t offset = 0;
    status = _VudSearchTlv(Device, &tlv, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        VudDebugPrint("PBA doesn't exist in this adapter.\n");
        return VUD_NO_OPERATION_TABLE;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudSearchTlv", status);
        return status;
    }
    uint16_t length = 0;
    uint16_t blockLength = 0;
    KEP_STATUS read = KepReadEeprom16(handle, offset + 1, &length);
    if (read == KEP_SUCCESS) {
        read = KepReadEeprom16(handle, offset + 2, &blockLength);
    }
    if (read != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepReadEeprom16", read);
        return VUD_DEVICE_ERROR;
    }
    if (length == 0) {
        VudDebugPrint("PBA TLV length is zero.\n");
        return VUD_INVALID_PARAMETER;
    }
    if (blockLength != length) {
        VudDebugPrint("PBA length is incorrect.\n");
        return VUD_INVALID_PARAMETER;
    }
    char text[2 * kPbaMaxWords + 1] = {};
    uint32_t words = length - 1u < kPbaMaxWords ? length - 1u : kPbaMaxWords;
    if ((status = _VudGenReadNewPbaFromDevice(Device, offset + 3, words, text)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGenReadNewPbaFromDevice", status);
        return status;
    }
    std::memcpy(Device->Pba, text, VUD_PBA_SIZE);
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceGetNvmVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGenGetNvmVersion(Device);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGenGetNvmVersion", status);
        return status;
    }
    if (Device->NvmUpdatePending == 0) {
        return VUD_SUCCESS;
    }
    uint32_t copy = 0;
    if ((status = _VudGetOffsetToNvmShadowramCopy(Device, nullptr, nullptr, &copy)) != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudGetOffsetToNvmShadowramCopy", status);
        return status;
    }
    if ((status = _VudReadNvmVersionFromNvmBank(Device, copy, Device->Eeprom.Versions.PendingNvmVersion)) !=
        VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadNvmVersionFromNvmBank", status);
    }
    return status;
}

uint32_t _VudDoubleBankDeviceReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Valid, uint32_t *Value)
{
    if (Device == nullptr || Valid == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Valid = 0;
    uint16_t type = kMinSrevTlvType;
    uint16_t flag = 0x1;
    uint32_t low = 1;
    if (Module == VUD_DBD_MODULE_OROM) {
        flag = 0x2;
        low = 3;
    } else if (Module == VUD_DBD_MODULE_NETLIST) {
        type = kNetlistMinSrevTlvType;
    } else if (Module != VUD_DBD_MODULE_NVM) {
        return VUD_NO_OPERATION_TABLE;
    }
    VUD_TLV tlv = {type, 0, nullptr};
    uint32_t status = VudReadTlv(Device, &tlv);
    if (status == VUD_TLV_NOT_FOUND) {
        return VUD_NO_OPERATION_TABLE;
    }
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("VudReadTlv", status);
        return status;
    }
    if (tlv.Length <= low + 1) {
        return VUD_NO_OPERATION_TABLE;
    }
    tlv.Data = static_cast<uint16_t *>(KEP_ALLOCATE(2 * tlv.Length));
    if (tlv.Data == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    status = VudReadTlv(Device, &tlv);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("VudReadTlv", status);
    } else if ((tlv.Data[0] & flag) == 0) {
        status = VUD_NO_OPERATION_TABLE;
    } else {
        *Valid = 1;
        *Value = static_cast<uint32_t>(tlv.Data[low + 1]) << 16 | tlv.Data[low];
    }
    _VudFreeTlv(&tlv);
    return status;
}
