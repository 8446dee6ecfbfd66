// The netlist on the device: its readers from flash and from the PHY ID
// NVM, its identifier, the update decision, the report after an update and
// the backup of its flash module.
#include <cstring>
#include <initializer_list>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "kepphynvm.h"
#include "vud_device.h"
#include "vud_file.h"
#include "vud_netlist.h"
#include "vud_pfa_log.h"

namespace {

// Byte offsets from the netlist's start.
constexpr uint32_t kEntryCountOffset = 2;
constexpr uint32_t kMapVersionOffset = 5;
constexpr uint32_t kRevisionHighOffset = 6;
constexpr uint32_t kIdBlockOffset = 8;
constexpr uint16_t kEntryCountMask = 0x3FF;
constexpr uint32_t kEntryBytes = 4;

uint32_t CheckArguments(VUD_DEVICE *Device, uint32_t Source, const void *Out, KEP_ADAPTER_HANDLE *Adapter)
{
    if (Device == nullptr || Out == nullptr ||
        (Source != VUD_NETLIST_SOURCE_FLASH && Source != VUD_NETLIST_SOURCE_PHY_ID_NVM)) {
        return VUD_INVALID_PARAMETER;
    }
    *Adapter = _VudGetDeviceAdapterHandle(Device);
    return *Adapter == nullptr ? VUD_INVALID_PARAMETER : VUD_SUCCESS;
}

}  // namespace

// -1, 0 or 1 as A is older than, equal to or newer than B, by major, minor,
// revision, then build.
int _VudCompareNetlistVersions(const VUD_NETLIST_VERSION &A, const VUD_NETLIST_VERSION &B)
{
    for (uint32_t field : {VUD_NETLIST_MAJOR, VUD_NETLIST_MINOR, VUD_NETLIST_REVISION, VUD_NETLIST_BUILD}) {
        if (A.Words[field] != B.Words[field]) {
            return A.Words[field] > B.Words[field] ? 1 : -1;
        }
    }
    return 0;
}

