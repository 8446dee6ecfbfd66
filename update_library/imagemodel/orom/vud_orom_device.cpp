// The option-ROM area of a device's flash: its size, reading it whole, and
// walking its chain of images with small reads to list their types (the
// combination of devices with limited flash access); the wrapper of the
// device's combination, operation slot 40.
#include <cstring>

#include "kepflash.h"
#include "kepflashspi.h"
#include "kepos_memory.h"
#include "vud_device_image.h"
#include "vud_log.h"
#include "vud_orom.h"
#include "wyxflash.h"
#include "wyxorom.h"
#include "wyxstatus.h"

namespace {

constexpr uint32_t kOromFlashModule = 7;
constexpr uint32_t kUndi = 0x49444E55u;  // "UNDI"
// Offsets from a component's start.
constexpr uint32_t kPxeAlternateUndi = 0x20;
constexpr uint32_t kCombinedPxe = 14;
constexpr uint32_t kCombinedIscsi = 19;
constexpr uint32_t kCombinedFcoe = 36;
constexpr uint32_t kCombinedOcd = 41;
constexpr uint32_t kCombinedShared = 46;

// Small flash reads of the walk; a failure is logged.
bool Read8(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint8_t *Value)
{
    KEP_STATUS status = KepReadFlash8(Adapter, Offset, Value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadFlash8", status);
        return false;
    }
    return true;
}

bool Read16(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint16_t *Value)
{
    KEP_STATUS status = KepReadFlash16(Adapter, Offset, Value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadFlash16", status);
        return false;
    }
    return true;
}

bool Read32(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint32_t *Value)
{
    KEP_STATUS status = KepReadFlash32(Adapter, Offset, Value);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("KepReadFlash32", status);
        return false;
    }
    return true;
}

// The component signature at c+8: four characters, then up to two more
// while they are not zero ("$iSCSI", "$iFCoE").
bool ReadSignature(KEP_ADAPTER_HANDLE Adapter, uint32_t Component, char *Signature)
{
    uint8_t bytes[7] = {};
    for (uint32_t i = 0; i < 5; i++) {
        if (!Read8(Adapter, Component + WYX_OROM_HEADER_COMPONENT_SIGNATURE + i, &bytes[i])) {
            return false;
        }
    }
    if (bytes[4] != 0 && !Read8(Adapter, Component + WYX_OROM_HEADER_COMPONENT_SIGNATURE + 5, &bytes[5])) {
        return false;
    }
    std::memcpy(Signature, bytes, sizeof(bytes));
    return true;
}

// Adds Type when the dword at the component offset is not zero.
bool AddWhenSet(KEP_ADAPTER_HANDLE Adapter, uint32_t Offset, uint32_t Type, WYX_IMAGE_TYPE_LIST *Combo)
{
    uint32_t value = 0;
    if (!Read32(Adapter, Offset, &value)) {
        return false;
    }
    if (value != 0) {
        WyxAddImageTypeToList(Type, Combo);
    }
    return true;
}

// The sub-images that a combined header ("$CLP", "$LDR") or an "$ISE"
// header names.
bool AddCombinedTypes(KEP_ADAPTER_HANDLE Adapter, uint32_t Component, uint32_t Type, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Type == WYX_IMAGE_TYPE_SETUP || Type == WYX_IMAGE_TYPE_CLP_LOADER) {
        return AddWhenSet(Adapter, Component + kCombinedIscsi, WYX_IMAGE_TYPE_ISCSI, Combo) &&
               AddWhenSet(Adapter, Component + kCombinedPxe, WYX_IMAGE_TYPE_PXE, Combo) &&
               AddWhenSet(Adapter, Component + kCombinedFcoe, WYX_IMAGE_TYPE_FCOE, Combo) &&
               AddWhenSet(Adapter, Component + kCombinedOcd, WYX_IMAGE_TYPE_OCD, Combo);
    }
    if (Type == WYX_IMAGE_TYPE_ISCSI_SETUP) {
        return AddWhenSet(Adapter, Component + kCombinedShared, WYX_IMAGE_TYPE_40G_INTERFACE, Combo) &&
               AddWhenSet(Adapter, Component + kCombinedIscsi, WYX_IMAGE_TYPE_ISCSI, Combo);
    }
    return true;
}

