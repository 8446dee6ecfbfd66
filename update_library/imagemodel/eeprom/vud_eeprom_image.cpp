// The new EEPROM image of a device: read from the EEPROM text image that the
// configuration names, with the device's words preserved, the EEPROM map's
// words and VPD fields carried over, and the user's settings applied.
#include <cstdio>
#include <cstring>

#include "kepos_memory.h"
#include "vud_device_runflags.h"
#include "vud_eepmap.h"
#include "vud_eepmap_file.h"
#include "vud_eeprom.h"
#include "vud_file.h"
#include "vud_image_access.h"
#include "vud_preserve.h"

namespace {

// The map entries whose words are preserved like the device's own.
constexpr uint32_t kMapWordEntries = 1;
// The failure line's "<callee> error" text of a getter named at run time.
constexpr size_t kFailureTextSize = 96;

// A copy of the whole image in its own buffer.
uint32_t CopyImage(const VUD_IMAGE_HANDLE &Source, VUD_IMAGE_HANDLE *Copy)
{
    *Copy = Source;
    Copy->Buffer = static_cast<uint8_t *>(KEP_ALLOCATE(Source.BufferSize == 0 ? 1 : Source.BufferSize));
    if (Copy->Buffer == nullptr) {
        *Copy = {};
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(Copy->Buffer, Source.Buffer, Source.BufferSize);
    auto rebase = [&](uint8_t *Pointer) {
        return Pointer == nullptr ? nullptr : Copy->Buffer + (Pointer - Source.Buffer);
    };
    Copy->Data = rebase(Source.Data);
    Copy->PldmHeader = rebase(Source.PldmHeader);
    Copy->SpiHeader = rebase(Source.SpiHeader);
    return VUD_SUCCESS;
}

// The preservation of an EEPROM image: its records and the reference
// copy of the image as read, freed on every exit of the builder.
struct EEPROM_PRESERVATION {
    VUD_PRESERVE_SET Set = {};
    VUD_IMAGE_HANDLE Reference = {};

    ~EEPROM_PRESERVATION()
    {
        _VudFreePreserveSet(&Set);
        _VudFreeImageHandle(&Reference);
    }
};

uint32_t PreserveEeprom(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image,
                        EEPROM_PRESERVATION &P)
{
    uint32_t status = _VudGetPreserveSet(Handle, Image, _VudGetDefaultNvmPreserveArray,
                                         "_VudGetDefaultNvmPreserveArray", &P.Set);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudPreserveSetWords(Handle, Image, MapList, &P.Set)) != VUD_SUCCESS) {
        return status;
    }
    if ((status = _VudOverwriteVpdFields(Device, MapList, &P.Reference, Image)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudOverwriteVpdFields", status);
        return status;
    }
    if ((status = _VudOverwriteNvm(Handle, MapList, &P.Reference, Image)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudOverwriteNvm", status);
        return status;
    }
    if ((status = _VudEepromUserSettings(Handle, Device->Eeprom.UserSettingsPath, Image, P.Set.Preserve.Records,
                                         P.Set.PreserveCount)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudEepromUserSettings", status);
    }
    return status;
}

}  // namespace

uint32_t _VudCreateEepromImage(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_EEPROM_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    const char *path = Device->Eeprom.ImagePath;
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_EEPROM, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (buffer == nullptr) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    *Image = {};
    Image->Buffer = buffer;
    Image->BufferSize = size;
    if ((status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_EEPROM, buffer, &size)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    Image->Kind = VUD_IMAGE_EEPROM;
    Image->Data = buffer;
    Image->DataSize = size / sizeof(uint16_t);

    EEPROM_PRESERVATION preservation;
    if (CopyImage(*Image, &preservation.Reference) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if (VudIsFlagSet(VUD_RUN_ROLLBACK)) {
        VudDebugPrint("\tRollback mode - skip preserve\n");
        return VUD_SUCCESS;
    }
    return PreserveEeprom(Device, handle, MapList, Image, preservation);
}

uint32_t _VudEepromUserSettings(KEP_ADAPTER_HANDLE Handle, const char *Path, VUD_IMAGE_HANDLE *Image,
                                VUD_PRESERVE_RECORD *Records, uint32_t Count)
{
    if (Path == nullptr || Path[0] == '\0') {
        return VUD_SUCCESS;
    }
    if (Image == nullptr || Image->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // Shadow-RAM bytes are worked on as host-order words and written back
    // as little-endian words; the image stays a word image.
    const bool shadowRam = Image->Kind == VUD_IMAGE_SHADOW_RAM;
    auto *words = reinterpret_cast<uint16_t *>(Image->Data);
    if (shadowRam) {
        Image->Kind = VUD_IMAGE_EEPROM;
        Image->DataSize /= sizeof(uint16_t);
        _VudConvertWordsFromLittleEndian(words, Image->DataSize);
    }
    uint32_t status = VUD_SUCCESS;
    uint32_t size = 0;
    auto *entries = static_cast<VUD_USER_SETTING *>(
        _VudAllocArrayBuffer(Path, VUD_FILE_TYPE_USER_SETTINGS, sizeof(VUD_USER_SETTING), &size));
    const uint32_t count = size / sizeof(VUD_USER_SETTING);
    if (entries == nullptr) {
        VUD_EEPROM_LOG_ERROR("_VudAllocArrayBuffer", VUD_UPDATE_ERROR);
        status = VUD_UPDATE_ERROR;
    } else if ((status = _VudReadUserSettingsFromFile(Path, entries, count)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudReadUserSettingsFromFile", status);
        status = VUD_UPDATE_ERROR;
    }
    for (uint32_t i = 0; status == VUD_SUCCESS && i < count; i++) {
        const VUD_USER_SETTING &entry = entries[i];
        if (!_VudIsEepromAddressPreserved(Handle, entry.Offset, words, Image->DataSize, Records, Count)) {
            VudLogMessage(VUD_LOG_INFO, "User settings EEPROM address (0x%X) not valid.\n", entry.Offset);
            continue;
        }
        if ((status = _VudSetImageValue16(Image, entry.Offset, entry.Value)) != VUD_SUCCESS) {
            VUD_EEPROM_LOG_ERROR("_VudSetImageValue16", status);
        }
    }
    KEP_FREE(entries);
    if (shadowRam) {
        _VudConvertWordsToLittleEndian(words, Image->DataSize);
    }
    return status;
}

uint32_t _VudGetPreserveSet(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_PRESERVE_ARRAY_GETTER Getter,
                            const char *GetterName, VUD_PRESERVE_SET *Set)
{
    if (Set == nullptr || Getter == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Set = {};
    Set->Minimal = VudIsFlagSet(VUD_RUN_RESET_DEFAULTS);
    uint32_t status;
    if (Set->Minimal) {
        status = _VudGetMinNvmPreserveArray(Handle, Image, &Set->Preserve.Records, &Set->PreserveCount,
                                            &Set->Second.Records, &Set->SecondCount);
    } else {
        status = Getter(Handle, Image, &Set->Preserve, &Set->PreserveCount, &Set->Second, &Set->SecondCount);
    }
    if (status != VUD_SUCCESS) {
        char text[kFailureTextSize];
        std::snprintf(text, sizeof(text), "%s error",
                      Set->Minimal ? "_VudGetMinNvmPreserveArray" : (GetterName != nullptr ? GetterName : ""));
        KEP_LOG_FAILURE_TEXT(VUD_EEPROM_LOG_TAG, __func__, text, status, VudDebugPrint);
    }
    return status;
}

uint32_t _VudPreserveSetWords(KEP_ADAPTER_HANDLE Handle, VUD_IMAGE_HANDLE *Image, VUD_LIST *MapList,
                              VUD_PRESERVE_SET *Set)
{
    if (Set == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudPreserveNvm(Handle, Image, Set->Preserve.Records, Set->PreserveCount, Set->Second.Records,
                                      Set->SecondCount);
    if (status != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudPreserveNvm", status);
        return status;
    }
    if ((status = _VudGetEepromOffsetsFromList(MapList, kMapWordEntries, &Set->MapRecords, &Set->MapCount)) !=
        VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudGetEepromOffsetsFromList", status);
        return status;
    }
    if ((status = _VudPreserveNvm(Handle, Image, Set->MapRecords, Set->MapCount, nullptr, 0)) != VUD_SUCCESS) {
        VUD_EEPROM_LOG_ERROR("_VudPreserveNvm", status);
    }
    return status;
}

void _VudFreePreserveSet(VUD_PRESERVE_SET *Set)
{
    if (Set == nullptr) {
        return;
    }
    if (Set->Minimal) {
        KEP_FREE(Set->Preserve.Records);
        KEP_FREE(Set->Second.Records);
    } else {
        _VudFreeNvmPreserveArrays(&Set->Preserve, &Set->Second);
    }
    KEP_FREE(Set->MapRecords);
    *Set = {};
}
