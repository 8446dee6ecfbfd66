// Deep copy of a device record and of a device list, for the availability
// check that works on a copy of the list. A copy owns its lists and image
// buffers and shares no node, buffer or function record with its source,
// except the run's read-only copy of an image file's bytes, which it holds
// a reference on.
#include <cstring>

#include "kepos_memory.h"

#include "vud_device.h"
#include "vud_device_list.h"
#include "vud_device_log.h"
#include "vud_image.h"
#include "vud_image_cache.h"

namespace {

// The index of the item whose data is Data; false when it is not listed.
bool IndexOfData(const VUD_LIST *List, const void *Data, uint32_t *Index)
{
    uint32_t index = 0;
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node), index++) {
        if (VudListGetItemData(node) == Data) {
            *Index = index;
            return true;
        }
    }
    return false;
}

uint32_t _VudCopyPhyImages(VUD_DEVICE *Target, VUD_DEVICE *Source, bool CopyImages)
{
    VUD_LIST_NODE *target = VudListGetHead(&Target->PhyList);
    for (VUD_LIST_NODE *source = VudListGetHead(&Source->PhyList); source != nullptr && target != nullptr;
         source = VudListGetNext(source), target = VudListGetNext(target)) {
        auto *from = static_cast<VUD_PHY *>(VudListGetItemData(source));
        auto *to = static_cast<VUD_PHY *>(VudListGetItemData(target));
        if (from->Image.Buffer == nullptr || from->Image.BufferSize == 0) {
            continue;
        }
        if (!CopyImages) {
            std::memset(&to->Image, 0, sizeof(to->Image));
            continue;
        }
        auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(from->Image.BufferSize));
        if (buffer == nullptr) {
            std::memset(&to->Image, 0, sizeof(to->Image));
            VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
            return VUD_OUT_OF_MEMORY;
        }
        std::memcpy(buffer, from->Image.Buffer, from->Image.BufferSize);
        // The copied handle keeps its offsets into the new buffer.
        to->Image.Buffer = buffer;
        to->Image.Data = from->Image.Data == nullptr ? nullptr : buffer + (from->Image.Data - from->Image.Buffer);
        to->Image.PldmHeader =
            from->Image.PldmHeader == nullptr ? nullptr : buffer + (from->Image.PldmHeader - from->Image.Buffer);
        to->Image.SpiHeader =
            from->Image.SpiHeader == nullptr ? nullptr : buffer + (from->Image.SpiHeader - from->Image.Buffer);
    }
    return VUD_SUCCESS;
}