uint32_t _VudReadNetlist8(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint8_t *Value)
{
    KEP_ADAPTER_HANDLE adapter = nullptr;
    uint32_t status = CheckArguments(Device, Source, Value, &adapter);
    if (status != VUD_SUCCESS) {
        return status;
    }
    KEP_STATUS kep = Source == VUD_NETLIST_SOURCE_FLASH ? KepReadFlash8(adapter, Offset, Value)
                                                        : KepReadPhyIdNvm8(adapter, Offset, Value);
    if (kep != 0) {
        VUD_NETLIST_LOG_ERROR(Source == VUD_NETLIST_SOURCE_FLASH ? "KepReadFlash8" : "KepReadPhyIdNvm8", kep);
        return VUD_DEVICE_ERROR;
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadNetlist16(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint16_t *Value)
{
    KEP_ADAPTER_HANDLE adapter = nullptr;
    uint32_t status = CheckArguments(Device, Source, Value, &adapter);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Source == VUD_NETLIST_SOURCE_FLASH) {
        if (KEP_STATUS kep = KepReadFlash16(adapter, Offset, Value); kep != 0) {
            VUD_NETLIST_LOG_ERROR("KepReadFlash16", kep);
            return VUD_DEVICE_ERROR;
        }
        return VUD_SUCCESS;
    }
    uint8_t bytes[2] = {};
    if ((status = _VudReadNetlistBuffer(Device, Source, Offset, bytes, sizeof(bytes))) == VUD_SUCCESS) {
        *Value = KepGetLe16(bytes);
    }
    return status;
}

uint32_t _VudReadNetlistBuffer(VUD_DEVICE *Device, uint32_t Source, uint32_t Offset, uint8_t *Buffer, uint32_t Length)
{
    KEP_ADAPTER_HANDLE adapter = nullptr;
    uint32_t status = CheckArguments(Device, Source, Buffer, &adapter);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Source == VUD_NETLIST_SOURCE_FLASH) {
        if (KEP_STATUS kep = KepReadFlashBuffer(adapter, Offset, Buffer, Length); kep != 0) {
            VUD_NETLIST_LOG_ERROR("KepReadFlashBuffer", kep);
            return VUD_DEVICE_ERROR;
        }
        return VUD_SUCCESS;
    }
    for (uint32_t i = 0; i < Length; i++) {
        if (KEP_STATUS kep = KepReadPhyIdNvm8(adapter, Offset + i, &Buffer[i]); kep != 0) {
            VUD_NETLIST_LOG_ERROR("KepReadPhyIdNvm8", kep);
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudReadNetlistIdBlock(VUD_DEVICE *Device, uint32_t Source, uint32_t NetlistOffset, uint8_t *IdBlock)
{
    uint16_t entries = 0;
    uint32_t status = _VudReadNetlist16(Device, Source, NetlistOffset + kEntryCountOffset, &entries);
    if (status != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlist16", status);
        return status;
    }
    uint32_t offset = NetlistOffset + kIdBlockOffset + kEntryBytes * (entries & kEntryCountMask);
    if ((status = _VudReadNetlistBuffer(Device, Source, offset, IdBlock, VUD_NETLIST_ID_BLOCK_BYTES)) != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlistBuffer", status);
    }
    return status;
}

uint32_t _VudReadNetlistIdentifier(VUD_DEVICE *Device, uint32_t Source, uint32_t NetlistOffset,
                                   VUD_NETLIST_VERSION *Version)
{
    if (Version == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    std::memset(Version, 0, sizeof(*Version));
    uint8_t map = 0;
    uint32_t status = _VudReadNetlist8(Device, Source, NetlistOffset + kMapVersionOffset, &map);
    if (status != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlist8", status);
        return status;
    }
    Version->Words[VUD_NETLIST_MAP_VERSION] = map;
    if (_VudIsNetlistIdBlockSupported(Version)) {
        uint8_t block[VUD_NETLIST_ID_BLOCK_BYTES] = {};
        if ((status = _VudReadNetlistIdBlock(Device, Source, NetlistOffset, block)) != VUD_SUCCESS) {
            VUD_NETLIST_LOG_ERROR("_VudReadNetlistIdBlock", status);
            return status;
        }
        uint16_t words[VUD_NETLIST_ID_BLOCK_WORDS] = {};
        for (uint32_t i = 0; i < VUD_NETLIST_ID_BLOCK_WORDS; i++) {
            words[i] = KepGetLe16(block + 2 * i);
        }
        return _VudParseNetlistIdBlock(words, Version);
    }
    uint16_t low = 0;
    uint16_t high = 0;
    if ((status = _VudReadNetlist16(Device, Source, NetlistOffset + kEntryCountOffset, &low)) != VUD_SUCCESS ||
        (status = _VudReadNetlist16(Device, Source, NetlistOffset + kRevisionHighOffset, &high)) != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlist16", status);
        return status;
    }
    Version->Words[VUD_NETLIST_REVISION] = static_cast<uint16_t>((low >> 12) | (high << 4));
    return VUD_SUCCESS;
}

uint32_t _VudCheckNetlistUpdateAvailability(VUD_DEVICE *Device, bool *Available)
{
    if (Device == nullptr || Available == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    *Available = false;
    if (!_VudIsNetlistSupported(Device) || _VudIsDevlinkDevice(Device)) {
        return VUD_SUCCESS;
    }
    VUD_NETLIST_INFO &netlist = Device->Netlist;
    netlist.Action.Action = VUD_ACTION_NONE;
    uint32_t status = _VudReadNetlistVersion(Device, &netlist.DeviceVersion);
    if (status != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlistVersion", status);
        return status;
    }
    const VUD_NETLIST_VERSION &device = netlist.DeviceVersion;
    const VUD_NETLIST_VERSION &image = netlist.ImageVersion;
    if (netlist.ImageVersionPresent == 0 || device.Words[VUD_NETLIST_TYPE] != image.Words[VUD_NETLIST_TYPE]) {
        return VUD_SUCCESS;
    }
    int order = _VudCompareNetlistVersions(image, device);
    *Available = order > 0 || (order < 0 && netlist.DowngradeAllowed != 0);
    if (*Available) {
        VudDebugPrint("Netlist update is available: Device Version: %d.%d.%X.%X, Image Version: %d.%d.%X.%X\n",
                      static_cast<int>(device.Words[VUD_NETLIST_MAJOR]), static_cast<int>(device.Words[VUD_NETLIST_MINOR]),
                      device.Words[VUD_NETLIST_REVISION], device.Words[VUD_NETLIST_BUILD],
                      static_cast<int>(image.Words[VUD_NETLIST_MAJOR]), static_cast<int>(image.Words[VUD_NETLIST_MINOR]),
                      image.Words[VUD_NETLIST_REVISION], image.Words[VUD_NETLIST_BUILD]);
    }
    return VUD_SUCCESS;
}

uint32_t _VudInventoryDeviceNetlistPostUpdate(VUD_DEVICE *Device)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t status = _VudReadNetlistVersion(Device, &Device->Netlist.DeviceVersion);
    if (status != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudReadNetlistVersion", status);
        return VUD_INVENTORY_ERROR;
    }
    if (!_VudIsNetlistIdBlockSupported(&Device->Netlist.DeviceVersion)) {
        VudDebugPrint("Netlist Map version on adapter does not support Netlist Version.\n");
    }
    return VUD_SUCCESS;
}

uint32_t _VudBackupDeviceNetlist(VUD_DEVICE *Device, const char *FilePath)
{
    if (Device == nullptr || FilePath == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    KEP_ADAPTER_HANDLE adapter = _VudGetDeviceAdapterHandle(Device);
    if (adapter == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t size = 0;
    if (KEP_STATUS kep = KepGetFlashModuleSize(adapter, VUD_NETLIST_FLASH_MODULE, &size); kep != 0) {
        VUD_NETLIST_LOG_ERROR("KepGetFlashModuleSize", kep);
        return VUD_DEVICE_ERROR;
    }
    if (size < VUD_NETLIST_MIN_MODULE_SIZE) {
        VudDebugPrint("Extended TLV module size is incorrect [ExtTlvtSize: 0x%X].\n", size);
        return VUD_BACKUP_COPY_FAILED;
    }
    auto *module = static_cast<uint8_t *>(KEP_ALLOCATE(size));
    if (module == nullptr) {
        VUD_NETLIST_LOG_ERROR("KepAllocateMemory", VUD_OUT_OF_MEMORY);
        return VUD_OUT_OF_MEMORY;
    }
    uint32_t status = VUD_SUCCESS;
    if (KEP_STATUS kep = KepReadFlashModule(adapter, VUD_NETLIST_FLASH_MODULE, 0, module, size); kep != 0) {
        VUD_NETLIST_LOG_ERROR("KepReadFlashModule", kep);
        status = VUD_DEVICE_ERROR;
    } else if ((status = _VudSaveImage(FilePath, module, size)) != VUD_SUCCESS) {
        VUD_NETLIST_LOG_ERROR("_VudSaveImage", status);
        status = VUD_BACKUP_COPY_FAILED;
    }
    KEP_FREE(module);
    return status;
}
