// The native base drivers' management callbacks: register access and PCI
// data (16), PCI device and driver information (17), device list (18) and
// NVM access (19), with the records laid out byte by byte.
#include <cerrno>
#include <cstring>
#include <string>

#include "kepbytes.h"
#include "sim_device.h"
#include "sim_drivers.h"

namespace {
const uint32_t kRegisterStatus = 104;
const uint32_t kInfoStatus = 504;
const uint32_t kListStatus = 3004;
const uint32_t kNvmStatus = 5004;
const uint32_t kNvmDataOffset = 20;
const uint32_t kNvmChunkLimit = 4096;
const uint32_t kPciDataLimit = 24;
const uint32_t kVersionOffset = 36;

void SetStatus(uint8_t *record, uint32_t at, int32_t status) { KepPutLe32(record + at, static_cast<uint32_t>(status)); }

int32_t RegisterAccess(SimDevice *device, uint8_t *record)
{
    uint32_t operation = KepGetLe32(record + 4);
    uint32_t offset = KepGetLe32(record + 8);
    if (operation == 9) {
        uint32_t value = 0;
        if (!SimDeviceReadRegister(device, offset, &value)) {
            return -EIO;
        }
        KepPutLe32(record + 12, value);
        return 0;
    }
    if (operation == 10) {
        return SimDeviceWriteRegister(device, offset, KepGetLe32(record + 12)) ? 0 : -EIO;
    }
    return -EINVAL;
}

[[gnu::noinline]] int32_t PciData(SimDevice *device, uint8_t *record)
{
    uint32_t offset = KepGetLe16(record + 4);
    uint32_t count = record[6];
    if (count > kPciDataLimit) {
        return -EINVAL;
    }
    return SimDeviceReadConfig(device, offset, record + 7, count * 4) ? 0 : -EINVAL;
}

int32_t Callback16(SimDevice *device, uint8_t *record)
{
    switch (KepGetLe32(record)) {
    case 3:
        return RegisterAccess(device, record);
    case 15:
        return PciData(device, record);
    default:
        return -EOPNOTSUPP;
    }
}

// Command 1 copies the standard configuration space; command 3 needs no
// device and gives the driver's version text.
int32_t Callback17(const char *driver, SimDevice *device, uint8_t *record)
{
    switch (KepGetLe32(record)) {
    case 1:
        if (device == nullptr) {
            return -ENODEV;
        }
        return SimDeviceReadConfig(device, 0, record + 4, 256) ? 0 : -EIO;
    case 3: {
        std::string version = "1.0.0";
        for (const auto &adapter : SimHostCurrent().adapters) {
            if (adapter.driver == driver) {
                version = adapter.driverVersion;
                break;
            }
        }
        std::memset(record + kVersionOffset, 0, kInfoStatus - kVersionOffset);
        std::memcpy(record + kVersionOffset, version.c_str(), version.size());
        return 0;
    }
    default:
        return -EOPNOTSUPP;
    }
}

int32_t Callback18(const char *driver, uint8_t *record)
{
    uint32_t count = 0;
    for (const auto &adapter : SimHostCurrent().adapters) {
        if (adapter.driver != driver || count == 256) {
            continue;
        }
        uint8_t *entry = record + 5 + 10 * count;
        entry[0] = adapter.bus;
        entry[1] = static_cast<uint8_t>((adapter.device & 0x1F) | (adapter.function << 5));
        KepPutLe64(entry + 2, adapter.deviceHandle);
        count++;
    }
    record[4] = static_cast<uint8_t>(count);
    return 0;
}

int32_t Callback19(SimDevice *device, uint8_t *record)
{
    SimNvmRequest request{KepGetLe32(record + 4), KepGetLe32(record + 8), KepGetLe32(record + 12)};
    uint32_t length = KepGetLe32(record + 16);
    if (length > kNvmChunkLimit) {
        return -EINVAL;
    }
    int32_t status = SimNvmServe(device, request, record + kNvmDataOffset, &length);
    if (status == 0) {
        KepPutLe32(record + 16, length);
    }
    return status;
}

// The callbacks other than register access, out of line: nearly every
// callback is a register access.
[[gnu::noinline]] bool OtherCallback(const char *driver, uint32_t callbackId, SimDevice *device, uint8_t *record)
{
    switch (callbackId) {
    case SIM_CB_DEVICE_INFO:
        SetStatus(record, kInfoStatus, Callback17(driver, device, record));
        return true;
    case SIM_CB_DEVICE_LIST:
        SetStatus(record, kListStatus, Callback18(driver, record));
        return true;
    case SIM_CB_NVM:
        SetStatus(record, kNvmStatus, device == nullptr ? -ENODEV : Callback19(device, record));
        return true;
    default:
        return false;
    }
}
} // namespace

bool SimNativeDriverCallback(const char *driver, uint32_t callbackId, const uint8_t *deviceHandle, uint8_t *record)
{
    SimDevice *device = SimDeviceOfHandle(driver, KepGetLe64(deviceHandle));
    if (callbackId == SIM_CB_REGISTER) {
        SetStatus(record, kRegisterStatus, device == nullptr ? -ENODEV : Callback16(device, record));
        return true;
    }
    return OtherCallback(driver, callbackId, device, record);
}
