// The MSI and MSI-X messages of a simulated function (sim_fw_msi.h).
#include "sim_fw_msi.h"

#include <cstdio>
#include <string>

#include "kep_platform.h"
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_host.h"
#include "sim_fw_common.h"
#include "sim_moxdriver.h"

namespace {
// Delivers interrupt messages by writing their data into host memory, at the address the host
// programmed. For MSI, address and data come from the configuration image, found by walking its
// capability list; for MSI-X the caller passes them in. The image is read from its file again for
// every dword, so a change by the host counts at the next read.
constexpr uint32_t kCapabilityPointer = 0x34;
constexpr uint32_t kCapabilityWalkLimit = 48;
// The control word is the upper half of the capability's first dword, so its bit 0 is bit 16 here;
// MSI-X has its enable in bit 15, here bit 31.
constexpr uint32_t kMsiEnable = 0x00010000u;
constexpr uint32_t kMsixEnable = 0x80000000u;
// The MSI capability's dwords after its control dword (64-bit addresses).
constexpr uint32_t kMsiAddressLow = 4;
constexpr uint32_t kMsiAddressHigh = 8;
constexpr uint32_t kMsiData = 12;
} // namespace

bool SimFwReadConfigImage(const SimDevice *device, uint32_t offset, uint32_t *value)
{
    const SimAdapter &adapter = *device->adapter;
    char path[64];
    // Bus 3, device 0, function 1 gives /proc/bus/pci/03/00.1.
    std::snprintf(path, sizeof path, "/proc/bus/pci/%02x/%02x.%x", adapter.bus, adapter.device, adapter.function);
    std::string bytes;
    if (!SimReadFile(KepPlatHostPath(path), &bytes) &&
        !SimReadFile(SimDeviceStateFile(adapter, "config.bin"), &bytes)) {
        return false;
    }
    // A dword must lie wholly inside the image: 64 bytes serve offset 60 but not 64.
    if (offset + 4 > bytes.size()) {
        return false;
    }
    *value = KepGetLe32(reinterpret_cast<const uint8_t *>(bytes.data()) + offset);
    return true;
}

uint32_t SimFwFindCapability(const SimDevice *device, uint8_t id)
{
    uint32_t dword = 0;
    if (!SimFwReadConfigImage(device, kCapabilityPointer, &dword)) {
        return 0;
    }
    uint32_t at = dword & 0xFCu;
    // A pointer of 0 ends the list; the step limit ends one that loops back on itself.
    for (uint32_t steps = 0; at != 0 && steps < kCapabilityWalkLimit; steps++) {
        if (!SimFwReadConfigImage(device, at, &dword)) {
            return 0;
        }
        if ((dword & 0xFFu) == id) {
            return at;
        }
        at = (dword >> 8) & 0xFCu;
    }
    return 0;
}

bool SimFwMsixEnabled(const SimDevice *device)
{
    uint32_t control = 0;
    const uint32_t at = SimFwFindCapability(device, SIM_FW_CAPABILITY_MSIX);
    return at != 0 && SimFwReadConfigImage(device, at, &control) && (control & kMsixEnable) != 0;
}

void SimFwSendMsi(const SimDevice *device)
{
    if (SimFwFaultSet(device, "msi_lost")) {
        return;
    }
    const uint32_t at = SimFwFindCapability(device, SIM_FW_CAPABILITY_MSI);
    uint32_t control = 0, low = 0, high = 0, data = 0;
    // A failed read of any field sends nothing, rather than a message to a half-known address.
    if (at == 0 || !SimFwReadConfigImage(device, at, &control) || (control & kMsiEnable) == 0 ||
        !SimFwReadConfigImage(device, at + kMsiAddressLow, &low) || !SimFwReadConfigImage(device, at + kMsiAddressHigh, &high) ||
        !SimFwReadConfigImage(device, at + kMsiData, &data)) {
        return;
    }
    const uint64_t address = static_cast<uint64_t>(high) << 32 | low;
    uint8_t *target = SimMoxResolveMemory(address, sizeof(uint16_t));
    // An address that resolves to no memory drops the message silently.
    if (target != nullptr) {
        KepPutLe16(target, static_cast<uint16_t>(data));
    }
}

// The MSI-X enable bit is not looked at here; SimFwMsixEnabled answers that separately.
void SimFwSendMsixMessage(const SimDevice *device, uint32_t addressLow, uint32_t addressHigh, uint32_t data)
{
    if (SimFwFaultSet(device, "msix_lost")) {
        return;
    }
    const uint64_t address = static_cast<uint64_t>(addressHigh) << 32 | addressLow;
    uint8_t *target = SimMoxResolveMemory(address, sizeof(uint32_t));
    if (target != nullptr) {
        KepPutLe32(target, data);
    }
}
