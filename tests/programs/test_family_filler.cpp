// The test family's filler of a device's operation table in the update
// library (the family itself: test_family.h). It sets the slots of a simple
// flat-NVM family over the simulated adapter's base-driver NVM, and the
// recovery operations and VPD-area readers of the generic device.
//
// The test family's NVM is the simulated adapter's whole flat NVM image,
// read and written through the access layer's base-driver NVM requests:
// - an image file is valid when it starts with the family mark "TFAM";
//   anything else is refused by the configuration check, before any write;
// - the ETrackId is the 32-bit word at byte 0x10 of the image and of the
//   device;
// - bytes 0x00-0x0F after the mark are the device's own: the inventory
//   compares and the write writes only what follows them (from byte 0x10
//   on), so an image that differs there reads back different and the
//   verification of the whole image reports the difference;
// - the LAN MAC address is bytes 0x04-0x09 of the device, the family has
//   no SAN or alternate address;
// - the RO module is supported, so that a step after the flash step exists
//   (its write goes through the access layer, which has no RO module here);
// - a backup (-b) reads the whole flat NVM as the flash image and the MAC
//   address of port 0 from bytes 0x04-0x09; the family keeps backups, and a
//   rollback asks for no reset;
// - byte 0x0A of the device is the firmware mode the family's recovery-mode
//   query answers (0 normal operation, 1 recovery mode). The family's module
//   installs no such query on its adapters, and the library asks it before
//   the family filler runs, so the family's access-layer row carries the
//   query: the access layer installs it in the empty slot of an adapter of
//   this family;
// - a device in recovery mode gets the generic recovery operations
//   (inventory, version, signature check, recovery image), and its flash
//   write writes the image the library builds for it;
// - its secure area (the manufacturing copy a device in recovery mode is
//   read from) is the device's own bytes: the MAC address at word 2 and the
//   ETrackId at word 8;
// - byte 0x0B is the device's minimum security revision of NVM module 0 and
//   byte 0x0C the security revision of the NVM on it. A device where either
//   is not 0 supports opt-in for that module; raising the minimum goes to the
//   access layer, which has no such request for this family, so it fails;
// - an option ROM is supported but holds no components, and the sequence
//   does not write it (an FLB file can be named for its VPD templates); the
//   VPD area is at word 0x4000;
// - an adapter of this family on bus 0x77 is branded with a name that holds
//   every character XML must escape (the family's access-layer row names
//   it), so that the reports can be checked for well-formedness.
#include <cstring>

#include "device_priv_i.h"
#include "esxinbasedriver_i.h"
#include "kepeeprom.h"
#include "kepbytes.h"
#include "kepmactypes.h"
#include "test_family.h"
#include "vud_device.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_device_update.h"
#include "vud_gen_device.h"
#include "vud_image.h"
#include "vud_log.h"
#include "vud_nvm_location.h"
#include "vud_recovery.h"
#include "vud_update_steps.h"

