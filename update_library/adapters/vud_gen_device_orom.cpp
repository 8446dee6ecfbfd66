// Generic option-ROM decision and inventories (slots 5 and 6): whether an
// option-ROM update is needed, the components the device carries, read
// from the whole option-ROM area or walked image by image with small reads.
#include <cstring>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_gen_device.h"
#include "vud_gen_device_handle.h"
#include "vud_inventory.h"
#include "vud_nvm_log.h"
#include "vud_orom.h"
#include "wyxflash.h"
#include "wyxorom.h"
#include "wyxstatus.h"

namespace {

constexpr uint32_t kOptionRomSizeStart = 0x138000;
// Offsets of the sub-components a directory image names.
constexpr uint32_t kSharedAt = 46;
constexpr uint32_t kIscsiAt = 19;
constexpr uint32_t kPxeAt = 14;
constexpr uint32_t kFcoeAt = 36;
constexpr uint32_t kOcdAt = 41;

uint64_t Decide(uint32_t Action, uint32_t Comment, const char *Line)
{
    if (Line != nullptr) {
        VudDebugPrint("%s", Line);
    }
    return VUD_ACTION_AND_COMMENT(Action, Comment);
}

bool IsIgnoredInDecision(uint32_t Type)
{
    return Type == WYX_IMAGE_TYPE_ISCSI_SETUP ||
           (Type >= WYX_IMAGE_TYPE_40G_INTERFACE && Type <= WYX_IMAGE_TYPE_SHARED_1G);
}

// Devices with limited flash access list their combination by the flash walk.
bool HasLimitedFlashAccess(const VUD_DEVICE *Device)
{
    return Device->Tdi.VudFuncGetOromImageCombi == _VudGenGetOromImageCombiLimitedFlashAccess;
}

// The device's CIVD is the version in its CIVD record, when it has one.
void TakeDeviceCivd(VUD_DEVICE *Device)
{
    if (KepGetLe32(Device->Orom.CivdRecord.Bytes) == WYX_CIVD_SIGNATURE) {
        Device->Orom.SecondVersion = WyxGetCivdVersion(&Device->Orom.CivdRecord);
    }
}

// The walk of the components by their versions; 0 when it does not decide.
uint64_t DecideByComponents(VUD_DEVICE *Device)
{
    uint32_t action = VUD_ACTION_NONE;
    uint32_t comment = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        const auto *c = static_cast<const VUD_OROM_COMPONENT *>(VudListGetItemData(node));
        if (c == nullptr || IsIgnoredInDecision(c->Type)) {
            continue;
        }
        if (c->ChecksumState == VUD_OROM_CHECKSUM_INVALID &&
            (c->Type == WYX_IMAGE_TYPE_SETUP || c->Type == WYX_IMAGE_TYPE_OCD || c->Type == WYX_IMAGE_TYPE_CLP_LOADER)) {
            return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - checksum component invalid.\n");
        }
        if ((c->Flags & VUD_OROM_COMPONENT_ON_DEVICE) == 0) {
            return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - new OROM component added.\n");
        }
        if ((c->Flags & VUD_OROM_COMPONENT_IN_IMAGE) == 0) {
            return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - OROM component removed.\n");
        }
        const uint8_t *device = Device->Orom.UpdatePending != 0 ? c->PendingVersion : c->DeviceVersion;
        int order = std::memcmp(c->ImageVersion, device, sizeof(c->ImageVersion));
        if (order == 0) {
            if (action != VUD_ACTION_SKIP) {
                action = VUD_ACTION_SAME_VERSION;
            }
        } else if (order > 0) {
            return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - OROM component upgrade.\n");
        } else if (Device->Orom.DowngradeAllowed != 0) {
            return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - OROM component downgrade.\n");
        } else {
            action = VUD_ACTION_SKIP;
            comment = VUD_COMMENT_OLDER_IMAGE;
        }
    }
    if (action == VUD_ACTION_SAME_VERSION && Device->Orom.Civd != 0 &&
        Device->Orom.Civd != Device->Orom.SecondVersion) {
        return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - CIVD incremented.\n");
    }
    return VUD_ACTION_AND_COMMENT(action, comment);
}

