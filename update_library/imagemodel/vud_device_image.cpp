// Image and identity services of one device: the NVM image it is to
// receive (built once and cached), the RO module image, the kind of NVM it
// has, the MAC addresses of a function, the family version kept in the VPD,
// its PCI identity, the type of an option-ROM component and the NVM image
// write with its optional debug copy.
#include <cstdio>
#include <cstring>

#include "kepeeprom.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "vud_device.h"
#include "vud_device_image.h"
#include "vud_device_log.h"
#include "vud_device_runflags.h"
#include "vud_eepmap_file.h"
#include "vud_family_device_rules.h"
#include "vud_file.h"
#include "vud_image.h"
#include "vud_platform_device.h"
#include "vud_string.h"
#include "wyxflash.h"

#define VUD_VPD_STATUS_FIELD_ABSENT 7u

namespace {

// The file read as Kind into a handle of HandleKind: its size first, then
// its bytes (with Shared, the run's shared copy of them when there is one).
uint32_t ReadImageAsKind(VUD_DEVICE *Device, const char *Path, uint32_t Kind, uint32_t HandleKind,
                         VUD_IMAGE_HANDLE *Image, bool Shared = false)
{
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, Path, Kind, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    if (Shared) {
        // The same second step, served from the run's shared copy when the
        // binary reader reads the file.
        const uint8_t *bytes = nullptr;
        if ((status = _VudReadSharedImageFromFile(Device, Path, Kind, &bytes, &size)) != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudReadImageFromFile", status);
            return status;
        }
        if (bytes != nullptr) {
            // The handle only reads the bytes; its release gives them back.
            status = _VudInitializeImageHandle(Device, HandleKind, const_cast<uint8_t *>(bytes), size, Image);
            if (status != VUD_SUCCESS) {
                VUD_DEVICE_LOG_ERROR("_VudInitializeImageHandle", status);
                _VudFreeImageHandle(Image);
            }
            return status;
        }
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (buffer == nullptr) {
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudReadImageFromFile(Device, Path, Kind, buffer, &size)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudReadImageFromFile", status);
        KEP_FREE(buffer);
        return status;
    }
    if ((status = _VudInitializeImageHandle(Device, HandleKind, buffer, size, Image)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(Image);  // the handle took the buffer over
        return status;
    }
    if (HandleKind == VUD_IMAGE_EEPROM) {
        // A handle of EEPROM words counts words, not the file's bytes, so
        // that no word beyond the text's last one is read.
        Image->DataSize = size / sizeof(uint16_t);
    }
    return status;
}

}  // namespace

uint32_t _VudReadImageIntoHandle(VUD_DEVICE *Device, const char *Path, uint32_t Kind, VUD_IMAGE_HANDLE *Image)
{
    return ReadImageAsKind(Device, Path, Kind, Kind, Image);
}

uint32_t _VudReadSharedImageIntoHandle(VUD_DEVICE *Device, const char *Path, uint32_t Kind, VUD_IMAGE_HANDLE *Image)
{
    return ReadImageAsKind(Device, Path, Kind, Kind, Image, true);
}

uint32_t _VudReadNvmImageFile(VUD_DEVICE *Device, const char *Path, VUD_IMAGE_HANDLE *Image)
{
    // The checks only read the image: when an earlier step of the run read
    // the file into the run's shared copy (the configuration match of a
    // two-bank device), they read that copy instead of a second one.
    return ReadImageAsKind(Device, Path, VUD_IMAGE_KIND_NVM, _VudGetImageType(Device), Image,
                           _VudIsImageFileCached(Path));
}

namespace {

// Parses the device's NVM map file when one is named. 0 or the parser's
// status (logged).
uint32_t ReadMapList(VUD_DEVICE *Device, VUD_LIST *MapList)
{
    if (Device->NvmMapPath[0] == '\0') {
        return VUD_SUCCESS;
    }
    uint32_t status = _VudReadNvmMapFile(Device->NvmMapPath, MapList);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudReadNvmMapFile", status);
    }
    return status;
}

}  // namespace

uint32_t _VudGetNvmImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const bool eeprom = Device->Eeprom.ImagePath[0] != '\0';
    if (!eeprom && Device->Nvm.ImagePath[0] == '\0') {
        return VUD_NO_IMAGE_FILE;
    }
    VUD_IMAGE_HANDLE *cached = eeprom ? &Device->Eeprom.Image : &Device->Nvm.Image;
    if (cached->Data != nullptr) {
        *Image = *cached;
        return VUD_SUCCESS;
    }
    VUD_LIST mapList;
    VudListInitialize(&mapList);
    uint32_t status = ReadMapList(Device, &mapList);
    VUD_IMAGE_HANDLE built = {};
    if (status == VUD_SUCCESS && eeprom) {
        status = _VudCreateEepromImage(Device, &mapList, &built);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudCreateEepromImage", status);
        }
    } else if (status == VUD_SUCCESS) {
        status = _VudCreateNvmImage(Device, &mapList, &built);
        if (status != VUD_SUCCESS && status != VUD_RECOVERY_ERROR) {
            VUD_DEVICE_LOG_ERROR("_VudCreateNvmImage", status);
        }
    }
    if (status == VUD_SUCCESS || (!eeprom && status == VUD_RECOVERY_ERROR)) {
        *cached = built;
        *Image = built;
    } else {
        _VudFreeImageHandle(&built);  // whatever a failed builder left
    }
    _VudFreeNvmMapList(&mapList);
    return status;
}