namespace {

constexpr uint32_t kDeviceOwnBytes = 0x10;
constexpr uint32_t kETrackOffset = 0x10;
constexpr uint32_t kChunk = 0x1000;
constexpr uint32_t kStandAloneRequest = 9;
constexpr uint32_t kFlatNvmModule = 0;
const char kMark[4] = {'T', 'F', 'A', 'M'};

KEP_ADAPTER_STRUCTURE *Adapter(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    return handle == nullptr ? nullptr : _KepGetAdapterStructure(handle);
}

// Reads Length bytes of the device's NVM from Offset.
uint32_t ReadNvm(VUD_DEVICE *Device, uint32_t Offset, uint8_t *Data, uint32_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = Adapter(Device);
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    for (uint32_t done = 0; done < Length; done += kChunk) {
        uint32_t size = Length - done < kChunk ? Length - done : kChunk;
        if (_KepBaseDriverReadNvm(adapter, kFlatNvmModule, Offset + done, Data + done, size) != KEP_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t WriteNvm(VUD_DEVICE *Device, uint32_t Offset, const uint8_t *Data, uint32_t Length)
{
    KEP_ADAPTER_STRUCTURE *adapter = Adapter(Device);
    if (adapter == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    for (uint32_t done = 0; done < Length; done += kChunk) {
        uint32_t size = Length - done < kChunk ? Length - done : kChunk;
        if (_KepOsSpecWriteNvmViaBaseDriver(adapter, kStandAloneRequest, 0, kFlatNvmModule, Offset + done,
                                            Data + done, size) != KEP_SUCCESS) {
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

// The adapter's EEPROM words, which the library reads to see that the base
// driver answers: through the base driver's NVM requests.
KEP_STATUS ReadEepromWord(KEP_ADAPTER_HANDLE Handle, uint32_t Word, uint16_t *Value)
{
    return _KepBaseDriverReadEeprom16(_KepGetAdapterStructure(Handle), Word, Value);
}

// The whole flat NVM, as the simulated adapter holds it.
constexpr uint32_t kFlatNvmSize = 0x10000;

KEP_STATUS FlashSize(KEP_ADAPTER_HANDLE, uint32_t *Size)
{
    *Size = kFlatNvmSize;
    return KEP_SUCCESS;
}

KEP_STATUS ReadFlashImage(KEP_ADAPTER_HANDLE Handle, void *Buffer, uint32_t *Length, KEP_PROGRESS_CALLBACK)
{
    if (*Length < kFlatNvmSize) {
        *Length = kFlatNvmSize;
        return KEP_STATUS_NOT_ENOUGH_SPACE;
    }
    *Length = kFlatNvmSize;
    auto *bytes = static_cast<uint8_t *>(Buffer);
    for (uint32_t done = 0; done < kFlatNvmSize; done += kChunk) {
        KEP_STATUS status = _KepBaseDriverReadNvm(_KepGetAdapterStructure(Handle), kFlatNvmModule, done, bytes + done,
                                                  kChunk);
        if (status != KEP_SUCCESS) {
            return status;
        }
    }
    return KEP_SUCCESS;
}

KEP_STATUS MacFromEeprom(KEP_ADAPTER_HANDLE Handle, uint32_t Port, uint8_t *Address)
{
    constexpr uint32_t kMacOffset = 4;
    if (Port != 0) {
        return KEP_STATUS_NOT_IMPLEMENTED;
    }
    return _KepBaseDriverReadNvm(_KepGetAdapterStructure(Handle), kFlatNvmModule, kMacOffset, Address, 6);
}

// The device's own bytes that the family reads its state from.
constexpr uint32_t kMinSrevOffset = 0x0B;
constexpr uint32_t kSrevOffset = 0x0C;

bool IsBackupSupported(VUD_DEVICE *) { return true; }

uint32_t RollbackReset(VUD_DEVICE *, uint32_t *Flags)
{
    *Flags = 0;
    return VUD_SUCCESS;
}

// The configured NVM image and the device's NVM of the same size.
struct Images {
    VUD_IMAGE_HANDLE Image = {};
    uint8_t *Device = nullptr;
    const uint8_t *Bytes() const { return Image.Data; }
    uint32_t Size() const { return Image.DataSize; }
    ~Images()
    {
        _VudFreeImageHandle(&Image);
        delete[] Device;
    }
};

uint32_t LoadImages(VUD_DEVICE *Device, Images *Out)
{
    uint32_t status = _VudReadNvmImageFile(Device, Device->Nvm.ImagePath, &Out->Image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Out->Image.Data == nullptr || Out->Image.DataSize < kETrackOffset + 4) {
        return VUD_IMAGE_SIZE_MISMATCH;
    }
    Out->Device = new uint8_t[Out->Image.DataSize];
    return ReadNvm(Device, 0, Out->Device, Out->Image.DataSize);
}

uint32_t IsFlashSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return VUD_SUCCESS;
}

bool IsRoSupported(VUD_DEVICE *) { return true; }

uint32_t ReadMacAddress(VUD_FUNCTION *Function, uint32_t Kind, uint8_t *Address)
{
    constexpr uint32_t kLanAddress = 0;
    constexpr uint32_t kMacOffset = 4;
    if (Kind != kLanAddress) {
        return VUD_NO_OPERATION_TABLE;
    }
    return ReadNvm(Function->Device, kMacOffset, Address, 6);
}

uint32_t ValidateImage(VUD_DEVICE *, VUD_IMAGE_HANDLE *Image, uint32_t)
{
    if (Image == nullptr || Image->Data == nullptr || Image->DataSize < kETrackOffset + 4 ||
        std::memcmp(Image->Data, kMark, sizeof(kMark)) != 0) {
        return VUD_NONCOMPLIANT_IMAGE;
    }
    return VUD_SUCCESS;
}

uint32_t ETrackFromImage(VUD_IMAGE_HANDLE *Image, uint32_t *ETrackId)
{
    if (Image == nullptr || Image->Data == nullptr || Image->DataSize < kETrackOffset + 4) {
        return VUD_INVALID_PARAMETER;
    }
    *ETrackId = KepGetLe32(Image->Data + kETrackOffset);
    return VUD_SUCCESS;
}

// One bank: the pending bank has no ETrackId.
uint32_t ReadETrackId(VUD_DEVICE *Device, uint32_t Bank)
{
    if (Bank != 0) {
        return VUD_NO_OPERATION_TABLE;
    }
    uint8_t word[4] = {};
    uint32_t status = ReadNvm(Device, kETrackOffset, word, sizeof(word));
    if (status == VUD_SUCCESS) {
        Device->Eeprom.Versions.DeviceETrackId = KepGetLe32(word);
    }
    return status;
}

// The NVM version is not kept apart from the ETrackId.
uint32_t GetNvmVersion(VUD_DEVICE *Device) { return ReadETrackId(Device, 0); }

// An update is needed when the image differs from the device after the
// device's own bytes.
uint32_t InventoryNvm(VUD_DEVICE *Device, VUD_LIST *)
{
    if (Device->Nvm.ImagePath[0] == '\0') {
        Device->Nvm.Action.Action = VUD_ACTION_NONE;
        return VUD_SUCCESS;
    }
    Images images;
    uint32_t status = LoadImages(Device, &images);
    if (status != VUD_SUCCESS) {
        return status;
    }
    const uint8_t *image = images.Bytes();
    Device->Eeprom.Versions.ImageETrackId = KepGetLe32(image + kETrackOffset);
    Device->Eeprom.Versions.DeviceETrackId = KepGetLe32(images.Device + kETrackOffset);
    bool same =
        std::memcmp(image + kDeviceOwnBytes, images.Device + kDeviceOwnBytes, images.Size() - kDeviceOwnBytes) == 0;
    Device->Nvm.Action.Action = same ? VUD_ACTION_SAME_VERSION : VUD_ACTION_UPDATE_REQUIRED;
    Device->Nvm.Action.ActionComment = same ? VUD_COMMENT_SAME_IMAGE : 0;
    return VUD_SUCCESS;
}

// A device in recovery mode is written with the image the library builds
// for it from the configured image.
uint32_t UpdateRecoveryFlash(VUD_DEVICE *Device)
{
    VUD_IMAGE_HANDLE image = {};
    uint32_t status = _VudGetNvmImage(Device, &image);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (image.Data == nullptr || image.DataSize <= kDeviceOwnBytes) {
        return VUD_IMAGE_SIZE_MISMATCH;
    }
    return WriteNvm(Device, kDeviceOwnBytes, image.Data + kDeviceOwnBytes, image.DataSize - kDeviceOwnBytes);
}

// Writes the image after the device's own bytes, then verifies the whole
// image against what the device holds.
uint32_t UpdateFlash(VUD_DEVICE *Device)
{
    if ((Device->Flags & VUD_FLAG_RECOVERY_MODE) != 0) {
        return UpdateRecoveryFlash(Device);
    }
    Images images;
    uint32_t status = LoadImages(Device, &images);
    if (status == VUD_SUCCESS) {
        status = WriteNvm(Device, kDeviceOwnBytes, images.Bytes() + kDeviceOwnBytes, images.Size() - kDeviceOwnBytes);
    }
    if (status == VUD_SUCCESS) {
        status = ReadNvm(Device, 0, images.Device, images.Size());
    }
    if (status != VUD_SUCCESS) {
        return status;
    }
    return std::memcmp(images.Bytes(), images.Device, images.Size()) == 0 ? VUD_SUCCESS : VUD_DIFFERENCE_FOUND;
}

// One module of the sequence: written when its bit is in the mask, its skip
// reported when an earlier failure skipped it.
template <typename Step>
void Module(uint32_t Bit, VUD_MODULE_ACTION &Action, const char *Name, uint32_t *Mask, bool *Failed, uint32_t *Last,
            Step Write)
{
    if ((*Mask & Bit) != 0) {
        Action.Action = VUD_ACTION_IN_PROGRESS;
        uint32_t status = Write();
        Action.Action = VUD_ACTION_DONE;
        Action.Result = VudStatusToErrorCode(status, VUD_UPDATE_ERROR);
        if (status != VUD_SUCCESS) {
            *Failed = true;
            *Last = status;
        }
    } else if (Action.Action == VUD_ACTION_SKIP) {
        VudLogMessage(VUD_LOG_INFO, "\t%s: %s.\n", Name, _VudGetActionComment(Action.ActionComment));
        Action.Action = VUD_ACTION_SKIP_REPORTED;
    }
}

uint32_t UpdateSequence(VUD_DEVICE *Device, VUD_FUNCTION *, uint32_t *Mask, bool *Failed)
{
    uint32_t last = VUD_SUCCESS;
    Module(VUD_MODULE_NVM, Device->Nvm.Action, "Flash", Mask, Failed, &last,
           [&] { return _VudUpdateFlashModule(Device, Mask); });
    Module(VUD_MODULE_RO, Device->Ro.Action, "RO module", Mask, Failed, &last,
           [&] { return _VudUpdateRoModule(Device, Mask); });
    return last;
}

constexpr VUD_NVM_LOCATION kSecureAreaMac = {VUD_LOCATION_WORD, 2, 0, 0, 0};
constexpr VUD_NVM_LOCATION kSecureAreaETrackId = {VUD_LOCATION_WORD, 8, 0, 0, 0};

uint32_t MacFromSecureArea(VUD_FUNCTION *Function)
{
    return _VudGenReadMacAddressFromSecureArea(Function, kSecureAreaMac);
}

uint32_t ETrackIdFromSecureArea(VUD_DEVICE *Device)
{
    return _VudGenReadETrackIdFromSecureArea(Device, kSecureAreaETrackId);
}

// Opt-in of NVM module 0 when the device carries security revisions.
uint8_t DeviceByte(VUD_DEVICE *Device, uint32_t Offset)
{
    uint8_t value = 0;
    return ReadNvm(Device, Offset, &value, 1) == VUD_SUCCESS ? value : 0;
}

bool IsOptInSupported(VUD_DEVICE *Device, uint64_t *Modules)
{
    bool supported = DeviceByte(Device, kMinSrevOffset) != 0 || DeviceByte(Device, kSrevOffset) != 0;
    if (Modules != nullptr) {
        *Modules = supported ? 1 : 0;
    }
    return supported;
}

uint64_t SecurityModuleMask(VUD_DEVICE *, uint32_t Module) { return Module == 0 ? 1 : 0; }

uint32_t ReadMinSrev(VUD_DEVICE *Device, uint32_t Module, uint8_t *Has, uint32_t *Minimum)
{
    *Has = Module == 0 ? 1 : 0;
    *Minimum = Module == 0 ? DeviceByte(Device, kMinSrevOffset) : 0;
    return VUD_SUCCESS;
}

uint32_t ReadModuleSrev(VUD_DEVICE *Device, uint32_t Module, uint32_t *Revision)
{
    *Revision = Module == 0 ? DeviceByte(Device, kSrevOffset) : 0;
    return VUD_SUCCESS;
}

// An option ROM is supported and holds no components.
uint32_t IsOromSupported(VUD_DEVICE *, bool *Supported)
{
    *Supported = true;
    return VUD_SUCCESS;
}

uint32_t OromImageCombi(VUD_DEVICE *, WYX_IMAGE_TYPE_LIST *Combo)
{
    *Combo = {};
    return VUD_SUCCESS;
}

// The VPD area's word in the NVM.
uint32_t GetVpdOffset(VUD_DEVICE *, void *, uint32_t *Offset)
{
    constexpr uint32_t kVpdWord = 0x4000;
    *Offset = kVpdWord;
    return VUD_SUCCESS;
}

uint32_t FillTestFamily(VUD_DEVICE *Device, uint32_t InitFlags)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    // A device whose firmware runs in recovery mode is inventoried and
    // written by the generic recovery operations; the VPD area is read the
    // generic way.
    _VudGenInstallRecoveryOperations(Device, InitFlags);
    Device->Tdi.VudFuncGetVpdOffsetFromBuffer = _VudGenGetVpdOffsetFromBuffer;
    // The adapter keeps its words in a shadow RAM of the flash (its NVM is
    // updated as a flash image) and reads them through the base driver.
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    if (handle == nullptr) {
        return VUD_DEVICE_ERROR;
    }
    _KepGetAdapterStructure(handle)->EepromInfo.Kind = KEP_EEPROM_KIND_SHADOW_RAM;
    _KepGetAdapterStructure(handle)->FunctionTable.ReadEeprom16 = ReadEepromWord;
    _KepGetAdapterStructure(handle)->FunctionTable.GetFlashSize = FlashSize;
    _KepGetAdapterStructure(handle)->FunctionTable.ReadFlashImage = ReadFlashImage;
    _KepGetAdapterStructure(handle)->FunctionTable.ReadMacAddressFromEeprom = MacFromEeprom;
    _KepGetAdapterStructure(handle)->FunctionTable.GetFirmwareRecoveryMode = TestFamilyAccessRow.GetFirmwareRecoveryMode;
    VUD_TDI_FUNCTIONS &tdi = Device->Tdi;
    tdi.VudFuncIsFlashSupported = IsFlashSupported;
    tdi.VudFuncIsRoModuleSupported = IsRoSupported;
    tdi.VudFuncReadMacAddress = ReadMacAddress;
    tdi.VudFuncValidateImageForUpdate = ValidateImage;
    tdi.VudFuncGetETrackIdFromBuffer = ETrackFromImage;
    tdi.VudFuncReadETrackId = ReadETrackId;
    if ((InitFlags & VUD_INIT_RECOVERY_MODE) == 0) {
        tdi.VudFuncGetNvmVersion = GetNvmVersion;
        tdi.VudFuncInventoryNvm = InventoryNvm;
    }
    tdi.VudFuncUpdateSequence = UpdateSequence;
    tdi.VudFuncUpdateFlash = UpdateFlash;
    tdi.VudFuncIsBackupSupported = IsBackupSupported;
    tdi.VudFuncGetRollbackRequiredReset = RollbackReset;
    tdi.VudFuncReadMacAddressFromSecureArea = MacFromSecureArea;
    tdi.VudFuncReadETrackIdFromSecureArea = ETrackIdFromSecureArea;
    tdi.VudFuncIsOromSupported = IsOromSupported;
    tdi.VudFuncGetOromImageCombi = OromImageCombi;
    tdi.VudFuncGetVpdOffset = GetVpdOffset;
    tdi.VudFuncIsOptInSupported = IsOptInSupported;
    tdi.VudFuncGetMaskForExtendedSecurityModule = SecurityModuleMask;
    tdi.VudFuncReadMinSrev = ReadMinSrev;
    tdi.VudFuncReadModuleSecRev = ReadModuleSrev;
    return VUD_SUCCESS;
}

// The family is driven through the maker's SDK interface, which a run
// through the kernel's device-link interface cannot use.
uint32_t DetermineInterface(VUD_DEVICE *Device, uint32_t *Kind)
{
    if (Device == nullptr || Kind == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudIsFlagSet(VUD_RUN_IF_DEVLINK)) {
        *Kind = 0;
        return VUD_BASE_DRIVER_FEATURE_UNSUPPORTED;
    }
    *Kind = VUD_INTERFACE_SDK;
    return VUD_SUCCESS;
}

}  // namespace

const VUD_FAMILY_FILLER_ROW TestFamilyFillerRow = {
    KEP_MODULE_ID_TEST, FillTestFamily, DetermineInterface, nullptr, &TestFamilyDeviceRules, &TestFamilyImageRules};
