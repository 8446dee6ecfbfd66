// The NVM of an external PHY and the ID EEPROM: verifying and writing a
// PHY image, backing the PHY NVM up to files, the module's inventory
// around slot 10, the device-level PHY action, the version texts, and the
// ID EEPROM image handle.
#include "vud_phy_nvm.h"

#include <cstdio>
#include <cstring>

#include "kepos_memory.h"
#include "kepphynvm.h"
#include "kepstatus.h"
#include "vud_backup_file.h"
#include "vud_device_list.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_log.h"
#include "vud_phy_validate.h"
#include "vud_platform.h"

namespace {

constexpr uint32_t kPhyNvmEeprom = 1;  // KepGetPhyNvmType answers
constexpr uint32_t kPhyNvmFlash = 2;
constexpr uint32_t kImageKindPhyEeprom = 1;
constexpr uint32_t kImageKindPhyFlash = 3;
constexpr uint32_t kPhyInfoSize = 64;  // room for the access layer's PHY NVM record

// The PHY record the module inventoried last (a second function sharing
// the PHY is not inventoried again).
const VUD_PHY *g_lastInventoried = nullptr;

// The whole PHY NVM behind a handle kind into a new buffer (freed by the
// caller); *Size its size.
uint32_t ReadPhyNvm(KEP_ADAPTER_HANDLE Handle, uint32_t Kind, uint8_t **Buffer, uint32_t *Size,
                    KEP_PROGRESS_CALLBACK Progress, KEP_STATUS *ReadStatus)
{
    *Buffer = nullptr;
    KEP_STATUS status = Kind == kImageKindPhyFlash    ? KepGetPhyFlashSize(Handle, Size)
                        : Kind == kImageKindPhyEeprom ? KepGetPhyEepromSize(Handle, Size)
                                                      : KEP_SUCCESS;
    if (Kind != kImageKindPhyFlash && Kind != kImageKindPhyEeprom) {
        return VUD_INVALID_PARAMETER;
    }
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepGetPhyNvmSize", status);
        return VUD_DEVICE_ERROR;
    }
    *Buffer = static_cast<uint8_t *>(KEP_ALLOCATE(*Size == 0 ? 1 : *Size));
    if (*Buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    status = Kind == kImageKindPhyFlash ? KepReadPhyFlashImage(Handle, *Buffer, *Size, Progress)
                                        : KepReadPhyEepromImage(Handle, *Buffer, *Size, Progress);
    if (ReadStatus != nullptr) {
        *ReadStatus = status;
    }
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadPhyNvmImage", status);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t HandleKindOfNvm(KEP_ADAPTER_HANDLE Handle)
{
    uint32_t nvm = KepGetPhyNvmType(Handle);
    return nvm == kPhyNvmEeprom ? kImageKindPhyEeprom : nvm == kPhyNvmFlash ? kImageKindPhyFlash : 0;
}

}  // namespace

uint32_t _VudVerifyPhyNvm(VUD_FUNCTION *Function, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    bool supported = _VudIsPhyNvmSupported(Function);
    _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "verification", "started", supported);
    uint32_t status = VUD_SUCCESS;
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    uint8_t *device = nullptr;
    uint32_t size = 0;
    if (Function == nullptr || Image == nullptr || Image->Data == nullptr) {
        status = VUD_INVALID_PARAMETER;
    } else if (handle == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        status = VUD_DEVICE_ERROR;
    } else if (_VudIsPhyUtilityFwRequired(Function)) {
        VudLogMessage(VUD_LOG_INFO, "PHY that requires Utility FW for update cannot be verified due to PHY image "
                                    "read constraints - skipping verification\n");
    } else {
        KEP_STATUS kepStatus = Image->Kind == kImageKindPhyFlash    ? KepGetPhyFlashSize(handle, &size)
                               : Image->Kind == kImageKindPhyEeprom ? KepGetPhyEepromSize(handle, &size)
                                                                    : KEP_SUCCESS;
        if (Image->Kind != kImageKindPhyFlash && Image->Kind != kImageKindPhyEeprom) {
            status = VUD_INVALID_PARAMETER;
        } else if (kepStatus != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepGetPhyNvmSize", kepStatus);
            status = VUD_DEVICE_ERROR;
        } else if (size < Image->DataSize) {
            VudLogMessage(VUD_LOG_ERROR, "PHY image size exceeds device NVM size [image size: %d, device NVM size: %d].\n",
                          static_cast<int>(Image->DataSize), static_cast<int>(size));
            status = VUD_DEVICE_ERROR;
        } else if ((status = ReadPhyNvm(handle, Image->Kind, &device, &size, Progress, nullptr)) == VUD_SUCCESS) {
            VudEndProgressLine();
            uint32_t last = 101;
            for (uint32_t i = 0; i < Image->DataSize; i++) {
                if (device[i] != Image->Data[i]) {
                    VudLogMessage(VUD_LOG_INFO,
                                  "PHY Image difference found at offset 0x%X [Device=0x%X, Buffer=0x%X] - update "
                                  "required.\n",
                                  i, device[i], Image->Data[i]);
                    status = VUD_DIFFERENCE_FOUND;
                    break;
                }
                uint32_t percent = static_cast<uint32_t>(static_cast<uint64_t>(i + 1) * 100 / Image->DataSize);
                if (Progress != nullptr && percent != last) {
                    Progress(percent);
                }
                last = percent;
            }
            if (status == VUD_SUCCESS && Progress != nullptr) {
                Progress(100);
            }
            VudEndProgressLine();
        }
    }
    if (device != nullptr) {
        KEP_FREE(device);
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "verification", "finished", supported);
    return status;
}

