// Building a combo option ROM from a flash firmware file of expansion-ROM
// images: selecting the requested kinds in file order, stamping each copy
// for the adapter and filling the "$CLP" directory as images are placed.
#include <cstring>

#include "kepvendorid.h"
#include "wyxcivd.h"
#include "wyxorom.h"
#include "wyxorom_i.h"
#include "wyxstatus.h"

namespace {

#define WYX_BUILD_REQUEST_MASK 0x04FBu
#define WYX_BUILD_FULL_REQUEST 0x005Bu
#define WYX_BUILD_FULL_MINIMUM 384000u
#define WYX_PCIR_DEVICE_LIST 8u

// The kind (capability bits) of an image, 0 when none the builder places.
uint16_t KindOf(const uint8_t *Image, uint32_t Available)
{
    if (_WyxHasText(Image, Available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$CLP", 4)) {
        return WYX_CAPABILITY_CLP;
    }
    if (_WyxHasText(Image, Available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$iSCSI", 6)) {
        return WYX_CAPABILITY_ISCSI;
    }
    if (_WyxHasText(Image, Available, WYX_OROM_HEADER_COMPONENT_SIGNATURE, "$iFCoE", 6)) {
        return WYX_CAPABILITY_FCOE;
    }
    if (WyxIsEfiOromImage(Image)) {
        return KepGetLe16(Image + WYX_OROM_HEADER_EFI_MACHINE) == 0x8664 ? WYX_CAPABILITY_UEFI_X64 : 0;
    }
    if (_WyxHasText(Image, Available, KepGetLe16(Image + WYX_OROM_HEADER_UNDI_OFFSET), "UNDI", 4)) {
        return WYX_CAPABILITY_PXE;
    }
    return WYX_CAPABILITY_LEGACY;
}

// Whether the image's data structure names the device: its device ID or an
// entry of its zero-ended device list.
bool NamesDevice(const uint8_t *Image, uint32_t Available, const uint8_t *Pcir, uint16_t Device)
{
    if (KepGetLe16(Pcir + WYX_PCIR_DEVICE_ID) == Device) {
        return true;
    }
    uint16_t list = KepGetLe16(Pcir + WYX_PCIR_DEVICE_LIST);
    if (list == 0) {
        return false;
    }
    for (uint64_t at = (uint64_t)(Pcir - Image) + list; _WyxFits(Available, at, 2); at += 2) {
        uint16_t entry = KepGetLe16(Image + at);
        if (entry == 0) {
            return false;
        }
        if (entry == Device) {
            return true;
        }
    }
    return false;
}

// Stamps a placed image for the device and gives it its length.
void Finish(uint8_t *Image, uint32_t Size, uint32_t Available, uint16_t Device)
{
    uint8_t *pcir = _WyxSignedPcirWithin(Image, Available);
    if (pcir == nullptr) {
        return;
    }
    KepPutLe16(pcir + WYX_PCIR_DEVICE_ID, Device);
    KepPutLe16(pcir + WYX_PCIR_IMAGE_LENGTH, (uint16_t)(Size / 512u));
    if (!WyxIsEfiOromImage(Image) && _WyxChecksumSpansFit(Image, Available)) {
        _WyxFixImageChecksums(Image, Available);
    }
}

// Points a directory slot of the "$CLP" image at the start of the output to
// an image placed at Offset, and re-checksums the directory.
void SetDirectorySlot(uint8_t *Output, uint32_t Capacity, uint32_t Offset, uint32_t Size, uint32_t Slot)
{
    KepPutLe32(Output + Slot, Offset);
    Output[Slot + 4] = (uint8_t)(Size / 512u);
    if (_WyxChecksumSpansFit(Output, Capacity)) {
        _WyxFixImageChecksums(Output, Capacity);
    }
}

}  // namespace

KEP_STATUS WyxBuildComboImage(const uint8_t *File, uint32_t FileLength, uint8_t *Output, uint32_t *OutputLength,
                              uint32_t SecondCapacity, uint16_t *Capabilities, const WYX_4PART_DEVICE_ID *DeviceId)
{
    if (File == nullptr || Output == nullptr || OutputLength == nullptr || Capabilities == nullptr ||
        DeviceId == nullptr || FileLength == 0 || (*Capabilities & WYX_BUILD_REQUEST_MASK) == 0 ||
        *OutputLength == 0 || SecondCapacity == 0 || DeviceId->DeviceId == 0) {
        return WyxMakeStatus(WYX_CODE_BAD_PARAMETER);
    }
    uint16_t requested = *Capabilities;
    if (requested == WYX_BUILD_FULL_REQUEST && SecondCapacity < WYX_BUILD_FULL_MINIMUM) {
        return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
    }
    uint32_t capacity = *OutputLength < SecondCapacity ? *OutputLength : SecondCapacity;
    uint32_t used = 0;
    uint16_t placed = 0;
    bool clpFirst = false;
    uint32_t position = 0;
    while (position < FileLength) {
        const uint8_t *image = File + position;
        uint32_t available = FileLength - position;
        if (available >= 2 && KepGetLe16(image) == 0xFFFF) {
            break;  // erased: the file's images end here
        }
        const uint8_t *pcir = _WyxSignedPcirWithin(image, available);
        uint32_t size = WyxGetOromImageLengthBounded(image, available);
        if (pcir == nullptr || KepGetLe16(pcir + WYX_PCIR_VENDOR_ID) != KEP_VENDOR_ID || size == 0 ||
            size > available) {
            return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
        }
        uint16_t kind = KindOf(image, available);
        if ((kind & requested) != 0) {
            if ((kind == WYX_CAPABILITY_CLP || kind == WYX_CAPABILITY_PXE) &&
                !NamesDevice(image, available, pcir, DeviceId->DeviceId)) {
                return WyxMakeStatus(WYX_CODE_ADAPTER_NOT_SUPPORTED);
            }
            // The legacy image without "UNDI" takes the rest of the file with it.
            uint32_t copy = kind == WYX_CAPABILITY_LEGACY ? available : size;
            if (copy > capacity - used) {
                return WyxMakeStatus(WYX_CODE_FIRMWARE_IMAGE_TOO_BIG);
            }
            uint8_t *at = Output + used;
            memcpy(at, image, copy);
            Finish(at, size, copy, DeviceId->DeviceId);
            clpFirst = clpFirst || (used == 0 && kind == WYX_CAPABILITY_CLP);
            if (clpFirst && (kind == WYX_CAPABILITY_PXE || kind == WYX_CAPABILITY_ISCSI)) {
                SetDirectorySlot(Output, capacity, used, size,
                                 kind == WYX_CAPABILITY_PXE ? WYX_OROM_SLOT_14 : WYX_OROM_SLOT_19);
            }
            used += copy;
            placed = (uint16_t)(placed | kind);
            if (kind == WYX_CAPABILITY_LEGACY) {
                break;
            }
        }
        position += size;
    }
    if (used == 0) {
        return WyxMakeStatus(WYX_CODE_INVALID_FIRMWARE_IMAGE);
    }
    *OutputLength = used;
    *Capabilities = placed;
    return KEP_SUCCESS;
}
