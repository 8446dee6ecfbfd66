// FLB3 components for one device: the 4-part ID by which the entries name
// it, the selection of a component's data, the CIVD and the versions of
// the components that apply to the device.
#include <cstring>

#include "kepbytes.h"
#include "kepdevicelocation.h"
#include "kepmactypefacts.h"
#include "kepos_memory.h"
#include "kepregister.h"
#include "vud_device_facts.h"
#include "vud_device_image.h"
#include "vud_log.h"
#include "vud_wyx.h"

#define VUD_WYX_LOG_TAG "vud_wyx"
#define VUD_WYX_LOG_ERROR(callee, status) KEP_LOG_FAILURE(VUD_WYX_LOG_TAG, callee, status, VudDebugPrint)

// Functions other than 0 of a MAC type with the KEP_MAC_FACT_SUBDEVICE_FROM_REGISTER
// fact take their subdevice ID from this MAC register.
#define VUD_WYX_SUBDEVICE_REGISTER 0xBE100u

uint32_t _VudGet4PartDeviceId(VUD_DEVICE *Device, KEP_VENDOR_INFORMATION *DeviceId)
{
    if (Device == nullptr || DeviceId == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    _VudGetPciVendorInformation(Device, DeviceId);
    KEP_DEVICE_LOCATION *location = _VudGetDeviceLocation(Device);
    if (!KepMacTypeHasFacts(_VudDeviceMacType(Device), KEP_MAC_FACT_SUBDEVICE_FROM_REGISTER) || location == nullptr ||
        KepLocationFunction(location) == 0) {
        return VUD_SUCCESS;
    }
    uint32_t value = 0;
    KEP_STATUS status = KepReadMacRegister32(_VudGetDeviceAdapterHandle(Device), VUD_WYX_SUBDEVICE_REGISTER, &value);
    if (status != KEP_SUCCESS) {
        VUD_WYX_LOG_ERROR("KepReadMacRegister32", status);
        return VUD_DEVICE_ERROR;
    }
    DeviceId->SubsystemId = static_cast<uint16_t>(value & 0xFFFF);
    return VUD_SUCCESS;
}

// Whether the component at the offset (of the index) applies to the device:
// 0 yes, 200 no, another status when the device's ID cannot be read.
static uint32_t _VudFlb3AppliesToDevice(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length, uint32_t Index,
                                        uint32_t Offset, bool IgnoreRevision)
{
    KEP_VENDOR_INFORMATION id = {};
    uint32_t status = _VudGet4PartDeviceId(Device, &id);
    if (status != VUD_SUCCESS) {
        VUD_WYX_LOG_ERROR("_VudGet4PartDeviceId", status);
        return status;
    }
    return _VudValidateFlb3SupportedDevices(Buffer, Length, Index, Offset, &id, id.RevisionId, IgnoreRevision);
}

uint32_t VudGetFlb3ImageBuffer(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length, uint32_t Index,
                               bool IgnoreRevision, uint8_t *Data, uint32_t *Size)
{
    if (Device == nullptr || Buffer == nullptr || Size == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t status = _VudValidateFlb3ImageSignature(Buffer, Length, offset);
        if (status == VUD_INVALID_PARAMETER) {
            VUD_WYX_LOG_ERROR("_VudValidateFlb3ImageSignature", status);
            return VUD_FLASH_BAD_IMAGE;
        }
        if (status == VUD_SUCCESS && _VudIsFlb3ComponentOfType(Buffer, Length, offset, Index) == VUD_SUCCESS) {
            status = _VudFlb3AppliesToDevice(Device, Buffer, Length, Index, offset, IgnoreRevision);
            if (status != VUD_SUCCESS && status != VUD_COMPONENT_NOT_FOUND) {
                return VUD_FLASH_BAD_IMAGE;
            }
            if (status == VUD_SUCCESS) {
                if (!_VudIsFlb3ComponentInside(Buffer, Length, offset)) {
                    VUD_WYX_LOG_ERROR("_VudIsFlb3ComponentInside", VUD_FLASH_BAD_IMAGE);
                    return VUD_FLASH_BAD_IMAGE;
                }
                uint32_t size = _VudGetFlb3ComponentDataSize(Buffer, Length, offset);
                if (Data != nullptr) {
                    if (*Size < size) {
                        VUD_WYX_LOG_ERROR("VudGetFlb3ImageBuffer", VUD_INVALID_PARAMETER);
                        return VUD_INVALID_PARAMETER;
                    }
                    std::memcpy(Data, Buffer + offset + _VudGetFlb3ComponentHeaderSize(Buffer, Length, offset),
                                size);
                }
                *Size = size;
                return VUD_SUCCESS;
            }
        }
        if (_VudGetFlb3ComponentSize(Buffer, Length, offset) == 0) {
            break;
        }
        _VudNextFlb3Component(Buffer, Length, &offset);
    }
    return VUD_COMPONENT_NOT_FOUND;
}

// The CIVD component's data: at least 74 bytes whose first 74 sum to 0,
// byte 9 below 32 and the u16 at 72 zero. Sum gets the byte sum.
static bool _VudCheckFlb3CivdData(const uint8_t *Data, uint32_t Size, uint8_t *Sum)
{
    *Sum = 0;
    if (Size < VUD_FLB3_CIVD_DATA_SIZE) {
        return false;
    }
    for (uint32_t i = 0; i < VUD_FLB3_CIVD_DATA_SIZE; i++) {
        *Sum = static_cast<uint8_t>(*Sum + Data[i]);
    }
    return *Sum == 0 && Data[9] < 32 && KepGetLe16(Data + 72) == 0;
}

uint32_t _VudGetFlb3CivdImageVersion(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length,
                                     VUD_FLB3_VERSION *Version)
{
    if (Device == nullptr || Buffer == nullptr || Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    uint32_t status = VudGetFlb3ImageBuffer(Device, Buffer, Length, VUD_FLB3_INDEX_CIVD, true, nullptr, &size);
    if (status != VUD_SUCCESS) {
        VUD_WYX_LOG_ERROR("VudGetFlb3ImageBuffer", status);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint8_t *data = static_cast<uint8_t *>(KEP_ALLOCATE(size == 0 ? 1 : size));
    if (data == nullptr) {
        VUD_WYX_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    status = VudGetFlb3ImageBuffer(Device, Buffer, Length, VUD_FLB3_INDEX_CIVD, true, data, &size);
    if (status != VUD_SUCCESS) {
        VUD_WYX_LOG_ERROR("VudGetFlb3ImageBuffer", status);
        KEP_FREE(data);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint8_t sum = 0;
    if (!_VudCheckFlb3CivdData(data, size, &sum)) {
        VUD_WYX_LOG_ERROR("_VudCheckFlb3CivdChecksum", sum);
        KEP_FREE(data);
        return VUD_FLASH_BAD_IMAGE;
    }
    uint32_t civd = KepGetLe32(data + 5);
    KEP_FREE(data);
    Version->Major = static_cast<uint16_t>(civd >> 24);
    Version->Minor = static_cast<uint16_t>((civd >> 8) & 0xFFFF);
    Version->Build = static_cast<uint16_t>(civd & 0xFFFF);
    return VUD_SUCCESS;
}

uint32_t VudGetFlb3ComponentsVersions(VUD_DEVICE *Device, const uint8_t *Buffer, uint32_t Length,
                                      VUD_FLB3_VERSION *Versions)
{
    if (Device == nullptr || Buffer == nullptr || Versions == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Versions, 0, sizeof(VUD_FLB3_VERSION) * VUD_FLB3_COMPONENT_COUNT);
    uint32_t result = VUD_SUCCESS;
    bool applied = false;
    uint32_t offset = 0;
    while (offset < Length) {
        uint32_t status = _VudValidateFlb3ImageSignature(Buffer, Length, offset);
        if (status == VUD_SUCCESS && _VudGetFlb3ComponentSize(Buffer, Length, offset) == 0) {
            break;
        }
        if (status != VUD_SUCCESS || !_VudIsFlb3ComponentInside(Buffer, Length, offset)) {
            VUD_WYX_LOG_ERROR("_VudValidateFlb3ImageSignature", status == VUD_SUCCESS ? VUD_FLASH_BAD_IMAGE : status);
            return VUD_FLASH_BAD_IMAGE;
        }
        result = VUD_SUCCESS;
        const VUD_FLB3_COMPONENT_TYPE *type = _VudGetFlb3ComponentType(Buffer, Length, offset);
        if (type->HasVersion) {
            status = _VudFlb3AppliesToDevice(Device, Buffer, Length, type->Index, offset, true);
            if (status != VUD_SUCCESS && status != VUD_COMPONENT_NOT_FOUND) {
                return status;
            }
            result = status;
            applied = applied || status == VUD_SUCCESS;
            if (status == VUD_SUCCESS && type->Index == VUD_FLB3_INDEX_CIVD) {
                status = _VudGetFlb3CivdImageVersion(Device, Buffer, Length, &Versions[type->Index]);
                if (status != VUD_SUCCESS) {
                    VUD_WYX_LOG_ERROR("_VudGetFlb3CivdImageVersion", status);
                    return status;
                }
            } else if (status == VUD_SUCCESS) {
                Versions[type->Index] = _VudGetFlb3ComponentVersion(Buffer, Length, offset);
            }
        }
        _VudNextFlb3Component(Buffer, Length, &offset);
    }
    // A container that bundles the images of several devices may end with
    // another device's component: once a component applied to the device,
    // what the last one says does not make the device's versions missing.
    return result == VUD_COMPONENT_NOT_FOUND && applied ? VUD_SUCCESS : result;
}