uint32_t _VudCopyFunctionListAndPhyListInformation(VUD_DEVICE *Target, VUD_DEVICE *Source, bool CopyImages)
{
    VudListInitialize(&Target->FunctionList);
    VudListInitialize(&Target->PhyList);
    uint32_t status = VudListCopyList(&Target->FunctionList, &Source->FunctionList);
    if (status == VUD_SUCCESS) {
        status = VudListCopyList(&Target->PhyList, &Source->PhyList);
    }
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("VudListAdd", status);
        return status;
    }
    if ((status = _VudCopyPhyImages(Target, Source, CopyImages)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudCopyPhyImages", status);
        return status;
    }
    VUD_LIST_NODE *target = VudListGetHead(&Target->FunctionList);
    for (VUD_LIST_NODE *source = VudListGetHead(&Source->FunctionList); source != nullptr && target != nullptr;
         source = VudListGetNext(source), target = VudListGetNext(target)) {
        auto *from = static_cast<VUD_FUNCTION *>(VudListGetItemData(source));
        auto *to = static_cast<VUD_FUNCTION *>(VudListGetItemData(target));
        if (from == nullptr || to == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudListGetItemData", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        to->Device = Target;
        to->Phy = nullptr;
        if (from->Phy == nullptr) {
            continue;
        }
        uint32_t index = 0;
        if (!IndexOfData(&Source->PhyList, from->Phy, &index)) {
            VUD_DEVICE_LOG_ERROR("VudListGetItemIndex", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        VUD_LIST_NODE *phy = VudListGetNthItem(&Target->PhyList, index);
        if (phy == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudListGetItemByIndex", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        to->Phy = static_cast<VUD_PHY *>(VudListGetItemData(phy));
    }
    return VUD_SUCCESS;
}

uint32_t _VudCopyOromInformation(VUD_DEVICE *Target, VUD_DEVICE *Source)
{
    Target->Orom = Source->Orom;
    VudListInitialize(&Target->Orom.Components);
    uint32_t status = VudListCopyList(&Target->Orom.Components, &Source->Orom.Components);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("VudListAdd", status);
    }
    return status;
}

uint32_t _VudCopyDefaultFunctionInformation(VUD_DEVICE *Target, VUD_DEVICE *Source)
{
    Target->DefaultFunction = nullptr;
    if (Source->DefaultFunction == nullptr) {
        return VUD_SUCCESS;
    }
    uint32_t index = 0;
    if (!IndexOfData(&Source->FunctionList, Source->DefaultFunction, &index)) {
        VUD_DEVICE_LOG_ERROR("VudListFindItem", VUD_GENERIC_ERROR);
        return VUD_GENERIC_ERROR;
    }
    VUD_LIST_NODE *node = VudListGetNthItem(&Target->FunctionList, index);
    if (node == nullptr) {
        VUD_DEVICE_LOG_ERROR("VudListGetItemByIndex", VUD_GENERIC_ERROR);
        return VUD_GENERIC_ERROR;
    }
    Target->DefaultFunction = static_cast<VUD_FUNCTION *>(VudListGetItemData(node));
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudCopyFlashTypeImages(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Target, const VUD_IMAGE_HANDLE *Source,
                                 bool CopyImages)
{
    if (Target == nullptr || Source == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (Source->Data == nullptr || !CopyImages) {
        std::memset(Target, 0, sizeof(*Target));
        return VUD_SUCCESS;
    }
    if (_VudRetainImageFileBytes(Source->Buffer)) {
        // A handle over the run's shared copy of a file's bytes only reads
        // them: the copy shares them too, with a reference of its own.
        return _VudInitializeImageHandle(Device, Source->Kind, Source->Buffer, Source->BufferSize, Target);
    }
    const uint8_t *from = Source->Buffer != nullptr ? Source->Buffer : Source->Data;
    const uint32_t size = Source->Buffer != nullptr ? Source->BufferSize : Source->DataSize;
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (buffer == nullptr) {
        std::memset(Target, 0, sizeof(*Target));
        VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memcpy(buffer, from, size);
    return _VudInitializeImageHandle(Device, Source->Kind, buffer, size, Target);
}

uint32_t _VudCopyDeviceInformation(VUD_DEVICE *Target, VUD_DEVICE *Source, bool CopyImages)
{
    if (Target == nullptr || Source == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memcpy(Target, Source, sizeof(*Target));
    // Nothing of the source is owned by the target until copied below.
    VudListInitialize(&Target->FunctionList);
    VudListInitialize(&Target->PhyList);
    VudListInitialize(&Target->Orom.Components);
    std::memset(&Target->Nvm.Image, 0, sizeof(Target->Nvm.Image));
    std::memset(&Target->Eeprom.Image, 0, sizeof(Target->Eeprom.Image));
    std::memset(&Target->Ideeprom.Image, 0, sizeof(Target->Ideeprom.Image));
    std::memset(&Target->Ro.Image, 0, sizeof(Target->Ro.Image));
    Target->DefaultFunction = nullptr;
    uint32_t status = _VudCopyFunctionListAndPhyListInformation(Target, Source, CopyImages);
    if (status != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudCopyFunctionListAndPhyListInformation", status);
        return status;
    }
    // The default function comes before the images: a banked image finds its
    // active bank through the device's adapter handle.
    if ((status = _VudCopyDefaultFunctionInformation(Target, Source)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudCopyDefaultFunctionInformation", status);
        return status;
    }
    if ((status = _VudCopyFlashTypeImages(Target, &Target->Eeprom.Image, &Source->Eeprom.Image, CopyImages)) != 0) {
        VUD_DEVICE_LOG_ERROR("_VudCopyEepromInformation", status);
        return status;
    }
    if ((status = _VudCopyFlashTypeImages(Target, &Target->Nvm.Image, &Source->Nvm.Image, CopyImages)) != 0) {
        VUD_DEVICE_LOG_ERROR("_VudCopyFlashInformation", status);
        return status;
    }
    if ((status = _VudCopyOromInformation(Target, Source)) != VUD_SUCCESS) {
        VUD_DEVICE_LOG_ERROR("_VudCopyOromInformation", status);
        return status;
    }
    if ((status = _VudCopyFlashTypeImages(Target, &Target->Ideeprom.Image, &Source->Ideeprom.Image, CopyImages)) !=
        0) {
        VUD_DEVICE_LOG_ERROR("_VudCopyIdeepromInformation", status);
        return status;
    }
    if ((status = _VudCopyFlashTypeImages(Target, &Target->Ro.Image, &Source->Ro.Image, CopyImages)) != 0) {
        VUD_DEVICE_LOG_ERROR("_VudCopyRoModuleInformation", status);
        return status;
    }
    return VUD_SUCCESS;
}

uint32_t _VudAddDeviceList(VUD_LIST *Target, VUD_LIST *Source)
{
    if (Target == nullptr || Source == nullptr) {
        return VUD_SUCCESS;
    }
    bool copyFailed = false;
    for (VUD_LIST_NODE *node = VudListGetHead(Source); node != nullptr; node = VudListGetNext(node)) {
        auto *source = static_cast<VUD_DEVICE *>(VudListGetItemData(node));
        if (source == nullptr) {
            VUD_DEVICE_LOG_ERROR("VudListGetItemData data", VUD_GENERIC_ERROR);
            return VUD_GENERIC_ERROR;
        }
        auto *copy = static_cast<VUD_DEVICE *>(KEP_ALLOCATE(sizeof(VUD_DEVICE)));
        if (copy == nullptr) {
            VUD_DEVICE_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
            return VUD_OUT_OF_MEMORY;
        }
        uint32_t status = _VudCopyDeviceInformation(copy, source, true);
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("_VudCopyDeviceInformation", status);
            copyFailed = true;
        }
        // The list keeps its own copy of the record (so that freeing the
        // list frees it); the functions then point at that copy.
        status = VudListAddItemData(Target, copy, sizeof(VUD_DEVICE));
        if (status != VUD_SUCCESS) {
            VUD_DEVICE_LOG_ERROR("VudListAddItemData", status);
            _VudFreeDevice(copy, false);
            KEP_FREE(copy);
            return status;
        }
        KEP_FREE(copy);
        auto *added = static_cast<VUD_DEVICE *>(VudListGetItemData(VudListGetTail(Target)));
        for (VUD_LIST_NODE *item = VudListGetHead(&added->FunctionList); item != nullptr; item = VudListGetNext(item)) {
            static_cast<VUD_FUNCTION *>(VudListGetItemData(item))->Device = added;
        }
    }
    return copyFailed ? VUD_GENERIC_ERROR : VUD_SUCCESS;
}
