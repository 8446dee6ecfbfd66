// The 100-gigabit family's external PHY NVM (programmed by the firmware
// from the NVM image through the topology-device road) and its ID EEPROM.
#include <cstring>

#include "kepphynvm.h"
#include "kepoffload.h"
#include "sivo_common.h"
#include "sivo_type.h"
#include "vud_device_image.h"
#include "vud_image_access.h"
#include "vud_inventory.h"
#include "vud_log.h"
#include "vud_module.h"
#include "vud_netlist.h"
#include "vud_netlist_validate.h"
#include "vud_nvm_layout.h"
#include "vud_nvm_location.h"
#include "vud_phy_nvm.h"
#include "vud_phy_validate.h"
#include "vud_sivo_device.h"
#include "vud_sivo_log.h"
#include "vud_update_steps.h"
#include "kepos_memory.h"

namespace {

constexpr uint32_t kPhyVersionRecordSize = 8;
constexpr uint8_t kImageKindPhyNvm = 3;
// PHY part codes and their PHY counts.
constexpr uint8_t kPartsTwoPhys[] = {0x31, 0x32, 0x3B};
constexpr uint8_t kPartThreePhys = 0x2F;
// ID EEPROM: the identifier block of kind 1 at offset 32.
constexpr uint32_t kIdeepromSource = 1;
constexpr uint32_t kIdeepromIdentifierOffset = 32;

void SetAction(VUD_MODULE_ACTION &Action, uint32_t Value, uint32_t Comment)
{
    Action.Action = Value;
    Action.ActionComment = Comment;
}

// The library's version decision into the action block; 1 when the
// versions are the same (the block is then left to the caller), 0
// otherwise. Without an image there is nothing to do.
uint32_t DecideAction(const uint32_t *Image, const uint32_t *Device, uint8_t DowngradeAllowed, bool HasImage,
                      VUD_MODULE_ACTION &Action)
{
    if (!HasImage) {
        SetAction(Action, VUD_ACTION_NONE, 0);
        return 0;
    }
    const uint64_t decided = _VudDeterminePhyNvmAction(Image, Device, DowngradeAllowed);
    const auto action = static_cast<uint32_t>(decided);
    if (action == VUD_ACTION_SAME_VERSION) {
        return 1;
    }
    SetAction(Action, action, static_cast<uint32_t>(decided >> 32));
    return 0;
}

void VersionFromIdentifier(const VUD_NETLIST_VERSION &Identifier, uint32_t *Version)
{
    Version[0] = Identifier.Words[0];
    Version[1] = Identifier.Words[1];
    Version[2] = Identifier.Words[2];
    Version[3] = Identifier.Words[3] & 0xFFu;
}

}  // namespace

uint8_t _VudSivoGetPhyPartCode(KEP_ADAPTER_HANDLE Handle)
{
    const auto *hw = Handle != nullptr ? static_cast<const sivo_hw *>(KepGetAdapterInterface(Handle)) : nullptr;
    return hw != nullptr ? hw->phy_node_part_number : 0;
}

bool _VudSivoIsPhyNvmSupported(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    return handle != nullptr && KepGetPhyType(handle) != 0 && KepCanUpdatePhyFirmware(handle);
}

uint32_t _VudSivoCheckNumberOfPhys(VUD_FUNCTION *Function)
{
    if (Function == nullptr || !_VudIsPhyNvmSupported(Function)) {
        return 0;
    }
    const uint8_t part = _VudSivoGetPhyPartCode(_VudGetFunctionAdapterHandle(Function));
    for (uint8_t two : kPartsTwoPhys) {
        if (part == two) {
            return 2;
        }
    }
    return part == kPartThreePhys ? 3u : 1u;
}

