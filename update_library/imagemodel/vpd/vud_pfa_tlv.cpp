// TLV walks, reads and writes over the device's PFA and over image
// handles, the whole PFA, and where the PFA lies in an image.
#include "vud_pfa.h"

#include "kepeeprom.h"
#include "kepos_memory.h"
#include "vud_image_access.h"
#include "vud_log.h"
#include "vud_pfa_log.h"

namespace {

// Words of a TLV header (type and length).
constexpr uint32_t kHeaderWords = 2;

// The walk over words that Read(offset, word) gives.
template <typename Reader>
uint32_t WalkTlvs(Reader Read, uint32_t Start, uint32_t End, VUD_TLV *Tlv, bool AnyType, uint32_t *Offset)
{
    uint64_t offset = Start;
    while (offset < End) {
        uint16_t type = 0;
        uint16_t length = 0;
        uint32_t status = Read(static_cast<uint32_t>(offset), &type);
        if (status != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("TLV type read", status);
            return status;
        }
        if (offset + 1 >= End) {
            VudDebugPrint("TLV header runs past TLV area [offset=%u, end offset=%u].\n",
                          static_cast<unsigned>(offset), static_cast<unsigned>(End));
            return VUD_INVALID_PARAMETER;
        }
        if ((status = Read(static_cast<uint32_t>(offset + 1), &length)) != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("TLV length read", status);
            return status;
        }
        if (type == Tlv->Type || AnyType) {
            Tlv->Type = type;
            Tlv->Length = length;
            *Offset = static_cast<uint32_t>(offset);
            return VUD_SUCCESS;
        }
        offset += length + kHeaderWords;
    }
    return VUD_TLV_NOT_FOUND;
}

// Writes the record's data into the TLV of its type that Find locates
// (Where names the device or the image in the debug lines).
template <typename Finder, typename Writer>
uint32_t WriteTlvData(Finder Find, Writer Write, const char *Where, uint32_t Start, uint32_t End, const VUD_TLV *Tlv)
{
    VUD_TLV found = {Tlv->Type, 0, nullptr};
    uint32_t offset = 0;
    uint32_t status = Find(&found, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        VudDebugPrint("TLV not found [TLV type=%d]", Tlv->Type);
        return status;
    }
    if (status != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudGetTlvOffset", status);
        return status;
    }
    VudDebugPrint("TLV: 0x%X found at offset 0x%X\n", Tlv->Type, offset);
    if (Tlv->Data == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    if (found.Length < Tlv->Length) {
        VudDebugPrint("TLV's length in %s is smaller than data to write [TLV length=%d, Data length=%d].\n", Where,
                      static_cast<int>(found.Length), static_cast<int>(Tlv->Length));
        return VUD_INVALID_PARAMETER;
    }
    for (uint32_t i = 0; i < Tlv->Length; i++) {
        uint64_t at = static_cast<uint64_t>(offset) + kHeaderWords + i;
        if (at >= End) {
            VudDebugPrint("Try to write beyond TLV area [TLV read offset=%d, start offset=%d, end offset=%d].\n",
                          static_cast<int>(at), static_cast<int>(Start), static_cast<int>(End));
            return VUD_INVALID_PARAMETER;
        }
        if ((status = Write(static_cast<uint32_t>(at), Tlv->Data[i])) != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("TLV word write", status);
            return status;
        }
    }
    return VUD_SUCCESS;
}

uint32_t PfaEnd(const VUD_DEVICE *Device) { return Device->Pfa.Offset + Device->Pfa.Length; }

}  // namespace

void _VudFreeTlv(VUD_TLV *Tlv)
{
    if (Tlv != nullptr && Tlv->Data != nullptr) {
        KEP_FREE(Tlv->Data);
        Tlv->Data = nullptr;
    }
}

uint32_t _VudGetTlvOffset(VUD_DEVICE *Device, uint32_t Start, uint32_t End, VUD_TLV *Tlv, uint32_t *Offset)
{
    if (Device == nullptr || Tlv == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto read = [Device](uint32_t At, uint16_t *Word) { return _VudReadEeprom16(Device, At, Word); };
    return WalkTlvs(read, Start, End, Tlv, false, Offset);
}

uint32_t _VudGetTlvOffsetInBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, VUD_TLV *Tlv,
                                  uint32_t *Offset)
{
    if (Image == nullptr || Tlv == nullptr || Offset == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto read = [Image](uint32_t At, uint16_t *Word) { return _VudGetImageValue16(Image, At, Word); };
    return WalkTlvs(read, Start, End, Tlv, Tlv->Type == VUD_TLV_ANY_TYPE, Offset);
}

uint32_t _VudSearchTlv(VUD_DEVICE *Device, VUD_TLV *Tlv, uint32_t *Offset)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudGetTlvOffset(Device, Device->Pfa.Offset + 1, PfaEnd(Device), Tlv, Offset);
    if (status != VUD_SUCCESS && status != VUD_TLV_NOT_FOUND) {
        VUD_PFA_LOG_ERROR("_VudGetTlvOffset", status);
    }
    return status;
}

uint32_t VudReadTlv(VUD_DEVICE *Device, VUD_TLV *Tlv)
{
    if (Device == nullptr || Tlv == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_PFA_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t offset = 0;
    uint32_t status = _VudSearchTlv(Device, Tlv, &offset);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint16_t length = 0;
    if (KEP_STATUS kep = KepReadEeprom16(adapter, offset + 1, &length); kep != 0) {
        VUD_PFA_LOG_ERROR("KepReadEeprom16", kep);
        return VUD_DEVICE_ERROR;
    }
    Tlv->Length = length;
    if (Tlv->Data == nullptr || length == 0) {
        return VUD_SUCCESS;
    }
    if (static_cast<uint64_t>(offset) + kHeaderWords + length > PfaEnd(Device)) {
        VudDebugPrint("Try to read beyond TLV area [TLV read, offset=%d, start offset=%d, end offset=%d].\n",
                      static_cast<int>(offset), static_cast<int>(Device->Pfa.Offset + 1),
                      static_cast<int>(PfaEnd(Device)));
        return VUD_INVALID_PARAMETER;
    }
    if (KEP_STATUS kep = KepReadEepromBuffer16(adapter, offset + kHeaderWords, length, Tlv->Data); kep != 0) {
        VUD_PFA_LOG_ERROR("KepReadEepromBuffer16", kep);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadTlvFromBuffer(const VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, VUD_TLV *Tlv)
{
    if (Image == nullptr || Tlv == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    uint32_t status = _VudGetTlvOffsetInBuffer(Image, Start, End, Tlv, &offset);
    if (status == VUD_TLV_NOT_FOUND) {
        VudDebugPrint("TLV not found [TLV type=%d]", Tlv->Type);
        return status;
    }
    if (status != VUD_SUCCESS) {
        VUD_PFA_LOG_ERROR("_VudGetTlvOffsetInBuffer", status);
        return status;
    }
    auto *data = static_cast<uint16_t *>(KEP_ALLOCATE(Tlv->Length == 0 ? 2 : 2 * Tlv->Length));
    if (data == nullptr) {
        VUD_PFA_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    for (uint32_t i = 0; i < Tlv->Length; i++) {
        uint64_t at = static_cast<uint64_t>(offset) + kHeaderWords + i;
        if (at >= End) {
            VudDebugPrint("Try to read beyond TLV area [TLV read, offset=%d, start offset=%d, end offset=%d].\n",
                          static_cast<int>(at), static_cast<int>(Start), static_cast<int>(End));
            KEP_FREE(data);
            return VUD_INVALID_PARAMETER;
        }
        if ((status = _VudGetImageValue16(Image, static_cast<uint32_t>(at), &data[i])) != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("_VudGetImageValue16", status);
            KEP_FREE(data);
            return status;
        }
    }
    _VudFreeTlv(Tlv);
    Tlv->Data = data;
    return VUD_SUCCESS;
}

uint32_t _VudWriteTlv(VUD_DEVICE *Device, uint32_t Start, uint32_t End, const VUD_TLV *Tlv)
{
    if (Device == nullptr || Tlv == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto find = [&](VUD_TLV *Found, uint32_t *At) { return _VudGetTlvOffset(Device, Start, End, Found, At); };
    auto write = [Device](uint32_t At, uint16_t Word) { return _VudWriteEeprom16(Device, At, Word); };
    return WriteTlvData(find, write, "device", Start, End, Tlv);
}

uint32_t _VudWriteTlvToBuffer(VUD_IMAGE_HANDLE *Image, uint32_t Start, uint32_t End, const VUD_TLV *Tlv)
{
    if (Image == nullptr || Tlv == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    auto find = [&](VUD_TLV *Found, uint32_t *At) { return _VudGetTlvOffsetInBuffer(Image, Start, End, Found, At); };
    auto write = [Image](uint32_t At, uint16_t Word) { return _VudSetImageValue16(Image, At, Word); };
    return WriteTlvData(find, write, "image", Start, End, Tlv);
}

uint32_t _VudReadPfaData(VUD_DEVICE *Device, uint16_t *Buffer)
{
    if (Device == nullptr || Buffer == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_PFA_LOG_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    if (KEP_STATUS kep = KepReadEepromBuffer16(adapter, Device->Pfa.Offset, Device->Pfa.Length, Buffer); kep != 0) {
        VUD_PFA_LOG_ERROR("KepReadEepromBuffer16", kep);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGetPfaOffset(VUD_DEVICE *Device, const VUD_IMAGE_HANDLE *Image, VUD_NVM_OFFSET *Location, uint32_t *Length)
{
    if (Device == nullptr || Image == nullptr || Location == nullptr || Length == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    switch (Image->Kind) {
    case VUD_IMAGE_EEPROM:
    case VUD_IMAGE_SHADOW_RAM:
    case VUD_IMAGE_BANKED_NVM: {
        VUD_NVM_LOCATION pointer = {VUD_LOCATION_POINTER, Device->Pfa.PointerWord, 0, 0, 0};
        uint32_t status =
            _VudGetNvmLocationFromBuffer(_VudGetDeviceAdapterHandle(Device), Image, Location, pointer);
        if (status != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("_VudGetNvmLocationFromBuffer", status);
            return status;
        }
        uint16_t length = 0;
        if ((status = _VudGetImageValue16(Image, Location->Offset, &length)) != VUD_SUCCESS) {
            VUD_PFA_LOG_ERROR("_VudGetImageValue16", status);
            return status;
        }
        if (length == 0) {
            VudDebugPrint("PFA length in image is 0 [PFA offset=0x%X].\n", Location->Offset);
        } else {
            *Length = length;
        }
        return VUD_SUCCESS;
    }
    case VUD_IMAGE_PFA:
        Location->Type = VUD_OFFSET_WORD;
        Location->Offset = 0;
        *Length = Image->DataSize / 2;
        return VUD_SUCCESS;
    default:
        VudDebugPrint("Image type %d is not supported", static_cast<int>(Image->Kind));
        return VUD_INVALID_PARAMETER;
    }
}

uint32_t _VudGetPfaPointer(VUD_DEVICE *Device, uint32_t *PointerWord)
{
    if (Device == nullptr || PointerWord == nullptr || Device->Tdi.VudFuncGetPfaParameter == nullptr) {
        return VUD_NOT_SUPPORTED;
    }
    return _VudGetPfaParameter(Device, PointerWord);
}
