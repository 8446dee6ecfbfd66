// The VPD kept in the PFA and the verification of a new image's VPD fields.
#include "vud_vpd.h"

#include <cstring>
#include <initializer_list>

#include "kepeeprom.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_eepmap.h"
#include "vud_eeprom.h"
#include "vud_pfa.h"
#include "vud_pfa_log.h"

namespace {

uint32_t VerifyEntry(VPD_IMAGE *DeviceVpd, VPD_IMAGE *ImageVpd, const VUD_VPD_WORDS &Entry)
{
    const char *keyword = Entry.Keyword;
    if (Entry.Access == VUD_VPD_READ || Entry.Access == VUD_VPD_WRITE) {
        uint32_t type = Entry.Access == VUD_VPD_READ ? VPD_TYPE_VPDR_KEY : VPD_TYPE_VPDW_KEY;
        uint32_t status = _VudVerifyVpdField(DeviceVpd, ImageVpd, type, keyword);
        if (status == VUD_VPD_DIFFERENCE) {
            VudLogMessage(VUD_LOG_ERROR, "Cannot find VPD field '%c%c'.\n", keyword[0], keyword[1]);
        } else if (status != VUD_SUCCESS) {
            VUD_VPD_LOG_ERROR("_VudVerifyVpdField", status);
        }
        return status;
    }
    if (Entry.Access != VUD_VPD_READ_WRITE) {
        return VUD_SUCCESS;
    }
    bool found = false;
    for (uint32_t type : {VPD_TYPE_VPDR_KEY, VPD_TYPE_VPDW_KEY}) {
        uint32_t status = _VudVerifyVpdField(DeviceVpd, ImageVpd, type, keyword);
        if (status == VUD_SUCCESS) {
            found = true;
        } else if (status != VUD_VPD_DIFFERENCE) {
            VUD_VPD_LOG_ERROR("_VudVerifyVpdField", status);
            return status;
        }
    }
    if (!found) {
        VudLogMessage(VUD_LOG_WARNING, "Cannot find VPD field '%c%c'.\n", keyword[0], keyword[1]);
        return VUD_NO_IMAGE_FILE;
    }
    return VUD_SUCCESS;
}

// Loads the image's VPD area and checks every entry against the device.
uint32_t VerifyAgainstImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, const VUD_VPD_WORDS *Entries, uint32_t Count,
                            uint16_t *Area, uint32_t Words)
{
    uint32_t status = _VudCopyVpdFromNvmImage(Device, Image, Area, Words);
    if (status == VUD_POINTER_NOT_SET) {
        VudDebugPrint("VPD pointer is not set.\n");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudCopyVpdFromNvmImage", status);
        return status;
    }
    auto *image = static_cast<VPD_IMAGE *>(KEP_ALLOCATE(sizeof(VPD_IMAGE)));
    if (image == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    std::memset(image, 0, sizeof(*image));
    uint16_t result = LoadVPDFromBuffer(Area, Words, image);
    if (result == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD module in the image is blank.\n");
    } else if (result != VPD_SUCCESS) {
        VUD_VPD_LOG_ERROR("LoadVPDFromBuffer", result);
        status = VUD_DEVICE_ERROR;
    } else {
        for (uint32_t i = 0; i < Count && status == VUD_SUCCESS; i++) {
            status = VerifyEntry(&Device->Eeprom.Vpd, image, Entries[i]);
        }
    }
    KEP_FREE(image);
    return status;
}

}  // namespace

VUD_VPD_MODULE_DESCRIPTOR _VudDecodeVpdModuleDescriptor(uint32_t Value)
{
    return {static_cast<uint16_t>(Value & 0xFFFFu), Value >> 16};
}

uint32_t _VudLoadVpdFromPfa(VUD_DEVICE *Device, VPD_IMAGE *Vpd)
{
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (Vpd == nullptr || adapter == nullptr) {
        return VUD_VPD_INVALID;
    }
    uint32_t value = 0;
    uint32_t status = _VudPfaGetVpdModuleDescriptor(Device, &value);
    if (status != VUD_SUCCESS) {
        VUD_VPD_LOG_ERROR("_VudPfaGetVpdModuleDescriptor", status);
        return VUD_VPD_INVALID;
    }
    const VUD_VPD_MODULE_DESCRIPTOR descriptor = _VudDecodeVpdModuleDescriptor(value);
    VUD_TLV tlv = {descriptor.TlvType, 0, nullptr};
    uint32_t offset = 0;
    status = _VudSearchTlv(Device, &tlv, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        return VUD_VPD_NOT_FOUND;
    }
    if (status != VUD_SUCCESS) {
        return VUD_VPD_INVALID;
    }
    uint16_t length = 0;
    if (KEP_STATUS kep = KepReadEeprom16(adapter, offset + 1, &length); kep != 0) {
        VUD_VPD_LOG_ERROR("KepReadEeprom16", kep);
        return VUD_VPD_INVALID;
    }
    // The VPD words must fit the descriptor and stay inside the PFA.
    if (length == 0 || length > descriptor.MaxWords || length > VPD_MAX_WORDS ||
        static_cast<uint64_t>(offset) + 2 + length > static_cast<uint64_t>(Device->Pfa.Offset) + Device->Pfa.Length) {
        VudDebugPrint("VPD size incorrect - 0x%X words", length);
        return VUD_VPD_INVALID;
    }
    uint16_t words[VPD_MAX_WORDS] = {};
    if (KEP_STATUS kep = KepReadEepromBuffer16(adapter, offset + 2, length, words); kep != 0) {
        VudDebugPrint("KepReadEepromBuffer16 error: 0x%X", kep);
        return VUD_VPD_INVALID;
    }
    uint16_t result = LoadVPDFromBuffer(words, length, Vpd);
    if (result == VPD_SUCCESS) {
        return VUD_VPD_LOADED;
    }
    if (result == VPD_ERROR_NO_VPD || result == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD is empty [%s].\n", GetVPDErrorText(result));
        return VUD_VPD_NOT_FOUND;
    }
    return VUD_VPD_INVALID;
}

