// The image helpers' access table bound to the access layer's entry points.
#include "device_priv_i.h"
#include "kepeeprom.h"
#include "kepflash.h"
#include "kepfamilies.h"
#include "kepflashspi.h"
#include "keplink.h"
#include "kepmodule.h"
#include "kepoffload.h"
#include "kepos_memory.h"
#include "kepos_time.h"
#include "kepregister.h"
#include "pci_i.h"
#include "wyxaccess_i.h"

namespace {

uint32_t BindGetModuleId(const KEP_DEVICE_LOCATION *Location) { return KepGetModuleIdFromDeviceLocation(Location); }

KEP_STATUS BindGetFamilyPortNumber(KEP_ADAPTER_HANDLE Handle, uint32_t *Port)
{
    if (!KepIsAdapterHandleValid(Handle)) {
        return KEP_STATUS_ADAPTER_HANDLE_INVALID;
    }
    *Port = KepGetPortNumber(Handle);
    return KEP_SUCCESS;
}

// The families' hardware records do not publish their API version yet.
KEP_STATUS BindGetFirmwareApiVersion(KEP_ADAPTER_HANDLE, uint32_t, uint32_t *, uint32_t *, uint32_t *)
{
    return KEP_STATUS_NOT_IMPLEMENTED;
}

uint32_t BindGetEepromKind(KEP_ADAPTER_HANDLE Handle)
{
    const KEP_EEPROM_INFO *info = KepGetEepromInfoStructure(Handle);
    return info == nullptr ? 0xFFFFFFFFu : info->Kind;
}

KEP_STATUS BindGetIdentifiedFlashPart(KEP_ADAPTER_HANDLE Handle, bool *Identified, uint32_t *Bytes)
{
    KEP_FLASH_INFO info = {};
    KEP_STATUS status = KepGetFlashInfo(Handle, &info);
    if (status == KEP_SUCCESS) {
        *Identified = info.SerialFlashIdentified != 0;
        *Bytes = info.IdentifiedFlashSize;
    }
    return status;
}

KEP_STATUS BindSerialReadFlashFromOffset(KEP_ADAPTER_HANDLE Handle, uint32_t Count, uint8_t *Buffer, uint32_t Offset)
{
    return KepSerialReadFlashImageFromOffset(Handle, Count, Buffer, Offset, nullptr, 0);
}

KEP_STATUS BindWriteFlashRegion(KEP_ADAPTER_HANDLE Handle, void *Image, uint32_t Size, uint32_t Offset,
                                KEP_PROGRESS_CALLBACK Progress)
{
    return KepWriteFlashRegion(Handle, Image, Size, Offset, Progress);
}

bool BindFindModuleForDeviceIds(const KEP_VENDOR_INFORMATION *Identity, uint32_t *ModuleId)
{
    KEP_MODULE_ID id = 0;
    if (!KepFindModuleForDeviceIds(Identity, &id)) {
        return false;
    }
    *ModuleId = id;
    return true;
}

// The 10-gigabit family classifies a configuration image that holds only
// the vendor and device IDs.
uint64_t BindGetTeskMacTypeForDeviceIds(uint16_t VendorId, uint16_t DeviceId)
{
    PCI_DEVICE image = {};
    image.VendorId = VendorId;
    image.DeviceId = DeviceId;
    return KepGetFamilyMacTypeFromPci(KEP_MODULE_ID_10G, &image);
}

const WYX_ACCESS WyxAccessLayer = {
    KepGetMacType,
    KepGetAdapterLocation,
    KepGetAdapterVendorInformation,
    BindGetModuleId,
    BindGetFamilyPortNumber,
    BindGetFirmwareApiVersion,
    KepReadEeprom16,
    KepWriteEeprom16,
    KepReadEepromBuffer16,
    KepGetEepromSize,
    KepUpdateEepromChecksum,
    KepIsEepromPresent,
    BindGetEepromKind,
    KepReadAdapterMacAddress,
    KepReadPartNumberString,
    KepReadPbaNumber,
    KepReadNvmFeatureConfig,
    KepWriteNvmFeatureConfig,
    KepReadMacRegister32,
    KepWriteMacRegister32,
    KepGetFlashSize,
    BindGetIdentifiedFlashPart,
    KepGetFlashModuleSize,
    KepGetFlashId,
    KepReadFlash8,
    KepReadFlash32,
    KepReadFlashModule,
    BindSerialReadFlashFromOffset,
    KepEraseFlashImage,
    KepEraseFlashRegion,
    KepWriteFlashImage,
    BindWriteFlashRegion,
    KepUpdateFlashModule,
    KepUpdateFlashModuleEx,
    KepRunOemPostUpdate,
    KepDelayMilliseconds,
    BindFindModuleForDeviceIds,
    BindGetTeskMacTypeForDeviceIds,
    KepWriteEepromBuffer16,
    KepFindPfaSubmoduleOffset,
    KepAllocateMemory,
    KepFreeMemory,
    KepGetPciMaxFunction,
    KepGetMediaType,
};

const WYX_ACCESS *WyxAccessInUse = &WyxAccessLayer;

}  // namespace

const WYX_ACCESS *_WyxAccess(void) { return WyxAccessInUse; }

void _WyxSetAccessForTest(const WYX_ACCESS *Access) { WyxAccessInUse = Access == nullptr ? &WyxAccessLayer : Access; }
