// The option ROM of a two-bank device: whether it can be updated, its
// banks, and the PFA TLVs that describe the option ROM after a write.
#include "kepbytes.h"
#include "kepflash.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_orom.h"
#include "vud_family_image_rules.h"
#include "vud_gen_device_handle.h"
#include "vud_pfa.h"
#include "wyxcivd.h"
#include "wyxorom.h"

namespace {

constexpr uint16_t kComboVersionTlv = 0x132;
constexpr uint16_t kWozCapabilitiesTlv = 0x32;
constexpr uint16_t kPxeVersionTlv = 0x33;
constexpr uint32_t kComboVersionWords = 2;
constexpr uint16_t kCapabilityMarkMask = 0xC000;
constexpr uint16_t kCapabilityMark = 0x4000;
constexpr uint16_t kCapabilityBits = 0x043F;
constexpr uint16_t kCapabilityKept = 0xFBC0;

// The TLV's words (Tlv->Data allocated, freed by the caller); 160 when the
// PFA has none.
uint32_t ReadWholeTlv(VUD_DEVICE *Device, VUD_TLV *Tlv)
{
    uint32_t status = VudReadTlv(Device, Tlv);
    if (status != VUD_SUCCESS || Tlv->Length == 0) {
        return status;
    }
    Tlv->Data = static_cast<uint16_t *>(KEP_ALLOCATE(2 * Tlv->Length));
    if (Tlv->Data == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = VudReadTlv(Device, Tlv)) != VUD_SUCCESS) {
        VudDebugPrint("Reading TLV 0x%X failed.\n", Tlv->Type);
    }
    return status;
}

uint32_t WriteFirstWords(VUD_DEVICE *Device, VUD_TLV *Tlv, uint32_t Words)
{
    const uint32_t length = Tlv->Length;
    Tlv->Length = Words;
    uint32_t status = _VudWriteTlv(Device, Device->Pfa.Offset + 1, Device->Pfa.Offset + Device->Pfa.Length, Tlv);
    Tlv->Length = length;
    if (status != VUD_SUCCESS) {
        VudDebugPrint("Writing TLV 0x%X failed.\n", Tlv->Type);
    }
    return status;
}

uint32_t UpdateComboVersion(VUD_DEVICE *Device, const uint8_t *Orom, uint32_t Size)
{
    VUD_TLV tlv = {kComboVersionTlv, 0, nullptr};
    uint32_t status = ReadWholeTlv(Device, &tlv);
    if (status == VUD_TLV_NOT_FOUND) {
        VudLogMessage(VUD_LOG_INFO, "Combo Image Version TLV does not exist, cannot update this TLV in PFA.\n");
        return VUD_SUCCESS;
    }
    if (status == VUD_SUCCESS && tlv.Length < kComboVersionWords) {
        VudLogMessage(VUD_LOG_INFO, "Combo Image Version TLV has incorrect length, cannot update this TLV in PFA.\n");
    } else if (status == VUD_SUCCESS) {
        WYX_CIVD civd = {};
        if (KEP_STATUS kep = WyxGetCivdFromOpRom(Orom, Size, &civd); kep != 0) {
            VUD_DBD_LOG_ERROR("WyxGetCivdFromOpRom", kep);
            status = VUD_DEVICE_ERROR;
        } else {
            tlv.Data[0] = KepGetLe16(civd.Bytes + WYX_CIVD_OFFSET_VERSION + 2);
            tlv.Data[1] = KepGetLe16(civd.Bytes + WYX_CIVD_OFFSET_VERSION);
            status = WriteFirstWords(Device, &tlv, kComboVersionWords);
        }
    }
    _VudFreeTlv(&tlv);
    return status;
}