// The type of a component without a maker's signature: EFI by its EFI
// signature dword, else PXE by its "UNDI" structure, else FCode by the code
// type of its PCI data structure, else nothing. A component that is none
// of these is not counted as EFI.
uint32_t AddUnsignedComponent(KEP_ADAPTER_HANDLE Adapter, uint32_t Component, uint32_t Pcir,
                              WYX_IMAGE_TYPE_LIST *Combo)
{
    uint32_t efi = 0;
    if (!Read32(Adapter, Component + WYX_OROM_HEADER_EFI_SIGNATURE, &efi)) {
        return VUD_DEVICE_ERROR;
    }
    if (efi == 0x0EF1 || efi == 0x8664 || efi == 0xAA64) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_UEFIX64, Combo);
        return VUD_SUCCESS;
    }
    bool isPxe = false;
    uint32_t status = _VudCheckIfOromComponentIsPxe(Adapter, Component, &isPxe);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("_VudCheckIfOromComponentIsPxe", status);
        return status;
    }
    if (isPxe) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_PXE, Combo);
        return VUD_SUCCESS;
    }
    uint8_t codeType = 0;
    if (!Read8(Adapter, Component + Pcir + WYX_PCIR_CODE_TYPE, &codeType)) {
        return VUD_DEVICE_ERROR;
    }
    if (codeType == WYX_PCIR_CODE_TYPE_FCODE) {
        WyxAddImageTypeToList(WYX_IMAGE_TYPE_FCODE, Combo);
    }
    return VUD_SUCCESS;
}

// Lists the type of the component at c; *Length receives its length in
// bytes (0 ends the walk).
uint32_t AddComponentTypes(KEP_ADAPTER_HANDLE Adapter, uint32_t Component, WYX_IMAGE_TYPE_LIST *Combo,
                           uint32_t *Length)
{
    char signature[7] = {};
    uint16_t pcir = 0;
    if (!ReadSignature(Adapter, Component, signature) ||
        !Read16(Adapter, Component + WYX_OROM_HEADER_PCIR_OFFSET, &pcir)) {
        return VUD_DEVICE_ERROR;
    }
    uint32_t type = _VudGetOromTypeFromSignature(signature);
    if (type != 0) {
        WyxAddImageTypeToList(type, Combo);
        if (type == WYX_IMAGE_TYPE_CLP_LOADER &&
            !AddWhenSet(Adapter, Component + kCombinedShared, WYX_IMAGE_TYPE_40G_INTERFACE, Combo)) {
            return VUD_DEVICE_ERROR;
        }
        if (!AddCombinedTypes(Adapter, Component, type, Combo)) {
            return VUD_DEVICE_ERROR;
        }
    } else {
        uint32_t status = AddUnsignedComponent(Adapter, Component, pcir, Combo);
        if (status != VUD_SUCCESS) {
            return status;
        }
    }
    uint16_t units = 0;
    if (!Read16(Adapter, Component + pcir + WYX_PCIR_IMAGE_LENGTH, &units)) {
        return VUD_DEVICE_ERROR;
    }
    *Length = static_cast<uint32_t>(units) * WYX_OROM_BLOCK_SIZE;
    return VUD_SUCCESS;
}

}  // namespace