uint32_t _VudSivoReadPhyNvmVersion(VUD_FUNCTION *Function, uint32_t *Version)
{
    if (Function == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        VUD_SIVO_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint8_t record[kPhyVersionRecordSize] = {};
    KEP_STATUS status = KepGetPhyFwVersion(handle, record, kPhyVersionRecordSize);
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepGetPhyFwVersion", status);
        return VUD_DEVICE_ERROR;
    }
    auto word = [&record](uint32_t Index) { return static_cast<uint32_t>(record[2 * Index] | record[2 * Index + 1] << 8); };
    if (_VudGetPhyType(Function) == VUD_PHY_TYPE_MARVELL) {
        Version[0] = record[3];
        Version[1] = record[2];
        Version[2] = record[1];
        Version[3] = record[0];
        Version[4] = record[4];
    } else {
        Version[0] = word(1);
        Version[1] = word(0);
        Version[2] = word(3);
        Version[3] = word(2);
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoUpdatePhyNvm(VUD_FUNCTION *Function)
{
    if (Function == nullptr || Function->Device == nullptr || Function->Phy == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_DEVICE *device = Function->Device;
    VUD_PHY *phy = Function->Phy;
    const bool nvmWritten = device->Nvm.Action.Action == VUD_ACTION_DONE && device->Nvm.Result == VUD_SUCCESS;
    const bool activated = device->Activation.Action == VUD_ACTION_DONE && device->Activation.Result == VUD_SUCCESS;
    if (!nvmWritten || !activated) {
        SetAction(phy->Action, VUD_ACTION_SKIP_REPORTED, VUD_COMMENT_MODULE_FAILED);
        phy->Result = VUD_UPDATE_ERROR;
        device->PhyNvm.Action = phy->Action;
        device->PhyNvm.Result = VUD_UPDATE_ERROR;
        return VUD_UPDATE_ERROR;
    }
    KEP_ADAPTER_HANDLE handle = _VudGetFunctionAdapterHandle(Function);
    if (handle == nullptr) {
        VUD_SIVO_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    phy->Action.Action = VUD_ACTION_IN_PROGRESS;
    KEP_STATUS status = KepProgramTopologyDeviceNvm(handle);
    phy->Action.Action = VUD_ACTION_DONE;
    device->PhyNvm.Action.Action = VUD_ACTION_DONE;
    if (status != KEP_SUCCESS) {
        VUD_SIVO_LOG_ERROR("KepProgramTopologyDeviceNvm", status);
        phy->Result = VUD_UPDATE_ERROR;
        device->PhyNvm.Result = VUD_UPDATE_ERROR;
        return VUD_UPDATE_ERROR;
    }
    phy->Result = VUD_SUCCESS;
    device->PhyNvm.Result = VUD_SUCCESS;
    return VUD_SUCCESS;
}

uint32_t _VudGetPhyPartNumberFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset, uint8_t *Part)
{
    if (Image == nullptr || Part == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t word = 0;
    uint32_t status = _VudGetImageValue16(Image, WordOffset + 6, &word);
    if (status == VUD_SUCCESS) {
        *Part = static_cast<uint8_t>(word >> 8);
    }
    return status;
}

uint32_t _VudGetPhyModuleSizeFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t WordOffset, uint32_t *Bytes)
{
    if (Image == nullptr || Bytes == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint16_t low = 0;
    uint16_t high = 0;
    uint32_t status = _VudGetImageValue16(Image, WordOffset, &low);
    if (status == VUD_SUCCESS) {
        status = _VudGetImageValue16(Image, WordOffset + 1, &high);
    }
    if (status == VUD_SUCCESS) {
        *Bytes = 2 * ((static_cast<uint32_t>(high) << 16) | low);
    }
    return status;
}

uint32_t _VudSivoCreatePhyImage(VUD_FUNCTION *Function, VUD_IMAGE_HANDLE *Image)
{
    if (Function == nullptr || Function->Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE nvm = {};
    uint32_t status = _VudGetNvmImage(Function->Device, &nvm);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudGetNvmImage", status);
        return status;
    }
    const uint8_t code = _VudSivoGetPhyPartCode(_VudGetFunctionAdapterHandle(Function));
    for (uint32_t pointerWord = VUD_SIVO_PHY_POINTER_FIRST; pointerWord <= VUD_SIVO_PHY_POINTER_LAST; ++pointerWord) {
        uint32_t module = 0;
        status = _VudReadNvmPointerFromBuffer(_VudGetFunctionAdapterHandle(Function), &nvm, pointerWord, true, &module);
        if (status == VUD_POINTER_NOT_SET) {
            break;
        }
        uint8_t part = 0;
        if (status != VUD_SUCCESS || (status = _VudGetPhyPartNumberFromImage(&nvm, module, &part)) != VUD_SUCCESS) {
            VUD_SIVO_LOG_ERROR("_VudGetPhyPartNumberFromImage", status);
            return status;
        }
        if (part != code) {
            continue;
        }
        uint32_t bytes = 0;
        if ((status = _VudGetPhyModuleSizeFromImage(&nvm, module, &bytes)) != VUD_SUCCESS) {
            return status;
        }
        if (2ull * module + bytes > nvm.DataSize) {
            return VUD_INDEX_OUT_OF_RANGE;
        }
        auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(bytes == 0 ? 1 : bytes));
        if (buffer == nullptr) {
            return VUD_OUT_OF_MEMORY;
        }
        std::memcpy(buffer, nvm.Data + 2 * module, bytes);
        *Image = VUD_IMAGE_HANDLE{};
        Image->Kind = kImageKindPhyNvm;
        Image->Buffer = buffer;
        Image->BufferSize = bytes;
        Image->Data = buffer;
        Image->DataSize = bytes;
        return VUD_SUCCESS;
    }
    VudDebugPrint("PHY FW for 0x%02X PHY not found in NVM image.\n", code);
    return VUD_NO_IMAGE_FILE;
}

uint32_t _VudSivoGetPhyVersioningTypeFromImage(const VUD_IMAGE_HANDLE *Image, bool *Swapped)
{
    if (Image == nullptr || Swapped == nullptr || Image->Data == nullptr || Image->DataSize < 13) {
        return VUD_INVALID_PARAMETER;
    }
    *Swapped = (Image->Data[12] & 0x4u) != 0;
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadPhyNvmVersionFromImage(const VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    bool swapped = false;
    uint32_t status = _VudSivoGetPhyVersioningTypeFromImage(Image, &swapped);
    if (status != VUD_SUCCESS || Version == nullptr) {
        return status != VUD_SUCCESS ? status : VUD_INVALID_PARAMETER;
    }
    const uint8_t *d = Image->Data;
    auto word = [d](uint32_t At) { return static_cast<uint32_t>(d[At] | d[At + 1] << 8); };
    static constexpr uint32_t kPlain[] = {6, 4, 10, 8};
    static constexpr uint32_t kSwapped[] = {4, 6, 8, 10};
    for (uint32_t i = 0; i < 4; ++i) {
        Version[i] = word(swapped ? kSwapped[i] : kPlain[i]);
    }
    return VUD_SUCCESS;
}

uint32_t _VudSivoInventoryPhyNvm(VUD_FUNCTION *Function)
{
    if (Function == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (!_VudIsPhyNvmSupported(Function)) {
        VudDebugPrint("PHY NVM is not supported for this function.\n");
        return VUD_SUCCESS;
    }
    VUD_PHY *phy = Function->Phy;
    if (phy == nullptr || Function->Device == nullptr) {
        return VUD_INVENTORY_ERROR;
    }
    char text[64] = {};
    uint32_t status = _VudReadPhyNvmVersion(Function, phy->DeviceVersion);
    if (status == VUD_SUCCESS) {
        VudDebugPrint("PHY NVM %s version: %s\n", "Adapter",
                      _VudGetPhyNvmVersionString(Function, phy->DeviceVersion, text, sizeof(text)));
    }
    VUD_IMAGE_HANDLE image = {};
    const char *path = Function->Device->Nvm.ImagePath;
    bool hasImage = false;
    if (status == VUD_SUCCESS && path[0] != '\0') {
        const size_t length = strnlen(path, sizeof(phy->ImagePath) - 1);
        std::memcpy(phy->ImagePath, path, length);
        phy->ImagePath[length] = '\0';
        status = _VudSivoCreatePhyImage(Function, &image);
        if (status != VUD_SUCCESS) {
            SetAction(phy->Action, VUD_ACTION_SKIP, VUD_COMMENT_CANNOT_PREPARE);
        } else if ((status = _VudSivoReadPhyNvmVersionFromImage(&image, phy->ImageVersion)) == VUD_SUCCESS) {
            hasImage = true;
            VudDebugPrint("PHY NVM %s version: %s\n", "Image",
                          _VudGetPhyNvmVersionString(Function, phy->ImageVersion, text, sizeof(text)));
        }
    }
    if (status == VUD_SUCCESS) {
        std::memcpy(phy->PreUpdateVersion, phy->DeviceVersion, sizeof(phy->PreUpdateVersion));
        if (DecideAction(phy->ImageVersion, phy->DeviceVersion, phy->DowngradeAllowed, hasImage, phy->Action) == 1) {
            SetAction(phy->Action, VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE);
        }
    }
    _VudSetDevicePhyNvmAction(Function);
    _VudFreeImageHandle(&image);
    return status;
}

// The PHY ID NVM size the adapter record keeps; only the 100-gigabit
// family's adapters carry a PHY ID NVM.
uint32_t _VudGetPhyIdNvmSize(KEP_ADAPTER_HANDLE Handle, uint32_t *Size)
{
    if (Handle == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    const auto *hw = KepIsPhyIdNvmSupported(Handle) ? static_cast<const sivo_hw *>(KepGetAdapterInterface(Handle))
                                                    : nullptr;
    if (hw == nullptr || hw->phy_id_size == 0) {
        return VUD_NOT_SUPPORTED;
    }
    *Size = hw->phy_id_size;
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadIdeepromVersion(VUD_DEVICE *Device, uint32_t *Version)
{
    if (Device == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_NETLIST_VERSION identifier = {};
    uint32_t status = _VudReadNetlistIdentifier(Device, kIdeepromSource, kIdeepromIdentifierOffset, &identifier);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudReadNetlistIdentifier", status);
        return status;
    }
    VersionFromIdentifier(identifier, Version);
    return VUD_SUCCESS;
}

uint32_t _VudSivoReadIdeepromVersionFromImage(VUD_IMAGE_HANDLE *Image, uint32_t *Version)
{
    if (Image == nullptr || Version == nullptr || Image->Data == nullptr ||
        2 * Image->DataSize <= kIdeepromIdentifierOffset) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_IMAGE_HANDLE identifierImage = *Image;
    identifierImage.Data += kIdeepromIdentifierOffset;
    identifierImage.DataSize -= kIdeepromIdentifierOffset / 2;
    VUD_NETLIST_VERSION identifier = {};
    uint32_t status = _VudGetNetlistIdentifierFromImage(&identifierImage, &identifier);
    if (status != VUD_SUCCESS) {
        VUD_SIVO_LOG_ERROR("_VudGetNetlistIdentifierFromImage", status);
        return status;
    }
    VersionFromIdentifier(identifier, Version);
    return VUD_SUCCESS;
}

uint32_t _VudSivoVerifyIdeeprom(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    return _VudVerifyIdeeprom(Device, *Image);
}

uint32_t _VudSivoInventoryIdeeprom(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_MODULE &ideeprom = Device->Ideeprom;
    uint32_t status = _VudSivoReadIdeepromVersion(Device, ideeprom.DeviceVersion);
    if (status != VUD_SUCCESS) {
        return status;
    }
    VUD_IMAGE_HANDLE image = {};
    const bool hasImage = ideeprom.ImagePath[0] != '\0';
    if (hasImage) {
        if ((status = _VudCreateIdeepromImage(Device, &image)) != VUD_SUCCESS ||
            (status = _VudSivoReadIdeepromVersionFromImage(&image, ideeprom.ImageVersion)) != VUD_SUCCESS) {
            _VudFreeImageHandle(&image);
            return status;
        }
    }
    if (DecideAction(ideeprom.ImageVersion, ideeprom.DeviceVersion, ideeprom.DowngradeAllowed, hasImage,
                     ideeprom.Action) == 1) {
        status = _VudSivoVerifyIdeeprom(Device, &image);
        if (status == VUD_DIFFERENCE_FOUND) {
            VudLogMessage(VUD_LOG_INFO, "\tID EEPROM update is required.\n");
            SetAction(ideeprom.Action, VUD_ACTION_UPDATE_REQUIRED, 0);
            status = VUD_SUCCESS;
        } else if (status == VUD_SUCCESS) {
            VudLogMessage(VUD_LOG_INFO, "\tID EEPROM is up to date.\n");
            SetAction(ideeprom.Action, VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE);
        }
    }
    std::memcpy(ideeprom.PreUpdateVersion, ideeprom.DeviceVersion, sizeof(ideeprom.PreUpdateVersion));
    _VudFreeImageHandle(&image);
    return status;
}
