// The netlist of a two-bank device: a netlist image file is written as one
// flash module (with the active bank's 4-byte header in front when the
// file has none), checked by the firmware's signature check and compared
// afterwards with the bank just written.
#include <cstring>

#include "kepbytes.h"
#include "kepflash.h"
#include "kepos_memory.h"
#include "vud_dbd.h"
#include "vud_dbd_log.h"
#include "vud_dbd_netlist.h"
#include "vud_device_runflags.h"
#include "vud_file.h"
#include "vud_gen_device_handle.h"
#include "vud_netlist.h"

namespace {

constexpr uint32_t kNetlistHeaderSize = 4;
constexpr uint32_t kSignatureMask = 61;
constexpr uint32_t kProgressSteps = 100;


bool StartsWithTlvHeader(const uint8_t *Bytes, uint32_t Length)
{
    return Length >= 2 && KepGetLe16(Bytes) == VUD_NETLIST_TLV_HEADER;
}

// The netlist image file as written: the file, after the active bank's
// header when the file has none. *FileStart: where the file's bytes begin.
uint32_t ReadNetlistBuffer(VUD_DEVICE *Device, uint8_t **Buffer, uint32_t *Length, uint32_t *FileStart)
{
    VUD_IMAGE_HANDLE file = {};
    uint32_t status = _VudCreateImage(Device, Device->Netlist.ImagePath, VUD_IMAGE_FLASH, &file);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudCreateImage", status);
        return status;
    }
    const bool contained = StartsWithTlvHeader(file.Data, file.DataSize);
    const uint32_t prefix = contained ? 0 : kNetlistHeaderSize;
    auto *buffer = static_cast<uint8_t *>(KEP_ALLOCATE(file.DataSize + prefix));
    if (buffer == nullptr) {
        _VudFreeImageHandle(&file);
        return VUD_OUT_OF_MEMORY;
    }
    if (!contained && (status = _VudDoubleBankDeviceCopyNetlistHeaderFromActiveBank(Device, buffer)) != VUD_SUCCESS) {
        KEP_FREE(buffer);
        _VudFreeImageHandle(&file);
        return status;
    }
    std::memcpy(buffer + prefix, file.Data, file.DataSize);
    *Buffer = buffer;
    *Length = file.DataSize + prefix;
    *FileStart = prefix;
    _VudFreeImageHandle(&file);
    return VUD_SUCCESS;
}

uint32_t BankOffset(VUD_DEVICE *Device, uint32_t Bank, uint32_t *Offset)
{
    uint32_t active = 0;
    uint32_t other = 0;
    uint32_t status = _VudDoubleBankDeviceGetModuleOffset(Device, nullptr, VUD_DBD_MODULE_NETLIST, &active, &other);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudDoubleBankDeviceGetModuleOffset", status);
        return status;
    }
    *Offset = Bank == VUD_DBD_BANK_ACTIVE ? active : other;
    return VUD_SUCCESS;
}