uint32_t _VudInventoryVpdFromPfa(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // The load state is also the device's VPD state that the inventory shows.
    Device->VpdLoadState = _VudLoadVpdFromPfa(Device, &Device->Eeprom.Vpd);
    switch (Device->VpdLoadState) {
    case VUD_VPD_NOT_FOUND:
        Device->Eeprom.VpdState = VUD_EEPROM_VPD_NONE;
        VudDebugPrint("VPD was not found");
        return VUD_SUCCESS;
    case VUD_VPD_INVALID:
        Device->Eeprom.VpdState = VUD_EEPROM_VPD_NOT_VALID;
        VudLogMessage(VUD_LOG_WARNING, "VPD is not valid.\n");
        return VUD_SUCCESS;
    default:
        Device->Eeprom.VpdState = VUD_EEPROM_VPD_VALID;
        return _VudReadFamilyVersion(&Device->Eeprom);
    }
}

uint32_t _VudVerifyVpdField(VPD_IMAGE *DeviceVpd, VPD_IMAGE *ImageVpd, uint32_t FieldType, const char *Keyword)
{
    if (DeviceVpd == nullptr || ImageVpd == nullptr || Keyword == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const auto *key = reinterpret_cast<const uint8_t *>(Keyword);
    VPD_FIELD device = {};
    VPD_FIELD image = {};
    uint16_t result = FindVPDField(DeviceVpd, FieldType, key, &device);
    if (result != VPD_SUCCESS) {
        return result == VPD_NO_ERROR_END ? VUD_VPD_DIFFERENCE : VUD_DEVICE_ERROR;
    }
    result = FindVPDField(ImageVpd, FieldType, key, &image);
    if (result != VPD_SUCCESS) {
        return result == VPD_NO_ERROR_END ? VUD_VPD_DIFFERENCE : VUD_NO_IMAGE_FILE;
    }
    if (device.Length != image.Length || std::memcmp(device.Data, image.Data, device.Length) != 0) {
        VudLogMessage(VUD_LOG_ERROR,
                      "Device VPD field doesn't match image field [Device: Key=%c%c, Value='%s', Image: Key=%c%c, "
                      "Value='%s'].\n",
                      Keyword[0], Keyword[1], reinterpret_cast<const char *>(device.Data), Keyword[0], Keyword[1],
                      reinterpret_cast<const char *>(image.Data));
        return VUD_DIFFERENCE_FOUND;
    }
    return VUD_SUCCESS;
}

uint32_t _VudVerifyVpd(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || MapList == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_VPD_WORDS *entries = nullptr;
    uint32_t count = 0;
    uint32_t status = _VudGetVpdWordsFromList(MapList, VUD_NVMMAP_ID_OVERWRITE, &entries, &count);
    if (status != VUD_SUCCESS || count == 0) {
        return status;
    }
    uint32_t maxBytes = 0;
    if ((status = _VudGetDeviceVpdAreaSize(Device, &maxBytes)) == VUD_SUCCESS) {
        uint32_t bytes = (maxBytes + 1) & ~1u;
        auto *area = static_cast<uint16_t *>(KEP_ALLOCATE(bytes < 2 ? 2 : bytes));
        if (area == nullptr) {
            status = VUD_OUT_OF_MEMORY;
        } else {
            status = VerifyAgainstImage(Device, Image, entries, count, area, bytes / 2);
            KEP_FREE(area);
        }
    }
    KEP_FREE(entries);
    return status;
}

uint32_t _VudGetImageVpdWordOffset(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, uint32_t *Offset)
{
    if (Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A family that answers the offset alone leaves the second value as it is.
    constexpr uint32_t kUnset = 0xFFFFFFFFu;
    uint32_t location[2] = {0, kUnset};
    uint32_t status = _VudGetVpdOffsetFromBuffer(Device, Image, location);
    if (status == VUD_SUCCESS) {
        *Offset = location[1] != kUnset ? location[1] : location[0];
    }
    return status;
}
