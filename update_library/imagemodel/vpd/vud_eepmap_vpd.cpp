// The EEPROM map's VPD entries: the VPD area copied out of and into NVM
// images, and the fields they overwrite, restore, create or replace whole.
#include <cstring>
#include <initializer_list>

#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_eepmap.h"
#include "vud_family_device_rules.h"
#include "vud_image_access.h"
#include "vud_pfa_log.h"
#include "vud_preserve.h"
#include "vud_vpd.h"

namespace {

// VPD areas for the VPD library: two buffers of the maximum VPD size.
struct VpdBuffers {
    uint16_t *Reference = nullptr;
    uint16_t *Working = nullptr;
    ~VpdBuffers()
    {
        if (Reference != nullptr) {
            KEP_FREE(Reference);
        }
        if (Working != nullptr) {
            KEP_FREE(Working);
        }
    }
};

bool HasWholeVpdEntry(const VUD_VPD_WORDS *Entries, uint32_t Count)
{
    for (uint32_t i = 0; i < Count; i++) {
        if (Entries[i].Access == VUD_VPD_ALL) {
            return true;
        }
    }
    return false;
}

// Loads words into a VPD record; a blank VPD gives the warning and *Blank.
uint32_t LoadArea(const uint16_t *Words, uint32_t WordCount, VPD_IMAGE *Vpd, bool *Blank)
{
    uint16_t result = LoadVPDFromBuffer(Words, WordCount, Vpd);
    if (result == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD module in the image is blank. Can't overwrite VPD fields.");
        *Blank = true;
        return VUD_SUCCESS;
    }
    if (result != VPD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("LoadVPDFromBuffer", result);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t ApplyEntries(VUD_DEVICE *Device, const VUD_VPD_WORDS *Entries, uint32_t Count,
                      const VUD_IMAGE_HANDLE *Reference, VUD_IMAGE_HANDLE *Target, uint32_t MaxBytes)
{
    VpdBuffers buffers;
    uint32_t bytes = (MaxBytes + 1) & ~1u;
    uint32_t words = bytes / 2;
    buffers.Reference = static_cast<uint16_t *>(KEP_ALLOCATE(bytes == 0 ? 2 : bytes));
    buffers.Working = static_cast<uint16_t *>(KEP_ALLOCATE(bytes == 0 ? 2 : bytes));
    if (buffers.Reference == nullptr || buffers.Working == nullptr) {
        VUD_EEPMAP_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = _VudCopyVpdFromNvmImage(Device, Reference, buffers.Reference, words);
    if (status == VUD_POINTER_NOT_SET) {
        VudLogMessage(VUD_LOG_WARNING,
                      "VPD fields are defined in EEPROM map file, but image does not contain VPD section.");
        return VUD_SUCCESS;
    }
    if (status != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudCopyVpdFromNvmImage", status);
        return status;
    }
    VPD_IMAGE reference = {};
    VPD_IMAGE working = {};
    bool blank = false;
    if ((status = LoadArea(buffers.Reference, words, &reference, &blank)) != VUD_SUCCESS || blank) {
        return status;
    }
    if ((status = _VudCopyVpdFromNvmImage(Device, Target, buffers.Working, words)) != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudCopyVpdFromNvmImage", status);
        return status;
    }
    if (HasWholeVpdEntry(Entries, Count)) {
        std::memcpy(buffers.Working, buffers.Reference, 2 * static_cast<size_t>(words));
    }
    if ((status = LoadArea(buffers.Working, words, &working, &blank)) != VUD_SUCCESS || blank) {
        return status;
    }
    for (uint32_t i = 0; i < Count; i++) {
        const char *value = Entries[i].ValueText != nullptr ? Entries[i].ValueText : "";
        if ((status = _VudModifyVpd(&Entries[i], value, &working, &reference)) != VUD_SUCCESS) {
            VUD_EEPMAP_LOG_ERROR("_VudModifyVpd", status);
            return status;
        }
    }
    if (working.End > MaxBytes) {
        VudLogMessage(VUD_LOG_WARNING,
                      "Modified VPD image exceeds allowed VPD size [VPD block size: %d bytes, max size: %d Bytes].",
                      static_cast<int>(working.End), static_cast<int>(MaxBytes));
        return VUD_IMAGE_NOT_USABLE;
    }
    if ((status = _VudCopyVpdToNvmImage(Device, Target, &working)) != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudCopyVpdToNvmImage", status);
    }
    return status;
}

}  // namespace

uint32_t _VudGetDeviceVpdAreaSize(VUD_DEVICE *Device, uint32_t *Bytes)
{
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_EEPMAP_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = _VudGetMaxVpdSize(adapter, Bytes);
    if (status != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudGetMaxVpdSize", status);
    }
    return status;
}

uint32_t _VudCopyVpdFromNvmImage(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, uint16_t *Words, uint32_t WordCount)
{
    if (Device == nullptr || Image == nullptr || Words == nullptr || WordCount == 0) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetImageVpdWordOffset(Device, const_cast<VUD_IMAGE_HANDLE *>(Image), &offset);
    if (status != VUD_SUCCESS) {
        return status;
    }
    switch (Image->Kind) {
    case VUD_IMAGE_EEPROM:
    case VUD_IMAGE_SHADOW_RAM:
        break;
    case VUD_IMAGE_BANKED_NVM:
        offset += Image->ActiveBankOffset / 2;
        break;
    default:
        return VUD_INVALID_PARAMETER;
    }
    return _VudGetImageBuffer16(Image, offset, WordCount, Words);
}

uint32_t _VudCopyVpdToNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image, VPD_IMAGE *Vpd)
{
    if (Device == nullptr || Image == nullptr || Vpd == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t maxBytes = 0;
    uint32_t status = _VudGetDeviceVpdAreaSize(Device, &maxBytes);
    if (status != VUD_SUCCESS) {
        return status;
    }
    auto *words = static_cast<uint16_t *>(KEP_ALLOCATE(maxBytes < 2 ? 2 : maxBytes));
    if (words == nullptr) {
        VUD_EEPMAP_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint64_t mac = KepGetMacType(_VudGetDeviceAdapterHandle(Device));
    SetVPDAlignment(_VudMacTypeHasFacts(mac, VUD_MAC_FACT_VPD_WORD_ALIGNED) ? 1u : 0u);
    uint32_t count = maxBytes / 2;
    // The callers size the area so that the serializer has room; a record it
    // still refuses leaves the image as it is.
    if (uint16_t result = SaveVPDToArray(Vpd, words, &count); result != VPD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("SaveVPDToArray", result);
        KEP_FREE(words);
        return VUD_DEVICE_ERROR;
    }
    uint32_t offset = 0;
    status = _VudGetImageVpdWordOffset(Device, Image, &offset);
    if (status == VUD_SUCCESS && Image->Kind != VUD_IMAGE_EEPROM && Image->Kind != VUD_IMAGE_SHADOW_RAM) {
        status = VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; status == VUD_SUCCESS && i < count; i++) {
        status = _VudSetImageValue16(Image, offset + i, words[i]);
    }
    if (status != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudSetImageValue16", status);
    }
    KEP_FREE(words);
    return status;
}

uint32_t _VudModifyVpdField(VPD_IMAGE *Vpd, VPD_IMAGE *Reference, uint32_t FieldType, const char *Keyword,
                            const char *Value)
{
    if (Vpd == nullptr || Keyword == nullptr || Value == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const auto *key = reinterpret_cast<const uint8_t *>(Keyword);
    VPD_FIELD field = {};
    if (Value[0] != '\0') {
        size_t length = std::strlen(Value);
        length = length > VPD_MAX_BYTES ? VPD_MAX_BYTES : length;
        field.Type = FieldType;
        std::memcpy(field.Keyword, key, 2);
        field.Length = static_cast<uint16_t>(length);
        std::memcpy(field.Data, Value, length);
    } else {
        uint16_t found = Reference == nullptr ? VPD_ERROR_INTERNAL : FindVPDField(Reference, FieldType, key, &field);
        if (found == VPD_NO_ERROR_END) {
            VudLogMessage(VUD_LOG_PLAIN, "Cannot find VPD field '%c%c'.\n", Keyword[0], Keyword[1]);
            return VUD_VPD_DIFFERENCE;
        }
        if (found != VPD_SUCCESS) {
            VUD_EEPMAP_LOG_ERROR("FindVPDField", found);
            return VUD_IMAGE_NOT_USABLE;
        }
    }
    uint16_t result = ModifyVPDField(Vpd, &field);
    if (result == VPD_SUCCESS) {
        return VUD_SUCCESS;
    }
    if (result == VPD_NO_ERROR_END) {
        result = CreateVPDField(Vpd, &field);
        if (result == VPD_SUCCESS) {
            VudLogMessage(VUD_LOG_PLAIN, "\tAdded new VPD field '%c%c'.\n", Keyword[0], Keyword[1]);
            return VUD_SUCCESS;
        }
        if (result == VPD_ERROR_NO_SPACE) {
            VudLogMessage(VUD_LOG_PLAIN, "\tFailed to add new VPD field '%c%c' - not enough space.\n", Keyword[0],
                          Keyword[1]);
        } else {
            VudLogMessage(VUD_LOG_PLAIN, "\tFailed to add new VPD field '%c%c'.\n", Keyword[0], Keyword[1]);
        }
        return VUD_VPD_DIFFERENCE;
    }
    if (result == VPD_ERROR_NO_SPACE) {
        VudLogMessage(VUD_LOG_PLAIN, "\tFailed to modify VPD field '%c%c' - not enough space.\n", Keyword[0],
                      Keyword[1]);
    }
    VUD_EEPMAP_LOG_ERROR("ModifyVPDField", result);
    return VUD_IMAGE_NOT_USABLE;
}

uint32_t _VudModifyVpd(const VUD_VPD_WORDS *Entry, const char *Value, VPD_IMAGE *Vpd, VPD_IMAGE *Reference)
{
    if (Entry == nullptr || Value == nullptr || Vpd == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = VUD_SUCCESS;
    switch (Entry->Access) {
    case VUD_VPD_READ:
    case VUD_VPD_WRITE: {
        uint32_t type = Entry->Access == VUD_VPD_READ ? VPD_TYPE_VPDR_KEY : VPD_TYPE_VPDW_KEY;
        if ((status = _VudModifyVpdField(Vpd, Reference, type, Entry->Keyword, Value)) != VUD_SUCCESS) {
            VUD_EEPMAP_LOG_ERROR("_VudModifyVpdField", status);
        }
        return status;
    }
    case VUD_VPD_READ_WRITE: {
        bool found = false;
        const auto *key = reinterpret_cast<const uint8_t *>(Entry->Keyword);
        for (uint32_t type : {VPD_TYPE_VPDR_KEY, VPD_TYPE_VPDW_KEY}) {
            VPD_FIELD field = {};
            if (FindVPDField(Vpd, type, key, &field) != VPD_SUCCESS) {
                continue;
            }
            found = true;
            if ((status = _VudModifyVpdField(Vpd, Reference, type, Entry->Keyword, Value)) != VUD_SUCCESS) {
                VUD_EEPMAP_LOG_ERROR("_VudModifyVpdField", status);
                return status;
            }
        }
        if (!found) {
            VudLogMessage(VUD_LOG_WARNING, "Cannot find VPD field '%c%c'.", Entry->Keyword[0], Entry->Keyword[1]);
            return VUD_VPD_DIFFERENCE;
        }
        return VUD_SUCCESS;
    }
    default:
        return VUD_SUCCESS;
    }
}

uint32_t _VudOverwriteVpdFields(VUD_DEVICE *Device, const VUD_LIST *List, const VUD_IMAGE_HANDLE *Reference,
                                VUD_IMAGE_HANDLE *Target)
{
    if (Device == nullptr || List == nullptr || Reference == nullptr || Target == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_VPD_WORDS *entries = nullptr;
    uint32_t count = 0;
    uint32_t status = _VudGetVpdWordsFromList(List, VUD_NVMMAP_ID_OVERWRITE, &entries, &count);
    if (status != VUD_SUCCESS || count == 0) {
        return status;
    }
    uint32_t maxBytes = 0;
    if ((status = _VudGetDeviceVpdAreaSize(Device, &maxBytes)) == VUD_SUCCESS) {
        status = ApplyEntries(Device, entries, count, Reference, Target, maxBytes);
    }
    KEP_FREE(entries);
    return status;
}
