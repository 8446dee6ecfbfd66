// The PFA updates of a two-bank NVM update: TLV words carried over between
// the device's PFA and the new image as the EEPROM map says, written to
// the device, and the flat VPD kept in the PFA rewritten from the map's
// VPD entries.
#include <cstring>
#include <new>

#include "kepos_memory.h"
#include "vud_eepmap.h"
#include "vud_image_access.h"
#include "vud_pfa.h"
#include "vud_pfa_log.h"
#include "vud_vpd.h"

namespace {

// Reads the TLV from word 1 to the image's end (the walk over a PFA image).
uint32_t ReadWholeImageTlv(const VUD_IMAGE_HANDLE *Image, VUD_TLV *Tlv)
{
    return _VudReadTlvFromBuffer(Image, 1, _VudGetImageWordCount(Image), Tlv);
}

// The TLV of the type from the PFA of the source image.
uint32_t ReadSourceTlv(VUD_DEVICE *Device, VUD_IMAGE_HANDLE *Source, VUD_TLV *Tlv)
{
    VUD_NVM_OFFSET pfa = {};
    uint32_t length = 0;
    uint32_t status = _VudGetPfaOffset(Device, Source, &pfa, &length);
    if (status != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudGetPfaOffset", status);
        return status;
    }
    return _VudReadTlvFromBuffer(Source, pfa.Offset + 1, pfa.Offset + length, Tlv);
}

bool IsFeatureType(const VUD_DEVICE *Device, uint16_t Type)
{
    return Type == Device->Pfa.FeatureTlvTypes[0] || Type == Device->Pfa.FeatureTlvTypes[1];
}

// The map's TLV entries of one selector in a new array (null for none).
uint32_t FetchTlvEntries(VUD_LIST *MapList, uint32_t Selector, VUD_TLV_WORDS **Entries, uint32_t *Count)
{
    *Entries = nullptr;
    uint32_t status = _VudGetTlvWordsFromList(MapList, Selector, nullptr, Count);
    if (status != VUD_SUCCESS || *Count == 0) {
        return status;
    }
    *Entries = static_cast<VUD_TLV_WORDS *>(KEP_ALLOCATE(*Count * sizeof(VUD_TLV_WORDS)));
    if (*Entries == nullptr) {
        VUD_PFA_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    return _VudGetTlvWordsFromList(MapList, Selector, *Entries, Count);
}

// Runs one selector's entries and remembers each TLV type once.
uint32_t CarryEntries(VUD_DEVICE *Device, VUD_TLV_WORDS *Entries, uint32_t Count, uint32_t Mode,
                      VUD_IMAGE_HANDLE *Target, VUD_IMAGE_HANDLE *Source, VUD_LIST *Types)
{
    for (uint32_t i = 0; i < Count; i++) {
        uint32_t status = _VudModifyTlvInBuffer(Device, &Entries[i], Mode, Target, Source);
        if (status != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("_VudModifyTlvInBuffer", status);
            return status;
        }
        if (VudListFindItem(Types, nullptr, &Entries[i], _VudCompareTlvType) == nullptr &&
            (status = VudListAddItem(Types, &Entries[i])) != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("VudListAddItem", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

// The VPD kept in a PFA image's VPD TLV, loaded into a VPD record.
uint32_t LoadVpdTlv(const VUD_TLV *Tlv, VPD_IMAGE *Vpd, bool *Blank)
{
    uint16_t result = LoadVPDFromBuffer(Tlv->Data, Tlv->Length, Vpd);
    if (result == VPD_ERROR_BLANK) {
        VudLogMessage(VUD_LOG_WARNING, "VPD module is blank. Can't modify VPD fields.\n");
        *Blank = true;
        return VUD_SUCCESS;
    }
    if (result != VPD_SUCCESS) {
        VUD_PFA_LOG_ERROR("LoadVPDFromBuffer", result);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

// What the flat-VPD update holds; freed on every path.
struct FlatVpdState {
    VUD_VPD_WORDS *FromImage = nullptr;
    uint32_t FromImageCount = 0;
    VUD_VPD_WORDS *FromDevice = nullptr;
    uint32_t FromDeviceCount = 0;
    VUD_TLV DeviceTlv = {};
    VUD_TLV ImageTlv = {};
    VUD_TLV BaseTlv = {};
    VPD_IMAGE DeviceVpd = {};
    VPD_IMAGE ImageVpd = {};
    VPD_IMAGE BaseVpd = {};
    ~FlatVpdState()
    {
        if (FromImage != nullptr) {
            KEP_FREE(FromImage);
        }
        if (FromDevice != nullptr) {
            KEP_FREE(FromDevice);
        }
        _VudFreeTlv(&DeviceTlv);
        _VudFreeTlv(&ImageTlv);
        _VudFreeTlv(&BaseTlv);
    }
};

uint32_t ApplyVpdEntries(const VUD_VPD_WORDS *Entries, uint32_t Count, VPD_IMAGE *Base, VPD_IMAGE *Reference)
{
    for (uint32_t i = 0; i < Count; i++) {
        const char *value = Entries[i].ValueText != nullptr ? Entries[i].ValueText : "";
        uint32_t status = _VudModifyVpd(&Entries[i], value, Base, Reference);
        if (status != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("_VudModifyVpd", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

// Steps 3 to 7 of the flat-VPD update.
uint32_t RewriteFlatVpd(VUD_DEVICE *Device, FlatVpdState *S, VUD_IMAGE_HANDLE *DevicePfa, VUD_IMAGE_HANDLE *NewImage,
                        VUD_IMAGE_HANDLE *BasePfa)
{
    const uint16_t vpdType = Device->Pfa.VpdTlvType;
    bool blank = false;
    S->DeviceTlv.Type = vpdType;
    uint32_t status = ReadWholeImageTlv(DevicePfa, &S->DeviceTlv);
    if (status != VUD_SUCCESS || (status = LoadVpdTlv(&S->DeviceTlv, &S->DeviceVpd, &blank)) != VUD_SUCCESS || blank) {
        return status;
    }
    uint32_t vpdOffset = 0;
    if ((status = _VudGetImageVpdWordOffset(Device, NewImage, &vpdOffset)) != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudGetVpdOffsetFromBuffer", status);
        return status;
    }
    uint16_t length = 0;
    if ((status = _VudGetImageValue16(NewImage, vpdOffset + 1, &length)) != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudGetImageValue16", status);
        return status;
    }
    if (length == 0) {
        VudDebugPrint("VPD TLV of the image is empty [offset=0x%X].\n", vpdOffset);
        return VUD_SUCCESS;
    }
    S->ImageTlv.Type = vpdType;
    if ((status = _VudReadTlvFromBuffer(NewImage, vpdOffset, vpdOffset + length + 2, &S->ImageTlv)) != VUD_SUCCESS ||
        (status = LoadVpdTlv(&S->ImageTlv, &S->ImageVpd, &blank)) != VUD_SUCCESS || blank) {
        return status;
    }
    bool wholeFromImage = false;
    for (uint32_t i = 0; i < S->FromImageCount; i++) {
        wholeFromImage = wholeFromImage || S->FromImage[i].Access == VUD_VPD_ALL;
    }
    VPD_IMAGE *base = &S->ImageVpd;
    if (!wholeFromImage) {
        S->BaseTlv.Type = vpdType;
        if ((status = ReadWholeImageTlv(BasePfa, &S->BaseTlv)) != VUD_SUCCESS ||
            (status = LoadVpdTlv(&S->BaseTlv, &S->BaseVpd, &blank)) != VUD_SUCCESS || blank) {
            return status;
        }
        base = &S->BaseVpd;
    }
    if ((status = ApplyVpdEntries(S->FromImage, S->FromImageCount, base, &S->ImageVpd)) != VUD_SUCCESS ||
        (status = ApplyVpdEntries(S->FromDevice, S->FromDeviceCount, base, &S->DeviceVpd)) != VUD_SUCCESS) {
        return status;
    }
    std::memset(S->ImageTlv.Data, 0, 2 * static_cast<size_t>(S->ImageTlv.Length));
    uint32_t words = S->ImageTlv.Length;
    if (uint16_t result = SaveVPDToArray(base, S->ImageTlv.Data, &words); result != VPD_SUCCESS) {
        VUD_PFA_LOG_ERROR("SaveVPDToArray", result);
        return VUD_DEVICE_ERROR;
    }
    const VUD_PFA_INFO &pfa = Device->Pfa;
    if ((status = _VudWriteTlv(Device, pfa.Offset + 1, pfa.Offset + pfa.Length - 1, &S->ImageTlv)) != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudWriteTlv", status);
    }
    return status;
}

}  // namespace

uint32_t _VudCompareTlvType(const void *Item, const void *Other)
{
    if (Item == nullptr || Other == nullptr) {
        return 1;
    }
    uint16_t a = 0;
    uint16_t b = 0;
    std::memcpy(&a, Item, sizeof(a));
    std::memcpy(&b, Other, sizeof(b));
    return a == b ? 0 : 1;
}

uint32_t _VudModifyTlvInBuffer(VUD_DEVICE *Device, const VUD_TLV_WORDS *Entry, uint32_t Mode, VUD_IMAGE_HANDLE *Target,
                               VUD_IMAGE_HANDLE *Source)
{
    if (Device == nullptr || Entry == nullptr || Target == nullptr || Source == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    VUD_TLV a = {Entry->Type, 0, nullptr};
    VUD_TLV b = {Entry->Type, 0, nullptr};
    uint32_t status = ReadWholeImageTlv(Target, &a);
    bool needSource = Mode == VUD_TLV_MODE_KEEP_DEVICE || (Mode == VUD_TLV_MODE_FROM_IMAGE && Entry->Count == 0);
    if (status == VUD_SUCCESS && needSource) {
        status = ReadSourceTlv(Device, Source, &b);
    }
    if (status != VUD_SUCCESS) {
        VudDebugPrint("Record ID of TLV is unknown.\n");
    } else if (Mode == VUD_TLV_MODE_KEEP_DEVICE) {
        if (a.Length != b.Length) {
            VudDebugPrint("Size mismatch of preserved data (Tlv type: %X). Old image size: 0x%X, new image size: 0x%X",
                          Entry->Type, b.Length, a.Length);
            status = VUD_INDEX_OUT_OF_RANGE;
        } else if (a.Length != 0) {
            std::memcpy(a.Data, b.Data, 2 * static_cast<size_t>(a.Length));
        }
    } else if (Mode == VUD_TLV_MODE_FROM_IMAGE) {
        const uint16_t *words = Entry->Count != 0 ? Entry->Values : b.Data;
        uint32_t offset = Entry->Count != 0 ? Entry->Offset : 0;
        uint32_t count = Entry->Count != 0 ? Entry->Count : (b.Length & 0xFFu);
        if (Entry->Count > VUD_NVMMAP_TLV_VALUES || a.Length < offset + count) {
            VudDebugPrint("Incorrect size of data for TLV 0x%X\n", Entry->Type);
            status = VUD_INDEX_OUT_OF_RANGE;
        } else if (count != 0) {
            std::memcpy(a.Data + offset, words, 2 * static_cast<size_t>(count));
        }
    }
    if (status == VUD_SUCCESS && (status = _VudWriteTlvToBuffer(Target, 1, _VudGetImageWordCount(Target), &a)) != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudWriteTlvToBuffer", status);
    }
    _VudFreeTlv(&a);
    _VudFreeTlv(&b);
    return status;
}

uint32_t _VudWriteTlvListToDevice(VUD_DEVICE *Device, VUD_LIST *Types, VUD_IMAGE_HANDLE *Image)
{
    if (Device == nullptr || Types == nullptr || Image == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (VudListGetSize(Types) == 0) {
        return VUD_NO_UPDATE_FILE;
    }
    uint32_t result = VUD_SUCCESS;
    const VUD_PFA_INFO &pfa = Device->Pfa;
    for (VUD_LIST_NODE *node = VudListGetHead(Types); node != nullptr; node = VudListGetNext(node)) {
        uint16_t type = 0;
        std::memcpy(&type, VudListGetItemData(node), sizeof(type));
        VudDebugPrint("Updating TLV 0x%X\n", type);
        VUD_TLV tlv = {type, 0, nullptr};
        uint32_t status = ReadWholeImageTlv(Image, &tlv);
        if (status == VUD_SUCCESS) {
            status = IsFeatureType(Device, type) ? _VudWriteConfig(Device, &tlv)
                                                 : _VudWriteTlv(Device, pfa.Offset + 1, pfa.Offset + pfa.Length - 1, &tlv);
        }
        if (status == VUD_SUCCESS) {
            VudDebugPrint("Successfully modified TLV type 0x%X.\n", type);
        } else {
            VudDebugPrint("Modified TLV type 0x%X failed.\n", type);
            result = status;
        }
        _VudFreeTlv(&tlv);
    }
    return result;
}

uint32_t _VudModifyPfa(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *PfaImage, VUD_IMAGE_HANDLE *NewImage,
                       VUD_IMAGE_HANDLE *TargetImage)
{
    if (Device == nullptr || MapList == nullptr || PfaImage == nullptr || NewImage == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    (void)TargetImage;  // the PFA image is the target of both selectors
    VUD_LIST types;
    VudListInitialize(&types);
    VUD_TLV_WORDS *keep = nullptr;
    VUD_TLV_WORDS *take = nullptr;
    uint32_t keepCount = 0;
    uint32_t takeCount = 0;
    uint32_t status = FetchTlvEntries(MapList, VUD_NVMMAP_ID_PRESERVE, &keep, &keepCount);
    if (status == VUD_SUCCESS) {
        status = CarryEntries(Device, keep, keepCount, VUD_TLV_MODE_KEEP_DEVICE, PfaImage, PfaImage, &types);
    }
    if (status == VUD_SUCCESS && (status = FetchTlvEntries(MapList, VUD_NVMMAP_ID_OVERWRITE, &take, &takeCount)) ==
                                     VUD_SUCCESS) {
        status = CarryEntries(Device, take, takeCount, VUD_TLV_MODE_FROM_IMAGE, PfaImage, NewImage, &types);
    }
    if (status == VUD_SUCCESS && keepCount + takeCount != 0 &&
        (status = _VudWriteTlvListToDevice(Device, &types, PfaImage)) != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudWriteTlvListToDevice", status);
    }
    (void)VudListFree(&types);
    if (keep != nullptr) {
        KEP_FREE(keep);
    }
    if (take != nullptr) {
        KEP_FREE(take);
    }
    return status;
}

uint32_t _VudModifyVpdFlat(VUD_DEVICE *Device, VUD_LIST *MapList, VUD_IMAGE_HANDLE *DevicePfa, VUD_IMAGE_HANDLE *NewImage,
                           VUD_IMAGE_HANDLE *BasePfa)
{
    if (Device == nullptr || MapList == nullptr || DevicePfa == nullptr || NewImage == nullptr || BasePfa == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    SetVPDAlignment(0);
    auto state = static_cast<FlatVpdState *>(KEP_ALLOCATE(sizeof(FlatVpdState)));
    if (state == nullptr) {
        VUD_PFA_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    new (state) FlatVpdState();
    uint32_t status = _VudGetVpdWordsFromList(MapList, VUD_NVMMAP_ID_OVERWRITE, &state->FromImage, &state->FromImageCount);
    if (status == VUD_SUCCESS) {
        status = _VudGetVpdWordsFromList(MapList, VUD_NVMMAP_ID_PRESERVE, &state->FromDevice, &state->FromDeviceCount);
    }
    if (status == VUD_SUCCESS && state->FromImageCount + state->FromDeviceCount != 0) {
        status = RewriteFlatVpd(Device, state, DevicePfa, NewImage, BasePfa);
    }
    state->~FlatVpdState();
    KEP_FREE(state);
    return status;
}