uint32_t _VudWritePhyImage(KEP_ADAPTER_HANDLE Handle, KEP_PROGRESS_CALLBACK Progress, VUD_IMAGE_HANDLE *Image)
{
    if (Handle == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t information[kPhyInfoSize] = {};
    KEP_STATUS status = KEP_SUCCESS;
    if (Image->Kind == kImageKindPhyEeprom) {
        status = KepGetPhyEepromInfo(Handle, information);
        if (status == KEP_SUCCESS && VudIsFlagSet(VUD_RUN_SAVE_IMAGE) &&
            _VudSaveImage("romsmith_phy.bin", Image->Data, Image->DataSize) != VUD_SUCCESS) {
            VUD_LOG_CALL_ERROR("_VudSaveImage", VUD_FILE_ACCESS_FAILED);
        }
        if (status == KEP_SUCCESS) {
            status = KepWritePhyEepromImage(Handle, Image->Data, Image->DataSize, 1, Progress);
        }
    } else if (Image->Kind == kImageKindPhyFlash) {
        status = KepGetPhyFlashInfo(Handle, information);
        if (status == KEP_SUCCESS) {
            status = KepWritePhyFlashImage(Handle, Image->Data, Image->DataSize, 1, Progress);
        }
    } else {
        return VUD_SUCCESS;
    }
    VudEndProgressLine();
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepWritePhyImage", status);
        return VUD_UPDATE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudBackupSinglePhyNvm(KEP_ADAPTER_HANDLE Handle, const char *FilePath)
{
    if (Handle == nullptr || FilePath == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t *content = nullptr;
    uint32_t size = 0;
    KEP_STATUS read = KEP_SUCCESS;
    uint32_t status = ReadPhyNvm(Handle, HandleKindOfNvm(Handle), &content, &size, nullptr, &read);
    if (status == VUD_DEVICE_ERROR && read == KEP_STATUS_NOT_IMPLEMENTED) {
        VudLogMessage(VUD_LOG_WARNING, "PHY NVM backup is not supported for this device.\n");
        status = VUD_NOT_SUPPORTED;
    }
    if (status == VUD_SUCCESS) {
        // Like every backup: it replaces an earlier one only once written
        // whole, and one not written whole fails the backup.
        FILE *file = _VudCreateBackupFile(FilePath, "wb");
        if (file == nullptr) {
            VudLogMessage(VUD_LOG_ERROR, "\tCannot open PHY NVM backup file '%s'.\n", FilePath);
            status = VUD_BACKUP_COPY_FAILED;
        } else {
            bool whole = std::fwrite(content, 1, size, file) == size;
            if (!whole) {
                VUD_LOG_CALL_ERROR("fwrite", VUD_FILE_ACCESS_FAILED);
            }
            status = _VudFinishBackupFile(file, FilePath, whole);
        }
    }
    if (content != nullptr) {
        KEP_FREE(content);
    }
    return status;
}

uint32_t _VudBackupPhyNvms(VUD_DEVICE *Device, const char *Directory)
{
    if (Device == nullptr || Directory == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t result = VUD_SUCCESS;
    const VUD_PHY *previous = nullptr;
    uint32_t index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->FunctionList); node != nullptr;
         node = VudListGetNext(node), index++) {
        auto *function = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
        if (function == nullptr) {
            return VUD_INVALID_PARAMETER;
        }
        bool differs = index == 0 || function->Phy != previous;
        previous = function->Phy;
        if (!differs || !_VudIsPhyNvmSupported(function) || !_VudIsPhyAccessSupported(Device)) {
            continue;
        }
        char name[VUD_PHY_NVM_NAME_SIZE];
        uint32_t identifier = 0;
        if (_VudPreparePhyNvmFileName(function, Directory, &identifier, name) == VUD_INVALID_PARAMETER) {
            return VUD_INVALID_PARAMETER;
        }
        VudDebugPrint("Creating file %s with content of PHY NVM for function %d\n", name, static_cast<int>(index));
        uint32_t status = _VudBackupSinglePhyNvm(_VudGetFunctionAdapterHandle(function), name);
        if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
            VUD_LOG_CALL_ERROR("_VudBackupSinglePhyNvm", status);
            result = status;
        }
    }
    return result;
}

uint32_t _VudInventoryPhyNvm(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_DEVICE *device = Function->Device;
    if (device->Tdi.VudFuncInventoryPhyNvm == nullptr) {
        if (Function->Phy != nullptr) {
            Function->Phy->Action.Action = VUD_ACTION_NONE;
        }
        return VUD_NOT_SUPPORTED;
    }
    if (Function->Phy != nullptr && Function->Phy == g_lastInventoried) {
        return VUD_NOT_SUPPORTED;
    }
    bool supported = _VudIsPhyNvmSupported(Function);
    _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "inventory", "started", supported);
    uint32_t status = device->Tdi.VudFuncInventoryPhyNvm(Function);
    if (status == VUD_SUCCESS) {
        _VudLogModuleOperation(VUD_LOG_INFO, "PHY NVM", "inventory", "finished", supported);
        g_lastInventoried = Function->Phy;
    } else {
        VUD_LOG_CALL_ERROR("VudFuncInventoryPhyNvm", status);
        _VudLogModuleOperation(VUD_LOG_ERROR, "PHY NVM", "inventory", "failed", supported);
    }
    return status;
}