uint32_t _VudGetMaximumOromSize(KEP_ADAPTER_HANDLE Adapter, uint32_t *Size)
{
    KEP_STATUS status = WyxGetMaximumOpRomSize(Adapter, Size);
    if (status != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGetMaximumOpRomSize", status);
        if (status == WYX_STATUS_OPROM_AREA_UNSUPPORTED) {
            VudLogMessage(VUD_LOG_INFO, "No Option ROM.\n");
        }
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudCheckIfOromComponentIsPxe(KEP_ADAPTER_HANDLE Adapter, uint32_t ComponentOffset, bool *IsPxe)
{
    if (IsPxe == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *IsPxe = false;
    uint16_t pointer = 0;
    uint32_t value = 0;
    if (!Read16(Adapter, ComponentOffset + WYX_OROM_HEADER_UNDI_OFFSET, &pointer) ||
        !Read32(Adapter, ComponentOffset + pointer, &value)) {
        return VUD_DEVICE_ERROR;
    }
    if (value != kUndi && !Read32(Adapter, ComponentOffset + kPxeAlternateUndi, &value)) {
        return VUD_DEVICE_ERROR;
    }
    *IsPxe = value == kUndi;
    return VUD_SUCCESS;
}

uint32_t _VudReadOromImage(KEP_ADAPTER_HANDLE Adapter, uint8_t **Buffer, uint32_t *Size)
{
    if (Buffer == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Buffer = nullptr;
    *Size = 0;
    uint32_t size = 0;
    uint32_t status = _VudGetMaximumOromSize(Adapter, &size);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (size == 0) {
        return VUD_DEVICE_ERROR;
    }
    auto *area = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (area == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    *Buffer = area;
    *Size = size;
    if (KepReadFlashModule(Adapter, kOromFlashModule, 0, area, size) == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    uint32_t start = 0;
    KEP_STATUS kepStatus = WyxGetOpRomStart(Adapter, &start);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGetOpRomStart", kepStatus);
        return VUD_NO_IMAGE_FILE;
    }
    uint32_t flashSize = 0;
    kepStatus = KepGetFlashSize(Adapter, &flashSize);
    if (kepStatus != KEP_SUCCESS || flashSize == 0) {
        VUD_LOG_CALL_ERROR("KepGetFlashSize", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    // Bytes within the mapped flash one by one, the rest in one serial read.
    uint32_t done = 0;
    while (done < size && static_cast<uint64_t>(start) + done < flashSize) {
        kepStatus = KepReadFlash8(Adapter, start + done, &area[done]);
        if (kepStatus != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepReadFlash8", kepStatus);
            return VUD_NO_IMAGE_FILE;
        }
        done++;
    }
    if (done < size) {
        kepStatus = KepSerialReadFlashImageFromOffset(Adapter, size - done, area + done, start + done, nullptr, 0);
        if (kepStatus != KEP_SUCCESS) {
            VUD_LOG_CALL_ERROR("KepSerialReadFlashImageFromOffset", kepStatus);
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t VudGetImageTypeFromDevice(KEP_ADAPTER_HANDLE Adapter, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Combo == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t maximum = 0;
    uint32_t status = _VudGetMaximumOromSize(Adapter, &maximum);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t start = 0;
    KEP_STATUS kepStatus = WyxGetOpRomStart(Adapter, &start);
    if (kepStatus != KEP_SUCCESS) {
        VUD_LOG_CALL_ERROR("WyxGetOpRomStart", kepStatus);
        return VUD_DEVICE_ERROR;
    }
    const uint64_t end = static_cast<uint64_t>(start) + maximum;
    uint64_t component = start;
    while (component < end) {
        uint16_t signature = 0;
        if (!Read16(Adapter, static_cast<uint32_t>(component), &signature)) {
            return VUD_DEVICE_ERROR;
        }
        if (signature != WYX_OROM_SIGNATURE) {
            break;
        }
        uint32_t length = 0;
        status = AddComponentTypes(Adapter, static_cast<uint32_t>(component), Combo, &length);
        if (status != VUD_SUCCESS) {
            return status;
        }
        if (length == 0) {
            break;
        }
        component += length;
    }
    return VUD_SUCCESS;
}

uint32_t _VudGenGetOromImageCombiLimitedFlashAccess(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Device == nullptr || Combo == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        VUD_LOG_CALL_ERROR("VudGetKepAdapterHandle", VUD_DEVICE_ERROR);
        return VUD_DEVICE_ERROR;
    }
    uint32_t status = VudGetImageTypeFromDevice(adapter, Combo);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("VudGetImageTypeFromDevice", status);
    }
    return status;
}

uint32_t _VudGetOromImageCombi(VUD_DEVICE *Device, WYX_IMAGE_TYPE_LIST *Combo)
{
    if (Device == nullptr || Combo == nullptr || Device->Tdi.VudFuncGetOromImageCombi == nullptr) {
        return VUD_NOT_SUPPORTED;
    }
    uint32_t status = Device->Tdi.VudFuncGetOromImageCombi(Device, Combo);
    if (status != VUD_SUCCESS) {
        VUD_LOG_CALL_ERROR("VudFuncGetOromImageCombi", status);
    }
    return status;
}