struct Buffer {
    uint8_t *Data = nullptr;
    ~Buffer()
    {
        if (Data != nullptr) {
            KEP_FREE(Data);
        }
    }
};

// Step 4 of the inventory: the new option ROM built and, for action 1,
// compared with the flash.
void CompareWithNewImage(VUD_DEVICE *Device, uint32_t Maximum)
{
    VUD_MODULE_ACTION &a = Device->Orom.Action;
    Buffer image;
    uint32_t size = 0;
    uint32_t status = _VudGenBuildOromImage(Device, Maximum, &image.Data, &size);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudCreateOromImage", status);
        a.Action = VUD_ACTION_SKIP;
        return;
    }
    if (VudIsFlagSet(VUD_RUN_SAVE_IMAGE) && _VudSaveImage("preupdate_romsmith_orom.NIC", image.Data, size) != 0) {
        VUD_GEN_LOG_ERROR("_VudSaveImage", VUD_FILE_ACCESS_FAILED);
    }
    if (a.Action != VUD_ACTION_SAME_VERSION) {
        return;
    }
    if (_VudVerifyOrom(Device, image.Data, size, VudShowProgress) != VUD_SUCCESS) {
        VudLogMessage(VUD_LOG_INFO, "\tOROM update is required.\n");
        a.Action = VUD_ACTION_UPDATE_REQUIRED;
        a.ActionComment = 0;
    } else {
        VudLogMessage(VUD_LOG_INFO, "\tOROM is up to date.\n");
        a.Action = VUD_ACTION_SKIP;
        a.ActionComment = VUD_COMMENT_SAME_IMAGE;
    }
}

// Reads one component's versions and records it; 3 on a failing read.
uint32_t RecordComponent(VUD_DEVICE *Device, uint32_t Type, uint32_t Offset)
{
    WYX_COMBO_VERSIONS versions = {};
    uint32_t status = _VudGetOromVersionsFromDevice(Device, &versions, Type, Offset);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGetOromVersionsFromDevice", status);
        return VUD_INVENTORY_ERROR;
    }
    status = _VudInventoryOromComponentOnDevice(Device, Type, &versions);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudInventoryOromComponentOnDevice", status);
    }
    return status;
}

bool ReadSignature(KEP_ADAPTER_HANDLE Handle, uint32_t At, char *Signature)
{
    uint8_t bytes[7] = {};
    for (uint32_t i = 0; i < 6; i++) {
        if (KepReadFlash8(Handle, At + WYX_OROM_HEADER_COMPONENT_SIGNATURE + i, &bytes[i]) != KEP_SUCCESS) {
            return false;
        }
    }
    if (bytes[4] == 0) {
        bytes[5] = 0;
    }
    std::memcpy(Signature, bytes, sizeof(bytes));
    return true;
}

// The type of the component at At, or 0 after "Cannot recognize OROM
// component" (then *Status 3).
uint32_t ComponentType(KEP_ADAPTER_HANDLE Handle, uint32_t At, uint32_t *Status)
{
    *Status = VUD_INVENTORY_ERROR;
    char signature[7] = {};
    if (!ReadSignature(Handle, At, signature)) {
        return 0;
    }
    uint32_t type = _VudGetOromTypeFromSignature(signature);
    if (type != 0) {
        *Status = VUD_SUCCESS;
        return type;
    }
    uint32_t efi = 0;
    if (KepReadFlash32(Handle, At + WYX_OROM_HEADER_EFI_SIGNATURE, &efi) != KEP_SUCCESS) {
        return 0;
    }
    if (efi == 0x0EF1 || efi == 0x8664 || efi == 0x0400) {
        *Status = VUD_SUCCESS;
        return WYX_IMAGE_TYPE_UEFIX64;
    }
    bool pxe = false;
    if (_VudCheckIfOromComponentIsPxe(Handle, At, &pxe) != VUD_SUCCESS) {
        return 0;
    }
    if (pxe) {
        *Status = VUD_SUCCESS;
        return WYX_IMAGE_TYPE_PXE;
    }
    uint16_t pcir = 0;
    uint8_t code = 0;
    if (KepReadFlash16(Handle, At + WYX_OROM_HEADER_PCIR_OFFSET, &pcir) != KEP_SUCCESS ||
        KepReadFlash8(Handle, At + pcir + WYX_PCIR_CODE_TYPE, &code) != KEP_SUCCESS) {
        return 0;
    }
    if (code == WYX_PCIR_CODE_TYPE_FCODE) {
        *Status = VUD_SUCCESS;
        return WYX_IMAGE_TYPE_FCODE;
    }
    VudLogMessage(VUD_LOG_ERROR, "Cannot recognize OROM component\n");
    return 0;
}