void _VudResetPhyNvmStateForTest(void) { g_lastInventoried = nullptr; }

void _VudSetDevicePhyNvmAction(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Device == nullptr || Function->Phy == nullptr) {
        return;
    }
    uint32_t action = Function->Phy->Action.Action;
    VUD_MODULE_ACTION &device = Function->Device->PhyNvm.Action;
    if (action == VUD_ACTION_UPDATE_REQUIRED || action == VUD_UPDATE_PENDING || action == VUD_UPDATE_PENDING_LIMITED ||
        device.Action == VUD_ACTION_NONE) {
        device = Function->Phy->Action;
    }
}

uint32_t _VudCreateIdeepromImage(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const char *path = Device->Ideeprom.ImagePath;
    uint32_t size = 0;
    uint32_t status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_MODULE, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        return status;
    }
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (buffer == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if ((status = _VudReadImageFromFile(Device, path, VUD_IMAGE_KIND_MODULE, buffer, &size)) != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudReadImageFromFile", status);
        KEP_FREE(buffer);
        return status;
    }
    status = _VudInitializeImageHandle(Device, VUD_IMAGE_IDEEPROM, buffer, size, Image);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudInitializeImageHandle", status);
        _VudFreeImageHandle(Image);
    }
    return status;
}

char *_VudGetPhyNvmVersionString(VUD_FUNCTION *Function, const uint32_t *Version, char *Buffer, uint32_t Size)
{
    if (Function == nullptr || Version == nullptr || Buffer == nullptr || Size == 0) {
        return Buffer;
    }
    if (_VudIsVersionZero(Version)) {
        std::snprintf(Buffer, Size, "N/A");
        return Buffer;
    }
    switch (_VudGetPhyType(Function)) {
    case VUD_PHY_TYPE_FAMILY:
        (void)_VudGetFamilyPhyVersionString(Function, Version, Buffer, Size);
        break;
    case VUD_PHY_TYPE_DOTTED3:
        std::snprintf(Buffer, Size, "%u.%u.%u", Version[0], Version[1], Version[2]);
        break;
    case VUD_PHY_TYPE_HEX4:
        std::snprintf(Buffer, Size, "%04X.%04X.%04X.%04X", Version[0], Version[1], Version[2], Version[3]);
        break;
    case VUD_PHY_TYPE_MARVELL:
        std::snprintf(Buffer, Size, "%d.%d.%d.%d", static_cast<int>(Version[0]), static_cast<int>(Version[1]),
                      static_cast<int>(Version[2]), static_cast<int>(Version[3]));
        break;
    default:
        std::snprintf(Buffer, Size, "N/A");
        break;
    }
    return Buffer;
}
