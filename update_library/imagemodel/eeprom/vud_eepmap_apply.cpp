// The EEPROM map's entries taken out of the list by kind, the NVM words it
// overwrites in a new image, and the cleared NVM version of a device in
// recovery mode.
#include <cstring>

#include "kepos_memory.h"
#include "vud_eepmap.h"
#include "vud_image_access.h"
#include "vud_nvm_location.h"
#include "vud_pfa_log.h"

namespace {

// Walks the list's items of the record type and kind in order; Take is
// called with each one. 101 for a node without data.
template <typename Taker>
uint32_t ForEachEntry(const VUD_LIST *List, uint32_t RecordType, uint32_t Kind, Taker Take)
{
    for (VUD_LIST_NODE *node = VudListGetHead(List); node != nullptr; node = VudListGetNext(node)) {
        auto *item = static_cast<const VUD_NVMMAP_ITEM *>(VudListGetItemData(node));
        if (item == nullptr) {
            VUD_EEPMAP_LOG_ERROR("VudListGetItemData", VUD_INVALID_PARAMETER);
            return VUD_INVALID_PARAMETER;
        }
        if (item->Type == RecordType && item->Id == Kind) {
            Take(item);
        }
    }
    return VUD_SUCCESS;
}

// Counts, allocates and copies the entries; Convert fills one element.
template <typename Element, typename Converter>
uint32_t ExtractEntries(const VUD_LIST *List, uint32_t RecordType, uint32_t Kind, const char *EmptyLine,
                        Element **Entries, uint32_t *Count, Converter Convert)
{
    if (List == nullptr || Entries == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Entries = nullptr;
    *Count = 0;
    uint32_t count = 0;
    uint32_t status = ForEachEntry(List, RecordType, Kind, [&](const VUD_NVMMAP_ITEM *) { count++; });
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (count == 0) {
        VudDebugPrint("%s\n", EmptyLine);
        return VUD_SUCCESS;
    }
    auto *entries = static_cast<Element *>(KEP_ALLOCATE(count * sizeof(Element)));
    if (entries == nullptr) {
        VUD_EEPMAP_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    std::memset(static_cast<void *>(entries), 0, count * sizeof(Element));
    uint32_t index = 0;
    status = ForEachEntry(List, RecordType, Kind, [&](const VUD_NVMMAP_ITEM *Item) { Convert(Item, &entries[index++]); });
    if (status != VUD_SUCCESS) {
        KEP_FREE(entries);
        return status;
    }
    *Entries = entries;
    *Count = count;
    return VUD_SUCCESS;
}

// The size of an image's data in bytes.
uint32_t ImageBytes(const VUD_IMAGE_HANDLE *Image)
{
    return Image->Kind == VUD_IMAGE_EEPROM ? 2 * Image->DataSize : Image->DataSize;
}

// The word index of a resolved location (byte locations name their first
// byte).
uint32_t WordIndex(VUD_NVM_OFFSET Offset) { return Offset.Type == VUD_OFFSET_WORD ? Offset.Offset : Offset.Offset / 2; }

uint32_t OverwriteOne(KEP_ADAPTER_HANDLE Adapter, const VUD_PRESERVE_RECORD *Record, const VUD_IMAGE_HANDLE *Reference,
                      VUD_IMAGE_HANDLE *Target, bool *Stop)
{
    const VUD_NVM_LOCATION &location = Record->Location;
    VUD_NVM_OFFSET target = {};
    uint32_t status = _VudGetNvmLocationFromBuffer(Adapter, Target, &target, location);
    if (status == VUD_POINTER_NOT_SET) {
        VudLogMessage(VUD_LOG_PLAIN, "Image NVM location (0x%X 0x%X 0x%X) is not set.\n", location.Offset1,
                      location.Offset2, location.Offset3);
        return VUD_SUCCESS;
    }
    *Stop = true;
    if (status == VUD_INDEX_OUT_OF_RANGE) {
        VudLogMessage(VUD_LOG_ERROR, "Calculated offset is bigger than image size (offset=0x%X, image size=0x%X).",
                      target.Offset, ImageBytes(Target));
        return VUD_IMAGE_NOT_USABLE;
    }
    if (status != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
        return VUD_IMAGE_NOT_USABLE;
    }
    uint16_t value = Record->Value;
    if (Record->HasValue == 0) {
        VUD_NVM_OFFSET source = {};
        if ((status = _VudGetNvmLocationFromBuffer(Adapter, Reference, &source, location)) != VUD_SUCCESS ||
            (status = _VudGetImageValue16(Reference, WordIndex(source), &value)) != VUD_SUCCESS) {
            VUD_EEPMAP_LOG_ERROR("Get word from reference image", status);
            return status;
        }
    }
    if ((status = _VudSetImageValue16(Target, WordIndex(target), value)) != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR(Record->HasValue == 0 ? "Set word from reference image" : "_VudSetImageValue16", status);
        return status;
    }
    *Stop = false;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGetEepromOffsetsFromList(const VUD_LIST *List, uint32_t Kind, VUD_PRESERVE_RECORD **Records,
                                      uint32_t *Count)
{
    return ExtractEntries(List, VUD_NVMMAP_RECORD_NVM, Kind, "NVM array is empty", Records, Count,
                          [](const VUD_NVMMAP_ITEM *Item, VUD_PRESERVE_RECORD *Record) {
                              const VUD_NVMMAP_NVM_BODY &body = Item->Body.Nvm;
                              Record->Location = {body.LocationKind, body.FirstOffset, body.SecondOffset,
                                                  body.ThirdOffset, 0};
                              Record->Size = body.Size;
                              Record->HasValue = static_cast<uint8_t>(body.Overwrite);
                              Record->Value = body.OverwriteValue;
                              Record->Mask = static_cast<uint16_t>(body.Mask);
                              Record->Id = body.Id;
                              Record->Attribute = body.Attributes;
                              Record->Function = nullptr;
                          });
}

uint32_t _VudGetVpdWordsFromList(const VUD_LIST *List, uint32_t Kind, VUD_VPD_WORDS **Entries, uint32_t *Count)
{
    return ExtractEntries(List, VUD_NVMMAP_RECORD_VPD, Kind, "VPD array is empty", Entries, Count,
                          [](const VUD_NVMMAP_ITEM *Item, VUD_VPD_WORDS *Entry) { *Entry = Item->Body.Vpd; });
}

uint32_t _VudGetTlvWordsFromList(const VUD_LIST *List, uint32_t Kind, VUD_NVMMAP_TLV_BODY *Entries, uint32_t *Count)
{
    if (List == nullptr || Count == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t count = 0;
    uint32_t status = ForEachEntry(List, VUD_NVMMAP_RECORD_TLV, Kind, [&](const VUD_NVMMAP_ITEM *Item) {
        if (Entries != nullptr) {
            Entries[count] = Item->Body.Tlv;
        }
        count++;
    });
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (count == 0) {
        VudDebugPrint("TLV type array is empty\n");
    }
    *Count = count;
    return VUD_SUCCESS;
}

uint32_t _VudOverwriteNvm(KEP_ADAPTER_HANDLE Adapter, const VUD_LIST *List, const VUD_IMAGE_HANDLE *Reference,
                          VUD_IMAGE_HANDLE *Target)
{
    if (List == nullptr || Reference == nullptr || Target == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_PRESERVE_RECORD *records = nullptr;
    uint32_t count = 0;
    uint32_t status = _VudGetEepromOffsetsFromList(List, VUD_NVMMAP_ID_OVERWRITE, &records, &count);
    if (status != VUD_SUCCESS) {
        VUD_EEPMAP_LOG_ERROR("_VudGetEepromOffsetsFromList", status);
        return VUD_IMAGE_NOT_USABLE;
    }
    for (uint32_t i = 0; i < count; i++) {
        bool stop = false;
        status = OverwriteOne(Adapter, &records[i], Reference, Target, &stop);
        if (stop) {
            break;
        }
    }
    if (records != nullptr) {
        KEP_FREE(records);
    }
    return status;
}

uint32_t _VudClearNvmVersion(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    Device->Eeprom.Versions.DeviceNvmVersion[0] = 0;
    Device->Eeprom.Versions.DeviceNvmVersion[1] = 0;
    return VUD_SUCCESS;
}