uint32_t UpdateCapabilities(VUD_DEVICE *Device, const WYX_IMAGE_TYPE_LIST *Types)
{
    VUD_TLV tlv = {kWozCapabilitiesTlv, 0, nullptr};
    uint32_t status = ReadWholeTlv(Device, &tlv);
    if (status == VUD_TLV_NOT_FOUND) {
        VudLogMessage(VUD_LOG_INFO, "WOZ Capabilities TLV does not exist, cannot update this TLV in PFA.\n");
        return VUD_SUCCESS;
    }
    uint16_t capabilities = 0;
    if (status == VUD_SUCCESS && tlv.Length == 0) {
        status = VUD_INVALID_PARAMETER;
    } else if (status == VUD_SUCCESS) {
        if (KEP_STATUS kep = WyxConvertCombiToCapabilities(&capabilities, Types); kep != 0) {
            VUD_DBD_LOG_ERROR("WyxConvertCombiToCapabilities", kep);
            status = VUD_DEVICE_ERROR;
        } else {
            uint16_t word = tlv.Data[0];
            if ((word & kCapabilityMarkMask) != kCapabilityMark) {
                word = kCapabilityMark;
            }
            if ((word & kCapabilityBits) != capabilities) {
                tlv.Data[0] = static_cast<uint16_t>((word & kCapabilityKept) | capabilities);
                status = WriteFirstWords(Device, &tlv, 1);
            }
        }
    }
    _VudFreeTlv(&tlv);
    return status;
}

uint32_t UpdatePxeVersion(VUD_DEVICE *Device, const WYX_COMBO_VERSIONS *Versions)
{
    uint16_t version = 0;
    if (WyxIsComponentVersionSet(Versions, WYX_COMBO_SLOT_PXE)) {
        if (KEP_STATUS kep = _WyxTranslateWyxVersionToOpromVersion(Versions->Slot[WYX_COMBO_SLOT_PXE], &version);
            kep != 0) {
            VUD_DBD_LOG_ERROR("_WyxTranslateWyxVersionToOpromVersion", kep);
            return VUD_DEVICE_ERROR;
        }
    }
    VUD_TLV tlv = {kPxeVersionTlv, 0, nullptr};
    uint32_t status = ReadWholeTlv(Device, &tlv);
    if (status == VUD_TLV_NOT_FOUND) {
        // The search's answer ends the actions (the option-ROM update reports it).
        VudLogMessage(VUD_LOG_INFO, "PXE version TLV does not exist, cannot update this TLV in PFA.\n");
    } else if (status == VUD_SUCCESS && tlv.Length == 0) {
        status = VUD_INVALID_PARAMETER;
    } else if (status == VUD_SUCCESS && tlv.Data[0] != version) {
        tlv.Data[0] = version;
        status = WriteFirstWords(Device, &tlv, 1);
    }
    _VudFreeTlv(&tlv);
    return status;
}

}  // namespace

bool _VudDoubleBankDeviceIsOromUpdateSupported(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return false;
    }
    if (!_VudDoubleBankDeviceIsInRecoveryMode(Device)) {
        return true;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return false;
    }
    const VUD_FAMILY_IMAGE_RULES *rules = _VudFindImageRules(handle);
    return rules == nullptr || rules->TakesOromInRecovery == nullptr || rules->TakesOromInRecovery(handle);
}

uint32_t _VudDoubleBankDeviceGetOromOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    return _VudDoubleBankDeviceGetModuleOffset(Device, Image, VUD_DBD_MODULE_OROM, Offset, nullptr);
}

uint32_t _VudDoubleBankDeviceReadOromImage(VUD_DEVICE *Device, uint32_t Bank, uint8_t *Buffer, uint32_t Size)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Buffer != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Bank > 1) {
        VudDebugPrint("Unsupported version type ");
        return VUD_INVALID_PARAMETER;
    }
    uint32_t active = 0;
    uint32_t other = 0;
    status = _VudDoubleBankDeviceGetModuleOffset(Device, nullptr, VUD_DBD_MODULE_OROM, &active, &other);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceGetModuleOffset", status);
        return status;
    }
    if (KEP_STATUS kep = KepReadFlashBuffer(handle, Bank == 0 ? active : other, Buffer, Size); kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepReadFlashBuffer", kep);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceOromPostUpdateActions(VUD_DEVICE *Device, void *Versions, const uint8_t *Orom, uint32_t Size,
                                                   void *Types)
{
    if (Device == nullptr || Versions == nullptr || Orom == nullptr || Size == 0 || Types == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = UpdateComboVersion(Device, Orom, Size);
    if (status == VUD_SUCCESS) {
        status = UpdateCapabilities(Device, static_cast<const WYX_IMAGE_TYPE_LIST *>(Types));
    }
    if (status == VUD_SUCCESS) {
        status = UpdatePxeVersion(Device, static_cast<const WYX_COMBO_VERSIONS *>(Versions));
    }
    return status;
}
