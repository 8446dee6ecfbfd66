// Registers behind a simulated function's BAR0 as the own kernel access
// driver's stand-in reaches them: a mapping of the register window (the
// physical address serves as the mapped one) and the driver's register read
// and write methods on it, answered by the function's register file.
#include "kepbytes.h"
#include "sim_device.h"
#include "sim_flash.h"
#include "sim_host.h"
#include "sim_moxstate.h"

namespace {
// The adapter whose register window (BAR0 up to its flash window) holds the
// range, and the offset of its start.
const SimAdapter *RegisterWindowAdapter(uint64_t address, uint64_t length, uint32_t *offset)
{
    for (const SimAdapter &adapter : SimHostCurrent().adapters) {
        if (adapter.bar0 == 0 || address < adapter.bar0 || length > SIM_FLASH_WINDOW_OFFSET ||
            address - adapter.bar0 > SIM_FLASH_WINDOW_OFFSET - length) {
            continue;
        }
        *offset = static_cast<uint32_t>(address - adapter.bar0);
        return &adapter;
    }
    return nullptr;
}
} // namespace

bool SimMoxMapRegisterWindow(uint64_t physical, uint32_t length)
{
    uint32_t offset = 0;
    return length != 0 && RegisterWindowAdapter(physical, length, &offset) != nullptr;
}

bool SimMoxServeRegisterMethod(uint64_t method, uint8_t *record)
{
    const bool read = method == 15;   // 32-bit register read
    const bool write = method == 21;  // 32-bit register write
    if (!read && !write) {
        return false;
    }
    uint32_t offset = 0;
    const SimAdapter *adapter = RegisterWindowAdapter(KepGetLe64(record + 24), 4, &offset);
    if (adapter == nullptr) {
        return false;
    }
    SimDevice *device = SimDeviceOf(*adapter);
    if (read) {
        uint32_t value = 0xFFFFFFFFu;
        (void)SimDeviceReadRegister(device, offset, &value);
        KepPutLe32(record + 16, value);
        return true;
    }
    record[16] = SimDeviceWriteRegister(device, offset, KepGetLe32(record + 32)) ? 1 : 0;
    return true;
}