uint32_t Compare(VUD_DEVICE *Device, KEP_ADAPTER_HANDLE Handle, const uint8_t *Netlist, uint32_t Length, uint32_t Bank)
{
    uint32_t moduleSize = 0;
    KEP_STATUS kep = KepGetFlashModuleSize(Handle, VUD_DBD_MODULE_NETLIST, &moduleSize);
    if (kep != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepGetFlashModuleSize", kep);
        return VUD_DEVICE_ERROR;
    }
    if (moduleSize < VUD_NETLIST_MIN_MODULE_SIZE) {
        VudDebugPrint("Extended TLV module size is incorrect [ExtTlvtSize: 0x%X].\n", moduleSize);
        return VUD_DEVICE_ERROR;
    }
    uint32_t bank = 0;
    uint32_t status = BankOffset(Device, Bank, &bank);
    if (status != VUD_SUCCESS) {
        return status;
    }
    const uint32_t skip = StartsWithTlvHeader(Netlist, Length) ? kNetlistHeaderSize : 0;
    uint32_t deviceLength = moduleSize;
    bool fits = false;
    if (KepIsFlashModuleSigned(Handle, VUD_DBD_MODULE_NETLIST)) {
        // A file without its own TLV header is written after the active
        // bank's header, so it fills the signed module less those bytes.
        fits = Length + (kNetlistHeaderSize - skip) == moduleSize;
    } else {
        uint16_t words = 0;
        if ((kep = KepReadFlash16(Handle, bank + kNetlistHeaderSize, &words)) != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepReadFlash16", kep);
            return VUD_DEVICE_ERROR;
        }
        deviceLength = words * 4u + 4u;
        fits = Length >= deviceLength;
    }
    if (!fits) {
        VudLogMessage(VUD_LOG_ERROR, "Netlist and buffer image size verification error (Device=%d, Buffer=%d).\n",
                      static_cast<int>(deviceLength), static_cast<int>(Length));
        return VUD_DIFFERENCE_FOUND;
    }
    const uint32_t compared = Length - skip;
    auto *read = static_cast<uint8_t *>(KEP_ALLOCATE(compared == 0 ? 1 : compared));
    if (read == nullptr) {
        return VUD_OUT_OF_MEMORY;
    }
    if (compared != 0 && (kep = KepReadFlashBuffer(Handle, bank + kNetlistHeaderSize, read, compared)) != KEP_SUCCESS) {
        VUD_DBD_LOG_ERROR("KepReadFlashBuffer", kep);
        KEP_FREE(read);
        return VUD_DEVICE_ERROR;
    }
    const uint32_t step = compared / kProgressSteps == 0 ? 1 : compared / kProgressSteps;
    status = VUD_SUCCESS;
    for (uint32_t i = 0; i < compared; i++) {
        if (i % step == 0) {
            VudShowProgress(static_cast<uint32_t>(static_cast<uint64_t>(i) * kProgressSteps / compared));
        }
        if (read[i] != Netlist[skip + i]) {
            VudLogMessage(VUD_LOG_INFO, "Difference found at offset 0x%X [Device=0x%X, Buffer=0x%X] - update required.\n",
                          i, read[i], Netlist[skip + i]);
            status = VUD_DIFFERENCE_FOUND;
            break;
        }
    }
    KEP_FREE(read);
    return status;
}

}  // namespace

uint32_t _VudDoubleBankDeviceCopyNetlistHeaderFromActiveBank(VUD_DEVICE *Device, uint8_t *Header)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Header != nullptr, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    uint32_t active = 0;
    if ((status = BankOffset(Device, VUD_DBD_BANK_ACTIVE, &active)) != VUD_SUCCESS) {
        return status;
    }
    for (uint32_t i = 0; i < kNetlistHeaderSize; i++) {
        if (KEP_STATUS kep = KepReadFlash8(handle, active + i, &Header[i]); kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepReadFlash8", kep);
            return VUD_DEVICE_ERROR;
        }
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceVerifyNetlist(VUD_DEVICE *Device, const uint8_t *Netlist, uint32_t Length, uint32_t Bank)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, Netlist != nullptr && Bank <= VUD_DBD_BANK_OTHER, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    _VudLogModuleOperation(VUD_LOG_INFO, "Netlist", "verification", "started", true);
    status = Compare(Device, handle, Netlist, Length, Bank);
    _VudLogModuleOperation(VUD_LOG_INFO, "Netlist", "verification", "finished", true);
    return status;
}

uint32_t _VudDoubleBankDeviceReadNetlistVersion(VUD_DEVICE *Device, VUD_NETLIST_VERSION *Version)
{
    if (Device == nullptr) {
        return VUD_INVALID_PARAMETER;
    }
    uint32_t offset = 0;
    const uint32_t bank = Device->Netlist.UpdatePending != 0 ? VUD_DBD_BANK_OTHER : VUD_DBD_BANK_ACTIVE;
    uint32_t status = BankOffset(Device, bank, &offset);
    if (status != VUD_SUCCESS) {
        return status;
    }
    status = _VudReadNetlistIdentifier(Device, VUD_NETLIST_SOURCE_FLASH, offset + kNetlistHeaderSize,
                                       &Device->Netlist.DeviceVersion);
    if (status != VUD_SUCCESS) {
        VUD_DBD_LOG_ERROR("_VudReadNetlistIdentifier", status);
        return status;
    }
    if (Version != nullptr) {
        *Version = Device->Netlist.DeviceVersion;
    }
    return VUD_SUCCESS;
}