// A sub-component named by the 32-bit offset at Field (counted from Base);
// a zero offset names none.
uint32_t RecordEmbedded(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, uint32_t Field, uint32_t Base,
                        uint32_t Type)
{
    uint32_t offset = 0;
    if (KepReadFlash32(Handle, Field, &offset) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("KepReadFlash32", VUD_INVENTORY_ERROR);
        return VUD_INVENTORY_ERROR;
    }
    if (offset == 0) {
        return VUD_SUCCESS;
    }
    uint32_t status = RecordComponent(Device, Type, Base + offset);
    if (status != VUD_SUCCESS || Type != WYX_IMAGE_TYPE_ISCSI) {
        return status;
    }
    // An iSCSI image that is an iSCSI setup keeps its version as the one
    // before the update.
    char signature[7] = {};
    if (ReadSignature(Handle, Base + offset, signature) &&
        _VudGetOromTypeFromSignature(signature) == WYX_IMAGE_TYPE_ISCSI_SETUP) {
        uint32_t iscsi = WYX_IMAGE_TYPE_ISCSI;
        VUD_LIST_NODE *node =
            VudListFindItem(&Device->Orom.Components, nullptr, &iscsi, _VudCompareOromComponentType);
        if (node != nullptr) {
            auto *record = static_cast<VUD_OROM_COMPONENT *>(VudListGetItemData(node));
            std::memcpy(record->PreUpdateVersion, record->DeviceVersion, sizeof(record->PreUpdateVersion));
        }
    }
    return VUD_SUCCESS;
}

uint32_t RecordDirectory(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, uint32_t At, uint32_t Start, uint32_t Type)
{
    uint32_t status = VUD_SUCCESS;
    if (Type == WYX_IMAGE_TYPE_CLP_LOADER) {
        status = RecordEmbedded(Device, Handle, At + kSharedAt, Start, WYX_IMAGE_TYPE_40G_INTERFACE);
    }
    if (Type == WYX_IMAGE_TYPE_CLP_LOADER || Type == WYX_IMAGE_TYPE_SETUP) {
        const struct {
            uint32_t Field, Type;
        } kSlots[] = {{kIscsiAt, WYX_IMAGE_TYPE_ISCSI},
                      {kPxeAt, WYX_IMAGE_TYPE_PXE},
                      {kFcoeAt, WYX_IMAGE_TYPE_FCOE},
                      {kOcdAt, WYX_IMAGE_TYPE_OCD}};
        for (const auto &slot : kSlots) {
            if (status == VUD_SUCCESS) {
                status = RecordEmbedded(Device, Handle, At + slot.Field, Start, slot.Type);
            }
        }
    } else if (Type == WYX_IMAGE_TYPE_ISCSI_SETUP) {
        status = RecordEmbedded(Device, Handle, At + kSharedAt, At, WYX_IMAGE_TYPE_40G_INTERFACE);
        if (status == VUD_SUCCESS) {
            status = RecordEmbedded(Device, Handle, At + kIscsiAt, At, WYX_IMAGE_TYPE_ISCSI);
        }
    }
    return status;
}

}  // namespace