uint32_t _VudSaveNvmImage(VUD_DEVICE *Device, const char *FileName)
{
    if (Device == nullptr || FileName == nullptr || FileName[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    if (image.Data == nullptr) {
        VUD_DEVICE_LOG_ERROR("_VudGetNvmImage", VUD_INVALID_PARAMETER);
        return VUD_INVALID_PARAMETER;
    }
    // An EEPROM image counts its size in words.
    const uint32_t bytes = image.Kind == VUD_IMAGE_EEPROM ? image.DataSize * sizeof(uint16_t) : image.DataSize;
    status = _VudSaveImage(FileName, image.Data, bytes);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudSaveImage", status);
    }
    return status;
}

uint32_t _VudCreateRoImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudGetDeviceAdapterHandle(Device) == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    return _VudReadImageIntoHandle(Device, Device->Ro.ImagePath, VUD_IMAGE_KIND_MODULE, Image);
}

namespace {

// The adapter's EEPROM kind; false when there is no handle (logged).
bool EepromKind(VUD_DEVICE *Device, uint32_t *Kind)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return false;
    }
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(handle);
    if (info == nullptr) {
        return false;
    }
    *Kind = info->Kind;
    return true;
}

}  // namespace

bool _VudIsShadowRamSupported(VUD_DEVICE *Device)
{
    if (_VudIsDevlinkDevice(Device)) {
        return true;
    }
    uint32_t kind = 0;
    return EepromKind(Device, &kind) && kind == KEP_EEPROM_KIND_SHADOW_RAM;
}

bool _VudIsPhysicalEepromSupported(VUD_DEVICE *Device)
{
    if (_VudIsDevlinkDevice(Device)) {
        return false;
    }
    uint32_t kind = 0;
    return EepromKind(Device, &kind) && (kind == 0 || kind == 1);
}

bool _VudIsNvmModuleSupported(VUD_DEVICE *Device) { return !_VudIsPhysicalEepromSupported(Device); }

bool _VudIsEepromModuleSupported(VUD_DEVICE *Device)
{
    return _VudIsPhysicalEepromSupported(Device) || _VudIsShadowRamSupported(Device);
}

bool _VudIsDorvMacType(uint64_t MacType)
{
    return _VudMacTypeHasFacts(MacType, VUD_MAC_FACT_DORV_CONTROLLER);
}

bool _VudIsDorvDevice(KEP_ADAPTER_HANDLE Handle) { return _VudIsDorvMacType(KepGetMacType(Handle)); }