uint32_t _VudDoubleBankDeviceValidateNetlistSignature(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    if (Device->Netlist.ImagePath[0] == '\0') {
        return VUD_INVALID_PARAMETER;
    }
    uint8_t *buffer = nullptr;
    uint32_t length = 0;
    uint32_t fileStart = 0;
    if ((status = ReadNetlistBuffer(Device, &buffer, &length, &fileStart)) != VUD_SUCCESS) {
        return status;
    }
    KEP_STATUS kep = KepValidateModuleForUpdate(handle, VUD_DBD_MODULE_NETLIST, kSignatureMask, buffer, length);
    KEP_FREE(buffer);
    if (kep == KEP_SUCCESS) {
        return VUD_SUCCESS;
    }
    VUD_DBD_LOG_ERROR("KepValidateModuleForUpdate", kep);
    return _VudDoubleBankDeviceSignatureResult(handle, kep);
}

uint32_t _VudDoubleBankDeviceUpdateNetlist(VUD_DEVICE *Device)
{
    KEP_ADAPTER_HANDLE handle = nullptr;
    uint32_t status = _VudGenTakeDeviceHandle(Device, true, __func__, &handle);
    if (status != VUD_SUCCESS) {
        return status;
    }
    Device->Netlist.Action.Action = VUD_ACTION_IN_PROGRESS;
    if (Device->Netlist.Skip != 0) {
        VudLogMessage(VUD_LOG_INFO, "\tSkip Netlist update.\n");
        return VUD_SUCCESS;
    }
    uint8_t *buffer = nullptr;
    uint32_t length = 0;
    uint32_t fileStart = 0;
    uint32_t moduleSize = 0;
    status = ReadNetlistBuffer(Device, &buffer, &length, &fileStart);
    if (status == VUD_SUCCESS) {
        if (KEP_STATUS kep = KepGetFlashModuleSize(handle, VUD_DBD_MODULE_NETLIST, &moduleSize); kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepGetFlashModuleSize", kep);
            status = VUD_DEVICE_ERROR;
        } else if (length > moduleSize) {
            VudLogMessage(VUD_LOG_ERROR, "\tNetlist image size exceeds Flash size.\n");
            status = VUD_IMAGE_SIZE_MISMATCH;
        }
    }
    if (status == VUD_SUCCESS) {
        const uint32_t flags = _VudDoubleBankDeviceIsUpdatePending(Device) && Device->ForceUpdate != 0 ? VUD_DBD_UPDATE_FORCE : 0;
        VudShowProgress(0);
        KEP_STATUS kep = KepUpdateFlashModuleEx(handle, VUD_DBD_MODULE_NETLIST, buffer, length, flags);
        if (kep != KEP_SUCCESS) {
            VUD_DBD_LOG_ERROR("KepUpdateFlashModuleEx", kep);
            status = kep == KEP_STATUS_FLASH_IMAGE_BAD ? VUD_FLASH_BAD_IMAGE : VUD_UPDATE_ERROR;
        } else {
            VudShowProgress(kProgressSteps);
        }
        VudEndProgressLine();
    }
    if (status == VUD_SUCCESS) {
        if (VudIsFlagSet(VUD_RUN_SKIP_VERIFY)) {
            VudLogMessage(VUD_LOG_INFO, "\tNetlist verification skipped.\n");
        } else {
            status = _VudDoubleBankDeviceVerifyNetlist(Device, buffer + fileStart, length - fileStart,
                                                       VUD_DBD_BANK_OTHER);
        }
    }
    KEP_FREE(buffer);
    Device->Netlist.Action.Action = VUD_ACTION_DONE;
    Device->Netlist.Action.Result = _VudDoubleBankDeviceModuleResult(status);
    if (status == VUD_SUCCESS) {
        Device->Activation.Action = VUD_ACTION_UPDATE_REQUIRED;
    }
    return status;
}