uint64_t _VudGenDetermineOromAction(VUD_DEVICE *Device, bool ApplyOptions)
{
    if (Device == nullptr || Device->Orom.ImagePath[0] == '\0') {
        return 0;
    }
    if ((ApplyOptions && VudIsFlagSet(VUD_RUN_KEEP_OROM)) || Device->Orom.Skip != 0) {
        return Decide(VUD_ACTION_SKIP, VUD_COMMENT_NOT_REQUESTED, "Skip OROM update - update skipped.\n");
    }
    if (_VudIsModuleUpdatePending(Device) != 0) {
        return Decide(VUD_ACTION_SKIP, VUD_COMMENT_PENDING_REBOOT,
                      "Skip OROM update - another update is already pending.\n");
    }
    uint64_t decision = _VudCheckOromCivdAction(Device);
    if (static_cast<uint32_t>(decision) == VUD_ACTION_NONE) {
        decision = DecideByComponents(Device);
    }
    if (static_cast<uint32_t>(decision) != VUD_ACTION_SAME_VERSION) {
        return decision;
    }
    if (ApplyOptions && VudIsFlagSet(VUD_RUN_SKIP_BINARY_COMPARE)) {
        return Decide(VUD_ACTION_UPDATE_REQUIRED, 0, "Do OROM update - force command line parameter.\n");
    }
    if (ApplyOptions && VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
        return Decide(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE,
                      "Skip OROM update - 'skip verification' command line parameter.\n");
    }
    if (HasLimitedFlashAccess(Device)) {
        return Decide(VUD_ACTION_SKIP, VUD_COMMENT_SAME_IMAGE,
                      "Skip OROM update - skip verification because flash access is suboptimal.\n");
    }
    return VUD_ACTION_AND_COMMENT(VUD_ACTION_SAME_VERSION, 0);
}

uint32_t _VudGenInventoryOrom(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    bool area = false;
    KEP_STATUS kepStatus = WyxGetFlashSupportInformation(handle, &area);
    if (kepStatus != KEP_SUCCESS || !area) {
        VUD_GEN_LOG_TEXT(__func__, "WyxGetFlashSupportInformation unsupported flash", kepStatus);
        VudLogMessage(VUD_LOG_INFO, "\tOROM is disabled or not supported on this adapter.\n");
        return VUD_SUCCESS;
    }
    uint32_t maximum = kOptionRomSizeStart;
    if ((kepStatus = WyxGetMaximumOpRomSize(handle, &maximum)) != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetMaximumOpRomSize", kepStatus);
        if (kepStatus == WYX_STATUS_OPROM_AREA_UNSUPPORTED) {
            VudLogMessage(VUD_LOG_INFO, "\tNo Option ROM.\n");
        }
        return VUD_SUCCESS;
    }
    VUD_MODULE_ACTION &a = Device->Orom.Action;
    uint32_t status = _VudInventoryDeviceOrom(Device);
    if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
        VUD_GEN_LOG_ERROR("_VudInventoryDeviceOrom", status);
        a.Action = VUD_ACTION_UPDATE_REQUIRED;
        return VUD_SUCCESS;
    }
    uint64_t decision = _VudGenDetermineOromAction(Device, true);
    a.Action = static_cast<uint32_t>(decision);
    a.ActionComment = static_cast<uint32_t>(decision >> 32);
    bool saving = VudIsFlagSet(VUD_RUN_SAVE_IMAGE) && Device->Orom.ImagePath[0] != '\0';
    if (a.Action == VUD_ACTION_SAME_VERSION ||
        (saving && a.Action != VUD_ACTION_NONE && a.Action != VUD_ACTION_SKIP)) {
        CompareWithNewImage(Device, maximum);
    }
    if (a.Action == VUD_ACTION_UPDATE_REQUIRED) {
        status = _VudValidateOromSignature(Device);
        if (status == VUD_LOWER_SECURITY_REVISION) {
            VudLogMessage(VUD_LOG_INFO, "Orom for update has lower security revision.\n");
            a.Action = VUD_ACTION_SKIP;
            a.ActionComment = VUD_COMMENT_ROLLBACK_BLOCKED;
        } else if (status != VUD_SUCCESS && status != VUD_NOT_SUPPORTED) {
            VUD_GEN_LOG_ERROR("_VudValidateOromSignature", status);
            a.Action = VUD_ACTION_SKIP;
            a.ActionComment = VUD_COMMENT_VALIDATION_FAILED;
        }
    }
    if (VudIsFlagSet(VUD_RUN_OEM_FLOW1) && a.Action == VUD_ACTION_UPDATE_REQUIRED &&
        Device->Orom.ImagePath[0] == '\0' && (Device->Nvm.ImagePath[0] != '\0' || Device->Eeprom.ImagePath[0] != '\0')) {
        a.Action = VUD_ACTION_NONE;
    }
    for (VUD_LIST_NODE *node = VudListGetHead(&Device->Orom.Components); node != nullptr;
         node = VudListGetNext(node)) {
        auto *c = static_cast<VUD_OROM_COMPONENT *>(VudListGetItemData(node));
        if (c != nullptr) {
            std::memcpy(c->PreUpdateVersion, c->DeviceVersion, sizeof(c->PreUpdateVersion));
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenInventoryOromCombo(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t ready = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (ready != VUD_SUCCESS) {
        return ready;
    }
    Buffer area;
    uint32_t size = 0;
    uint32_t status = _VudReadOromImage(handle, &area.Data, &size);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadOromImage", status);
        return status;
    }
    KEP_STATUS kepStatus = WyxGetCivdFromOpRom(area.Data, size, &Device->Orom.CivdRecord);
    if (kepStatus != KEP_SUCCESS) {
        std::memset(&Device->Orom.CivdRecord, 0, sizeof(Device->Orom.CivdRecord));
        VUD_GEN_LOG_ERROR("WyxGetCivdFromOpRom", kepStatus);
    }
    TakeDeviceCivd(Device);
    status = _VudReadOromVersions(Device, VUD_OROM_VERSION_DEVICE, area.Data, size);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudReadOromVersions", status);
    }
    return status;
}