uint32_t VudGetFunctionsData(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if ((Function->Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        uint32_t status = _VudReadMacAddressFromSecureArea(Function);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudReadMacAddressFromSecureArea", status);
        }
        return status;
    }
    uint32_t status = _VudReadMacAddress(Function, 0, Function->LanMacAddress);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudReadMacAddress (LAN)", status);
        std::memset(Function->LanMacAddress, 0, sizeof(Function->LanMacAddress));
        return VUD_DEVICE_ERROR;
    }
    if ((status = _VudReadMacAddress(Function, 1, Function->SanMacAddress)) != VUD_SUCCESS) {
        if (status != VUD_NO_OPERATION_TABLE) {
            VudLogMessage(VUD_LOG_INFO, "\tSAN MAC address is not set.\n");
        }
        VUD_DEVICE_LOG_ERROR("_VudReadMacAddress (SAN)", status);
        std::memset(Function->SanMacAddress, 0, sizeof(Function->SanMacAddress));
    }
    if ((status = _VudReadMacAddress(Function, 6, Function->AltMacAddress)) != VUD_SUCCESS) {
        if (status != VUD_NO_OPERATION_TABLE) {
            VudLogMessage(VUD_LOG_INFO, "\tAlternate MAC address is not set.\n");
        }
        VUD_DEVICE_LOG_ERROR("_VudReadMacAddress (ALT)", status);
        std::memset(Function->AltMacAddress, 0, sizeof(Function->AltMacAddress));
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadFamilyVersion(VUD_EEPROM_INFO *Eeprom)
{
    if (Eeprom == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    static const uint8_t kKeyword[2] = {'V', '0'};
    VPD_FIELD field = {};
    uint16_t found = FindVPDField(&Eeprom->Vpd, VPD_TYPE_VPDR_KEY, kKeyword, &field);
    if (found == VUD_VPD_STATUS_FIELD_ABSENT) {
        VudDebugPrint("No VPD 'V0' field (Family Version)\n");
        return VUD_SUCCESS;
    }
    if (found != 0) {
        VUD_DEVICE_LOG_ERROR("FindVPDField", found);
        return VUD_INVENTORY_ERROR;
    }
    char text[sizeof(field.Data) + 1] = {};
    std::memcpy(text, field.Data, field.Length < sizeof(field.Data) ? field.Length : sizeof(field.Data));
    // "FFV" then three numbers, each kept in a byte.
    const VUD_NUMBER_RANGE ranges[3] = {VUD_BYTE_FIELD, VUD_BYTE_FIELD, VUD_BYTE_FIELD};
    int64_t parts[3] = {};
    const char *walk = text + std::strspn(text, " \t\n\v\f\r");
    bool named = std::strncmp(walk, "FFV", 3) == 0;
    walk += named ? 3 : 0;
    if (named && _VudScanDottedNumbers(&walk, 10, ranges, 3, parts) == 0) {
        Eeprom->FamilyVersion[0] = static_cast<uint8_t>(parts[0]);
        Eeprom->FamilyVersion[1] = static_cast<uint8_t>(parts[1]);
        Eeprom->FamilyVersion[2] = static_cast<uint8_t>(parts[2]);
    } else {
        VudDebugPrint("VPD 'V0' value not relevant for Family Version\n");
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetOromTypeFromSignature(const char *Signature)
{
    static const struct {
        const char *Text;
        uint32_t Type;
    } kSignatures[] = {{"$LDR", 13}, {"$CLP", 2}, {"$OCD", 11}, {"$iSCSI", 3}, {"$ISE", 4}, {"$SC40", 14}, {"$iFCoE", 5}};
    if (Signature == nullptr) {
        return 0;
    }
    for (const auto &row : kSignatures) {
        if (std::strcmp(Signature, row.Text) == 0) {
            return row.Type;
        }
    }
    return 0;
}

void _VudGetPciVendorInformation(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *Information)
{
    if (Information == nullptr) {
        return;
    }
    if (_VudIsDevlinkDevice(Device)) {
        _VudGetSysVendorInformation(Device, Information);
        return;
    }
    std::memset(Information, 0, sizeof(*Information));
    if (Device == nullptr || Device->DefaultFunction == nullptr || Device->DefaultFunction->AdapterNode == nullptr) {
        return;
    }
    const PCI_DEVICE &pci = Device->DefaultFunction->AdapterNode->PciDevice;
    Information->VendorId = pci.VendorId;
    Information->DeviceId = pci.DeviceId;
    Information->SubsystemVendorId = pci.SubsystemVendorId;
    Information->SubsystemId = pci.SubsystemId;
    Information->RevisionId = pci.RevisionId;
}

bool VudAreBitsSet16(uint16_t Value, uint16_t Mask) { return (Value & Mask) == Mask; }

uint32_t _VudUpdateNvmImage(VUD_DEVICE *Device, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Device->Tdi.VudFuncUpdateNvmImage == nullptr) {
        return VUD_TDI_EMPTY_VudFuncUpdateNvmImage;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE) && Image != nullptr && Image->Data != nullptr) {
        uint32_t status = _VudSaveImage("romsmith_nvm.bin", Image->Data, Image->DataSize);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudSaveImage", status);
        }
    }
    return Device->Tdi.VudFuncUpdateNvmImage(Device, Progress, Image);
}

uint32_t _VudGetWyxVendorInformation(VUD_DEVICE *Device, WYX_4PART_DEVICE_ID *Identity)
{
    if (Device == nullptr || Identity == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (_VudIsDevlinkDevice(Device)) {
        KEP_VENDOR_INFORMATION information = {};
        _VudGetPciVendorInformation(Device, &information);
        Identity->VendorId = information.VendorId;
        Identity->DeviceId = information.DeviceId;
        Identity->SubsystemVendorId = information.SubsystemVendorId;
        Identity->SubsystemDeviceId = information.SubsystemId;
        return VUD_SUCCESS;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    KEP_STATUS status = WyxGet4PartDeviceId(handle, Identity);
    if (status != KEP_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("WyxGet4PartDeviceId", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}