uint32_t _VudGenInventoryOromOnDevice(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGetCivd(Device);
    if (status != VUD_SUCCESS) {
        VUD_GEN_LOG_ERROR("_VudGenGetCivd", status);
        return status;
    }
    TakeDeviceCivd(Device);
    KEP_ADAPTER_HANDLE handle = _VudGetDeviceAdapterHandle(Device);
    uint32_t maximum = 0;
    uint32_t start = 0;
    KEP_STATUS kepStatus = WyxGetMaximumOpRomSize(handle, &maximum);
    if (kepStatus == KEP_SUCCESS) {
        kepStatus = WyxGetOpRomStart(handle, &start);
    }
    if (kepStatus != KEP_SUCCESS) {
        VUD_GEN_LOG_ERROR("WyxGetOpRomStart", kepStatus);
        return VUD_INVENTORY_ERROR;
    }
    const uint64_t end = static_cast<uint64_t>(start) + maximum;
    for (uint64_t at = start; at < end;) {
        const uint32_t c = static_cast<uint32_t>(at);
        uint16_t signature = 0;
        if (KepReadFlash16(handle, c, &signature) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepReadFlash16", VUD_INVENTORY_ERROR);
            return VUD_INVENTORY_ERROR;
        }
        if (signature != WYX_OROM_SIGNATURE) {
            return VUD_SUCCESS;
        }
        uint32_t type = ComponentType(handle, c, &status);
        if (status != VUD_SUCCESS || (status = RecordComponent(Device, type, c)) != VUD_SUCCESS ||
            (status = RecordDirectory(Device, handle, c, start, type)) != VUD_SUCCESS) {
            return status;
        }
        uint16_t pcir = 0;
        uint16_t units = 0;
        if (KepReadFlash16(handle, c + WYX_OROM_HEADER_PCIR_OFFSET, &pcir) != KEP_SUCCESS ||
            KepReadFlash16(handle, c + pcir + WYX_PCIR_IMAGE_LENGTH, &units) != KEP_SUCCESS) {
            VUD_GEN_LOG_ERROR("KepReadFlash16", VUD_INVENTORY_ERROR);
            return VUD_INVENTORY_ERROR;
        }
        if (units == 0) {
            return VUD_SUCCESS;
        }
        at += static_cast<uint64_t>(units) * WYX_OROM_BLOCK_SIZE;
    }
    return VUD_SUCCESS;
}
